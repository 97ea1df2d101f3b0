// The pay flow's order with several terminals, a fiscal register and a receipt printer: four
// payers at once post once, print once and register once; a refusing register or a failing
// posting leaves nothing behind and prints nothing; a dead payer's claim expires; and while a
// table is being paid, other terminals' changes to it are refused.
#include "billing/bill_printing.h"
#include "billing/bill_totals.h"
#include "payment/pay_flow.h"
#include "sales/kitchen_dispatch.h"
#include "sales/order_entry.h"
#include "sales/table_header.h"
#include "sales/table_view.h"
#include "tests/payment/settlement_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace kavrano;
using namespace kavrano::payment;
using namespace kavrano::test;
using db::Engine;

namespace {

// A register that takes (or refuses) every sale, slowly enough for the others to arrive.
class CountingRegister : public AnsweredQuestions {
public:
    // The counter is held by reference, so several registers can add to one total; it must outlive
    // them, and it is atomic because payers run in separate threads.
    explicit CountingRegister(std::atomic<int> &sales, bool takes = true)
        : sales_(sales), takes_(takes) {}
    billing::FiscalResult registerSale(const QSqlDatabase &,
                                       const billing::FiscalRequest &) override {
        // The sleep runs in the paying thread, before the answer is given, so a refusal takes as
        // long as a sale.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (!takes_)
            return billing::FiscalResult::refused(
                Refusal{QStringLiteral("DIKKAT"), QString(), QStringLiteral("KASA HATASI"), {}, {}});
        // Only accepted sales are counted, so a total of 1 means one sale registered, however many
        // were refused.
        ++sales_;
        return billing::FiscalResult::done();
    }

private:
    std::atomic<int> &sales_;
    bool takes_;
};

// A demo restaurant with a billed table, a fiscal register and the hall's closing receipt going
// to a file in the program folder.
struct PayFixture : SettlementFixture {
    // The two lines come to 30 + 70 = 100, which is what cashAndCredit() pays. The account's card
    // is C0002, where the tests look for the used credit.
    explicit PayFixture(Engine engine) : SettlementFixture(engine) {
        billTable({.lines = "1001:30,2001:70", .account = "Ahmet Yılmaz"});
        db::insertRow(db(), QStringLiteral("Q_Yazarkasa"),
                      {{QStringLiteral("KASA"), QStringLiteral("Profilo")},
                       {QStringLiteral("limit"), 5000},
                       {QStringLiteral("kasaaktif"), true}});
        // The port is a bare file name; receipts() looks for it in the folder that payer() sets as
        // the program folder.
        db::exec(db(),
                 QStringLiteral("UPDATE Q_Admin SET hesapkapanis = :on, which_port = "
                                "'receipt.txt' WHERE hall_name = :h"),
                 {{QStringLiteral("on"), true}, {QStringLiteral("h"), Hall}});
    }
    // Sessions for this fixture should be made here: without the program folder the receipt files
    // would not be looked for in the right place. The connection is a parameter so that each
    // thread can pass its own.
    std::unique_ptr<Session> payer(const QSqlDatabase &d, const QString &terminal = Terminal) {
        auto s = session(d, Table, terminal);
        s->setProgramDir(folder.path());
        return s;
    }
    // A file that doesn't exist reads as empty, which the tests take to mean that nothing was
    // printed.
    QByteArray receipts() const {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("receipt.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray lastReceipt() const {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("cghsk.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Returns the terminal that holds the claim on the table. value(0) gives an empty string when
    // no row is found, so empty stands for no claim as well as for no such table.
    QString claim() const {
        return rows(db(),
                    QStringLiteral("SELECT odeyen FROM Q_master_table WHERE hall_name = :h AND "
                                   "Masa = :m"),
                    {{QStringLiteral("h"), Hall}, {QStringLiteral("m"), Table}})
            .value(0);
    }
    // The time is passed in so that a claim can be backdated and tested for expiry without
    // waiting.
    void claimAs(const QString &terminal, const QDateTime &since) {
        sales::markSettling(db(), Hall, Table, terminal, since);
    }
    // 60 in cash and 40 on credit settle the bill of 100. A single posting therefore leaves two
    // Q_kasa_detay rows and 40 in the card's usedkredi.
    PayRequest cashAndCredit() const {
        return {PayKind::Payment, settlement(),
                {{QStringLiteral("NAKIT"), dec("60")}, {QStringLiteral("KREDI"), dec("40")}},
                QString()};
    }

    // Deleted together with the fixture, so the receipt files have to be read while the fixture is
    // alive.
    QTemporaryDir folder;
};

// Makes each later insert into Q_Items_mov fail with "disk full", so that a posting breaks while
// it is under way. Call it after the bill is set up, or the setup itself may hit the trigger.
void failStockRows(const QSqlDatabase &db, Engine engine) {
    if (engine == Engine::SQLite) {
        db::exec(db, QStringLiteral("CREATE TRIGGER fail_stock BEFORE INSERT ON Q_Items_mov BEGIN "
                                    "SELECT RAISE(ABORT, 'disk full'); END"));
        return;
    }
    // PostgreSQL triggers call a function, so the function has to be created before the trigger
    // that names it.
    db::exec(db, QStringLiteral("CREATE FUNCTION fail_stock() RETURNS trigger AS $$ BEGIN RAISE "
                                "EXCEPTION 'disk full'; END $$ LANGUAGE plpgsql"));
    db::exec(db, QStringLiteral("CREATE TRIGGER fail_stock BEFORE INSERT ON Q_Items_mov FOR EACH "
                                "ROW EXECUTE FUNCTION fail_stock()"));
}

} // namespace

// Each test builds its own fixture, so none depends on what another has posted. Most drive pay()
// or hesapAl() and then read the tables back; changeDue only calculates and needs no engine.
class PayFlowTest : public QObject {
    Q_OBJECT
private slots:
    void fourPayersPostPrintAndRegisterOnce_data() { addEngineRows(); }
    void fourPayersPostPrintAndRegisterOnce();
    void refusingRegisterLeavesNothing_data() { addEngineRows(); }
    void refusingRegisterLeavesNothing();
    void failingPostingPrintsNothing_data() { addEngineRows(); }
    void failingPostingPrintsNothing();
    void deadPayersClaimExpires_data() { addEngineRows(); }
    void deadPayersClaimExpires();
    void changesRefusedWhileClaimed_data();
    void changesRefusedWhileClaimed();
    void printedTotalIsPayable_data();
    void printedTotalIsPayable();
    void nothingToPay_data() { addEngineRows(); }
    void nothingToPay();
    void changeDue_data();
    void changeDue();
};

// Four threads send the same request for the same table. Exactly one may finish; the other three
// must be refused, either because the table is being settled or because it already has been.
void PayFlowTest::fourPayersPostPrintAndRegisterOnce() {
    QFETCH(Engine, engine);
    PayFixture f(engine);
    const PayRequest request = f.cashAndCredit();
    const db::ConnectionSpec target = f.scratch.target();
    std::atomic<int> sales{0};
    // Each thread writes only to its own element, so the lists need no lock; they are read after
    // the joins.
    QStringList outcomes[4];
    std::thread payers[4];
    for (int i = 0; i < 4; ++i)
        payers[i] = std::thread([&, i] {
            // Qt keeps connections by name and allows one to be used only in the thread that
            // created it, so each payer opens its own under its own name.
            const QString name = QStringLiteral("payer_%1").arg(i);
            {
                // The inner block ends the session and this handle before removeDatabase() is
                // called, which must not happen while a connection is still in use.
                QSqlDatabase db = db::open(target, name);
                const auto session = f.payer(db, QStringLiteral("T%1").arg(i + 1));
                CountingRegister answers(sales);
                // An exception leaving a thread function would end the whole program. Recorded as
                // text, it fails the check on the outcomes with its message shown.
                try {
                    const Outcome<Settled> o = pay(*session, request, answers);
                    outcomes[i] << (o.ok() ? QStringLiteral("done") : o.refusal->text());
                } catch (const std::exception &e) {
                    outcomes[i] << QString::fromUtf8(e.what());
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    // The threads use locals of this function by reference, so they must be joined before anything
    // is checked: a failing check returns at once.
    for (std::thread &t : payers)
        t.join();

    const QStringList all = outcomes[0] + outcomes[1] + outcomes[2] + outcomes[3];
    QCOMPARE(all.count(QStringLiteral("done")), 1);
    // Which terminal wins is not fixed, so the refusal made with an empty terminal name serves as
    // a prefix that fits whichever one is named.
    for (const QString &outcome : all)
        QVERIFY2(outcome == QLatin1String("done") || outcome == alreadySettled().text() ||
                     outcome.startsWith(sales::settlingElsewhere(QString()).text()),
                 qPrintable(outcome));
    QCOMPARE(sales.load(), 1);
    // Checked first because two missing files would both read as empty and compare equal.
    QVERIFY(!f.lastReceipt().isEmpty());
    QCOMPARE(f.receipts(), f.lastReceipt()); // one receipt, printed once
    const QSqlDatabase db = f.db();
    // One row for each of the two payment entries; a second posting would make it four.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_kasa_detay")), 2);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_adisyon WHERE islem IS NOT NULL")),
             2);
    // The credit part is charged once; charged twice it would be 80.
    QCOMPARE(f.card(QStringLiteral("C0002"), QStringLiteral("usedkredi")), QStringLiteral("40"));
    QCOMPARE(f.claim(), QString());
}

void PayFlowTest::refusingRegisterLeavesNothing() {
    QFETCH(Engine, engine);
    PayFixture f(engine);
    const auto session = f.payer(f.db());
    std::atomic<int> sales{0};
    // The same counter is used for the second payer below, so the final count of 1 also shows that
    // the refused attempt added nothing.
    CountingRegister refusing(sales, false);
    const Outcome<Settled> refused = pay(*session, f.cashAndCredit(), refusing);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.refusal->text(), QStringLiteral("KASA HATASI"));
    QCOMPARE(f.postedRows(), 0);
    QCOMPARE(f.card(QStringLiteral("C0002"), QStringLiteral("usedkredi")), QStringLiteral("0"));
    // The claim has to be released as well, or the second terminal below would be told that the
    // table is being settled elsewhere.
    QCOMPARE(f.claim(), QString());
    QVERIFY(f.receipts().isEmpty());
    QCOMPARE(f.lines(), 2);

    // Another terminal pays the same bill afterwards.
    const auto other = f.payer(f.db(), QStringLiteral("T2"));
    CountingRegister taking(sales);
    QVERIFY(pay(*other, f.cashAndCredit(), taking).ok());
    QCOMPARE(sales.load(), 1);
    QCOMPARE(f.card(QStringLiteral("C0002"), QStringLiteral("usedkredi")), QStringLiteral("40"));
}

void PayFlowTest::failingPostingPrintsNothing() {
    QFETCH(Engine, engine);
    PayFixture f(engine);
    failStockRows(f.db(), engine);
    const auto session = f.payer(f.db());
    std::atomic<int> sales{0};
    CountingRegister answers(sales);
    // Stays false if pay() returns normally, so a posting that goes through fails the test too.
    // The message is checked to make sure the trigger was the cause and not some other database
    // error.
    bool failed = false;
    try {
        pay(*session, f.cashAndCredit(), answers);
    } catch (const db::Error &e) {
        failed = e.message().contains(QStringLiteral("disk full"));
    }
    QVERIFY(failed);
    QVERIFY(f.receipts().isEmpty());
    QCOMPARE(f.postedRows(), 0);
    // The failure leaves pay() as an exception, and the claim must be gone on that path as well.
    QCOMPARE(f.claim(), QString());
    QCOMPARE(f.card(QStringLiteral("C0002"), QStringLiteral("usedkredi")), QStringLiteral("0"));
    QCOMPARE(f.lines(), 2);
}

// Tries both sides of the claim's lifetime: a claim 60 seconds old still blocks the table, one a
// second past the lifetime doesn't. The first half needs a lifetime longer than 60 seconds.
void PayFlowTest::deadPayersClaimExpires() {
    QFETCH(Engine, engine);
    PayFixture f(engine);
    // T9 claimed the table and died before posting.
    f.claimAs(QStringLiteral("T9"), QDateTime::currentDateTime().addSecs(-60));
    const auto session = f.payer(f.db());
    std::atomic<int> sales{0};
    CountingRegister answers(sales);
    const Outcome<Settled> refused = pay(*session, f.cashAndCredit(), answers);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.refusal->text(), sales::settlingElsewhere(QStringLiteral("T9")).text());
    // The refusal has to come before the register is asked, since a sale registered for a refused
    // payment would have no posting behind it.
    QCOMPARE(sales.load(), 0);

    // Restamps the claim one second beyond its lifetime; with a lifetime of 120 seconds, for
    // example, it would be 121 seconds old.
    f.claimAs(QStringLiteral("T9"),
              QDateTime::currentDateTime().addSecs(
                  -std::chrono::seconds(sales::SettlingClaimLifetime).count() - 1));
    QVERIFY(pay(*session, f.cashAndCredit(), answers).ok());
    QCOMPARE(sales.load(), 1);
    // The paid lines have left the table, where the refused attempts in the other tests leave both
    // in place.
    QCOMPARE(f.lines(), 0);
    QCOMPARE(f.claim(), QString());
}

// Crosses each engine with six actions. A new action needs its own branch in the test, because a
// name that matches none is run as "open".
void PayFlowTest::changesRefusedWhileClaimed_data() {
    addEngineColumn();
    QTest::addColumn<QString>("action");
    for (Engine engine : engines())
        for (const char *action : {"add", "remove", "send", "discount", "bill", "open"})
            QTest::addRow("%s %s", qPrintable(db::engineName(engine)), action)
                << engine << QString::fromLatin1(action);
}

void PayFlowTest::changesRefusedWhileClaimed() {
    QFETCH(Engine, engine);
    QFETCH(QString, action);
    PayFixture f(engine);
    const QSqlDatabase db = f.db();
    sales::AddRequest add;
    add.hall = Hall;
    add.table = Table;
    add.product = QStringLiteral("Çay");
    add.group = QStringLiteral("SICAK İÇECEKLER");
    // Read before the claim is made but compared after it, so this works only as long as header()
    // doesn't show the claim.
    const QString before = f.header();
    f.claimAs(QStringLiteral("T9"), QDateTime::currentDateTime());
    const auto session = f.payer(db, QStringLiteral("T2"));

    // The calls return different result types; each branch reduces its own to an optional refusal
    // so that the checks below serve all six.
    std::optional<Refusal> refusal;
    if (action == QLatin1String("add")) {
        refusal = sales::addProduct(db, add).refusal;
    } else if (action == QLatin1String("remove")) {
        refusal = sales::removeUnsent(db, Hall, Table, 1, QStringLiteral("1001"), dec("1"), false)
                      .refusal;
    } else if (action == QLatin1String("send")) {
        refusal = sales::dispatchTable(db, Hall, Table, QString(), f.folder.path(), {}).refusal;
    } else if (action == QLatin1String("discount")) {
        refusal = billing::refusalOf(
            billing::applyCharge(*session, billing::Charge::DiscountPercent, dec("10")), Table);
    } else if (action == QLatin1String("bill")) {
        billing::BillOptions options;
        options.programDir = f.folder.path();
        refusal = billing::prepareBill(*session, options).refusal;
    } else {
        refusal = openTable(db, Hall, Table, Waiter, 2).refusal;
    }
    // Has to come before the text is read, since dereferencing an empty optional is undefined.
    QVERIFY(refusal);
    QVERIFY2(refusal->text().startsWith(sales::settlingElsewhere(QString()).text()),
             qPrintable(refusal->text()));
    QCOMPARE(f.header(), before);
    QCOMPARE(f.lines(), 2);
}

// Payments are written as TYPE=amount, separated by commas. An empty refusal means the payment
// must succeed, and an empty cash list means nothing may be posted.
void PayFlowTest::printedTotalIsPayable_data() {
    addEngineColumn();
    QTest::addColumn<QString>("payments");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("cash"); // the cash rows as posted
    for (Engine engine : engines()) {
        // Kept in a variable because the name pointer below points into these bytes and is used
        // for all the rows of the engine.
        const QByteArray engineName = db::engineName(engine).toUtf8();
        const char *name = engineName.constData();
        // A due of 43.305 prints as 43.31.
        QTest::addRow("%s: the printed total", name)
            << engine << "NAKIT=43.31" << "" << QStringList{"NAKIT|43.305"};
        QTest::addRow("%s: the exact due", name)
            << engine << "NAKIT=43.305" << "" << QStringList{"NAKIT|43.305"};
        // 20 + 23.31 = 43.31 is 0.005 more than the due, so the last entry is posted as 23.305 and
        // the rows add up to 43.305 exactly.
        QTest::addRow("%s: split, the last type takes the difference", name)
            << engine << "NAKIT=20,KREDI KARTI=23.31" << ""
            << QStringList{"NAKIT|20", "KREDI KARTI|23.305"};
        // The difference is counted from the printed total: 43.31 - 43.30 = 0.01, where the exact
        // due would give 0.005. One kuruş over works the same way, 43.32 - 43.31.
        QTest::addRow("%s: a kuruş short", name)
            << engine << "NAKIT=43.3" << "Toplamları Kontrol Ediniz Eksik: 0.01" << QStringList{};
        QTest::addRow("%s: a kuruş over", name)
            << engine << "NAKIT=43.32" << "Toplamları Kontrol Ediniz Fazla: 0.01" << QStringList{};
    }
}

void PayFlowTest::printedTotalIsPayable() {
    QFETCH(Engine, engine);
    QFETCH(QString, payments);
    QFETCH(QString, refusal);
    QFETCH(QStringList, cash);
    SettlementFixture f(engine);
    f.billTable({.lines = "1001:43.305"});
    QList<PaymentEntry> entries;
    // "KREDI KARTI=23.31" becomes the type before the equals sign and the amount after it; the
    // order of the entries is kept, as the last one takes the difference.
    for (const QString &part : payments.split(QLatin1Char(',')))
        entries.append({part.section(QLatin1Char('='), 0, 0), dec(part.section(QLatin1Char('='), 1))});
    const auto session = SettlementFixture::session(f.db());
    AnsweredQuestions answers;
    const Outcome<Settled> outcome =
        pay(*session, {PayKind::Payment, f.settlement(), entries, QString()}, answers);
    QCOMPARE(outcome.ok() ? QString() : outcome.refusal->text(), refusal);
    // Sorted by KAYIT_NO so that the rows can be compared in a fixed order. This runs for the
    // refused cases too, where the list must be empty.
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT Q_odemetipi, Alacak FROM Q_kasa_detay ORDER BY "
                                         "KAYIT_NO")),
             cash);
}

void PayFlowTest::nothingToPay() {
    QFETCH(Engine, engine);
    SettlementFixture f(engine);
    f.billTable({});
    const auto session = SettlementFixture::session(f.db());
    // This payment must succeed, because the second call is only meaningful once the table is
    // free.
    QVERIFY(hesapAl(*session, f.settlement(), {{QStringLiteral("NAKIT"), dec("100")}}).ok());
    // The same table again, now free: nothing is paid, and it says so.
    const Outcome<Settled> again =
        hesapAl(*session, f.settlement(), {{QStringLiteral("NAKIT"), Decimal()}});
    QVERIFY(!again.ok());
    // The namespace is written out because inside this class the plain name means the test slot.
    QCOMPARE(again.refusal->text(), payment::nothingToPay().text());
    // Still the one row from the first payment.
    QCOMPARE(count(f.db(), QStringLiteral("SELECT count(*) FROM Q_kasa_detay")), 1);
}

void PayFlowTest::changeDue_data() {
    QTest::addColumn<QString>("tendered");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("change");
    // With a cash entry, the change is the tender less that entry: 2000 - 200 = 1800. With none,
    // the whole due of 500 is taken off: 2000 - 500 = 1500, and 600 - 500 = 100 for the card.
    QTest::newRow("cash and card: the cash is what was handed over")
        << "2000" << "NAKIT=200,KREDI KARTI=300" << "1800";
    QTest::newRow("nothing entered yet: the whole due") << "2000" << "" << "1500";
    QTest::newRow("card only: the whole due") << "600" << "KREDI KARTI=500" << "100";
    // A tender that is too small gives a negative result, 100 - 500 = -400, and is not cut off at
    // zero.
    QTest::newRow("cash short of the tender") << "100" << "NAKIT=500" << "-400";
}

void PayFlowTest::changeDue() {
    QFETCH(QString, tendered);
    QFETCH(QString, entries);
    QFETCH(QString, change);
    QList<PaymentEntry> list;
    // Without SkipEmptyParts an empty string would split into one empty part and add an entry with
    // no type, spoiling the "nothing entered yet" row.
    for (const QString &part : entries.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list.append({part.section(QLatin1Char('='), 0, 0), dec(part.section(QLatin1Char('='), 1))});
    QCOMPARE(payment::changeDue(dec(tendered), dec("500"), list).plainText(), change);
}

// No widgets are used here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(PayFlowTest)
#include "tst_pay_flow.moc"
