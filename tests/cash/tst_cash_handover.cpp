/*
 * Checks that money handed from one cash desk to another is written as two rows of Q_kasa_detay,
 * one per desk, which share a number in DOVIZ_ID. Handovers are saved through the library, the
 * form and the command line, then read back with plain SQL in Fixture, so that the reading doesn't
 * depend on the code under test. Each test runs once per database engine and builds its own
 * Fixture, so no rows pass from one test to the next. Within a test the order counts: the number
 * returned by a save is what showing and deleting work with.
 */
#include "cash/cash_handover.h"
#include "cash/kasiyerdevir_frm.h"
#include "common/widgets/keypad.h"
#include "tests/fixtures/command_line.h"
#include "tests/fixtures/scratch_database.h"
#include "tests/fixtures/screen_driver.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <latch>
#include <thread>

using namespace kavrano;
using namespace kavrano::cash;
using db::Engine;

namespace {

const QString K1 = QStringLiteral("K1");
const QString K2 = QStringLiteral("K2");
const QString Cash = QStringLiteral("NAKIT");
const QString Card = QStringLiteral("KREDI KARTI");

// A scratch database with two desks and two payment types and no movements. These have to be there
// before a form opens, because the tests pick them by name in its boxes.
struct Fixture {
    explicit Fixture(Engine engine) : scratch(engine) {
        for (const QString &desk : {K2, K1})
            db::insertRow(db(), QStringLiteral("Q_Kasa"),
                          {{QStringLiteral("KASAADI"), desk}, {QStringLiteral("KASANO"), desk}});
        for (const QString &type : {Cash, Card})
            db::insertRow(db(), QStringLiteral("Q_odemetipi"), {{QStringLiteral("odemetipi"), type}});
    }
    QSqlDatabase db() const { return scratch.db(); }

    // A desk's balance for a payment type, as the cash-desk list sums it.
    Decimal balance(const QString &desk, const QString &type) const {
        // Credit minus debit, worked out by the database and apart from the library's own
        // balances. SUM over no rows, or over nothing but NULLs, is NULL and makes the whole
        // difference NULL, which is why a fallback is needed here.
        return Decimal::fromVariantOr(db::scalar(
            db(),
            QStringLiteral("SELECT SUM(Alacak) - SUM(Borc) FROM Q_kasa_detay WHERE HESADI = :d "
                           "AND Q_odemetipi = :t"),
            {{QStringLiteral("d"), desk}, {QStringLiteral("t"), type}}));
    }
    // The rows of handover `number`: desk, other side, money in, money out, description.
    QStringList rows(qint64 number) const {
        QStringList out;
        // Sorted by KAYIT_NO, so the rows come in the order they were written and the tests can
        // compare the whole list. For CARIHESAP_ID it matters only whether an account is linked,
        // so the text says "null" or "set" and not the value.
        db::Rows q = db::exec(db(),
                              QStringLiteral("SELECT HESADI, AADI, Alacak, Borc, Detay, "
                                             "CARIHESAP_ID FROM Q_kasa_detay WHERE DOVIZ_ID = :n "
                                             "ORDER BY KAYIT_NO"),
                              {{QStringLiteral("n"), number}});
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(),
                               Decimal::fromVariantOr(q.value(2)).plainText(),
                               Decimal::fromVariantOr(q.value(3)).plainText(),
                               q.value(4).toString(),
                               q.isNull(5) ? QStringLiteral("null") : QStringLiteral("set")}
                       .join(QLatin1Char('|'));
        return out;
    }
    // Counts the whole table, whatever number a row has, so a single row left behind by a refused
    // save or a partial delete is noticed too.
    int allRows() const {
        return db::scalar(db(), QStringLiteral("SELECT count(*) FROM Q_kasa_detay")).toInt();
    }

    // The handles that db() gives out refer to this database's connection. In the tests the
    // fixture is declared before the session and the form, so it is destroyed after them; keep
    // that order.
    test::ScratchDatabase scratch;
};

// The date is left unset and the time is midnight, the same time a cleared form shows. Such an
// entry is saved with the moment of saving, so a test that wants a certain date and time has to
// fill in both.
HandoverEntry entry(const QString &from, const QString &to, const QString &amount,
                    const QString &type = Cash) {
    HandoverEntry e;
    e.fromDesk = from;
    e.toDesk = to;
    e.type = type;
    e.time = QStringLiteral("00:00:00");
    e.amount = Decimal::fromString(amount);
    return e;
}

// The number shared by the two rows, or 0 when the handover is refused, with the reason printed.
// It passes no moment, so tests that compare date or time call saveHandover themselves or set them
// in the entry.
qint64 save(const QSqlDatabase &db, const HandoverEntry &e) {
    const Outcome<SavedHandover> saved = saveHandover(db, e);
    if (!saved.ok())
        qWarning("refused: %s", qPrintable(saved.refusal->text()));
    return saved.ok() ? saved.value->number : 0;
}

} // namespace

class CashHandoverTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. Turkish writes decimals with a comma, while the amounts here are
    // expected with a point, as in "12.5"; the form must not let the locale into its amount field.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void movesTheAmount_data() { test::addEngineRows(); }
    void movesTheAmount();
    void refusals_data();
    void refusals();
    void twoTerminalsAtOnce_data() { test::addEngineRows(); }
    void twoTerminalsAtOnce();
    void deleteByNumber_data() { test::addEngineRows(); }
    void deleteByNumber();
    void showsSavedHandover_data();
    void showsSavedHandover();
    void entersOnTheScreen_data() { test::addEngineRows(); }
    void entersOnTheScreen();
    void fits_data() { test::addEngineAndSizeRows(); }
    void fits();
    void verbs_data() { test::addEngineRows(); }
    void verbs();
};

// 100 from K1 to K2: K2 gains and K1 loses 100 of that type, other types stay; both rows carry
// the number, no account, and the default description; date and time are the moment of saving.
void CashHandoverTest::movesTheAmount() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    db::insertRow(f.db(), QStringLiteral("Q_kasa_detay"),
                  {{QStringLiteral("HESADI"), K1}, {QStringLiteral("Q_odemetipi"), Cash},
                   {QStringLiteral("Alacak"), 250}, {QStringLiteral("Borc"), 0}});
    // Borc is given as 0 and not left out. This is the only card row of K1, and a NULL there would
    // make the balance NULL instead of 40.
    db::insertRow(f.db(), QStringLiteral("Q_kasa_detay"),
                  {{QStringLiteral("HESADI"), K1}, {QStringLiteral("Q_odemetipi"), Card},
                   {QStringLiteral("Alacak"), 40}, {QStringLiteral("Borc"), 0}});
    // The entry below has no date and a time of midnight, so reading back 6 May and 23:15:07 shows
    // that both were taken from this moment.
    const QDateTime now(QDate(2024, 5, 6), QTime(23, 15, 7));
    const Outcome<SavedHandover> saved = saveHandover(f.db(), entry(K1, K2, "100"), now);
    QVERIFY(saved.ok());
    // K1 goes from 250 to 150, K2 from no rows at all to 100, and the 40 on K1's card must not
    // move.
    QCOMPARE(f.balance(K1, Cash), Decimal(150));
    QCOMPARE(f.balance(K2, Cash), Decimal(100));
    QCOMPARE(f.balance(K1, Card), Decimal(40));
    // The row of the desk that receives is written first, then that of the desk that gives. Each
    // names the other desk in AADI, and the amount is credit in one and debit in the other, so
    // over both desks the sum stays the same.
    QCOMPARE(f.rows(saved.value->number),
             (QStringList{"K2|K1|100|0|Kasa Devir|null", "K1|K2|0|100|Kasa Devir|null"}));
    const std::optional<ShownHandover> shown =
        readHandover(f.db(), QString::number(saved.value->number), HandoverSide::MoneyOut);
    QVERIFY(shown);
    QCOMPARE(shown->date, now.date());
    QCOMPARE(shown->time, QStringLiteral("23:15:07"));
}

void CashHandoverTest::refusals_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("Gerekli Alanları Boş Bırakmayınız !!!");
    for (Engine engine : test::engines()) {
        // Returns a pointer because a lambda with a deduced return type would drop the reference
        // and try to copy the QTestData. The row itself belongs to QTest's table, so the pointer
        // stays good while the columns are filled in.
        const auto row = [&](const char *tag) {
            return &(QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), tag) << engine);
        };
        *row("same desk") << K1 << K1 << "100" << "Her iki Kasada Aynı Olamaz";
        *row("no desk it goes to") << K1 << "" << "100" << missing;
        *row("no desk it leaves") << "" << K2 << "100" << missing;
        *row("amount left at 0") << K1 << K2 << "0" << missing;
        *row("no amount") << K1 << K2 << "" << missing;
    }
}

// A refusal carries a title as well as its text, and no row may be written. The same desk twice
// has a message of its own; an empty desk on either side, an empty amount and an amount of 0 share
// the other.
void CashHandoverTest::refusals() {
    QFETCH(Engine, engine);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    Fixture f(engine);
    const Outcome<SavedHandover> saved = saveHandover(f.db(), entry(from, to, amount));
    QVERIFY(saved.refusal);
    QCOMPARE(saved.refusal->title, QStringLiteral("D I K K A T ..."));
    QCOMPARE(saved.refusal->text(), message);
    QCOMPARE(f.allRows(), 0);
}

// Two terminals save at the same moment: two numbers, each on its own pair.
void CashHandoverTest::twoTerminalsAtOnce() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    // Read here in the main thread. The threads get just the name, since a Qt database connection
    // may be used only in the thread that made it.
    const QString source = f.db().connectionName();
    std::latch ready(2);
    qint64 numbers[2] = {0, 0};
    QString failures[2];
    // An exception that leaves a thread ends the whole program, so its text is kept and compared
    // later in the main thread. Each thread writes to its own index of the arrays, and they are
    // read after the joins, so no lock is needed.
    const auto terminal = [&](int i) {
        const QString name = QStringLiteral("terminal_%1").arg(i);
        try {
            const QSqlDatabase own = db::openClone(source, name);
            // Holds each thread until both are connected. Without it the first could be done
            // saving before the second had opened its connection, and the numbers would never be
            // drawn at the same time.
            ready.arrive_and_wait();
            // Terminal 0 hands 20 from K2 to K1 and terminal 1 hands 10 from K1 to K2. The
            // different amounts and directions show whether a row ended up under the other one's
            // number.
            numbers[i] = save(own, entry(i ? K1 : K2, i ? K2 : K1, i ? "10" : "20"));
        } catch (const std::exception &e) {
            failures[i] = QString::fromUtf8(e.what());
        }
        // Stands after the try block, where `own` no longer exists. Removing a connection while a
        // handle to it is alive makes Qt warn that it is still in use.
        QSqlDatabase::removeDatabase(name);
    };
    std::thread first(terminal, 0);
    std::thread second(terminal, 1);
    first.join();
    second.join();
    QCOMPARE(failures[0], QString());
    QCOMPARE(failures[1], QString());
    QVERIFY(numbers[0] != 0 && numbers[1] != 0);
    QVERIFY(numbers[0] != numbers[1]);
    QCOMPARE(f.rows(numbers[0]),
             (QStringList{"K1|K2|20|0|Kasa Devir|null", "K2|K1|0|20|Kasa Devir|null"}));
    QCOMPARE(f.rows(numbers[1]),
             (QStringList{"K2|K1|10|0|Kasa Devir|null", "K1|K2|0|10|Kasa Devir|null"}));
    // Two pairs and nothing more: a save that had to be tried again must not leave a row of its
    // first try.
    QCOMPARE(f.allRows(), 4);
}

void CashHandoverTest::deleteByNumber() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    const qint64 kept = save(f.db(), entry(K1, K2, "5"));
    const qint64 gone = save(f.db(), entry(K2, K1, "7"));
    QVERIFY(kept && gone);
    // An empty number deletes nothing and returns 0. It is tried while both pairs are there, so a
    // delete that took it to mean every row would show in the count.
    QCOMPARE(deleteHandover(f.db(), QString()), 0);
    QCOMPARE(f.allRows(), 4);
    // The result counts rows and not handovers, so a complete pair gives 2.
    QCOMPARE(deleteHandover(f.db(), QString::number(gone)), 2);
    QCOMPARE(f.rows(gone), QStringList());
    QCOMPARE(f.rows(kept).size(), 2);
}

// The modes 'm' and 't' both open a saved handover and are expected to show the same thing; 's',
// used further down, opens an empty form.
void CashHandoverTest::showsSavedHandover_data() {
    test::addEngineColumn();
    QTest::addColumn<QChar>("mode");
    for (Engine engine : test::engines())
        for (const char mode : {'m', 't'})
            QTest::addRow("%s: %c", qPrintable(db::engineName(engine)), mode)
                << engine << QChar::fromLatin1(mode);
}

// Opened from either row of a handover, the form shows the same handover, and it can only
// be deleted: "Sil" asks, removes both rows and closes the form.
void CashHandoverTest::showsSavedHandover() {
    QFETCH(Engine, engine);
    QFETCH(QChar, mode);
    Fixture f(engine);
    HandoverEntry e = entry(K2, K1, "12.5", Card);
    e.date = QDate(2024, 3, 1);
    e.time = QStringLiteral("08:30:00");
    e.note = QStringLiteral("Sabah devri");
    const qint64 number = save(f.db(), e);
    QVERIFY(number);

    Session session(f.db(), QStringLiteral("T1"));
    kasiyerdevir_frm form(session);
    // Connected before the form is shown, so that it counts every `closed` of the form's life; the
    // single one expected below belongs to the delete.
    QSignalSpy closed(&form, &kasiyerdevir_frm::closed);
    form.FormShow(mode, QString::number(number));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(test::control<QLineEdit>(&form, "edSiraNo")->text(), QString::number(number));
    QCOMPARE(test::control<QComboBox>(&form, "cbKasaDan")->currentText(), K2);
    QCOMPARE(test::control<QComboBox>(&form, "cbKasaYa")->currentText(), K1);
    QCOMPARE(test::control<QComboBox>(&form, "cbOdemeTipi")->currentText(), Card);
    QCOMPARE(test::control<QDateEdit>(&form, "dtTarih")->date(), QDate(2024, 3, 1));
    QCOMPARE(test::control<QTimeEdit>(&form, "tmSaat")->time(), QTime(8, 30));
    QCOMPARE(test::control<QLineEdit>(&form, "edTutar")->text(), QStringLiteral("12.5"));
    QCOMPARE(test::control<QLineEdit>(&form, "edAciklama")->text(), e.note);
    // A saved handover can't be saved again from here, which would otherwise write a second pair.
    QVERIFY(!test::control<QPushButton>(&form, "btnKaydet")->isEnabled());

    QString question;
    // Has to be set up before the tap. The question comes up while the tap is being handled, and
    // the checks right after it rely on it having been answered.
    test::answerNextDialog(QStringLiteral("Evet"), &question);
    test::tap(&form, QStringLiteral("btnSil"));
    QCOMPARE(question, QStringLiteral("Kayıt Silinsinmi ?"));
    QCOMPARE(f.allRows(), 0);
    QVERIFY(!form.isVisible());
    QCOMPARE(closed.count(), 1);

    // A new handover is open for saving again.
    form.FormShow(QLatin1Char('s'));
    QVERIFY(test::control<QPushButton>(&form, "btnKaydet")->isEnabled());
    QCOMPARE(test::control<QLineEdit>(&form, "edSiraNo")->text(), QString());
    QCOMPARE(test::control<QLineEdit>(&form, "edTutar")->text(), QStringLiteral("0"));
}

// A handover entered by taps: desks, type, amount on the keypad (its second "." refused),
// description on the keyboard; the same desk twice is refused first.
void CashHandoverTest::entersOnTheScreen() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    Session session(f.db(), QStringLiteral("T1"));
    kasiyerdevir_frm form(session);
    form.FormShow(QLatin1Char('s'));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    test::StuckDialogGuard guard;
    test::choose(test::control<QComboBox>(&form, "cbKasaDan"), K1);
    test::choose(test::control<QComboBox>(&form, "cbKasaYa"), K1);
    test::choose(test::control<QComboBox>(&form, "cbOdemeTipi"), Cash);
    test::typeOnKeypad(&form, QStringLiteral("75.5.0"));
    QCOMPARE(test::control<QLineEdit>(&form, "edTutar")->text(), QStringLiteral("75.50"));
    QString message;
    test::answerNextDialog(QStringLiteral("Tamam"), &message);
    test::tap(&form, QStringLiteral("btnKaydet"));
    QCOMPARE(message, QStringLiteral("Her iki Kasada Aynı Olamaz"));
    QCOMPARE(f.allRows(), 0);

    // Only the receiving desk is chosen again. The rows saved next still have K1 and 75.5, so a
    // refusal must leave what was entered in the form.
    test::choose(test::control<QComboBox>(&form, "cbKasaYa"), K2);
    test::typeOnKeyboard(&form, QStringLiteral("edAciklama"), QStringLiteral("Gece"));
    test::tap(&form, QStringLiteral("btnKaydet"));
    // The form is cleared after saving and no longer shows a number. The table was empty before,
    // so the highest one belongs to this handover.
    const qint64 number = db::scalar(f.db(), QStringLiteral("SELECT max(DOVIZ_ID) FROM Q_kasa_detay")).toLongLong();
    // The field showed "75.50", but the amount is a number once it is saved and reads back as
    // 75.5.
    QCOMPARE(f.rows(number), (QStringList{"K2|K1|75.5|0|Gece|null", "K1|K2|0|75.5|Gece|null"}));
    // Cleared for the next one.
    QCOMPARE(test::control<QLineEdit>(&form, "edTutar")->text(), QStringLiteral("0"));
    QCOMPARE(test::control<QComboBox>(&form, "cbKasaDan")->currentText(), QString());
    QCOMPARE(test::control<QTimeEdit>(&form, "tmSaat")->time(), QTime(0, 0));
}

void CashHandoverTest::fits() {
    QFETCH(Engine, engine);
    QFETCH(QSize, size);
    Fixture f(engine);
    QWidget main;
    main.setGeometry(QRect(QPoint(0, 0), size));
    main.show();
    Session session(f.db(), QStringLiteral("T1"));
    // Declared after its parent so that it is destroyed first. The other way round, `main` would
    // delete a child that lives on the stack.
    kasiyerdevir_frm form(session, &main);
    form.FormShow(QLatin1Char('s'));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The form must not be larger than the window it belongs to. On failure the message gives the
    // size it took, as width x height.
    QVERIFY2(form.width() <= size.width() && form.height() <= size.height(),
             qPrintable(QStringLiteral("%1x%2").arg(form.width()).arg(form.height())));
    QCOMPARE(test::layoutProblems(&form), QStringList());
}

void CashHandoverTest::verbs() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    f.scratch.writeConnectionFile();
    test::addUserWithCode(f.scratch.db(), QStringLiteral("Kasa Sorumlusu"),
                          QStringLiteral("Kasiyer"), QStringLiteral("4711"));
    const auto run = [&](const QStringList &arguments) {
        return test::runCommand(QStringLiteral(KAVRANOCTL_BIN), f.scratch, QStringLiteral("T1"),
                                arguments, {}, {"KAVRANO_AUTH=4711"});
    };
    // Calls runCommand itself because `run` always sends the right code. A wrong one ends with
    // exit 1, and the row check after the next run would not find these 5 under its number.
    QCOMPARE(test::runCommand(QStringLiteral(KAVRANOCTL_BIN), f.scratch, QStringLiteral("T1"),
                              {"handover", K1, K2, "5"}, {}, {"KAVRANO_AUTH=1"})
                 .exit,
             1);
    const test::CommandRun saved =
        run({"handover", K1, K2, "100", "--type", Card, "--date", "2024-02-03", "--time",
             "09:10", "--note", "Devir"});
    QCOMPARE(saved.err, QString());
    QCOMPARE(saved.exit, 0);
    // handover prints the bare number, while handover-delete answers with JSON; scripts that read
    // one can't read the other in the same way.
    const qint64 number = saved.out.trimmed().toLongLong();
    QCOMPARE(f.rows(number), (QStringList{"K2|K1|100|0|Devir|null", "K1|K2|0|100|Devir|null"}));
    // Read from the side that receives, where movesTheAmount reads the side that gives. The time
    // was passed as "09:10" and comes back with seconds, as "09:10:00".
    const std::optional<ShownHandover> shown =
        readHandover(f.db(), QString::number(number), HandoverSide::MoneyIn);
    QVERIFY(shown);
    QCOMPARE(shown->type, Card);
    QCOMPARE(shown->date, QDate(2024, 2, 3));
    QCOMPARE(shown->time, QStringLiteral("09:10:00"));

    const test::CommandRun same = run({"handover", K2, K2, "5"});
    QCOMPARE(same.exit, 1);
    QCOMPARE(same.err, QStringLiteral("Her iki Kasada Aynı Olamaz"));
    // An amount or a number that can't be read as one is a wrong call and gives exit 2. The same
    // desk twice is a well-formed call that the rules refuse, so it gives exit 1 and the message.
    QCOMPARE(run({"handover", K1, K2, "beş"}).exit, 2);
    QCOMPARE(run({"handover-delete", "yok"}).exit, 2);

    const test::CommandRun deleted = run({"handover-delete", QString::number(number)});
    QCOMPARE(deleted.exit, 0);
    QCOMPARE(deleted.json().value("deleted").toInt(), 2);
    // Also shows that the refused runs in between wrote nothing, since the delete took away just
    // the two rows of its own number.
    QCOMPARE(f.allRows(), 0);
}

QTEST_MAIN(CashHandoverTest)
#include "tst_cash_handover.moc"
