// Halls and tables: the hall settings row with its checks, renaming and deleting a hall,
// "Masa Ekle" (also two terminals at once), the free tables of "Masa Tanımları", and the verbs
// hall-add and table-add through the built kavranoctl.
#include "admin/hall_setup.h"
#include "common/code_hash.h"
#include "common/driver_messages.h"
#include "common/hall_settings.h"
#include "tests/fixtures/scratch_database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <thread>

using namespace kavrano;
using namespace kavrano::admin;
using db::Engine;

namespace {

// The hall most tests work on; where a second one is needed it is usually BAR, which shows that a
// change to one hall leaves its neighbour alone.
const QString Hall = QStringLiteral("SALON");
// One refusal text is expected from three ways in: "Masa Ekle", two terminals racing, and
// table-add of kavranoctl.
const QString TableTaken = QStringLiteral("Masa Kodu Zaten Kullanılıyor");

// Each row becomes one string with its cells joined by '|', so a whole result can be compared with
// a list. NULL and empty text both come out as an empty cell, so a query that must tell them apart
// uses coalesce or IS NULL. Rows keep the order of the query, so the SQL needs an ORDER BY as soon
// as more than one row is expected.
QStringList rows(const QSqlDatabase &db, const QString &sql, const db::Binds &binds = {}) {
    db::Rows q = db::exec(db, sql, binds);
    QStringList out;
    while (q.next()) {
        QStringList cells;
        // The number of columns is taken from the result itself, which lets SELECT * serve as a
        // snapshot of a table.
        for (int c = 0; c < q.record().count(); ++c)
            cells << q.value(c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

int count(const QSqlDatabase &db, const QString &sql) {
    return db::scalar(db, sql).toInt();
}

QString text(const Refusal &r) {
    return r.text();
}

// Builds a record in memory only; nothing is stored until saveHall runs. The values are set after
// the name in the C locale, so figures given here take a decimal point, and a value for hall_name
// would replace the name argument.
HallRecord hall(const QString &name, const QList<std::pair<const char *, QString>> &values = {}) {
    HallRecord r = newHallRecord(QLocale::c());
    r.set(QStringLiteral("hall_name"), name);
    for (const auto &[column, value] : values)
        r.set(QLatin1String(column), value);
    return r;
}

// For setting up a test, where a refusal would make every later check meaningless. QVERIFY returns
// from a void function and cannot be used in one that returns a key, so a refusal ends the whole
// test program with its text.
qint64 saved(const QSqlDatabase &db, const HallRecord &record) {
    const Outcome<HallRecord> out = saveHall(db, record, QLocale::c());
    if (!out.ok())
        qFatal("hall not saved: %s", qPrintable(out.refusal->text()));
    return out.value->key;
}

// A hall with tables 1 and 2, a printer route, a menu row, and a terminal starting in it.
qint64 furnishedHall(const QSqlDatabase &db, const QString &name) {
    // The hall itself goes through saveHall; its dependent rows are inserted directly, so they are
    // tied to it by nothing but the hall's name.
    const qint64 key = saved(db, hall(name));
    for (const char *table : {"1", "2"})
        db::insertRow(
            db, QStringLiteral("Q_master_table"),
            {{QStringLiteral("hall_name"), name}, {QStringLiteral("Masa"), QLatin1String(table)}});
    db::insertRow(db, QStringLiteral("Q_Admin_Details"),
                  {{QStringLiteral("hall_name"), name},
                   {QStringLiteral("DEPARTMENT"), QStringLiteral("MUTFAK")},
                   {QStringLiteral("PRNT_PATH"), QStringLiteral("mutfak.txt")}});
    db::insertRow(db, QStringLiteral("Q_Admin_Second"),
                  {{QStringLiteral("hall_name"), name},
                   {QStringLiteral("GRUP"), QStringLiteral("IZGARALAR")},
                   {QStringLiteral("DEPARTMENT"), QStringLiteral("MUTFAK")}});
    // The terminal's own name is built from the hall, T-SALON for SALON, so two furnished halls
    // get different terminals. The link to the hall is dpos, not clnum.
    db::insertRow(
        db, QStringLiteral("Q_admin_c"),
        {{QStringLiteral("clnum"), QStringLiteral("T-") + name}, {QStringLiteral("dpos"), name}});
    return key;
}

// Where each thing named after a hall is.
QStringList whereHallsAre(const QSqlDatabase &db) {
    // Every row is tagged with the kind of thing it is, then the hall, then its own name, as in
    // "masa|BAR|1". UNION ALL keeps duplicates, so a row copied instead of moved would show up.
    // Sorting by all three columns makes the list independent of insertion order; halls have no
    // third part and end in '|'.
    return rows(db, QStringLiteral("SELECT 'masa', hall_name, Masa FROM Q_master_table UNION ALL "
                                   "SELECT 'yazici', hall_name, DEPARTMENT FROM Q_Admin_Details "
                                   "UNION ALL SELECT 'menu', hall_name, GRUP FROM Q_Admin_Second "
                                   "UNION ALL SELECT 'terminal', dpos, clnum FROM Q_admin_c "
                                   "UNION ALL SELECT 'pos', hall_name, '' FROM Q_Admin "
                                   "ORDER BY 1, 2, 3"));
}

// How a table is opened for a test: an amount due, or a line without one.
void openTable(const QSqlDatabase &db, const QString &hall, const QString &table, bool byLine) {
    // The two ways leave different traces: a line goes to Q_master_detay and leaves the table's
    // own row untouched, while an amount changes only the row in Q_master_table. Tests use both
    // because a check that looks at one place would miss the other.
    if (byLine)
        db::insertRow(db, QStringLiteral("Q_master_detay"),
                      {{QStringLiteral("hall_name"), hall},
                       {QStringLiteral("masa"), table},
                       {QStringLiteral("ReceteAdi"), QStringLiteral("Su")}});
    else
        db::exec(db,
                 QStringLiteral("UPDATE Q_master_table SET subtotal = 25, waiter = 'Ali' WHERE "
                                "hall_name = :h AND Masa = :m"),
                 {{QStringLiteral("h"), hall}, {QStringLiteral("m"), table}});
}

// What one run of the program left behind. The code starts at -1, which is neither success nor one
// of the exit codes the tests expect.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Starts the built program as a separate process on the scratch database and blocks until it ends.
// The directory and terminal options come before the verb and its arguments. Rows it writes are
// therefore seen by the test only once they are committed.
Run kavranoctl(const test::ScratchDatabase &scratch, const QStringList &arguments) {
    QProcess process;
    process.setProcessEnvironment(test::programEnvironment(scratch.engine()));
    process.start(QStringLiteral(KAVRANOCTL_BIN),
                  QStringList{QStringLiteral("--dir"), scratch.dir(), QStringLiteral("--terminal"),
                              QStringLiteral("TERM")} +
                      arguments);
    // A run that has not ended after 60 seconds is killed, so a hanging program cannot hold up the
    // tests.
    if (!process.waitForFinished(60000))
        process.kill();
    // Only the error text is trimmed, which lets it be compared with a message without its line
    // end; the output is parsed as JSON, where surrounding white space does not matter.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

} // namespace

// Each slot with a _data partner runs once per data row, and the rows are repeated for the
// database engines under test. Every run makes its own ScratchDatabase, so no test relies on rows
// left by another and the slots may be run singly or in another order.
class HallSetupTest : public QObject {
    Q_OBJECT
private slots:
    // The loser of a race sees its statement fail; the driver's warning about it is noise.
    void initTestCase() { db::silenceDriverNoise(); }
    void settingsRoundTrip_data() { test::addEngineRows(); }
    void settingsRoundTrip();
    void password_data() { test::addEngineRows(); }
    void password();
    void refusedSettings_data();
    void refusedSettings();
    void rename_data();
    void rename();
    void deleteHall_data();
    void deleteHall();
    void masaEkle_data() { test::addEngineRows(); }
    void masaEkle();
    void twoTerminalsAddTheSameTables_data();
    void twoTerminalsAddTheSameTables();
    void freeTables_data() { test::addEngineRows(); }
    void freeTables();
    void tableDefinition_data();
    void tableDefinition();
    void verbs_data() { test::addEngineRows(); }
    void verbs();
};

// Saved through the logic, the settings read back alike through the hall settings' reader and
// the page's own; figures are stored as numbers, and empty or NULL figures as 0.
void HallSetupTest::settingsRoundTrip() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    // In this locale the decimal sign is a comma, so "12,5" below must be understood as 12.5 when
    // saved and be written with a comma again when read.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    HallRecord r = newHallRecord(turkish);
    // The values are texts as typed, one for each kind of setting: plain text, figures with and
    // without decimals, an empty figure, a colour and flags. The same list drives both the save
    // and the later comparison.
    const QList<std::pair<const char *, QString>> values = {
        {"hall_name", "BAHÇE"},
        {"caption1", "KAVRANO LOKANTA"},
        {"which_port", "lp:fis"},
        {"which_prnt", "3"},
        {"add_service_percent", "12,5"},
        {"kuverfiyat", "15"},
        {"sure", ""},
        {"dcolumn", "116"},
        {"drow", "110"},
        {"fiyattipi", "3"},
        {"azyuzde", "80"},
        {"RNK", "#ff8000"},
        {"kuversor", "1"},
        {"masaac", "1"},
        {"aqua", "1"},
        {"DVZ", "1"},
        {"tekvokasa", "KASA 1"},
    };
    for (const auto &[column, value] : values)
        r.set(QLatin1String(column), value);
    const Outcome<HallRecord> out = saveHall(db, r, turkish);
    QVERIFY2(out.ok(), out.ok() ? "" : qPrintable(out.refusal->text()));

    // This reader fills typed fields from the row and takes no locale, so it shows what was really
    // stored, independent of how the page formats it.
    const HallSettings s = readHallSettings(db, QStringLiteral("BAHÇE"));
    QVERIFY(s.found);
    QCOMPARE(s.key, out.value->key);
    QCOMPARE(s.caption1, QStringLiteral("KAVRANO LOKANTA"));
    QCOMPARE(s.billPort, QStringLiteral("lp:fis"));
    QCOMPARE(s.billLayout, 3);
    QCOMPARE(s.autoServicePercent, *Decimal::fromString(u"12.5"));
    QCOMPARE(s.coverPrice, Decimal(15));
    // The entry for sure was left empty above and arrives as zero.
    QCOMPARE(s.overdueMinutes, Decimal());
    QCOMPARE(s.cellWidth, 116);
    QCOMPARE(s.cellHeight, 110);
    QCOMPARE(s.priceColumn, 3);
    QCOMPARE(s.reducedPercent, Decimal(80));
    // For #ff8000 red is 255, green 128 and blue 0, which gives 255 + 128 * 256 = 33023.
    QCOMPARE(s.overdueColor, QStringLiteral("33023")); // red in the low byte, as the map reads it
    QVERIFY(s.askCovers && s.openByName && s.aqua && s.printCurrencies);
    // These flags are not in the list of values and must come back as off.
    QVERIFY(!s.askFireCourse && !s.takeaway && !s.hotel);
    QVERIFY(s.passwordHash.isEmpty());

    // The page's reader gives back what was typed, in the locale's form.
    const std::optional<HallRecord> back = readHallRecord(db, out.value->key, turkish);
    QVERIFY(back);
    for (const auto &[column, value] : values) {
        // Two kinds of value do not come back letter for letter: the colour is returned as its
        // stored number and the empty figure as "0". The others must match exactly, including the
        // comma in "12,5".
        const QString expected = QLatin1String(column) == QLatin1String("RNK")
                                     ? QStringLiteral("33023")
                                 : value.isEmpty() ? QStringLiteral("0")
                                                   : value;
        QCOMPARE(back->value(QLatin1String(column)), expected);
    }
    QVERIFY(!back->values.contains(QStringLiteral("hall_pwd")));

    // Figures are numbers in the row, not text; an empty figure is 0, not NULL.
    QCOMPARE(rows(db, QStringLiteral("SELECT add_service_percent * 2, sure IS NULL FROM Q_Admin")),
             QStringList{engine == Engine::SQLite ? QStringLiteral("25|0")
                                                  : QStringLiteral("25.0|false")});
    // SQLite gives each value its own type, whatever the column declares, so a figure bound as
    // text could stay text there. Asking typeof for the stored cells is what catches that.
    if (engine == Engine::SQLite)
        QCOMPARE(rows(db, QStringLiteral("SELECT typeof(add_service_percent), typeof(sure), "
                                         "typeof(which_prnt), typeof(kuversor) FROM Q_Admin")),
                 QStringList{QStringLiteral("real|integer|integer|integer")});

    // A row written by an older program with NULL figures reads as 0, its level as 1.
    db::exec(db, QStringLiteral("INSERT INTO Q_Admin (hall_name, sure, fiyattipi, kuverfiyat) "
                                "VALUES ('ESKI', NULL, NULL, NULL)"));
    // The hall saved first is at 0, the row just inserted at 1.
    const QList<HallRecord> all = readHallRecords(db, QLocale::c());
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(1).value(QStringLiteral("sure")), QStringLiteral("0"));
    QCOMPARE(all.at(1).value(QStringLiteral("kuverfiyat")), QStringLiteral("0"));
    QCOMPARE(readHallSettings(db, QStringLiteral("ESKI")).overdueMinutes, Decimal());

    // Saved again unchanged, an existing hall keeps every value.
    const Outcome<HallRecord> again = saveHall(db, *back, turkish);
    QVERIFY(again.ok());
    QCOMPARE(again.value->values, back->values);
}

// The password is never read out: a new one is stored as its hash, an empty entry keeps it,
// and it can be cleared.
void HallSetupTest::password() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    HallRecord r = hall(Hall);
    // The password field is an instruction to saveHall and newPassword the plain text that goes
    // with it. The record is otherwise an ordinary new hall.
    r.password = HallRecord::Password::Set;
    r.newPassword = QStringLiteral("4321");
    const Outcome<HallRecord> first = saveHall(db, r, QLocale::c());
    QVERIFY(first.ok());
    QVERIFY(first.value->hasPassword);
    // The column is read directly, because records report only hasPassword. A NULL would be read
    // as an empty string here, so both count as cleared in the last check.
    const auto stored = [&] {
        return db::scalar(db, QStringLiteral("SELECT hall_pwd FROM Q_Admin")).toString();
    };
    const QString hash = stored();
    QVERIFY(isHash(hash));
    QVERIFY(codeMatches(hash, QStringLiteral("4321")));

    // Starts from the record the first save returned and changes something else, with no new
    // instruction for the password.
    HallRecord keep = *first.value;
    keep.set(QStringLiteral("caption1"), QStringLiteral("Yeni Başlık"));
    QVERIFY(saveHall(db, keep, QLocale::c()).ok());
    // Compared with the earlier hash itself, which is stricter than asking whether the code still
    // matches.
    QCOMPARE(stored(), hash);

    HallRecord clear = keep;
    clear.password = HallRecord::Password::Clear;
    const Outcome<HallRecord> cleared = saveHall(db, clear, QLocale::c());
    QVERIFY(cleared.ok());
    QVERIFY(!cleared.value->hasPassword);
    QCOMPARE(stored(), QString());
}

// Each row names one column, one value it must not take and the full text of the refusal. Most
// messages use the label of the setting, but dcolumn is reported under its column name.
void HallSetupTest::refusedSettings_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // The value is a QString because one of them is built at run time: 51 letters, one more than
    // the 50 the caption allows. Other figures also sit just past a limit, such as price level 5
    // where 4 is the highest.
    const QList<std::tuple<const char *, const char *, QString, const char *>> cases = {
        {"a figure that is no number", "sure", "on", "Son Sipariş Süresi alanına sayı giriniz"},
        {"a figure under a column name", "dcolumn", "1o0", "dcolumn alanına sayı giriniz"},
        {"a percentage over 100", "add_service_percent", "120",
         "Servis Yuzde çok büyük: Servis Yuzde 0 ile 100 arasında olmalı"},
        {"a negative figure", "kuverfiyat", "-5",
         "Kuver Fiyatı çok küçük: Kuver Fiyatı 0 ile 999999999999.9999 arasında olmalı"},
        {"a printer model that is no whole number", "which_prnt", "1.5",
         "Yazıcı Seç alanına tam sayı giriniz"},
        {"a price level beyond 4", "fiyattipi", "5", "Fiyat Tipi 1 ile 4 arasında olmalı"},
        {"a text wider than its column", "caption1", QString(51, QLatin1Char('x')),
         "Ads.Başlık en çok 50 karakter olabilir"},
        {"a colour that is no colour", "RNK", "kırmızı", "Renk alanına renk değeri giriniz"},
        {"a flag that is neither", "DVZ", "evet", "Kur Yaz için on ya da off giriniz"},
        {"no name", "hall_name", "  ", "Pos Adı Boş Olamaz"},
        {"the name of another hall", "hall_name", "BAR", "Bu Pos Adı Zaten Kullanılıyor"},
        {"another hall's name in other letters", "hall_name", "bar",
         "Bu Pos Adı Zaten Kullanılıyor"},
    };
    // The engine's name is put in front of the case name, so a failing row tells which database it
    // ran on.
    for (Engine engine : test::engines())
        for (const auto &[name, column, value, message] : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), name)
                << engine << QString::fromLatin1(column) << value << QString::fromUtf8(message);
}

// Each refused setting is named; nothing is written, neither for a new hall nor an existing one.
void HallSetupTest::refusedSettings() {
    QFETCH(Engine, engine);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, message);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    // BAR has two parts to play: it holds the name that the duplicate cases run into, and it is
    // the existing hall changed in the second half.
    saved(db, hall(QStringLiteral("BAR")));
    // With a single hall in the table the snapshot needs no ORDER BY.
    const QStringList before = rows(db, QStringLiteral("SELECT * FROM Q_Admin"));

    // First half: the bad value in an otherwise valid new hall, so the refusal can come only from
    // that value.
    HallRecord fresh = hall(Hall);
    fresh.set(column, value);
    const Outcome<HallRecord> added = saveHall(db, fresh, QLocale::c());
    QVERIFY(!added.ok());
    QCOMPARE(text(*added.refusal), message);
    QCOMPARE(added.refusal->title, QStringLiteral("D I K K A T"));

    // Had the new hall been stored despite its refusal, the comparison at the end would show its
    // row as well. BAR is the one hall expected here.
    HallRecord existing = readHallRecords(db, QLocale::c()).first();
    // The blank name is not skipped: trimmed it is empty, not "bar", so clearing the name of an
    // existing hall is checked too.
    if (column == QLatin1String("hall_name") &&
        value.trimmed().compare(QLatin1String("bar"), Qt::CaseInsensitive) == 0)
        return; // its own name is no other hall's
    existing.set(column, value);
    const Outcome<HallRecord> changed = saveHall(db, existing, QLocale::c());
    QVERIFY(!changed.ok());
    QCOMPARE(text(*changed.refusal), message);
    // One comparison covers both attempts, since the snapshot was taken before either of them.
    QCOMPARE(rows(db, QStringLiteral("SELECT * FROM Q_Admin")), before);
}

// The text in open chooses the state of one table before the hall is changed. The same rows also
// serve deleteHall, so a case added here runs there as well.
void HallSetupTest::rename_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("open"); // "", "amount" or "line"
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toLatin1();
        QTest::addRow("%s: every table free", e.constData()) << engine << QString();
        QTest::addRow("%s: a table with an amount due", e.constData())
            << engine << QStringLiteral("amount");
        QTest::addRow("%s: a table with lines", e.constData()) << engine << QStringLiteral("line");
    }
}

// A new name goes everywhere the hall's name is a key, in one transaction; never while a
// table of the hall is open.
void HallSetupTest::rename() {
    QFETCH(Engine, engine);
    QFETCH(QString, open);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    // Both halls get the same tables, printer route and menu row, so an update that matched on
    // anything but the hall's name would also move rows of BAR.
    const qint64 key = furnishedHall(db, Hall);
    furnishedHall(db, QStringLiteral("BAR"));
    if (!open.isEmpty())
        openTable(db, Hall, QStringLiteral("2"), open == QLatin1String("line"));
    const QStringList before = whereHallsAre(db);

    HallRecord r = *readHallRecord(db, key, QLocale::c());
    // The name and a plain setting change in one save. That lets the refused case show that the
    // setting is held back together with the name, not saved on its own.
    r.set(QStringLiteral("hall_name"), QStringLiteral("TERAS"));
    r.set(QStringLiteral("kuversor"), QStringLiteral("1"));
    const Outcome<HallRecord> out = saveHall(db, r, QLocale::c());
    if (!open.isEmpty()) {
        QVERIFY(!out.ok());
        QCOMPARE(text(*out.refusal), QStringLiteral("Açık Masası Olan Pos'un Adı Değiştirilemez"));
        QCOMPARE(whereHallsAre(db), before);
        // The hall is still found under its old name and the flag set in the refused record has
        // not reached the row.
        QVERIFY(!readHallSettings(db, Hall).askCovers);
        return;
    }
    QVERIFY(out.ok());
    // After the save storedName holds the new name, not the one the record was read with.
    QCOMPARE(out.value->storedName, QStringLiteral("TERAS"));
    // The terminal now starts in TERAS but is still called T-SALON: clnum is the terminal's own
    // name and only dpos refers to the hall.
    QCOMPARE(whereHallsAre(db),
             (QStringList{"masa|BAR|1", "masa|BAR|2", "masa|TERAS|1", "masa|TERAS|2",
                          "menu|BAR|IZGARALAR", "menu|TERAS|IZGARALAR", "pos|BAR|", "pos|TERAS|",
                          "terminal|BAR|T-BAR", "terminal|TERAS|T-SALON", "yazici|BAR|MUTFAK",
                          "yazici|TERAS|MUTFAK"}));
    QVERIFY(readHallSettings(db, QStringLiteral("TERAS")).askCovers);
}

void HallSetupTest::deleteHall_data() {
    // Deleting depends on the same three states of a table as renaming.
    rename_data();
}

// "Sil" takes the hall with its free tables, printer routes and menu rows, and leaves the
// other halls; never while a table of the hall is open.
void HallSetupTest::deleteHall() {
    QFETCH(Engine, engine);
    QFETCH(QString, open);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    const qint64 key = furnishedHall(db, Hall);
    furnishedHall(db, QStringLiteral("BAR"));
    if (!open.isEmpty())
        openTable(db, Hall, QStringLiteral("1"), open == QLatin1String("line"));
    const QStringList before = whereHallsAre(db);

    // The question is only built and looked at here. The deletion below asks nothing, so putting
    // the question first is left to its caller.
    const Refusal question = deleteHallQuestion(Hall);
    QCOMPARE(question.buttons, (QStringList{QStringLiteral("Evet"), QStringLiteral("Hayır")}));
    // The qualifier is needed: inside this class the plain name would find the test slot
    // deleteHall, which hides the function. An empty result means the hall was deleted, so success
    // is tested with a negation.
    const std::optional<Refusal> refused = admin::deleteHall(db, key);
    if (!open.isEmpty()) {
        QVERIFY(refused);
        QCOMPARE(text(*refused), QStringLiteral("Açık Masası Olan Pos Silinemez"));
        QCOMPARE(whereHallsAre(db), before);
        return;
    }
    QVERIFY(!refused);
    // The terminal keeps its setting; only what belongs to the hall goes.
    QCOMPARE(whereHallsAre(db),
             (QStringList{"masa|BAR|1", "masa|BAR|2", "menu|BAR|IZGARALAR", "pos|BAR|",
                          "terminal|BAR|T-BAR", "terminal|SALON|T-SALON", "yazici|BAR|MUTFAK"}));
    // Deleting with a key that no longer has a hall is no refusal, so a repeated request ends
    // quietly.
    QVERIFY(!admin::deleteHall(db, key)); // already gone
}

// "Masa Ekle" 3 gives X1 .. X3 in order; again, the names are taken and nothing is added;
// 0 or less adds nothing.
void HallSetupTest::masaEkle() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    saved(db, hall(Hall));
    saved(db, hall(QStringLiteral("BAR")));
    // coalesce turns a NULL into -1, which makes a missing amount or percentage visible; new
    // tables must hold a real 0. Sorting by Q_ID shows the order in which the tables were added.
    const auto tables = [&] {
        return rows(db,
                    QStringLiteral("SELECT hall_name, Masa, sira, coalesce(subtotal, -1), "
                                   "coalesce(servpercent, -1) FROM Q_master_table ORDER BY Q_ID"));
    };
    // The count is passed as the text typed, so reading and checking it is part of what is tested.
    const Outcome<QStringList> three = addNumberedTables(db, Hall, QStringLiteral("3"));
    QVERIFY(three.ok());
    QCOMPARE(*three.value, (QStringList{"X1", "X2", "X3"}));
    QCOMPARE(tables(), (QStringList{"SALON|X1|1|0|0", "SALON|X2|2|0|0", "SALON|X3|3|0|0"}));
    if (engine == Engine::SQLite)
        QCOMPARE(rows(db, QStringLiteral("SELECT DISTINCT typeof(sira), typeof(servpercent), "
                                         "typeof(subtotal) FROM Q_master_table")),
                 QStringList{QStringLiteral("integer|integer|integer")});
    QCOMPARE(tablesAddedText(), QStringLiteral("Masalar Eklendi OK"));

    // Numbering starts at X1 each time and does not go on after the last table. Even "5", which
    // would bring the new names X4 and X5, is refused as a whole because X1 to X3 exist.
    for (const QString &again : {QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("1")}) {
        const Outcome<QStringList> refused = addNumberedTables(db, Hall, again);
        QVERIFY(!refused.ok());
        QCOMPARE(text(*refused.refusal), TableTaken);
    }
    // An empty entry counts as none as well. This is a success with an empty list, not a refusal.
    for (const QString &none : {QStringLiteral("0"), QStringLiteral("-2"), QString()}) {
        const Outcome<QStringList> nothing = addNumberedTables(db, Hall, none);
        QVERIFY(nothing.ok());
        QVERIFY(nothing.value->isEmpty());
    }
    // Still the three tables of the first call, after three refusals and three calls that had
    // nothing to add.
    QCOMPARE(tables().size(), 3);

    // The same names in another hall are other tables.
    QVERIFY(addNumberedTables(db, QStringLiteral("BAR"), QStringLiteral("2")).ok());
    QCOMPARE(tables().size(), 5);

    // 1000 is the first count over the limit of 999. The C locale is passed below so that "2.5" is
    // read as a fraction, whatever the default locale is.
    const QList<std::pair<QString, QString>> refusals = {
        {QStringLiteral("iki"), QStringLiteral("Masa Sayısı alanına tam sayı giriniz")},
        {QStringLiteral("2.5"), QStringLiteral("Masa Sayısı alanına tam sayı giriniz")},
        {QStringLiteral("1000"), QStringLiteral("Bir Seferde En Çok 999 Masa Eklenebilir")},
    };
    for (const auto &[typed, message] : refusals) {
        const Outcome<QStringList> refused = addNumberedTables(db, Hall, typed, QLocale::c());
        QVERIFY(!refused.ok());
        QCOMPARE(text(*refused.refusal), message);
    }
    // No hall TERAS was saved, and tables are not added to a name without a hall.
    const Outcome<QStringList> noHall =
        addNumberedTables(db, QStringLiteral("TERAS"), QStringLiteral("2"));
    QVERIFY(!noHall.ok());
    QCOMPARE(text(*noHall.refusal), QStringLiteral("Pos Bulunamadı"));
    QCOMPARE(tables().size(), 5);
}

void HallSetupTest::twoTerminalsAddTheSameTables_data() {
    test::addEngineColumn();
    QTest::addColumn<bool>("byName"); // the other terminal opens a table by name instead
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toLatin1();
        QTest::addRow("%s: both through Masa Ekle", e.constData()) << engine << false;
        QTest::addRow("%s: a table opened by name meanwhile", e.constData()) << engine << true;
    }
}

// Two terminals adding the same tables at once: one set of tables, and the terminal that comes
// second is told the names are taken, whether it sees the other's tables before it writes or
// runs into them on the unique index while it writes.
void HallSetupTest::twoTerminalsAddTheSameTables() {
    QFETCH(Engine, engine);
    QFETCH(bool, byName);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    saved(db, hall(Hall));

    // The optional stays empty unless the call in the thread returns, which separates "refused"
    // from "never got an answer".
    std::optional<Outcome<QStringList>> second;
    // An exception that left the thread function would end the program, so its text is carried
    // back and checked after the join.
    QString failure;
    std::atomic<bool> started{false};
    {
        // The first terminal's transaction stays open until its commit further down. Its rows
        // exist but are not yet visible to the other connection, which is the moment this test is
        // about.
        db::Transaction first(db);
        // X2 is the middle one of X1 to X3. The second terminal's X1 is free, so its refusal must
        // also leave no X1 or X3 behind.
        if (byName)
            db::insertRow(db, QStringLiteral("Q_master_table"),
                          {{QStringLiteral("hall_name"), Hall},
                           {QStringLiteral("Masa"), QStringLiteral("X2")},
                           {QStringLiteral("sira"), 2}});
        else
            QVERIFY(addTables(db, Hall, 1, 3, QStringLiteral("X")).ok());
        // The second terminal runs in a thread of its own because its call may block until the
        // first commits, and the commit has to come from this thread.
        std::thread other([&] {
            QString connection;
            try {
                // A Qt database connection may be used only in the thread that opened it, so it is
                // opened here and not outside. Only its name is kept beyond the try block.
                const QSqlDatabase b = scratch.openAnother(QStringLiteral("b"));
                connection = b.connectionName();
                started = true;
                second = addTables(b, Hall, 1, 3, QStringLiteral("X"));
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
            }
            // Set again for the case that opening the connection threw; otherwise the loop waiting
            // for started would never end.
            started = true;
            // By now the connection object has gone out of scope, as Qt requires before a
            // connection is removed by name.
            QSqlDatabase::removeDatabase(connection);
        });
        // The second terminal waits for the first one's rows; the first commits then.
        while (!started)
            std::this_thread::yield();
        // PostgreSQL lists waiting locks, so the test polls until one is not granted: at most 500
        // times with 20 ms between, about 10 seconds. If none appears the commit follows anyway.
        if (engine == Engine::PostgreSQL) {
            for (int i = 0; i < 500 && count(db, QStringLiteral("SELECT count(*) FROM pg_locks "
                                                                "WHERE NOT granted")) == 0;
                 ++i)
                QTest::qWait(20);
        } else {
            // There is no such list to ask for in SQLite, so a fixed pause gives the second
            // terminal time to reach its write.
            QTest::qWait(300);
        }
        first.commit();
        // second and failure are plain variables written by the thread; they may be read only
        // after the join.
        other.join();
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(second);
    QVERIFY(!second->ok());
    QCOMPARE(text(*second->refusal), TableTaken);
    // With X2 opened by name the table list holds X2 alone. In the other case it holds one full
    // set, not two.
    QCOMPARE(rows(db, QStringLiteral("SELECT Masa, sira FROM Q_master_table ORDER BY Masa")),
             (byName ? QStringList{"X2|2"} : QStringList{"X1|1", "X2|2", "X3|3"}));
}

// "Masa Tanımları" lists the free tables only: an open one is missing until it is settled.
void HallSetupTest::freeTables() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    saved(db, hall(Hall));
    saved(db, hall(QStringLiteral("BAR")));
    QVERIFY(addNumberedTables(db, Hall, QStringLiteral("3")).ok());
    // With an empty prefix the table is called simply "1", as kavranoctl names its tables too.
    QVERIFY(addTables(db, QStringLiteral("BAR"), 1, 1, QString()).ok());
    // Two edge cases: '0' is a row the list must hide although nothing is due on it, and '9' has a
    // NULL amount, which counts as free just like 0.
    db::exec(db, QStringLiteral("INSERT INTO Q_master_table (hall_name, Masa, subtotal) VALUES "
                                "('BAR', '0', 0), ('BAR', '9', NULL)"));
    openTable(db, Hall, QStringLiteral("X2"), false);
    db::exec(db, QStringLiteral("UPDATE Q_master_table SET RNK = '255' WHERE Masa = 'X3'"));
    const auto listed = [&] {
        QStringList out;
        for (const TableDefinition &t : readFreeTables(db, QLocale::c()))
            out << QStringList{t.hall, t.masa, t.sira, t.colour}.join(QLatin1Char('|'));
        return out;
    };
    // BAR's table 0 and the open X2 are missing. Table 9 was inserted without an order and shows
    // 0; a table without a colour has an empty last cell.
    QCOMPARE(listed(), (QStringList{"BAR|1|1|", "BAR|9|0|", "SALON|X1|1|", "SALON|X3|3|255"}));
    // Undoes both things openTable set, the amount and the waiter, and the four listed tables
    // become five.
    db::exec(db, QStringLiteral("UPDATE Q_master_table SET subtotal = 0, waiter = '' WHERE "
                                "Masa = 'X2'"));
    QCOMPARE(listed().size(), 5);
}

// The fourth value says what happens to the table between reading the list and saving the row, the
// fifth which refusal follows. Rows with an empty message are the ones that must succeed.
void HallSetupTest::tableDefinition_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("masa");
    QTest::addColumn<QString>("sira");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("meanwhile"); // "amount", "line", "gone" or nothing
    QTest::addColumn<QString>("message");   // empty: saved
    // In each tuple the order is case name, table name, order, colour, meanwhile, message. Table
    // names are read as UTF-8 below because one has Turkish letters.
    const QList<std::tuple<const char *, const char *, const char *, const char *, const char *,
                           const char *>>
        cases = {
            {"renamed and moved", "B1", "7", "#00ff00", "", ""},
            {"a long name as the column takes it", "Balkon Köşe", "2", "", "", ""},
            {"the name of another table", "X3", "1", "", "", "Masa Kodu Zaten Kullanılıyor"},
            {"opened meanwhile", "B1", "1", "", "amount", "Masa Açık, Değiştirilemez"},
            {"lines added meanwhile", "B1", "1", "", "line", "Masa Açık, Değiştirilemez"},
            {"deleted meanwhile", "B1", "1", "", "gone", "Masa Bulunamadı"},
            {"no name", " ", "1", "", "", "Masa No Boş Olamaz"},
            {"the hidden row's name", "0", "1", "", "", "Masa No 0 Olamaz"},
            {"an order that is no whole number", "B1", "1,5", "", "",
             "Sıra alanına tam sayı giriniz"},
        };
    for (Engine engine : test::engines())
        for (const auto &[name, masa, sira, colour, meanwhile, message] : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), name)
                << engine << QString::fromUtf8(masa) << QString::fromLatin1(sira)
                << QString::fromLatin1(colour) << QString::fromLatin1(meanwhile)
                << QString::fromUtf8(message);
}

// A row of "Masa Tanımları" saved: the table is checked again under its lock, since another
// terminal may have opened it since the list was read.
void HallSetupTest::tableDefinition() {
    QFETCH(Engine, engine);
    QFETCH(QString, masa);
    QFETCH(QString, sira);
    QFETCH(QString, colour);
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    saved(db, hall(Hall));
    QVERIFY(addNumberedTables(db, Hall, QStringLiteral("3")).ok());
    // The row is read while X1 is still free and kept in memory, as a page would hold it, so the
    // changes that follow make it out of date.
    TableDefinition row = readFreeTables(db, QLocale::c()).first();
    QCOMPARE(row.masa, QStringLiteral("X1"));
    // Here the key in row no longer belongs to a table. deleteFreeTable returns a refusal or
    // nothing, so the negation means it was deleted.
    if (meanwhile == QLatin1String("gone"))
        QVERIFY(!deleteFreeTable(db, row.key));
    else if (!meanwhile.isEmpty())
        openTable(db, Hall, QStringLiteral("X1"), meanwhile == QLatin1String("line"));
    // Taken after the other terminal's change, so it is that state, not the original one, which a
    // refused save must leave alone.
    const QStringList before =
        rows(db, QStringLiteral("SELECT * FROM Q_master_table ORDER BY Q_ID"));

    row.masa = masa;
    row.sira = sira;
    row.colour = colour;
    const Outcome<TableDefinition> out = saveTableDefinition(db, row, QLocale::c());
    if (!message.isEmpty()) {
        QVERIFY(!out.ok());
        QCOMPARE(text(*out.refusal), message);
        QCOMPARE(rows(db, QStringLiteral("SELECT * FROM Q_master_table ORDER BY Q_ID")), before);
        return;
    }
    QVERIFY2(out.ok(), out.ok() ? "" : qPrintable(out.refusal->text()));
    // The expected colour comes from the conversion itself, not from the typed text: #00ff00 is
    // kept as 255 * 256 = 65280.
    const QString stored = *storedColour(colour);
    // Looked up by key, since the name is one of the things that changed.
    const QStringList written =
        rows(db, QStringLiteral("SELECT Masa, sira, RNK FROM Q_master_table WHERE Q_ID = :id"),
             {{QStringLiteral("id"), row.key}});
    QCOMPARE(written, QStringList{QStringList({masa, sira, stored}).join(QLatin1Char('|'))});
    QCOMPARE(out.value->masa, masa);

    // A free table may be deleted; an open one may not.
    openTable(db, Hall, QStringLiteral("X2"), false);
    // The key has to come from the table directly, because readFreeTables no longer lists X2 once
    // it is open.
    const qint64 open = db::scalar(db, QStringLiteral("SELECT Q_ID FROM Q_master_table WHERE "
                                                      "Masa = 'X2'"))
                            .toLongLong();
    const std::optional<Refusal> refused = deleteFreeTable(db, open);
    QVERIFY(refused);
    QCOMPARE(text(*refused), QStringLiteral("Masa Açık, Silinemez"));
    QVERIFY(!deleteFreeTable(db, row.key));
    // The renamed table is gone, the open X2 and the untouched X3 remain.
    QCOMPARE(rows(db, QStringLiteral("SELECT Masa FROM Q_master_table ORDER BY Masa")),
             (QStringList{"X2", "X3"}));
}

// hall-add and table-add run the same logic as the page, with the exit codes of kavranoctl.
void HallSetupTest::verbs() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    // The program is a separate process and cannot share the test's connection, so the file has to
    // exist in the scratch directory before the first run.
    scratch.writeConnectionFile();
    const QSqlDatabase db = scratch.db();

    // The arguments show what is accepted: column names in capitals, flags as on, off or 1, a
    // decimal point, and a value with a space, which needs no quoting because each argument is
    // passed separately.
    Run r = kavranoctl(scratch,
                       {"hall-add", "TERAS", "KUVERSOR=on", "add_service_percent=12.5", "ask_mrs=1",
                        "masaac=off", "fiyattipi=2", "RNK=#0000ff", "caption1=Yaz Bahçesi"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QJsonObject out = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(out.value(QStringLiteral("hall_name")).toString(), QStringLiteral("TERAS"));
    QCOMPARE(out.value(QStringLiteral("kuversor")).toBool(), true);
    QCOMPARE(out.value(QStringLiteral("add_service_percent")).toDouble(), 12.5);
    // Read through the test's own connection, which shows that the program committed the row and
    // did not merely print it.
    const HallSettings s = readHallSettings(db, QStringLiteral("TERAS"));
    QVERIFY(s.found && s.askCovers && s.askFireCourse && !s.openByName);
    QCOMPARE(s.autoServicePercent, *Decimal::fromString(u"12.5"));
    QCOMPARE(s.priceColumn, 2);
    // Pure blue goes to the highest of the three bytes, the reverse of its place in #0000ff.
    QCOMPARE(s.overdueColor, QString::number(0xff0000));
    QCOMPARE(s.caption1, QStringLiteral("Yaz Bahçesi"));

    // Exit code 1 means the request was understood but refused, with the same messages as on the
    // page. Code 2 means the arguments themselves were not accepted: a column the verb does not
    // take, such as hall_pwd, a setting without '=', a missing name, or a range that starts at 0
    // or runs backwards.
    const QList<std::tuple<QStringList, int, QString>> refused = {
        {{"hall-add", "teras"}, 1, "Bu Pos Adı Zaten Kullanılıyor"},
        {{"hall-add", "BAR", "sure=yarım"}, 1, "Son Sipariş Süresi alanına sayı giriniz"},
        {{"hall-add", "BAR", "otel=evet"}, 1, "Otel Ent. için on ya da off giriniz"},
        {{"hall-add", "BAR", "renk=1"}, 2, {}},
        {{"hall-add", "BAR", "hall_pwd=1234"}, 2, {}},
        {{"hall-add", "BAR", "onodeme=1"}, 2, {}},
        {{"hall-add", "BAR", "kuversor"}, 2, {}},
        {{"hall-add"}, 2, {}},
        {{"table-add", "TERAS", "0"}, 2, {}},
        {{"table-add", "TERAS", "5", "2"}, 2, {}},
        {{"table-add", "TERAS", "bir"}, 2, {}},
        {{"table-add", "BAHCE", "1", "3"}, 1, "Pos Bulunamadı"},
    };
    for (const auto &[arguments, code, message] : refused) {
        r = kavranoctl(scratch, arguments);
        // The arguments are put into the failure text, since the loop would otherwise not show
        // which call went wrong.
        QVERIFY2(r.code == code,
                 qPrintable(arguments.join(QLatin1Char(' ')) + QLatin1String(": ") + r.err));
        // Cases with code 2 carry no message and are checked by their code alone.
        if (!message.isEmpty())
            QCOMPARE(r.err, message);
    }
    // Several of the refused calls named a new hall BAR; none of them may have left it behind.
    QCOMPARE(rows(db, QStringLiteral("SELECT hall_name FROM Q_Admin")), QStringList{"TERAS"});

    r = kavranoctl(scratch, {"table-add", "TERAS", "1", "3"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // A single number adds just that table, and a gap in the numbering is allowed.
    r = kavranoctl(scratch, {"table-add", "TERAS", "7"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8())
                 .object()
                 .value(QStringLiteral("tables"))
                 .toArray()
                 .size(),
             1);
    // All or none: 3 is taken, so 4 and 5 are not added either.
    r = kavranoctl(scratch, {"table-add", "TERAS", "3", "5"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, TableTaken);
    // Each table's order equals its number, so table 7 has order 7 although it is the fourth one.
    QCOMPARE(rows(db, QStringLiteral("SELECT Masa, sira FROM Q_master_table ORDER BY sira")),
             (QStringList{"1|1", "2|2", "3|3", "7|7"}));
}

// No window is needed, so the tests run with a core application; QTest::qWait uses its event loop.
QTEST_GUILESS_MAIN(HallSetupTest)
#include "tst_hall_setup.moc"
