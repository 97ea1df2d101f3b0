// The terminal settings rows: saving and reading them back as the main screen reads them, the
// refusals, adding this terminal's row once, kavranoctl terminal-set, and "Kullanıcı
// Ayarları" driven through its own controls.
#include "admin/clayar_frm.h"
#include "admin/terminal_settings.h"
#include "common/database.h"
#include "common/decimal.h"
#include "common/widgets/theme.h"
#include "sales/main_screen_data.h"
#include "schema/schema_source.h"
#include "tests/fixtures/scratch_database.h"
#include "tests/fixtures/screen_driver.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <thread>

using namespace kavrano;
using namespace kavrano::admin;
using db::Engine;
using test::answerNextDialog;

namespace {

// Also what kavranoctl() passes as --terminal and the default session of Screen, so a row under
// this number is "this terminal's" in both.
const QString Terminal = QStringLiteral("T1");
const QString Other = QStringLiteral("T2");

// One scratch database on the given engine with two halls and no terminal rows; a test adds the
// rows it needs, in the order it wants the screen to step through them.
struct Fixture {
    explicit Fixture(Engine engine) : scratch(engine) {
        // The halls are what "dpos" may name. BAHCE is spelt without the Turkish letter on
        // purpose: verb_data() uses BAHÇE as the hall that is not defined.
        for (const char *hall : {"SALON", "BAHCE"})
            db::insertRow(db(), QStringLiteral("Q_Admin"),
                          {{QStringLiteral("hall_name"), QLatin1String(hall)}});
    }
    QSqlDatabase db() const { return scratch.db(); }
    // A count and not a yes or no, so that a duplicate row shows up as 2.
    int rows(const QString &terminal) const {
        return db::scalar(db(), QStringLiteral("SELECT count(*) FROM Q_admin_c WHERE clnum = :t"),
                          {{QStringLiteral("t"), terminal}})
            .toInt();
    }
    // Counts across terminals, which catches a row added under a wrong number that rows() would
    // miss.
    int allRows() const {
        return db::scalar(db(), QStringLiteral("SELECT count(*) FROM Q_admin_c")).toInt();
    }
    // The column goes into the statement as text, because a name cannot be bound. That also lets
    // roundTrip() pass an expression such as typeof(kolon) in its place.
    QVariant stored(const QString &terminal, const QString &column) const {
        return db::scalar(db(),
                          QStringLiteral("SELECT %1 FROM Q_admin_c WHERE clnum = :t").arg(column),
                          {{QStringLiteral("t"), terminal}});
    }
    qint64 add(const QString &terminal) const { return addTerminalRow(db(), terminal).key; }
    test::ScratchDatabase scratch;
};

// No refusal becomes an empty text, so a test can compare saved and refused cases against one
// expected message.
QString refusalText(const std::optional<Refusal> &refusal) {
    return refusal ? refusal->text() : QString();
}

struct Ctl {
    int code = -1;
    QString out;
    QString err;
};

// Runs the built program as a process of its own on the scratch database, with the verb and the
// terminal fixed. The test calls writeConnectionFile() before this, since the program is given the
// directory and not a connection.
Ctl kavranoctl(const test::ScratchDatabase &scratch, const QStringList &arguments,
               const QByteArray &input = {}) {
    QProcess process;
    process.setProcessEnvironment(test::programEnvironment(scratch.engine()));
    process.start(QStringLiteral(KAVRANOCTL_BIN),
                  QStringList{QStringLiteral("--dir"), scratch.dir(), QStringLiteral("--terminal"),
                              Terminal, QStringLiteral("terminal-set")} +
                      arguments);
    // Closing the channel gives the program the end of its input, also when `input` is empty;
    // without it a program reading standard input would go on waiting.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        process.kill();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

// The screen over a main window of `size`, shown as the main screen shows it.
struct Screen {
    // The main window gets its size and is shown before the form is made over it; screenFits()
    // then expects the form to have exactly that size.
    Screen(Fixture &f, QSize size, const QString &terminal = Terminal) : session(f.db(), terminal) {
        main.setGeometry(QRect(QPoint(0, 0), size));
        main.show();
        form = std::make_unique<clayar_frm>(session, &main);
        form->show();
    }
    // The type has to match as well as the name: a label is not found as a line edit. The callers
    // use the result directly, so the warning is what tells which control was missing.
    template <typename W = QWidget> W *find(const QString &name) const {
        W *w = form->findChild<W *>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    void click(const QString &name) const { test::tap(form.get(), name); }
    QString counter() const { return find<QLabel>(QStringLiteral("kayitSayaci"))->text(); }
    // The controls carry the column names as their object names, so a test uses one word for the
    // field on the screen and for the column in the table.
    QString text(const QString &column) const { return find<QLineEdit>(column)->text(); }
    bool ticked(const QString &column) const { return find<QCheckBox>(column)->isChecked(); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // form goes while its session and its parent window still exist, and the parent no longer has
    // it as a child to delete.
    Session session;
    QWidget main;
    std::unique_ptr<clayar_frm> form;
};

// Visible controls that leave the window, or buttons narrower than their caption; a control
// inside the scrolling settings is reached by scrolling.
QStringList layoutProblems(QWidget *window) {
    // The problems are collected and not stopped at the first, so one failing run names each
    // control to be mended.
    QStringList found;
    // One pixel of tolerance on each side: for a window of 1024x768 a control may reach from -1 to
    // 1024 across and from -1 to 768 down.
    const QRect inside = window->rect().adjusted(-1, -1, 1, 1);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Windows of their own, such as a popup list, are children too, but they are placed on the
        // desktop and not inside this window.
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        // A control counts as scrolled when one of its ancestors is the viewport of a scroll area.
        // The area itself and its scroll bars are not below that viewport, so they are still
        // checked.
        bool scrolled = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget()))
                scrolled = scrolled || area->viewport() == p;
        if (scrolled)
            continue;
        // A widget's own position is relative to its parent; it is mapped to the window so that
        // nested controls are measured on the same scale as `inside`.
        const QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inside.contains(box))
            found << QStringLiteral("%1 leaves the window").arg(w->objectName());
        if (auto *b = qobject_cast<QPushButton *>(w);
            b && b->width() < b->minimumSizeHint().width())
            found << QStringLiteral("\"%1\" is cut").arg(b->text());
        // A visible sideways bar means the contents are wider than the area. The controls within
        // were skipped above, so this is where a row of settings that is too wide gets noticed.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w);
            area && area->horizontalScrollBar()->isVisible())
            found << QStringLiteral("%1 scrolls sideways").arg(w->objectName());
    }
    return found;
}

} // namespace

// Most tests run once for each database engine and build their own Fixture, so no row carries over
// from one to the next. fieldsAreTheSchemaColumns() needs no database and screenFits() uses SQLite
// alone. The tests go from the functions that read and write the rows, through the program, to the
// screen, and the later ones check their results with readTerminalSettings(), which roundTrip()
// has covered.
class TerminalSettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the other tests, so the theme is in place before a form is built
    // and measured.
    void initTestCase() {
        theme::apply(*qApp);
        // The Turkish locale makes the comma the decimal separator: the tests expect "12,5" in a
        // number field and a comma from the keypad's separator key.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }

    void fieldsAreTheSchemaColumns();
    void roundTrip_data() { test::addEngineRows(); }
    void roundTrip();
    void refused_data();
    void refused();
    void newClientNoOfAnotherRowIsRefused_data() { test::addEngineRows(); }
    void newClientNoOfAnotherRowIsRefused();
    void addingThisTerminalMakesOneRow_data() { test::addEngineRows(); }
    void addingThisTerminalMakesOneRow();
    void verb_data();
    void verb();

    void screenSavesWhatIsTyped_data() { test::addEngineRows(); }
    void screenSavesWhatIsTyped();
    void screenAsksBeforeDroppingEdits_data() { test::addEngineRows(); }
    void screenAsksBeforeDroppingEdits();
    void screenAddsAndDeletesThisTerminal_data() { test::addEngineRows(); }
    void screenAddsAndDeletesThisTerminal();
    void screenFits_data();
    void screenFits();
};

// Each setting is the column the schema has, of its kind; a text is checked at its width.
void TerminalSettingsTest::fieldsAreTheSchemaColumns() {
    // Taken from the schema built into the program, so this test needs no Fixture and no engine.
    const schema::Table *table = schema::builtIn().table(QStringLiteral("Q_admin_c"));
    QVERIFY(table);
    for (const TerminalField &field : terminalFields()) {
        const schema::Column *column = table->column(field.column);
        QVERIFY2(column, qPrintable(field.column));
        switch (field.kind) {
        case TerminalField::Flag:
            QCOMPARE(column->type, db::ColumnType::Bit);
            break;
        case TerminalField::Number:
            QCOMPARE(column->type, db::ColumnType::Float);
            break;
        case TerminalField::Text:
            QCOMPARE(column->type, db::ColumnType::Varchar);
            QCOMPARE(field.width, column->width);
            break;
        }
    }
    // The loop above cannot notice a setting that has dropped out of the list, so the number is
    // fixed here. It has to be changed together with terminalFields().
    QCOMPARE(terminalFields().size(), 29);
    // The saves below write this key as "mixedmod"; the lookup has to find it in mixed case too.
    QCOMPARE(terminalField(QStringLiteral("MixedMod"))->caption, QStringLiteral("Mixed Mod"));
    // The screen shows ID_MS, but read-only: it is no setting, so neither a save nor terminal-set
    // may reach it.
    QVERIFY(!terminalField(QStringLiteral("ID_MS")));
    QVERIFY(!terminalField(QStringLiteral("paket"))); // not shown, never written
}

void TerminalSettingsTest::roundTrip() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    const TerminalRowKey added = addTerminalRow(f.db(), Terminal);
    QVERIFY(added.added);
    // Two columns without a control get values directly, so that the saves below can be shown to
    // leave them alone. There is one row, hence no WHERE.
    db::exec(f.db(), QStringLiteral("UPDATE Q_admin_c SET paket = 'PAKET', sipyazfont = 3"));

    TerminalSettings read = readTerminalSettings(f.db(), Terminal);
    QVERIFY(read.found);
    QVERIFY(!read.mixedMode && !read.management && !read.quickSale && !read.registerLink);
    QCOMPARE(read.columns, 6); // 0 reads as the map's default

    // The result is the refusal, if there is one, so `!` means saved. Flags go in as bool and the
    // rest as typed text, with the number in its Turkish form: "12,5" must arrive as 12.5.
    QVERIFY(!saveTerminalRow(f.db(), added.key,
                             {{QStringLiteral("mixedmod"), true},
                              {QStringLiteral("yonetim"), true},
                              {QStringLiteral("hizlisatis"), true},
                              {QStringLiteral("ibmaktar"), true},
                              {QStringLiteral("kolon"), QStringLiteral("8")},
                              {QStringLiteral("sorusure"), QStringLiteral("2500")},
                              {QStringLiteral("grupfont"), QStringLiteral("12,5")},
                              {QStringLiteral("dpos"), QStringLiteral("BAHCE")},
                              {QStringLiteral("odemebutonu"), QStringLiteral("KART ŞİŞ")},
                              {QStringLiteral("garsonkodu"), QStringLiteral("2222")}}));
    read = readTerminalSettings(f.db(), Terminal);
    QVERIFY(read.mixedMode && read.management && read.quickSale && read.registerLink);
    QVERIFY(!read.returns && !read.discount);
    QCOMPARE(read.columns, 8);
    QCOMPARE(read.dialogTimeoutMs, 2500);
    QCOMPARE(read.defaultHall, QStringLiteral("BAHCE"));
    QCOMPARE(read.paymentButtonCaption, QStringLiteral("KART ŞİŞ"));
    QCOMPARE(read.fixedWaiterCode, QStringLiteral("2222"));
    // Numbers are stored as the figures typed; the columns not shown keep what they held.
    QCOMPARE(Decimal::fromVariant(f.stored(Terminal, QStringLiteral("grupfont"))),
             Decimal::fromString(u"12.5"));
    // SQLite can hold a text in a number column, and it would read back looking right, so the
    // stored types are asked for. 8 is an integer and 12.5 a real, which joined give
    // "integerreal".
    if (engine == Engine::SQLite) // figures, not their texts
        QCOMPARE(f.stored(Terminal, QStringLiteral("typeof(kolon) || typeof(grupfont)")),
                 QVariant(QStringLiteral("integerreal")));
    QCOMPARE(f.stored(Terminal, QStringLiteral("paket")).toString(), QStringLiteral("PAKET"));
    QCOMPARE(Decimal::fromVariant(f.stored(Terminal, QStringLiteral("sipyazfont"))),
             std::optional<Decimal>(Decimal(3)));

    // The rows as the screen shows them: numbers in the locale's form, the code never.
    const QList<TerminalRow> rows = readTerminalRows(f.db());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().values.value(QStringLiteral("grupfont")).toString(),
             QStringLiteral("12,5"));
    QCOMPARE(rows.first().values.value(QStringLiteral("yonetim")), QVariant(true));
    QCOMPARE(rows.first().values.value(QStringLiteral("garsonkodu")).toString(), QString());
    // The value comes back empty, and this set is what says that a code exists. The screen can
    // then report a stored code without having its figures.
    QVERIFY(rows.first().secretsStored.contains(QStringLiteral("garsonkodu")));

    // Switching off, emptying a number and taking the code away.
    QVERIFY(!saveTerminalRow(f.db(), added.key,
                             {{QStringLiteral("mixedmod"), false},
                              {QStringLiteral("kolon"), QString()},
                              {QStringLiteral("garsonkodu"), QString()}}));
    read = readTerminalSettings(f.db(), Terminal);
    // yonetim was not among the values of the second save and is still on: a save touches the
    // columns it is given and no others.
    QVERIFY(!read.mixedMode && read.management);
    QCOMPARE(read.columns, 6);
    // An emptied number is stored as NULL and not as 0, though both read as the default of 6
    // columns; the screen tells them apart by showing an empty field.
    QVERIFY(f.stored(Terminal, QStringLiteral("kolon")).isNull());
    QCOMPARE(read.fixedWaiterCode, QString());
    QCOMPARE(readTerminalRows(f.db()).first().values.value(QStringLiteral("kolon")), QString());
    QVERIFY(readTerminalRows(f.db()).first().secretsStored.isEmpty());

    deleteTerminalRow(f.db(), added.key);
    QVERIFY(!readTerminalSettings(f.db(), Terminal).found);
}

// The expected text in "stored" counts only where the message is empty; empty there means NULL.
// The width cases sit on both sides of the limit: 51 letters x are refused, while 50 letters ş
// pass, although they take 100 bytes in UTF-8.
void TerminalSettingsTest::refused_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("stored");
    for (Engine engine : test::engines()) {
        // Gives back a pointer because the test row cannot be copied; `*row(...)` then goes on
        // streaming into the same row after its engine.
        const auto row = [&](const char *tag) {
            return &(QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), tag) << engine);
        };
        *row("letters in a number") << "kolon"
                                    << "altı"
                                    << "Kolon: sayı giriniz"
                                    << "";
        *row("two separators") << "sorusure"
                               << "1,2,3"
                               << "Uyarı Süresi: sayı giriniz"
                               << "";
        *row("text too long") << "pcadi" << QString(51, QLatin1Char('x'))
                              << "Pc Adı: en fazla 50 karakter girilebilir"
                              << "";
        *row("Turkish letters count once")
            << "pcadi" << QString(50, QChar(u'ş')) << "" << QString(50, QChar(u'ş'));
        *row("blank number is empty") << "grupfont"
                                      << "  "
                                      << ""
                                      << "";
    }
}

// A refused save writes none of its settings, the valid ones included.
void TerminalSettingsTest::refused() {
    QFETCH(Engine, engine);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    Fixture f(engine);
    const qint64 key = f.add(Terminal);
    // yonetim is valid in each case and goes along with the doubtful value, so whether it was
    // switched on tells whether anything was written.
    const std::optional<Refusal> refusal =
        saveTerminalRow(f.db(), key, {{QStringLiteral("yonetim"), true}, {column, value}});
    QCOMPARE(refusalText(refusal), message);
    QCOMPARE(readTerminalSettings(f.db(), Terminal).management, message.isEmpty());
    // A refused value needs no look at its column. A saved one is either NULL, for the blank
    // number, or the very text given.
    if (message.isEmpty() && stored.isEmpty())
        QVERIFY(f.stored(Terminal, column).isNull());
    else if (message.isEmpty())
        QCOMPARE(f.stored(Terminal, column).toString(), stored);
}

void TerminalSettingsTest::newClientNoOfAnotherRowIsRefused() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    f.add(Terminal);
    const qint64 other = f.add(Other);
    // The row's own number is changed through the same save as its settings. Taking one that
    // another row holds would leave two rows for T1, so it is refused, and T1 still has its single
    // row.
    QCOMPARE(refusalText(saveTerminalRow(f.db(), other, {{QStringLiteral("clnum"), Terminal}})),
             QStringLiteral("Client No: T1 terminalinin ayarları zaten var"));
    QCOMPARE(f.rows(Terminal), 1);
    // A terminal whose identifier changed (a new disk) takes its old row under the new one.
    QVERIFY(!saveTerminalRow(f.db(), other, {{QStringLiteral("clnum"), QStringLiteral("T3")}}));
    QCOMPARE(f.rows(QStringLiteral("T3")), 1);
    // A row another terminal deleted meanwhile is not written.
    deleteTerminalRow(f.db(), other);
    // The key belongs to a row that is gone. The save must say so, and not pass for a success that
    // changed nothing.
    QCOMPARE(refusalText(saveTerminalRow(f.db(), other, {{QStringLiteral("kritik"), true}})),
             QStringLiteral("Kayıt bulunamadı: başka bir terminalde silinmiş"));
}

// Twice on one connection, from another, and while another terminal is adding the same row
// in a transaction not yet committed: one row.
void TerminalSettingsTest::addingThisTerminalMakesOneRow() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    const TerminalRowKey first = addTerminalRow(f.db(), Terminal);
    const TerminalRowKey again = addTerminalRow(f.db(), Terminal);
    QVERIFY(first.added && !again.added);
    QCOMPARE(again.key, first.key);
    // A separate connection to the same database stands for a second terminal. The first row is
    // already committed, so it must be found and its key returned.
    const QSqlDatabase second = f.scratch.openAnother(QStringLiteral("second_terminal"));
    const TerminalRowKey fromSecond = addTerminalRow(second, Terminal);
    QVERIFY(!fromSecond.added);
    QCOMPARE(fromSecond.key, first.key);
    QCOMPARE(f.rows(Terminal), 1);

    // Written by the thread below and read here only after join(), so the two need no lock.
    TerminalRowKey racing;
    QString failure;
    {
        // Keeps the new T2 row uncommitted while the other thread tries to add the same one. That
        // attempt has to wait for the outcome, since a look at the table alone would not show the
        // row.
        db::Transaction holding(second);
        const TerminalRowKey held = addTerminalRow(second, Other);
        QVERIFY(held.added);
        // Only the name crosses to the thread: a Qt database connection may be used only in the
        // thread that made it, so the thread opens a clone of its own.
        const QString source = f.db().connectionName();
        std::thread other([&] {
            // An exception leaving a thread's function ends the whole program, so its text is
            // carried out and compared after the join.
            try {
                const QSqlDatabase own = db::openClone(source, QStringLiteral("racing_terminal"));
                racing = addTerminalRow(own, Other);
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
            }
            // Comes after the try block, where `own` has already gone out of scope; Qt wants no
            // handle left on a connection that is removed.
            QSqlDatabase::removeDatabase(QStringLiteral("racing_terminal"));
        });
        // Until the other terminal waits for the table (PostgreSQL shows its wait).
        for (int i = 0; i < 200; ++i) {
            // SQLite has no view of waiting sessions to ask, so the other thread is simply given
            // 300 ms to get to its attempt.
            if (engine == Engine::SQLite) {
                QTest::qWait(300);
                break;
            }
            // Asked on the first connection, which holds no part of the open transaction. At 25 ms
            // a turn the 200 turns wait about 5 seconds at most, and the test goes on from there.
            if (db::scalar(f.db(), QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                                  "wait_event_type = 'Lock' AND datname = "
                                                  "current_database()"))
                    .toInt() > 0)
                break;
            QTest::qWait(25);
        }
        // The commit must come before the join: the other thread may be waiting for this very
        // transaction, and joining first would leave both waiting.
        holding.commit();
        other.join();
    }
    // Compared first, because `racing` says nothing if the thread failed before it was filled.
    QCOMPARE(failure, QString());
    QVERIFY(!racing.added);
    QCOMPARE(f.rows(Other), 1);
}

// The exit codes have their meaning: 0 is done, 1 is a value refused for its content, 2 is a
// command that is wrong in itself, such as an unknown key. Several failing cases put a valid
// yonetim=on first, to show that it is not written either. The first case mixes the case of the
// keys and the ways to say on: on, 1 and true.
void TerminalSettingsTest::verb_data() {
    test::addEngineColumn();
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // the start of standard error
    for (Engine engine : test::engines()) {
        const auto row = [&](const char *tag) {
            return &(QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), tag) << engine);
        };
        *row("set") << QStringList{"mixedmod=on", "Yonetim=1",        "IBMAKTAR=true", "kolon=7",
                                   "dpos=BAHCE",  "odemebutonu=KART", "grupfont=2.5"}
                    << QByteArray() << 0 << "";
        *row("code on standard input")
            << QStringList{"garsonkodu=-", "zayi=off"} << QByteArray("2222\n") << 0 << "";
        *row("not a number") << QStringList{"yonetim=on", "kolon=yedi"} << QByteArray() << 1
                             << "Kolon: sayı giriniz";
        *row("text too long") << QStringList{"pcadi=" + QString(51, QLatin1Char('x'))}
                              << QByteArray() << 1 << "Pc Adı: en fazla 50 karakter girilebilir";
        *row("unknown hall") << QStringList{"yonetim=on", "dpos=BAHÇE"} << QByteArray() << 1
                             << "Default Pos: BAHÇE salonu tanımlı değil";
        *row("unknown key") << QStringList{"yonetim=on", "renk=3"} << QByteArray() << 2
                            << "unknown setting renk";
        *row("clnum") << QStringList{"clnum=T9"} << QByteArray() << 2 << "clnum is not settable";
        *row("ID_MS") << QStringList{"id_ms=4"} << QByteArray() << 2 << "id_ms is not settable";
        *row("flag not on or off")
            << QStringList{"mixedmod=evet"} << QByteArray() << 2 << "mixedmod takes on or off";
        *row("code on the command line")
            << QStringList{"garsonkodu=2222"} << QByteArray() << 2 << "garsonkodu is a code";
        *row("nothing to set") << QStringList{} << QByteArray() << 2 << "terminal-set takes";
    }
}

// Exit 0 adds the terminal's row and sets every key; anything else leaves the table as it was.
void TerminalSettingsTest::verb() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    Fixture f(engine);
    // Has to be written before the program runs, which finds the scratch database through it.
    f.scratch.writeConnectionFile();
    // Another terminal's row is there from the start, so the totals below are 2 after a success
    // and 1 after a failure.
    f.add(Other);
    const Ctl run = kavranoctl(f.scratch, arguments, input);
    QVERIFY2(run.code == exitCode, qPrintable(run.err));
    // With no message expected, standard error must be empty: a success that prints a warning
    // fails here.
    QVERIFY2(message.isEmpty() ? run.err.isEmpty() : run.err.startsWith(message),
             qPrintable(run.err));
    QCOMPARE(f.rows(Terminal), exitCode == 0 ? 1 : 0);
    QCOMPARE(f.allRows(), exitCode == 0 ? 2 : 1);
    if (exitCode != 0)
        return;
    const TerminalSettings read = readTerminalSettings(f.db(), Terminal);
    const QJsonObject out = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(out.value(QStringLiteral("clnum")).toString(), Terminal);
    // Only the case that types the code on standard input gets here. The program's answer may say
    // that a code is stored, as true, but must not contain its figures.
    if (!input.isEmpty()) {
        QCOMPARE(read.fixedWaiterCode, QStringLiteral("2222"));
        QVERIFY(!run.out.contains(QStringLiteral("2222")));
        QCOMPARE(out.value(QStringLiteral("garsonkodu")), QJsonValue(true));
        return;
    }
    QVERIFY(read.mixedMode && read.management && read.registerLink && !read.discount);
    QCOMPARE(read.columns, 7);
    QCOMPARE(read.defaultHall, QStringLiteral("BAHCE"));
    QCOMPARE(read.paymentButtonCaption, QStringLiteral("KART"));
    // The command line takes the number with a point, while the screen and roundTrip() use the
    // comma; both end as the same figure.
    QCOMPARE(Decimal::fromVariant(f.stored(Terminal, QStringLiteral("grupfont"))),
             Decimal::fromString(u"2.5"));
    // The answer gives numbers as text and flags as true or false. It covers the whole row and not
    // just the keys given: kritik was not set and is reported as false.
    QCOMPARE(out.value(QStringLiteral("kolon")).toString(), QStringLiteral("7"));
    QCOMPARE(out.value(QStringLiteral("mixedmod")), QJsonValue(true));
    QCOMPARE(out.value(QStringLiteral("kritik")), QJsonValue(false));

    // A second run changes the same row.
    QCOMPARE(kavranoctl(f.scratch, {QStringLiteral("mixedmod=off")}).code, 0);
    QCOMPARE(f.rows(Terminal), 1);
    QVERIFY(!readTerminalSettings(f.db(), Terminal).mixedMode);
}

// A flag ticked and a number typed on the keypad are saved by "Kaydet" and are there when the
// operator comes back to the row.
void TerminalSettingsTest::screenSavesWhatIsTyped() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    // The other terminal's row is added first, so this terminal's is the second. A screen that
    // merely opened on the first row would show "1 / 2".
    f.add(Other);
    f.add(Terminal);
    Screen s(f, QSize(1024, 768));
    QCOMPARE(s.counter(), QStringLiteral("2 / 2")); // the terminal's own row first
    QCOMPARE(s.text(QStringLiteral("clnum")), Terminal);
    QVERIFY(!s.find(QStringLiteral("btnTerminalEkle"))->isVisible());
    QVERIFY(s.find<QLineEdit>(QStringLiteral("ID_MS"))->isReadOnly());

    s.click(QStringLiteral("mixedmod"));
    QVERIFY(s.ticked(QStringLiteral("mixedmod")));
    // Tapping a field makes it the keypad's target, and the label above the keys shows its
    // caption; the keys that follow go there.
    s.click(QStringLiteral("kolon"));
    QCOMPARE(s.find<QLabel>(QStringLiteral("tusTakimiAlani"))->text(), QStringLiteral("Kolon"));
    s.click(QStringLiteral("btn_1"));
    s.click(QStringLiteral("btn_2"));
    // The field held the 0 of a new row. The first key replaces it, so 1 and 2 give "12" and not
    // "012".
    QCOMPARE(s.text(QStringLiteral("kolon")), QStringLiteral("12"));
    s.find<QComboBox>(QStringLiteral("dpos"))->setCurrentText(QStringLiteral("SALON"));
    // The waiter code is typed on the keypad too, and is never shown again once saved.
    s.click(QStringLiteral("garsonkodu"));
    // There is no stored code yet, so there is nothing to take away.
    QVERIFY(!s.find(QStringLiteral("btnKoduKaldir"))->isEnabled());
    for (const char *key : {"btn_2", "btn_2", "btn_2", "btn_2"})
        s.click(QLatin1String(key));
    s.click(QStringLiteral("btnKaydet"));
    // With nothing pending, the moves to other rows further down raise no question, and the test
    // arranges no answer for one.
    QVERIFY(s.form->pendingChanges().isEmpty());
    const TerminalSettings read = readTerminalSettings(f.db(), Terminal);
    QVERIFY(read.mixedMode && !read.management);
    QCOMPARE(read.columns, 12);
    QCOMPARE(read.defaultHall, QStringLiteral("SALON"));
    QCOMPARE(read.fixedWaiterCode, QStringLiteral("2222"));
    QCOMPARE(s.text(QStringLiteral("garsonkodu")), QString());
    QCOMPARE(s.find<QLineEdit>(QStringLiteral("garsonkodu"))->placeholderText(),
             QStringLiteral("Kod kayıtlı"));

    // Going to the other row and back makes the screen fill its fields anew, so what is seen
    // afterwards is not just what was left in the controls.
    s.click(QStringLiteral("btnIlk"));
    QCOMPARE(s.counter(), QStringLiteral("1 / 2"));
    QCOMPARE(s.text(QStringLiteral("clnum")), Other);
    QVERIFY(!s.ticked(QStringLiteral("mixedmod")));
    QCOMPARE(s.text(QStringLiteral("kolon")), QStringLiteral("0"));
    QVERIFY(!s.find(QStringLiteral("btnOnceki"))->isEnabled());
    s.click(QStringLiteral("btnSon"));
    QCOMPARE(s.counter(), QStringLiteral("2 / 2"));
    QVERIFY(s.ticked(QStringLiteral("mixedmod")));
    QCOMPARE(s.text(QStringLiteral("kolon")), QStringLiteral("12"));
    QCOMPARE(s.find<QComboBox>(QStringLiteral("dpos"))->currentText(), QStringLiteral("SALON"));
    QVERIFY(!s.find(QStringLiteral("btnSonraki"))->isEnabled());
    s.click(QStringLiteral("garsonkodu"));
    // Taking the code away is an edit like the others: it reaches the table with "Kaydet".
    s.click(QStringLiteral("btnKoduKaldir"));
    s.click(QStringLiteral("btnKaydet"));
    QCOMPARE(readTerminalSettings(f.db(), Terminal).fixedWaiterCode, QString());

    // A number that is no number stays on the screen, refused with its field named.
    s.click(QStringLiteral("sorusure"));
    s.click(QStringLiteral("btn_."));
    s.click(QStringLiteral("btn_."));
    QString refusal;
    // The answer is arranged before the click that raises the dialog, and the dialog's text is put
    // into `refusal`.
    answerNextDialog(QStringLiteral("Tamam"), &refusal);
    s.click(QStringLiteral("btnKaydet"));
    QCOMPARE(refusal, QStringLiteral("Uyarı Süresi: sayı giriniz"));
    QCOMPARE(s.text(QStringLiteral("sorusure")), QStringLiteral(",,"));
    QCOMPARE(readTerminalSettings(f.db(), Terminal).dialogTimeoutMs, 0);
}

// Moving to another row or closing with unsaved edits asks; "Evet" saves, "Hayır" drops,
// "Vazgeç" stays.
void TerminalSettingsTest::screenAsksBeforeDroppingEdits() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    // Here this terminal's row comes first, so "btnSonraki" has a row to move to.
    f.add(Terminal);
    f.add(Other);
    Screen s(f, QSize(1024, 768));
    QCOMPARE(s.counter(), QStringLiteral("1 / 2"));

    s.click(QStringLiteral("yonetim"));
    // The same edit meets two answers in turn. "Vazgeç" has to leave both the row and the tick as
    // they are, or the "Evet" after it would have nothing to save.
    answerNextDialog(QStringLiteral("Vazgeç"));
    s.click(QStringLiteral("btnSonraki"));
    QCOMPARE(s.counter(), QStringLiteral("1 / 2"));
    QVERIFY(s.ticked(QStringLiteral("yonetim")));

    answerNextDialog(QStringLiteral("Evet"));
    s.click(QStringLiteral("btnSonraki"));
    QCOMPARE(s.counter(), QStringLiteral("2 / 2"));
    // Read under T1 although the screen now stands on T2: the edit must go to the row it was made
    // on.
    QVERIFY(readTerminalSettings(f.db(), Terminal).management);

    s.click(QStringLiteral("iade"));
    answerNextDialog(QStringLiteral("Hayır"));
    s.click(QStringLiteral("btnCikis"));
    // Closing hides the form, but the object lives on in Screen, so it can still be asked.
    QVERIFY(!s.form->isVisible());
    QVERIFY(!readTerminalSettings(f.db(), Other).returns);
}

// "Bu Terminali Ekle" is there only while this terminal has no row; "Sil" asks first.
void TerminalSettingsTest::screenAddsAndDeletesThisTerminal() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    // Only the other terminal has a row, so the screen opens on that one and offers to add this
    // terminal's.
    f.add(Other);
    Screen s(f, QSize(1024, 768));
    QCOMPARE(s.counter(), QStringLiteral("1 / 1"));
    s.click(QStringLiteral("btnTerminalEkle"));
    // The row is in the table right after the click, without "Kaydet", and the screen moves to it.
    QCOMPARE(f.rows(Terminal), 1);
    QCOMPARE(s.counter(), QStringLiteral("2 / 2"));
    QCOMPARE(s.text(QStringLiteral("clnum")), Terminal);
    QVERIFY(!s.ticked(QStringLiteral("yonetim")));
    QVERIFY(!s.find(QStringLiteral("btnTerminalEkle"))->isVisible());

    answerNextDialog(QStringLiteral("Hayır"));
    s.click(QStringLiteral("btnKayitSil"));
    QCOMPARE(f.rows(Terminal), 1);
    QString question;
    answerNextDialog(QStringLiteral("Evet"), &question);
    s.click(QStringLiteral("btnKayitSil"));
    // The question names the row it is about, so the operator can see which terminal's settings
    // would go.
    QCOMPARE(question, QStringLiteral("Client No: T1"));
    QCOMPARE(f.rows(Terminal), 0);
    QCOMPARE(s.counter(), QStringLiteral("1 / 1"));
    QCOMPARE(s.text(QStringLiteral("clnum")), Other);
    QVERIFY(s.find(QStringLiteral("btnTerminalEkle"))->isVisible());

    // Deletes the last row, which belongs to another terminal. With no row left there is nothing
    // to edit, so saving and the fields are switched off.
    answerNextDialog(QStringLiteral("Evet"));
    s.click(QStringLiteral("btnKayitSil"));
    QCOMPARE(s.counter(), QStringLiteral("0 / 0"));
    QVERIFY(!s.find(QStringLiteral("btnKaydet"))->isEnabled());
    QVERIFY(!s.find(QStringLiteral("kolon"))->isEnabled());
}

// The number of field columns grows with the window: two at 1024 wide, three at 1920.
void TerminalSettingsTest::screenFits_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("columns");
    QTest::newRow("1024x768") << QSize(1024, 768) << 2;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 3;
}

void TerminalSettingsTest::screenFits() {
    QFETCH(QSize, size);
    QFETCH(int, columns);
    // The layout does not depend on the engine, so one is enough here.
    Fixture f(Engine::SQLite);
    f.add(Other); // without a row of its own: every button of the screen is there
    f.add(QStringLiteral("T3"));
    Screen s(f, size);
    QVERIFY(s.find(QStringLiteral("btnTerminalEkle"))->isVisible());
    // The sizes are final only once the window has been exposed and its layouts have run, hence
    // this wait and the short one after it.
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    QTest::qWait(50);
    // A picture to look at by eye; the test does not depend on whether it could be written.
    s.form->grab().save(
        QStringLiteral("/tmp/clayar_frm-%1x%2.png").arg(size.width()).arg(size.height()));
    QCOMPARE(s.form->size(), size);
    QCOMPARE(s.form->fieldColumns(), columns);
    const QStringList problems = layoutProblems(s.form.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n  "))));
}

// Makes the QApplication that initTestCase() reaches through qApp. The .moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TerminalSettingsTest)
#include "tst_terminal_settings.moc"
