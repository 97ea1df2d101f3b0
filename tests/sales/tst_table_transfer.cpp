// Table and item transfers against a real database: what a merge and a move leave on both
// tables, their refusals and audit rows, two terminals moving in opposite directions at once,
// and the kavranoctl verbs.
#include "billing/bill_totals.h"
#include "common/database.h"
#include "sales/order_entry.h"
#include "sales/table_transfer.h"
#include "sales/table_view.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/command_line.h"
#include "tests/fixtures/scratch_database.h"
#include "tests/payment/settlement_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QHash>
#include <QTest>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace kavrano;
using namespace kavrano::sales;
using db::Engine;

namespace {

// The demo data supplies both halls with their tables; the tests open existing tables and insert
// none. Bahce serves as the target in another hall, with a service percent of its own.
const QString Salon = QStringLiteral("SALON");
const QString Bahce = QStringLiteral("BAHÇE");
const QString Elif = QStringLiteral("Garson Elif");
const QString Mehmet = QStringLiteral("Garson Mehmet");
// The session's cashier, whose name the audit rows carry unless another user has authorised the
// action.
const QString Cashier = QStringLiteral("Kasiyer Ayşe");
const QString Product = QStringLiteral("Deneme Ürün"); // 5, cost 2
const QString Second = QStringLiteral("İkinci Ürün");  // 12, cost 3
// Passed to the transfers as the current time so that results can be compared exactly: 21:15:40 is
// expected as the target's arrival time and the date in its `today` column.
const QDateTime Now(QDate(2024, 5, 3), QTime(21, 15, 40));
const TablePlace One{Salon, QStringLiteral("1")};
const TablePlace Two{Salon, QStringLiteral("2")};
const TablePlace Three{Salon, QStringLiteral("3")};

// Dereferences the parsed value without a check, so the text must be a valid number.
Decimal dec(const char *text) {
    return *Decimal::fromString(QString::fromUtf8(text));
}

// Statements used with these binds name the hall :h and the table :m. Callers that need more
// values insert them into the returned copy, as bill() does.
db::Binds at(const TablePlace &p) {
    return {{QStringLiteral("h"), p.hall}, {QStringLiteral("m"), p.table}};
}

// The rows of a query as text, alike on both engines: the settlement tests' reader.
using test::rows;

// An aggregate, so a test can name just what differs: {.quantity = "10"} is ten of the first
// product, already sent. The quantity is a bare pointer, and the text behind it must outlive the
// item; the tests use literals.
struct Item {
    QString product = Product;
    const char *quantity = "1";
    bool send = true;  // sent to the kitchen: no queue row left
    bool held = false; // "Marş": also held in Q_mars
};

// A demo restaurant with two products of a group of their own, tables opened and ordered
// through order entry.
struct Fixture {
    explicit Fixture(Engine engine) : scratch(engine) {
        QVERIFY(schema::fillDemo(db(), QStringLiteral("T1")).ok());
        // The group is entered for both halls, so the products belong to a known group in the
        // target hall of a transfer between halls as well.
        for (const QString &hall : {Salon, Bahce})
            db::insertRow(db(), QStringLiteral("Q_Admin_Second"),
                          {{QStringLiteral("hall_name"), hall},
                           {QStringLiteral("GRUP"), QStringLiteral("DENEME")},
                           {QStringLiteral("DEPARTMENT"), QStringLiteral("MUTFAK")},
                           {QStringLiteral("articel_id"), 9}});
        db::insertRow(db(), QStringLiteral("Q_Grups"),
                      {{QStringLiteral("GRUP"), QStringLiteral("DENEME")},
                       {QStringLiteral("CATEGORY"), QStringLiteral("Yiyecek")}});
        int code = 7001;
        // The prices and costs here are the base of the figures expected below: ten of the first
        // product make a total of 50 and a cost of 20, two of the second a total of 24.
        for (const auto &[name, price, cost] : {std::tuple{Product, 5, 2}, {Second, 12, 3}})
            db::insertRow(db(), QStringLiteral("Q_ITEMS"),
                          {{QStringLiteral("KODU"), QString::number(code++)},
                           {QStringLiteral("ADI"), name},
                           {QStringLiteral("GRUP"), QStringLiteral("DENEME")},
                           {QStringLiteral("SFIYAT"), price},
                           {QStringLiteral("MALIYET"), cost},
                           {QStringLiteral("URUN"), true}});
    }
    QSqlDatabase db() const { return scratch.db(); }

    // Opens the table for `waiter` with `covers` and orders the items at `time`; gives the
    // lines' keys.
    QList<qint64> open(const TablePlace &p, const QString &waiter, int covers,
                       const QList<Item> &items, QTime time = Now.time()) {
        // The keys come back in the order of the items. A refused opening or a refused product
        // gives an empty list, which callers reading value(0) see as key 0.
        QList<qint64> keys;
        if (!openTable(db(), p.hall, p.table, waiter, covers).ok())
            return keys;
        for (const Item &item : items) {
            AddRequest r;
            r.hall = p.hall;
            r.table = p.table;
            r.group = QStringLiteral("DENEME");
            r.product = item.product;
            r.quantity = dec(item.quantity);
            r.orderWaiter = waiter;
            r.now = QDateTime(Now.date(), time);
            r.heldCourse = item.held;
            const Outcome<AddResult> added = addProduct(db(), r);
            if (!added.ok())
                return {};
            keys << added.value->lineId;
            if (item.send) {
                QList<qint64> queued;
                // Picks the queue rows of the batch just added. Without the comparison, an earlier
                // item of the same table that was meant to stay unsent would be marked as sent
                // too.
                for (const UnsentItem &u : unsentItems(db(), p.hall, p.table))
                    if (u.batch == added.value->batch)
                        queued << u.key;
                keepAsSent(db(), p.hall, p.table, queued);
            }
        }
        // Runs once after the last item, because it works on the whole table and not on a single
        // line.
        billing::servis_auto(db(), p.hall, p.table);
        return keys;
    }
    // The usual pair: SALON 1 of Elif with two covers and ten of the product (sent), SALON 2
    // of Mehmet with one cover and two of the second product.
    qint64 openPair() {
        // With covers at 15 each, table 1 has 50 of lines and 30 of covers, 80 in all; table 2 has
        // 24 and 15, 39 in all. The different times and waiters let a merged header show whose
        // values it carries.
        const QList<qint64> keys = open(One, Elif, 2, {{.quantity = "10"}});
        open(Two, Mehmet, 1, {{.product = Second, .quantity = "2"}}, QTime(20, 0));
        return keys.value(0);
    }

    // Takes the connection as a parameter so that a thread can build a session on its own one. The
    // session uses the fixture's database and must end before the fixture does.
    std::unique_ptr<Session> session(const QSqlDatabase &d) const {
        auto s = std::make_unique<Session>(d, QStringLiteral("T1"));
        s->setHall(Salon);
        s->setCashier(Cashier);
        return s;
    }
    std::unique_ptr<Session> session() const { return session(db()); }

    // waiter|waipwd|gelissaat|pax|kuv_tut|total|subtotal|servpercent|servtotal|Adsno|adisyaz
    QString header(const TablePlace &p) const {
        // Tests pick fields by position: total and subtotal are 5 and 6, Adsno and adisyaz 9 and
        // 10, and itemMove() reads from 10 to the end. A column added anywhere shifts or widens
        // one of these. A missing table reads as "none".
        return rows(db(),
                    QStringLiteral("SELECT waiter, waipwd, gelissaat, pax, kuv_tut, total, "
                                   "subtotal, servpercent, servtotal, Adsno, adisyaz FROM "
                                   "Q_master_table WHERE hall_name = :h AND Masa = :m"),
                    at(p))
            .value(0, QStringLiteral("none"));
    }
    // ReceteAdi|adet|total|mal, by key.
    QStringList lines(const TablePlace &p) const {
        // The order by key matters to mergeMovesEverything(), which expects moved lines to keep
        // their place.
        return rows(db(),
                    QStringLiteral("SELECT ReceteAdi, adet, total, mal FROM Q_master_detay "
                                   "WHERE hall_name = :h AND masa = :m ORDER BY QD_ID"),
                    at(p));
    }
    QStringList queue(const TablePlace &p) const {
        return rows(db(),
                    QStringLiteral("SELECT ReceteAdi, adet, total FROM Q_master_delete WHERE "
                                   "hall_name = :h AND masa = :m ORDER BY QT_ID"),
                    at(p));
    }
    QStringList held(const TablePlace &p) const {
        return rows(db(),
                    QStringLiteral("SELECT MADI, adet FROM Q_mars WHERE hall_name = :h AND "
                                   "Masa = :m ORDER BY MDY_ID"),
                    at(p));
    }
    QStringList grants(const TablePlace &p) const {
        return rows(db(),
                    QStringLiteral("SELECT waiter FROM Q_disc_mdy WHERE hall_name = :h AND "
                                   "masa = :m ORDER BY auto_no"),
                    at(p));
    }
    // garson|sebep|URUN_ADI|ADET|hall_name|masa|deta|bill_trans|item_trans of the transfers.
    QStringList audit() const {
        // 'H.Trans' marks a whole table and 'U.Trans' an item. The filter leaves out what other
        // actions write to the same log while a test sets up its tables.
        return rows(db(), QStringLiteral("SELECT garson, sebep, URUN_ADI, ADET, hall_name, masa, "
                                         "deta, bill_trans, item_trans FROM Q_bugs WHERE sebep "
                                         "IN ('H.Trans', 'U.Trans') ORDER BY S_ID"));
    }
    // Everything a transfer could change on these tables.
    QStringList snapshot(const QList<TablePlace> &places) const {
        // The audit rows are those of all tables, while the rest is read for the given places
        // only. Comparing a snapshot before and after shows that a refused transfer left no trace,
        // the log included.
        QStringList all = audit();
        for (const TablePlace &p : places)
            all << header(p) << lines(p) << queue(p) << held(p) << grants(p);
        return all;
    }

    // Gives the table a bill number and sets the printed flag with it. The flag is bound as a
    // bool, which avoids a boolean literal that would have to suit both engines.
    void bill(const TablePlace &p, int number) {
        db::Binds b = at(p);
        b.insert(QStringLiteral("n"), number);
        b.insert(QStringLiteral("on"), true);
        db::exec(db(),
                 QStringLiteral("UPDATE Q_master_table SET Adsno = :n, adisyaz = :on WHERE "
                                "hall_name = :h AND Masa = :m"),
                 b);
    }
    void grant(const TablePlace &p, const QString &user) {
        db::insertRow(db(), QStringLiteral("Q_disc_mdy"),
                      {{QStringLiteral("waiter"), user},
                       {QStringLiteral("hall_name"), p.hall},
                       {QStringLiteral("masa"), p.table}});
    }
    // Switches on one of the hall settings the transfers read.
    void hallFlag(const QString &column) {
        // A column name cannot be bound as a value, so each setting has its full statement here. A
        // new setting needs an entry, otherwise the check below fails with the column's name.
        static const QHash<QString, QString> statements{
            {QStringLiteral("aqua"),
             QStringLiteral("UPDATE Q_Admin SET aqua = :on WHERE hall_name = :h")},
            {QStringLiteral("ask_bill_trnsfer"),
             QStringLiteral("UPDATE Q_Admin SET ask_bill_trnsfer = :on WHERE hall_name = :h")},
            {QStringLiteral("ask_item_trnsfer"),
             QStringLiteral("UPDATE Q_Admin SET ask_item_trnsfer = :on WHERE hall_name = :h")}};
        QVERIFY2(statements.contains(column), qPrintable(column));
        db::exec(db(), statements.value(column),
                 {{QStringLiteral("on"), true}, {QStringLiteral("h"), Salon}});
    }

    // Public because tests take further connections from it and write the connection file for the
    // command line program.
    test::ScratchDatabase scratch;
};

// Answers given beforehand, counting the questions; `meanwhile` plays another terminal
// between the last question and the transfer's transaction.
struct Answers : AnsweredTransfer {
    int confirms = 0;
    int waiterAsks = 0;
    int quantityAsks = 0;
    // The last confirmation asked, kept so that its wording can be compared after the transfer.
    Refusal question;
    std::function<void()> meanwhile;
    bool confirm(const Refusal &q) override {
        // Counted before the answer is given, so a cancelled transfer also shows one question.
        ++confirms;
        question = q;
        return confirmAnswer;
    }
    std::optional<MatchedUser> targetWaiter() override {
        ++waiterAsks;
        // An empty answer stands for a prompt that was closed without a waiter.
        return waiter;
    }
    std::optional<Decimal> quantity(const Decimal &line) override {
        ++quantityAsks;
        // Runs before the answer is returned, when the transfer has chosen its line but not yet
        // written anything. It needs the quantity question to be asked at all, which is not the
        // case for a line of one.
        if (meanwhile)
            meanwhile();
        return AnsweredTransfer::quantity(line);
    }
};

using Run = test::CommandRun;

// Runs the program as terminal T1. The input is what the program reads from standard input, such
// as the code after "--auth -", and the environment entries have the form NAME=value.
Run kavranoctl(const test::ScratchDatabase &scratch, const QStringList &arguments,
               const QByteArray &input = {}, const QStringList &environment = {}) {
    return test::runCommand(QStringLiteral(KAVRANOCTL_BIN), scratch, QStringLiteral("T1"),
                            arguments, input, environment);
}

} // namespace

// Lets QTest hold a TablePlace in a data column. The type lives in a namespace, so the macro at
// global scope is given its full name.
Q_DECLARE_METATYPE(kavrano::sales::TablePlace)
Q_DECLARE_METATYPE(Item)

class TableTransferTest : public QObject {
    Q_OBJECT
private slots:
    void transferStart_data();
    void transferStart();
    void mergeMovesEverything_data();
    void mergeMovesEverything();
    void mergeKeeps_data();
    void mergeKeeps();
    void tableRefusals_data();
    void tableRefusals();
    void itemMove_data();
    void itemMove();
    void itemOntoFreeTable_data();
    void itemOntoFreeTable();
    void itemRefusals_data();
    void itemRefusals();
    void oppositeTerminals_data() { test::addEngineRows(); }
    void oppositeTerminals();
    void verbs_data() { test::addEngineRows(); }
    void verbs();
};

void TableTransferTest::transferStart_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("flag"); // a hall setting switched on
    QTest::addColumn<bool>("lines");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("item");
    using S = TransferStart;
    // The expected results travel as int columns, because no metatype is declared for
    // TransferStart; the test converts its results in the same way.
    const struct {
        const char *tag, *flag;
        bool lines;
        S table, item;
    } cases[] = {
        {"no lines", "", false, S::Nothing, S::Nothing},
        {"prepaid hall", "aqua", true, S::Nothing, S::Nothing},
        {"plain", "", true, S::Mark, S::Mark},
        {"bill transfer asks", "ask_bill_trnsfer", true, S::AuthoriseThenMark, S::Mark},
        {"item transfer asks", "ask_item_trnsfer", true, S::Mark, S::AuthoriseThenMark},
    };
    // The flag is empty in the cases without a setting, which the test takes as nothing to switch
    // on.
    for (Engine engine : test::engines())
        for (const auto &c : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), c.tag)
                << engine << QString::fromLatin1(c.flag) << c.lines << int(c.table) << int(c.item);
}

void TableTransferTest::transferStart() {
    QFETCH(Engine, engine);
    QFETCH(QString, flag);
    QFETCH(bool, lines);
    QFETCH(int, table);
    QFETCH(int, item);
    // A fresh database for each row, so a setting switched on by one case cannot reach the next.
    Fixture f(engine);
    // The inner braces are one default item: a single unit of the first product, already sent.
    if (lines)
        f.open(One, Elif, 1, {{}});
    if (!flag.isEmpty())
        f.hallFlag(flag);
    QCOMPARE(int(sales::transferStart(f.db(), One, TransferKind::Table)), table);
    QCOMPARE(int(sales::transferStart(f.db(), One, TransferKind::Item)), item);
    // With no table chosen there is nothing to start, even where the first table of the hall does
    // have lines.
    QCOMPARE(int(sales::transferStart(f.db(), TablePlace{Salon, {}}, TransferKind::Item)),
             int(TransferStart::Nothing));
}

void TableTransferTest::mergeMovesEverything_data() {
    test::addEngineColumn();
    QTest::addColumn<TablePlace>("target");
    QTest::addColumn<QString>("header");
    // The row names the target and its 24 of lines before the merge, or 0 for a free table, and
    // then the source with its 57, which is 27 of lines and 30 of covers.
    QTest::addColumn<QString>("audit");
    for (Engine engine : test::engines()) {
        // 27 of lines with two covers of 15, onto 24 of lines with one cover.
        QTest::addRow("%s: onto an open table", qPrintable(db::engineName(engine)))
            << engine << Two << QStringLiteral("Garson Elif|Garson Elif|21:15:40|3|45|51|96|0|0|0|0")
            << QStringLiteral("Kasiyer Ayşe|H.Trans|SALON 2|24|SALON|2|SALON 1 Tutar 57 Ads:0|"
                              "SALON  1|");
        // The free table of another hall takes everything, and that hall's service percent.
        QTest::addRow("%s: onto a free table", qPrintable(db::engineName(engine)))
            << engine << TablePlace{Bahce, QStringLiteral("B1")}
            << QStringLiteral("Garson Elif|Garson Elif|21:15:40|2|30|27|59.7|10|2.7|0|0")
            << QStringLiteral("Kasiyer Ayşe|H.Trans|BAHÇE B1|0|BAHÇE|B1|SALON 1 Tutar 57 "
                              "Ads:0|SALON  1|");
    }
}

void TableTransferTest::mergeMovesEverything() {
    QFETCH(Engine, engine);
    QFETCH(TablePlace, target);
    QFETCH(QString, header);
    QFETCH(QString, audit);
    Fixture f(engine);
    // Both items stay unsent and one is held, so the source has lines, queue rows and a held
    // course to bring along.
    f.open(One, Elif, 2,
           {{.quantity = "3", .send = false}, {.product = Second, .send = false, .held = true}});
    // Opened after table 1, so its line has a higher key than the two of the source. In the other
    // case the target stays free.
    if (target == Two)
        f.open(Two, Mehmet, 1, {{.product = Second, .quantity = "2"}}, QTime(20, 0));
    // Source first, then target, is also the order by key, as long as the merge moves the rows and
    // keeps their keys. Lines inserted anew on the target would come after its own and fail the
    // comparison.
    const QStringList lines = f.lines(One) + f.lines(target);
    const QStringList queue = f.queue(One);
    const QStringList held = f.held(One);
    // Makes sure there is something to move; two empty lists would compare equal later and prove
    // nothing.
    QCOMPARE(queue.size(), 2);
    QCOMPARE(held.size(), 1);

    Answers answers;
    // The temporary session lives until the end of this statement, which covers the whole call.
    const TransferResult r = masatransfer(*f.session(), One, target, answers, Now);
    QVERIFY(r.done);
    QVERIFY(!r.refusal);
    QCOMPARE(answers.question.title, QStringLiteral("MASA TRANSFER"));
    // The target's number comes first in the question and the source's second.
    QCOMPARE(answers.question.instruction,
             target.table + QStringLiteral("  Nolu Masaya  1   Nolu Masadan"));
    QCOMPARE(answers.question.content, QStringLiteral("Hesap Transfer Etmek istiyormusunuz?"));
    QCOMPARE(answers.question.buttons,
             (QStringList{QStringLiteral("Devam Et Onaylıyorum"), QStringLiteral("İşlemi İptal Et")}));

    QCOMPARE(f.header(target), header);
    QCOMPARE(f.lines(target), lines);
    // The target had no queue row before, since its own item was sent, so the source's rows alone
    // are expected here.
    QCOMPARE(f.queue(target), queue);
    QCOMPARE(f.held(target), held);
    // The source must end as a free table: no waiter, no arrival time, no guests, and zeros in the
    // remaining fields.
    QCOMPARE(f.header(One), QStringLiteral("|||0|0|0|0|0|0|0|0"));
    QVERIFY(f.lines(One).isEmpty());
    QVERIFY(f.queue(One).isEmpty());
    QVERIFY(f.held(One).isEmpty());
    QCOMPARE(f.audit(), QStringList{audit});
}

// Says which bill number and which discount grant survive when two open tables become one. A bill
// of 0 or an empty grant means the test sets none on that side.
void TableTransferTest::mergeKeeps_data() {
    test::addEngineColumn();
    QTest::addColumn<int>("sourceBill");
    QTest::addColumn<int>("targetBill");
    QTest::addColumn<QString>("sourceGrant");
    QTest::addColumn<QString>("targetGrant");
    QTest::addColumn<QString>("bill");
    QTest::addColumn<QStringList>("grants");
    const QString admin = QStringLiteral("Yönetici");
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        QTest::addRow("%s: source billed", e.data()) << engine << 7 << 0 << QString() << QString()
                                                     << "7" << QStringList();
        QTest::addRow("%s: target billed", e.data()) << engine << 0 << 9 << QString() << QString()
                                                     << "9" << QStringList();
        QTest::addRow("%s: the source's grant replaces the target's", e.data())
            << engine << 0 << 0 << admin << Cashier << "0" << QStringList{admin};
        QTest::addRow("%s: the target's grant stays", e.data())
            << engine << 0 << 0 << QString() << Cashier << "0" << QStringList{Cashier};
    }
}

void TableTransferTest::mergeKeeps() {
    QFETCH(Engine, engine);
    QFETCH(int, sourceBill);
    QFETCH(int, targetBill);
    QFETCH(QString, sourceGrant);
    QFETCH(QString, targetGrant);
    QFETCH(QString, bill);
    QFETCH(QStringList, grants);
    Fixture f(engine);
    // openPair() gives both tables a waiter and lines, so a bill or a grant is the one thing that
    // differs between the cases.
    f.openPair();
    if (sourceBill)
        f.bill(One, sourceBill);
    if (targetBill)
        f.bill(Two, targetBill);
    if (!sourceGrant.isEmpty())
        f.grant(One, sourceGrant);
    if (!targetGrant.isEmpty())
        f.grant(Two, targetGrant);
    Answers answers;
    QVERIFY(masatransfer(*f.session(), One, Two, answers, Now).done);
    // Fields 9 and 10 are the bill number and the printed flag. bill() sets both, and after the
    // merge the number is expected to stay while the flag is back at 0: "7|0" for a source with
    // bill 7.
    QCOMPARE(f.header(Two).section(QLatin1Char('|'), 9, 10), bill + QStringLiteral("|0"));
    QCOMPARE(f.grants(Two), grants);
    // The source gives up its grant in each case, so the guests who sit there next do not inherit
    // it.
    QVERIFY(f.grants(One).isEmpty());
}

// The number of confirmations shows the order of the checks: the same table and two bills are
// refused before the question, another terminal's settlement after it. Two bills are also the one
// refusal that keeps the pending transfer.
void TableTransferTest::tableRefusals_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("setup");
    QTest::addColumn<TablePlace>("target");
    QTest::addColumn<QString>("text"); // the refusal's text(); empty: none
    QTest::addColumn<bool>("keepPending");
    QTest::addColumn<int>("confirms");
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        QTest::addRow("%s: same table", e.data())
            << engine << QString() << One
            << QStringLiteral("Masa Transferinde Aynı Masa Olamaz Aynı Masa Seçildi") << false << 0;
        QTest::addRow("%s: both billed", e.data())
            << engine << "billed" << Two
            << QStringLiteral("Adisyon Yazdırılmış; Her İki masada da Adisyon Nosu var Her iki "
                              "Masada da Adisyon Yazdırılmış")
            << true << 0;
        QTest::addRow("%s: source being settled", e.data())
            << engine << "settling 1" << Two
            << QStringLiteral("Masa başka bir terminalde ödeme alınıyor (T2)") << false << 1;
        QTest::addRow("%s: target being settled", e.data())
            << engine << "settling 2" << Two
            << QStringLiteral("Masa başka bir terminalde ödeme alınıyor (T2)") << false << 1;
        QTest::addRow("%s: cancelled", e.data())
            << engine << "cancel" << Two << QString() << false << 1;
    }
}

void TableTransferTest::tableRefusals() {
    QFETCH(Engine, engine);
    QFETCH(QString, setup);
    QFETCH(TablePlace, target);
    QFETCH(QString, text);
    QFETCH(bool, keepPending);
    QFETCH(int, confirms);
    Fixture f(engine);
    f.openPair();
    if (setup == QLatin1String("billed")) {
        f.bill(One, 7);
        f.bill(Two, 8);
    }
    // The setup text carries the table number after the space, so "settling 2" marks table 2. The
    // mark belongs to T2 while the session is T1, which makes it another terminal's payment.
    if (setup.startsWith(QLatin1String("settling")))
        markSettling(f.db(), Salon, setup.section(QLatin1Char(' '), 1), QStringLiteral("T2"),
                     QDateTime::currentDateTime());
    // Taken after the setup, so the bill numbers and settlement marks made above do not count as
    // changes.
    const QStringList before = f.snapshot({One, Two});
    Answers answers;
    answers.confirmAnswer = setup != QLatin1String("cancel");
    const TransferResult r = masatransfer(*f.session(), One, target, answers, Now);
    QVERIFY(!r.done);
    // A cancelled transfer has no refusal and compares as an empty text, which tells it apart from
    // one that was turned down.
    QCOMPARE(r.refusal ? r.refusal->text() : QString(), text);
    QCOMPARE(r.keepPending, keepPending);
    QCOMPARE(answers.confirms, confirms);
    QCOMPARE(f.snapshot({One, Two}), before);
}

// The figures follow from a price of 5 and a cost of 2: moving 2 of 10 leaves 8 with a total of 40
// and a cost of 16, and puts 2 with 10 and 4 on the target.
void TableTransferTest::itemMove_data() {
    test::addEngineColumn();
    QTest::addColumn<Item>("item");
    QTest::addColumn<QString>("move"); // empty: the line's quantity is not asked
    QTest::addColumn<QStringList>("targetRows"); // line, then queue and held rows
    QTest::addColumn<QStringList>("sourceRows");
    QTest::addColumn<QString>("amount");
    const Item ten{.quantity = "10"};
    const Item unsent{.quantity = "10", .send = false};
    const Item held{.quantity = "10", .held = true};
    // Quantity, total and cost fill the three places in that order. The queue row below has no
    // cost, and the held course has the quantity alone.
    const QString line = Product + QStringLiteral("|%1|%2|%3");
    const QString row = Product + QStringLiteral("|%1|%2");
    const QString course = Product + QStringLiteral("|%1");
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        QTest::addRow("%s: 2 of 10", e.data())
            << engine << ten << "2" << QStringList{line.arg(2).arg(10).arg(4)}
            << QStringList{line.arg(8).arg(40).arg(16)} << "10";
        QTest::addRow("%s: the whole line", e.data())
            << engine << ten << "10" << QStringList{line.arg(10).arg(50).arg(20)} << QStringList()
            << "50";
        QTest::addRow("%s: a line of one", e.data())
            << engine << Item{} << QString() << QStringList{line.arg(1).arg(5).arg(2)}
            << QStringList() << "5";
        QTest::addRow("%s: unsent, its queue row split", e.data())
            << engine << unsent << "4"
            << QStringList{line.arg(4).arg(20).arg(8), row.arg(4).arg(20)}
            << QStringList{line.arg(6).arg(30).arg(12), row.arg(6).arg(30)} << "20";
        QTest::addRow("%s: unsent, its queue row moved", e.data())
            << engine << unsent << "10"
            << QStringList{line.arg(10).arg(50).arg(20), row.arg(10).arg(50)} << QStringList()
            << "50";
        QTest::addRow("%s: held, its course split", e.data())
            << engine << held << "3" << QStringList{line.arg(3).arg(15).arg(6), course.arg(3)}
            << QStringList{line.arg(7).arg(35).arg(14), course.arg(7)} << "15";
    }
}

void TableTransferTest::itemMove() {
    QFETCH(Engine, engine);
    QFETCH(Item, item);
    QFETCH(QString, move);
    QFETCH(QStringList, targetRows);
    QFETCH(QStringList, sourceRows);
    QFETCH(QString, amount);
    Fixture f(engine);
    // The single item gives a single key, which names the line to move. Table 2 is opened
    // afterwards with the other product, so that the two tables' lines can be told apart.
    const qint64 id = f.open(One, Elif, 2, {item}).value(0);
    f.open(Two, Mehmet, 1, {{.product = Second, .quantity = "2"}}, QTime(20, 0));
    // Fields 5 and 6 are the total and the subtotal. Both are compared by how far they shift,
    // which leaves the covers out of the calculation.
    const auto figures = [&f](const TablePlace &p) {
        return f.header(p).section(QLatin1Char('|'), 5, 6).split(QLatin1Char('|'));
    };
    const QStringList sourceBefore = figures(One);
    const QStringList targetBefore = figures(Two);

    // Kept in a variable because the authorisation and the transfer must share one session.
    auto session = f.session();
    // Has to stay in scope during the transfer. Its user, and not the session's cashier, is the
    // one expected in the audit row.
    const AuthorisedAction authorised(*session, QStringLiteral("Yönetici"));
    Answers answers;
    if (!move.isEmpty())
        answers.moveQuantity = dec(move.toUtf8().constData());
    const TransferResult r = uruntransfer(*session, One, id, Two, answers, Now);
    QVERIFY(r.done);
    QVERIFY(!r.refusal);
    // A line of one leaves nothing to choose, so the quantity must not be asked; otherwise it is
    // asked once.
    QCOMPARE(answers.quantityAsks, move.isEmpty() ? 0 : 1);
    // The target already has a waiter, so there is no reason to ask for one.
    QCOMPARE(answers.waiterAsks, 0);
    QCOMPARE(answers.question.title, QStringLiteral("URUN TRANSFER"));
    QCOMPARE(answers.question.instruction, QStringLiteral("2  Nolu Masaya  1   Nolu Masadan"));
    QCOMPARE(answers.question.content,
             Product + QStringLiteral("... İsimli Ürünü Transfer Etmek istiyormusunuz?"));

    // The target's own lines are of the second product.
    QStringList moved = f.lines(Two).filter(QRegularExpression(QLatin1Char('^') + Product));
    QCOMPARE(moved + f.queue(Two) + f.held(Two), targetRows);
    QCOMPARE(f.lines(One) + f.queue(One) + f.held(One), sourceRows);
    // A line moved whole must keep its key and change its table. Without this check a copy with a
    // new key, followed by a delete, would look the same.
    if (move == QLatin1String("10"))
        QCOMPARE(db::scalar(f.db(), QStringLiteral("SELECT masa FROM Q_master_detay WHERE QD_ID "
                                                   "= :id"),
                            {{QStringLiteral("id"), id}})
                     .toString(),
                 Two.table);
    const Decimal amountMoved = dec(amount.toUtf8().constData());
    const auto shifted = [](const QStringList &before, const Decimal &by) {
        QStringList after;
        for (const QString &v : before)
            after << (*Decimal::fromString(v) + by).plainText();
        return after;
    };
    // For 2 of 10 the source goes from 50 and 80 to 40 and 70, the target from 24 and 39 to 34 and
    // 49. Equal shifts in total and subtotal mean the covers stay with their table.
    QCOMPARE(figures(One), shifted(sourceBefore, -amountMoved));
    QCOMPARE(figures(Two), shifted(targetBefore, amountMoved));
    QCOMPARE(f.header(One).section(QLatin1Char('|'), 10), QStringLiteral("0"));
    QCOMPARE(f.audit(),
             QStringList{QStringLiteral("Yönetici|U.Trans|%1|%2|SALON|2|POS: SALON:Masa 1||SALON  1")
                             .arg(Product, move.isEmpty() ? QStringLiteral("1") : move)});
}

// A free target has no waiter to take the item, so the transfer has to ask; the two rows are an
// answer and a closed prompt.
void TableTransferTest::itemOntoFreeTable_data() {
    test::addEngineColumn();
    QTest::addColumn<bool>("answered");
    for (Engine engine : test::engines()) {
        QTest::addRow("%s: waiter given", qPrintable(db::engineName(engine))) << engine << true;
        QTest::addRow("%s: waiter prompt closed", qPrintable(db::engineName(engine)))
            << engine << false;
    }
}

void TableTransferTest::itemOntoFreeTable() {
    QFETCH(Engine, engine);
    QFETCH(bool, answered);
    Fixture f(engine);
    const qint64 id = f.openPair();
    // Covers the source and the free target, the two tables a half-finished transfer could have
    // changed.
    const QStringList before = f.snapshot({One, Three});
    Answers answers;
    answers.moveQuantity = dec("2");
    if (answered)
        answers.waiter = MatchedUser{0, Mehmet, QStringLiteral("Garson")};
    const TransferResult r = uruntransfer(*f.session(), One, id, Three, answers, Now);
    // Asked exactly once, whether or not an answer follows.
    QCOMPARE(answers.waiterAsks, 1);
    QVERIFY(!r.refusal);
    QCOMPARE(r.done, answered);
    // A closed prompt ends the transfer quietly: no refusal, and both tables and the audit rows as
    // they were.
    if (!answered) {
        QCOMPARE(f.snapshot({One, Three}), before);
        return;
    }
    // The new table takes the chosen waiter in both waiter columns and the 10 for two units.
    // Guests and covers are 0, since an item brings none with it.
    QCOMPARE(f.header(Three), QStringLiteral("Garson Mehmet|Garson Mehmet|21:15:40|0|0|10|10|0|0|0|0"));
    // The date is stored as midnight, without the time of the transfer, which is in the arrival
    // column.
    QCOMPARE(rows(f.db(),
                  QStringLiteral("SELECT today FROM Q_master_table WHERE hall_name = :h AND "
                                 "Masa = :m"),
                  at(Three)),
             QStringList{QStringLiteral("2024-05-03 00:00:00")});
    QCOMPARE(f.lines(Three), QStringList{Product + QStringLiteral("|2|10|4")});
}

// The move column is the answer to the quantity question, where "0" stands for a closed prompt. An
// empty text means the transfer ends without a refusal, as it does for a cancelled question.
void TableTransferTest::itemRefusals_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("setup");
    QTest::addColumn<TablePlace>("target");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("text"); // the refusal's text(); empty: a quiet end
    const QString attention = QStringLiteral("Ürün Transferi İçin ");
    const QString changed = QStringLiteral("Ürün başka bir terminalde değişti; transfer yapılmadı");
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        // Captures the engine and its name by reference, so it is made anew for each engine and
        // used within the same pass of the loop.
        const auto add = [&](const char *tag, const char *setup, const TablePlace &target,
                             const char *move, const QString &text) {
            QTest::addRow("%s: %s", e.data(), tag)
                << engine << QString::fromLatin1(setup) << target << QString::fromLatin1(move)
                << text;
        };
        add("no hall", "", TablePlace{}, "2",
            QStringLiteral("Lütfen Salon Seçimi Yapınız ") + attention + "Salon Seçilmeli");
        add("no table", "", TablePlace{Salon, {}}, "2",
            QStringLiteral("Lütfen Masa Seçimi Yapınız ") + attention + "Masa Seçilmeli");
        add("same table", "", One, "2",
            QStringLiteral("Transfer Edilecek Masa Aynı Olamaz ") + attention +
                "Farklı Masa Belirtilmeli");
        add("quantity zero", "zero", Two, "2",
            QStringLiteral("Adet Sıfır Olamaz ") + attention + "Adet Belirtilmedi");
        add("more than the line", "", Two, "11",
            QStringLiteral("Miktar Çok Fazla Girildi  Miktar Hatalı"));
        // Both cases change the line after it was first read. A line reduced to 1 can no longer
        // give 2, and it gets the same message as one that is gone.
        add("line gone before the commit", "gone", Two, "2", changed);
        add("line shrank before the commit", "shrank", Two, "2", changed);
        add("target being settled", "settling", Two, "2",
            QStringLiteral("Masa başka bir terminalde ödeme alınıyor (T2)"));
        add("line above the amount due", "due", Two, "2", QString());
        add("quantity prompt closed", "", Two, "0", QString());
        add("cancelled", "cancel", Two, "2", QString());
    }
}

void TableTransferTest::itemRefusals() {
    QFETCH(Engine, engine);
    QFETCH(QString, setup);
    QFETCH(TablePlace, target);
    QFETCH(QString, move);
    QFETCH(QString, text);
    Fixture f(engine);
    const qint64 id = f.openPair();
    const QSqlDatabase db = f.db();
    const db::Binds line{{QStringLiteral("id"), id}};
    if (setup == QLatin1String("zero"))
        db::exec(db, QStringLiteral("UPDATE Q_master_detay SET adet = 0 WHERE QD_ID = :id"), line);
    if (setup == QLatin1String("settling"))
        markSettling(db, Salon, Two.table, QStringLiteral("T2"), QDateTime::currentDateTime());
    // The line is worth 10 times 5 = 50, one more than the 49 now due on the table. The transfer
    // is expected to stop without a message.
    if (setup == QLatin1String("due"))
        db::exec(db, QStringLiteral("UPDATE Q_master_table SET subtotal = 49 WHERE hall_name = :h "
                                    "AND Masa = :m"),
                 at(One));
    Answers answers;
    answers.confirmAnswer = setup != QLatin1String("cancel");
    answers.moveQuantity = dec(move.toUtf8().constData());
    // Another terminal changes the line while the quantity is asked.
    if (setup == QLatin1String("gone"))
        answers.meanwhile = [&] {
            // Runs on the fixture's own connection, from inside the quantity question. The
            // captured binds and connection are locals of this test and outlive the transfer call.
            db::exec(db, QStringLiteral("DELETE FROM Q_master_detay WHERE QD_ID = :id"), line);
        };
    if (setup == QLatin1String("shrank"))
        answers.meanwhile = [&] {
            db::exec(db, QStringLiteral("UPDATE Q_master_detay SET adet = 1 WHERE QD_ID = :id"),
                     line);
        };
    // Compares the target alone, because some cases change the source's line on purpose. Where the
    // target is empty or table 1, the check still shows that table 2 was left alone.
    const QStringList targetLines = f.lines(Two);
    const TransferResult r = uruntransfer(*f.session(), One, id, target, answers, Now);
    QVERIFY(!r.done);
    QCOMPARE(r.refusal ? r.refusal->text() : QString(), text);
    QVERIFY(!r.keepPending);
    QCOMPARE(f.lines(Two), targetLines);
    // The database is new for each row, so any transfer row found here would come from the refused
    // attempt.
    QVERIFY(f.audit().isEmpty());
}

// Two threads move single units between the same two tables in opposite directions. If the
// transfers locked the tables in the order source, target, each could wait for the other; lost
// updates would show in the sums.
void TableTransferTest::oppositeTerminals() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    // With 30 units on each table and 25 rounds, at least 5 stay on a table even if the other
    // terminal has moved nothing yet. No round should therefore find its table empty.
    f.open(One, Elif, 1, {{.quantity = "30"}});
    f.open(Two, Mehmet, 1, {{.product = Second, .quantity = "30"}});
    // Each line once, on one of the two tables; the amounts and quantities of both.
    const QString sums = QStringLiteral(
        "SELECT count(DISTINCT QD_ID) - count(*), sum(total), sum(adet), count(*) - "
        "sum(CASE WHEN hall_name = :h AND masa IN (:a, :b) THEN 1 ELSE 0 END) "
        "FROM Q_master_detay");
    const db::Binds both{{QStringLiteral("h"), Salon},
                         {QStringLiteral("a"), One.table},
                         {QStringLiteral("b"), Two.table}};
    const QStringList before = rows(f.db(), sums, both);
    const int rounds = 25;
    // Both threads add to these counters, so they are atomic; the list of messages is not and
    // needs the lock.
    std::atomic<int> moved{0};
    std::atomic<int> failures{0};
    QStringList errors;
    std::mutex errorLock;
    // Each terminal moves one unit of its table's first line to the other table, each round.
    auto terminal = [&](const QString &name, const TablePlace &from, const TablePlace &to) {
        // Declared outside the try block so that the name is still known when the connection is
        // removed below.
        QString connection;
        try {
            // A Qt database connection may be used only in the thread that created it, so each
            // terminal opens its own here and not before the thread starts.
            const QSqlDatabase db = f.scratch.openAnother(name);
            connection = db.connectionName();
            const auto session = f.session(db);
            for (int i = 0; i < rounds; ++i) {
                // Read anew each round, since the other terminal may have changed, split or added
                // lines in the meantime.
                const QList<TableLine> lines = readTableLines(db, from.hall, from.table);
                if (lines.isEmpty())
                    continue;
                // The plain answers are enough here: nothing is counted, and a new object per
                // round shares no state between the threads.
                AnsweredTransfer one;
                one.moveQuantity = Decimal(1);
                const TransferResult r = uruntransfer(*session, from, lines.first().id, to, one);
                // A transfer that ends quietly is neither counted nor recorded, but it still shows
                // up as a missing move in the final count.
                if (r.done)
                    ++moved;
                else if (r.refusal) {
                    std::lock_guard guard(errorLock);
                    errors << r.refusal->text();
                }
            }
        } catch (const std::exception &e) {
            // An exception leaving a thread function would end the whole program, so it becomes a
            // count and a message that the main thread can report.
            ++failures;
            std::lock_guard guard(errorLock);
            errors << QString::fromUtf8(e.what());
        }
        // The connection object and the session ended with the try block. Qt wants no copy of a
        // connection in use when it is removed.
        QSqlDatabase::removeDatabase(connection);
    };
    std::thread a(terminal, QStringLiteral("a"), One, Two);
    std::thread b(terminal, QStringLiteral("b"), Two, One);
    // Both threads must be finished before the messages are read below without the lock.
    a.join();
    b.join();
    QVERIFY2(failures == 0, qPrintable(errors.join(QLatin1Char('\n'))));
    // Each round has to succeed, 50 in all. A transfer refused because the other terminal was busy
    // would count as a failure of the test.
    QCOMPARE(moved.load(), 2 * rounds);
    QCOMPARE(rows(f.db(), sums, both), before);
    // Table 1 gives away 25 units and receives 25, so it must be back at 30. The sums over both
    // tables would not show a move that left one table but went astray between the two.
    QCOMPARE(rows(f.db(),
                  QStringLiteral("SELECT sum(adet) FROM Q_master_detay WHERE hall_name = :h AND "
                                 "masa = :m"),
                  at(One)),
             QStringList{QStringLiteral("30")});
}

void TableTransferTest::verbs() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    f.scratch.writeConnectionFile();
    const qint64 id = f.openPair();
    // Only the item transfer asks for a right, so the "move" runs below pass a code while the
    // "transfer" runs need none.
    f.hallFlag(QStringLiteral("ask_item_trnsfer"));
    const QString line = QString::number(id);

    // The hall asks for the transfer right: a waiter's code does not have it.
    Run run = kavranoctl(f.scratch, {"move", "SALON", "1", "--line", line, "--qty", "2", "--auth",
                                     "-", "SALON", "3"},
                         "3333\n");
    QCOMPARE(run.exit, 1);
    QCOMPARE(run.err, QStringLiteral("Kullanıcı Şifresi Hatalı / Wrong Password"));
    // A free target needs the waiter who takes it.
    run = kavranoctl(f.scratch, {"move", "SALON", "1", "--line", line, "--qty", "2", "--auth", "-",
                                 "SALON", "3"},
                     "1111\n");
    QCOMPARE(run.exit, 1);
    QCOMPARE(run.err, QStringLiteral("Boş masaya transfer için garson kodu gerekli (--waiter)"));
    // The waiter's code may come from the environment in place of the --waiter option.
    run = kavranoctl(f.scratch, {"move", "SALON", "1", "--line", line, "--qty", "2", "--auth", "-",
                                 "SALON", "3"},
                     "1111\n", {QStringLiteral("KAVRANO_WAITER=2222")});
    QCOMPARE(run.exit, 0);
    const QJsonObject moved = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(moved.value("target").toObject().value("waiter").toString(), Mehmet);
    QCOMPARE(moved.value("target").toObject().value("subtotal").toString(), QStringLiteral("10"));
    // Two units at 5 leave the source with 50 - 10 = 40 of lines.
    QCOMPARE(moved.value("source").toObject().value("total").toString(), QStringLiteral("40"));
    // As the first transfer row in the log, it also shows that the two refused runs before it
    // wrote none. It names the user whose code was given.
    QCOMPARE(f.audit().value(0).section(QLatin1Char('|'), 0, 1), QStringLiteral("Kasiyer Ayşe|U.Trans"));

    run = kavranoctl(f.scratch, {"transfer", "SALON", "2", "SALON", "2"});
    QCOMPARE(run.exit, 1);
    QCOMPARE(run.err, QStringLiteral("Masa Transferinde Aynı Masa Olamaz Aynı Masa Seçildi"));
    // Table 4 exists in the demo hall but has no lines, and it gets a different message from a
    // table that does not exist.
    run = kavranoctl(f.scratch, {"transfer", "SALON", "4", "SALON", "2"});
    QCOMPARE(run.exit, 1);
    QCOMPARE(run.err, QStringLiteral("Masada ürün yok: 4"));
    // No code is given although the hall asks for one, so the unknown table has to be noticed
    // before the right is checked.
    run = kavranoctl(f.scratch, {"move", "SALON", "99", "--line", line, "SALON", "2"});
    QCOMPARE(run.exit, 1);
    QCOMPARE(run.err, QStringLiteral("Masa bulunamadı: 99"));
    run = kavranoctl(f.scratch, {"transfer", "SALON", "1", "SALON", "2"});
    QCOMPARE(run.exit, 0);
    const QJsonObject merged = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // A source left without a waiter compares equal to an empty string.
    QCOMPARE(merged.value("source").toObject().value("waiter").toString(), QString());
    QCOMPARE(merged.value("target").toObject().value("waiter").toString(), Elif);
    // The 40 left on table 1 and the 24 of table 2 make 64. The 10 moved to table 3 earlier must
    // not come back.
    QCOMPARE(merged.value("target").toObject().value("total").toString(), QStringLiteral("64"));
    QCOMPARE(f.lines(One), QStringList());
}

QTEST_GUILESS_MAIN(TableTransferTest)
#include "tst_table_transfer.moc"
