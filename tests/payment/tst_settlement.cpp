// Settling a table: the rows "Hesap Al", "Ödenmez"/"Ikram", the quick-payment cards and the
// payment button write, their refusals, the clearing of the table, a failure halfway, two
// terminals paying one table, and balances that add up afterwards.
#include "payment/foreign_cash.h"
#include "payment/pay_flow.h"
#include "tests/payment/settlement_fixture.h"

#include <QTest>
#include <thread>

using namespace kavrano;
using namespace kavrano::payment;
using namespace kavrano::test;
using db::Engine;

namespace {

// Turns the short form used in the cases into payment entries: "NAKIT=60,KREDI=40" gives two
// entries, 60 and 40, in that order. Empty parts are skipped, so an empty text gives an empty
// list. The order matters, because the expected rows of the tests follow the order of the
// payments.
QList<PaymentEntry> entries(const QString &text) {
    QList<PaymentEntry> list;
    // Only the first '=' separates type from amount: section 0 is the type, and everything from
    // section 1 on goes to dec(). A type may contain a space, as in "KREDI KARTI", because nothing
    // is trimmed or split on blanks.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list.append({part.section(QLatin1Char('='), 0, 0), dec(part.section(QLatin1Char('='), 1))});
    return list;
}

// Rows with an empty islem are placeholders of bills still open, so they are left out here and
// counted separately. The tests compare whole lists, so the row order is part of the expectation;
// the ORDER BY keeps it the same on both engines. An expected text such as
// "NAKIT|100|0|0|SALON|SALON|7" follows the column order of this SELECT; adding or moving a column
// means changing every expected row built on it.
const QString closedRows = QStringLiteral(
    "SELECT islem, tutar, ind, servis, cari, carikod, adisyon FROM Q_adisyon WHERE islem IS NOT "
    "NULL ORDER BY ADS_NO");
// The two last figures of an expected row are Borc and Alacak. A walk-in's 100 reads "100|0" on
// the hall's account, while a named customer who pays reads "100|100" on both accounts, which
// leaves nothing open.
const QString accountRows = QStringLiteral(
    "SELECT HESNO, HESADI, Grup, Detay, Borc, Alacak FROM Q_Customer_details ORDER BY KAYIT_NO");
// The last column, subeonay, tells the register hand-over from other payments: it is 1 for a
// GENIUS payment with or without the terminal's link, and 0 in the other cases.
const QString cashRows = QStringLiteral("SELECT Q_odemetipi, Alacak, Detay, AADI, ADEGIS, "
                                        "subeonay FROM Q_kasa_detay ORDER BY KAYIT_NO");
// Restricted to sold products: the recipe rows that go with them carry urun 0 and would otherwise
// mix into the list. The flag is bound instead of written as a literal, so the same text serves
// SQLite and PostgreSQL, whose boolean literals differ.
const QString productRows =
    QStringLiteral("SELECT StokKodu, Tutar, HESNO, ack, subeonay FROM Q_Items_mov WHERE urun = :on "
                   "ORDER BY S_ID");
// Used where a test checks the full audit text; the other tests only count these rows or read two
// of the columns.
const QString auditRows = QStringLiteral("SELECT sebep, URUN_ADI, deta FROM Q_bugs ORDER BY S_ID");
// A cleared header: no waiter, nothing due, no bill number, no account.
const QString clearedHeader = QStringLiteral("|0|0|");

// One bill paid through hesapAl(), with what must be in the tables afterwards. The cases use
// designated initialisers, which must follow the declaration order, so a new field has to be
// placed where the existing cases can still name their fields in sequence. The default member
// values let a case name only what differs from a plain bill.
struct PayCase {
    TableSetup table{};
    // Decides what a GENIUS payment becomes: with the link the outcome's kind is GENIUS and the
    // product rows are flagged, without it the bill is posted as an ordinary sale.
    bool registerLink = false; // the terminal's ibmaktar
    QString payments{};
    // Empty means that no card is touched and that limit, used and usedAfter are ignored. When it
    // is set, usedAfter must be given even for a refusal, because it is compared in both outcomes.
    QString card{}; // the card whose credit figures the case sets
    QString limit{};
    QString used{};
    // expected; nothing is written when `refusal` is set
    QString refusal{};
    // One text per payment, in the order paid. Its length also gives the number of audit rows the
    // test expects, so it has to list every payment.
    QStringList closed{};
    QStringList accounts{};
    QStringList cash{};
    QStringList products{};
    // The used credit after the attempt. It rises by the KREDI part alone: 480 and a payment of
    // NAKIT=80,KREDI=20 give 500. After a refusal it is still the starting figure.
    QString usedAfter{};
    QString kind = QStringLiteral("Satış");
};

// One bill closed without payment through odenmezIkram(). The amounts posted are 0, so the
// interesting results are the texts in the rows and the allowance, which is charged with the
// bill's amount.
struct UnpaidCase {
    TableSetup table{};
    QString kind{};
    QString note{};
    // Empty leaves the card as the fixture made it and skips the check of allowanceAfter. "-1"
    // means no limit, whereas "0" is a real limit that any positive bill exceeds.
    QString allowance{}; // of Garson Mehmet's card (P0001)
    QString allowanceUsed{};
    QString refusal{};
    QString closed{}; // the placeholder as updated; empty = no Q_adisyon row
    QStringList accounts{};
    QStringList products{};
    QString allowanceAfter{};
};

// One bill settled without the payment screen. Both ways take a single payment type for the whole
// amount due, so there is no list of payments and no refusal to expect here.
struct QuickCase {
    TableSetup table{};
    // Selects settleByCard() or settleByButton(). The two differ in the stock rows: the card
    // writes the discount negated into Vade and adds waste rows, the button does neither.
    bool card = true; // a "Hızlı Hesap" card, else the payment button
    QString type{};
    QString closed{}; // the placeholder as updated; empty = no Q_adisyon row
    QStringList accounts{};
    QStringList cash{};
    QStringList stock{};
};

// Lines of 30 and 70 with a 10 % discount: the recipe rows of both products, one ingredient
// with waste.
const QString quickLines = QStringLiteral("1001:30,2001:70");
// Each text is Islem, StokKodu, urun, Cikan, Tutar and Vade. The 10 % discount reaches the product
// rows, 30 becoming 27 and 70 becoming 63, but not the ingredients, which stay at cost. Ingredient
// 9002 occurs in both recipes, yet only the recipe of 1001 is given waste by quick(), hence a
// single "Zayi" row, directly after the ingredient it belongs to.
const QStringList cardStock = {"Satış|1001|1|1|27|-10",     "Satış|9002|0|0.02|0.4|-10",
                               "Zayi|9002|0|0.005|0.1|-10", "Satış|9001|0|0.08|4.8|-10",
                               "Satış|9003|0|0.01|4.8|-10", "Satış|2001|1|1|63|-10",
                               "Satış|9004|0|0.18|117|-10", "Satış|9002|0|0.03|0.6|-10"};
// The same sale as in cardStock without the "Zayi" row and with Vade 0. Keeping both lists in full
// makes a mix-up of the two ways show as a difference in the rows.
const QStringList buttonStock = {"Satış|1001|1|1|27|0",     "Satış|9002|0|0.02|0.4|0",
                                 "Satış|9001|0|0.08|4.8|0", "Satış|9003|0|0.01|4.8|0",
                                 "Satış|2001|1|1|63|0",     "Satış|9004|0|0.18|117|0",
                                 "Satış|9002|0|0.03|0.6|0"};

// Crosses each case with each engine, so a row is named after the engine first and the case
// second, and a failure tells which database disagrees. A test fed by this must fetch exactly two
// columns, "engine" and "c", with the Case type used here, since QFETCH checks the type against
// the column.
template <typename Case> void addCases(const QList<std::pair<const char *, Case>> &cases) {
    test::addEngineColumn();
    QTest::addColumn<Case>("c");
    for (Engine engine : test::engines())
        for (const auto &[name, c] : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), name) << engine << c;
}

} // namespace

// QTest::addColumn and QFETCH carry the values through Qt's metatype system, which has to know
// these types. The macro specialises a template at global scope, so it stands after the unnamed
// namespace has been closed and before the first use in a test.
Q_DECLARE_METATYPE(PayCase)
Q_DECLARE_METATYPE(UnpaidCase)
Q_DECLARE_METATYPE(QuickCase)
Q_DECLARE_METATYPE(kavrano::payment::Opener)
Q_DECLARE_METATYPE(kavrano::payment::ExchangeForm)

class SettlementTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs each slot with the slot of the same name plus "_data", runs the latter once
    // and then calls the test for every row it added. Renaming one of a pair without the other
    // leaves the test without data, and QFETCH then fails.
    void openingChecks_data();
    void openingChecks();
    void creditQuestion_data();
    void creditQuestion();
    void hesapAl_data();
    void hesapAl();
    // The tests that need no table of cases run once per engine through addEngineRows(). Each run
    // makes its own fixture, so nothing posted in one reaches the next.
    void hesapAlRowsInFull_data() { test::addEngineRows(); }
    void hesapAlRowsInFull();
    void unpaid_data();
    void unpaid();
    void quick_data();
    void quick();
    void failureHalfwayLeavesTheTableOpen_data() { test::addEngineRows(); }
    void failureHalfwayLeavesTheTableOpen();
    void twoTerminalsPostOnce_data() { test::addEngineRows(); }
    void twoTerminalsPostOnce();
    void changedTableIsRefused_data() { test::addEngineRows(); }
    void changedTableIsRefused();
    void workingRowsPerTerminal_data() { test::addEngineRows(); }
    void workingRowsPerTerminal();
    void fiscalSplit_data() { test::addEngineRows(); }
    void fiscalSplit();
    void foreignCash_data();
    void foreignCash();
    void balancesAreSumsOfMovements_data() { test::addEngineRows(); }
    void balancesAreSumsOfMovements();
};

// The rows fix three outcomes: proceed, stop with a message, and stop quietly, where both proceeds
// and refused are false. They also fix the order of the checks, which differs by opener. With a
// line of -5 in an aqua hall the payment screen stops quietly, because the hall is looked at
// first, while the payment button gives the message, because the line is looked at first.
void SettlementTest::openingChecks_data() {
    QTest::addColumn<Opener>("opener");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("subtotal");
    QTest::addColumn<QString>("lineTotal");
    QTest::addColumn<bool>("aqua");
    QTest::addColumn<bool>("proceeds");
    QTest::addColumn<bool>("refused");
    const Opener screen = Opener::PaymentScreen;
    const Opener quick = Opener::QuickPayment;
    const Opener button = Opener::PaymentButton;
    QTest::newRow("screen opens") << screen << true << "10"
                                  << "10" << false << true << false;
    QTest::newRow("no table") << screen << false << "0"
                              << "0" << false << false << false;
    QTest::newRow("amount due below 0") << button << true << "-1"
                                        << "10" << false << false << false;
    QTest::newRow("negative line") << screen << true << "10"
                                   << "-5" << false << false << true;
    QTest::newRow("screen in an aqua hall, quietly") << screen << true << "10"
                                                     << "-5" << true << false << false;
    QTest::newRow("quick payment ignores aqua") << quick << true << "10"
                                                << "10" << true << true << false;
    QTest::newRow("button in an aqua hall") << button << true << "10"
                                            << "10" << true << false << false;
    QTest::newRow("button refuses a negative line before aqua") << button << true << "10"
                                                                << "-5" << true << false << true;
}

// Builds the bill and the hall in memory, since checkOpening() decides from its arguments alone
// and needs no database.
void SettlementTest::openingChecks() {
    QFETCH(Opener, opener);
    QFETCH(bool, found);
    QFETCH(QString, subtotal);
    QFETCH(QString, lineTotal);
    QFETCH(bool, aqua);
    QFETCH(bool, proceeds);
    QFETCH(bool, refused);
    TableBill bill;
    bill.found = found;
    bill.subtotal = dec(subtotal);
    // A table that was not found has no lines either, so the "no table" row tests a bill that is
    // empty in every respect. The line total is set apart from the subtotal, which lets a row
    // combine a positive amount due with a negative line.
    if (found)
        bill.lines.append(
            {1, "1001", "Çorba", "MUTFAK", Waiter, 1, dec(lineTotal), dec(lineTotal), 0});
    HallSettings hall;
    hall.aqua = aqua;
    const OpeningCheck check = checkOpening(bill, opener, hall);
    QCOMPARE(check.proceed, proceeds);
    // Compared apart from proceed: a check may stop the payment without giving a message, as for
    // an amount due below 0, and a test of proceed alone would not notice a message that should
    // not appear.
    QCOMPARE(check.refusal.has_value(), refused);
    if (refused)
        QCOMPARE(check.refusal->text(), QStringLiteral("FIYAT GIRISI YAPINIZ"));
}

// The question needs both a named account and an amount on KREDI above 0. A KREDI entry of 0 asks
// nothing, and a walk-in is not asked either, because hesapAl() refuses credit for such a bill
// anyway.
void SettlementTest::creditQuestion_data() {
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("payments");
    QTest::addColumn<bool>("asked");
    QTest::newRow("customer on credit") << true << "NAKIT=10,KREDI=20" << true;
    QTest::newRow("customer paying cash") << true << "NAKIT=30,KREDI=0" << false;
    QTest::newRow("walk-in on credit, refused instead") << false << "KREDI=30" << false;
}

void SettlementTest::creditQuestion() {
    QFETCH(bool, named);
    QFETCH(QString, payments);
    QFETCH(bool, asked);
    Account account;
    account.named = named;
    // The namespace has to be written out: inside this class the plain name finds the test slot of
    // the same name and hides the function under test. The same holds for payment::hesapAl()
    // further down.
    const std::optional<Refusal> question = payment::creditQuestion(account, entries(payments));
    QCOMPARE(question.has_value(), asked);
    if (asked) {
        QCOMPARE(question->title, QStringLiteral("D i K K A T"));
        QCOMPARE(question->text(), QStringLiteral("Kredi Tutarı Cari Hesaba Borç Bakiyesi Olarak "
                                                  "Aktarılacak Onaylıyor musunuz ?"));
        QCOMPARE(question->buttons, (QStringList{"Evet", "Hayır"}));
    }
}

// Amounts must match the bill exactly. Lines of 30 and 70 with 10 % discount and 10 % service come
// to 100 - 10 + 10 = 100, so the service is taken from the undiscounted 100; 60 and 40 settle it.
// The product rows show 27 and 63: they carry the discount but not the service. A fixed service of
// 15 replaces the 10 %, giving 115. Paying 99.99 on 100 is refused with 0.01 missing, and 0.1 +
// 0.2 must equal 0.3, which binary floating point would miss.
void SettlementTest::hesapAl_data() {
    // HESNO, HESADI and Grup of the hall's own account. Every payment writes a row there, also for
    // a named customer, whose row comes first. With KREDI=20 the customer's row reads "20|0" and
    // stays open, while the hall's row reads "20|20" and is balanced.
    const QString walkIn = QStringLiteral("SALON|SALON|Kasa|");
    // The credit cases sit on the edge of the limit. With 480 used of 500, a credit of 20 reaches
    // exactly 500 and passes, 30 would make 510 and is refused with nothing written, and with a
    // limit of -1 the same 30 passes and is still counted, giving 510. A name on the table that
    // belongs to no card, or to the walk-in card, is posted to the hall. A bill number of 0 still
    // gives a closed-bill row, unlike in the unpaid and quick cases.
    addCases<PayCase>({
        {"cash only",
         {.payments = "NAKIT=100",
          .closed = {"NAKIT|100|0|0|SALON|SALON|7"},
          .accounts = {walkIn + "NAKIT|100|0"},
          .cash = {"NAKIT|100|7.Adisyon|SALON|7|0"},
          .products = {"1001|100|SALON|Garson Elif|0"}}},
        {"cash 60 and card 40 with discount and service: both on the last row",
         {.table = {.lines = "1001:30,2001:70", .discountPercent = "10", .servicePercent = "10"},
          .payments = "NAKIT=60,KREDI KARTI=40",
          .closed = {"NAKIT|60|0|0|SALON|SALON|7", "KREDI KARTI|40|10|10|SALON|SALON|7"},
          .accounts = {walkIn + "NAKIT|60|0", walkIn + "KREDI KARTI|40|0"},
          .cash = {"NAKIT|60|7.Adisyon|SALON|7|0", "KREDI KARTI|40|7.Adisyon|SALON|7|0"},
          .products = {"1001|27|SALON|Garson Elif|0", "2001|63|SALON|Garson Elif|0"}}},
        {"a fixed service replaces the percentage",
         {.table = {.servicePercent = "10", .fixedService = "15"},
          .payments = "NAKIT=115",
          .closed = {"NAKIT|115|0|15|SALON|SALON|7"},
          .accounts = {walkIn + "NAKIT|115|0"},
          .cash = {"NAKIT|115|7.Adisyon|SALON|7|0"},
          .products = {"1001|100|SALON|Garson Elif|0"}}},
        {"named customer: both accounts, paid",
         {.table = {.account = "Deniz Tekstil A.Ş."},
          .payments = "NAKIT=100",
          .closed = {"NAKIT|100|0|0|Deniz Tekstil A.Ş.|C0003|7"},
          .accounts = {"C0003|Deniz Tekstil A.Ş.|MUSTERI|NAKIT|100|100", walkIn + "NAKIT|100|100"},
          .cash = {"NAKIT|100|7.Adisyon|SALON|7|0"},
          .products = {"1001|100|C0003|Garson Elif|0"}}},
        {"a table note is a walk-in",
         {.table = {.account = "Pencere önü"},
          .payments = "NAKIT=100",
          .closed = {"NAKIT|100|0|0|SALON|SALON|7"},
          .accounts = {walkIn + "NAKIT|100|0"},
          .cash = {"NAKIT|100|7.Adisyon|SALON|7|0"},
          .products = {"1001|100|SALON|Garson Elif|0"}}},
        {"the walk-in card is a walk-in",
         {.table = {.account = "Günlük Müsteri"},
          .payments = "NAKIT=100",
          .closed = {"NAKIT|100|0|0|SALON|SALON|7"},
          .accounts = {walkIn + "NAKIT|100|0"},
          .cash = {"NAKIT|100|7.Adisyon|SALON|7|0"},
          .products = {"1001|100|SALON|Garson Elif|0"}}},
        {"credit on a table note without a card",
         {.table = {.account = "Pencere önü"},
          .payments = "KREDI=100",
          .refusal = "Günlük Müşteri Borcu Krediye Kaldırılamaz"}},
        {"credit for a walk-in",
         {.payments = "NAKIT=80,KREDI=20", .refusal = "Günlük Müşteri Borcu Krediye Kaldırılamaz"}},
        {"credit within the limit",
         {.table = {.account = "Ahmet Yılmaz"},
          .payments = "NAKIT=80,KREDI=20",
          .card = "C0002",
          .limit = "500",
          .used = "480",
          .closed = {"NAKIT|80|0|0|Ahmet Yılmaz|C0002|7", "KREDI|20|0|0|Ahmet Yılmaz|C0002|7"},
          .accounts = {"C0002|Ahmet Yılmaz|MUSTERI|NAKIT|80|80", walkIn + "NAKIT|80|80",
                       "C0002|Ahmet Yılmaz|MUSTERI|KREDI|20|0", walkIn + "KREDI|20|20"},
          .cash = {"NAKIT|80|7.Adisyon|SALON|7|0", "KREDI|20|7.Adisyon|SALON|7|0"},
          .products = {"1001|100|C0002|Garson Elif|0"},
          .usedAfter = "500"}},
        {"credit over the limit",
         {.table = {.account = "Ahmet Yılmaz"},
          .payments = "NAKIT=70,KREDI=30",
          .card = "C0002",
          .limit = "500",
          .used = "480",
          .refusal = "Tanımlı Kredi Bakiyesi Yetersiz.. işlem Başarısız ",
          .usedAfter = "480"}},
        {"credit without a limit",
         {.table = {.account = "Ahmet Yılmaz"},
          .payments = "NAKIT=70,KREDI=30",
          .card = "C0002",
          .limit = "-1",
          .used = "480",
          .closed = {"NAKIT|70|0|0|Ahmet Yılmaz|C0002|7", "KREDI|30|0|0|Ahmet Yılmaz|C0002|7"},
          .accounts = {"C0002|Ahmet Yılmaz|MUSTERI|NAKIT|70|70", walkIn + "NAKIT|70|70",
                       "C0002|Ahmet Yılmaz|MUSTERI|KREDI|30|0", walkIn + "KREDI|30|30"},
          .cash = {"NAKIT|70|7.Adisyon|SALON|7|0", "KREDI|30|7.Adisyon|SALON|7|0"},
          .products = {"1001|100|C0002|Garson Elif|0"},
          .usedAfter = "510"}},
        {"register hand-over with the terminal's link: the kind, flagged rows",
         {.registerLink = true,
          .payments = "GENIUS=100",
          .closed = {"GENIUS|100|0|0|SALON|SALON|7"},
          .accounts = {walkIn + "GENIUS|100|0"},
          .cash = {"GENIUS|100|7.Adisyon|SALON|7|1"},
          .products = {"1001|100|SALON|Garson Elif|1"},
          .kind = "GENIUS"}},
        {"register hand-over without the link: a sale",
         {.payments = "GENIUS=100",
          .closed = {"GENIUS|100|0|0|SALON|SALON|7"},
          .accounts = {walkIn + "GENIUS|100|0"},
          .cash = {"GENIUS|100|7.Adisyon|SALON|7|1"},
          .products = {"1001|100|SALON|Garson Elif|0"}}},
        {"a cent short",
         {.payments = "NAKIT=99.99", .refusal = "Toplamları Kontrol Ediniz Eksik: 0.01"}},
        {"0.1 + 0.2 is 0.3",
         {.table = {.lines = "1001:0.3"},
          .payments = "NAKIT=0.1,KREDI KARTI=0.2",
          .closed = {"NAKIT|0.1|0|0|SALON|SALON|7", "KREDI KARTI|0.2|0|0|SALON|SALON|7"},
          .accounts = {walkIn + "NAKIT|0.1|0", walkIn + "KREDI KARTI|0.2|0"},
          .cash = {"NAKIT|0.1|7.Adisyon|SALON|7|0", "KREDI KARTI|0.2|7.Adisyon|SALON|7|0"},
          .products = {"1001|0.3|SALON|Garson Elif|0"}}},
        {"a table never printed has no placeholder",
         {.table = {.bill = 0},
          .payments = "NAKIT=100",
          .closed = {"NAKIT|100|0|0|SALON|SALON|0"},
          .accounts = {walkIn + "NAKIT|100|0"},
          .cash = {"NAKIT|100|0.Adisyon|SALON|0|0"},
          .products = {"1001|100|SALON|Garson Elif|0"}}},
        {"a masaac hall loses the header",
         {.table = {.removeTable = true},
          .payments = "NAKIT=100",
          .closed = {"NAKIT|100|0|0|SALON|SALON|7"},
          .accounts = {walkIn + "NAKIT|100|0"},
          .cash = {"NAKIT|100|7.Adisyon|SALON|7|0"},
          .products = {"1001|100|SALON|Garson Elif|0"}}},
    });
}

// Runs one case through the two steps a terminal takes: the check on the bill as read, then the
// posting, which must come to the same answer. After a refusal the table must be as before; after
// a success the rows are compared one by one and the table must be cleared.
void SettlementTest::hesapAl() {
    QFETCH(Engine, engine);
    QFETCH(PayCase, c);
    SettlementFixture f(engine);
    f.billTable(c.table);
    // Set in every case, also to false, so the result does not depend on what the fixture put
    // there. It belongs to the terminal, not to the table or the hall.
    db::exec(f.db(), QStringLiteral("UPDATE Q_admin_c SET ibmaktar = :on WHERE clnum = :t"),
             {{QStringLiteral("on"), c.registerLink}, {QStringLiteral("t"), Terminal}});
    // Has to happen before the bill and the account are read, since the check below decides from
    // the account as loaded by accountOf().
    if (!c.card.isEmpty()) {
        f.setCard(c.card, QStringLiteral("ustlimit"), c.limit);
        f.setCard(c.card, QStringLiteral("usedkredi"), c.used);
    }
    // Read before the posting, because a successful one removes the lines; the refusal branch
    // needs their number to show that none was lost.
    const TableBill bill = readTableBill(f.db(), Hall, Table);
    const QList<PaymentEntry> paid = entries(c.payments);
    // The screen's checks before printing give the same answer as the posting.
    const std::optional<Refusal> before =
        hesapAlRefusal(bill, accountOf(f.db(), bill.account), paid);
    // A case without a refusal has an empty text, so this one comparison covers both directions: a
    // message that is missing and a message that should not be there.
    QCOMPARE(before ? before->text() : QString(), c.refusal);

    const auto session = SettlementFixture::session(f.db());
    const Outcome<Settled> outcome = payment::hesapAl(*session, f.settlement(), paid);
    const QSqlDatabase db = f.db();
    // Placed before the branch on the refusal, so that a refused credit also proves that the used
    // amount was not raised: 480 has to stay 480.
    if (!c.card.isEmpty())
        QCOMPARE(f.card(c.card, QStringLiteral("usedkredi")), c.usedAfter);
    if (!c.refusal.isEmpty()) {
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.refusal->text(), c.refusal);
        QCOMPARE(f.postedRows(), 0);
        QCOMPARE(f.lines(), int(bill.lines.size()));
        // The open bill's placeholder is still there. This counts on every refused case having a
        // printed bill; a refused case with bill 0 has no placeholder and would need another
        // expectation.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_adisyon WHERE islem IS NULL")),
                 1);
        return;
    }
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.value->kind, c.kind);
    QCOMPARE(rows(db, closedRows), c.closed);
    QCOMPARE(rows(db, accountRows), c.accounts);
    QCOMPARE(rows(db, cashRows), c.cash);
    // Only the product rows are compared here. Their recipe rows are checked in full by
    // hesapAlRowsInFull().
    QCOMPARE(rows(db, productRows, {{QStringLiteral("on"), true}}), c.products);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_bugs WHERE sebep = 'HESAP ODEME'")),
             int(c.closed.size()));
    // The table is cleared: placeholder, discount record, lines and working rows gone.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_adisyon WHERE islem IS NULL")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_disc_mdy")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_sanal")), 0);
    QCOMPARE(f.lines(), 0);
    // With removeTable the header row itself goes, which the fixture reports as "none"; otherwise
    // it stays and is emptied. The outcome has to report the same through headerRemoved.
    QCOMPARE(f.header(), c.table.removeTable ? QStringLiteral("none") : clearedHeader);
    QCOMPARE(outcome.value->headerRemoved, c.table.removeTable);
    // Its texts are empty, not NULL: a search for free tables by waiter = '' finds it.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_master_table WHERE hall_name = "
                                      "'SALON' AND Masa = '5' AND waiter = '' AND waipwd = '' "
                                      "AND gelissaat = '' AND HESADI = ''")),
             c.table.removeTable ? 0 : 1);
}

// Checks the columns that the table-driven cases leave out, on one bill that reaches the less
// common paths: a quantity of 2 and a product code without a menu entry. Two soups for 170 and the
// unknown line for 5 make the 175 paid.
void SettlementTest::hesapAlRowsInFull() {
    QFETCH(Engine, engine);
    SettlementFixture f(engine);
    // Two soups, and a line whose product the menu no longer has.
    f.billTable({.lines = "1001:170x2,X99:5"});
    const auto session = SettlementFixture::session(f.db());
    QVERIFY(payment::hesapAl(*session, f.settlement(), entries("NAKIT=175")).ok());
    const QSqlDatabase db = f.db();
    // Read without a filter on islem, so the single row also shows that the placeholder is gone
    // and has not been left beside the closed bill.
    QCOMPARE(rows(db, QStringLiteral("SELECT tarih, saat, kasiyer, garson, hall_name, masa FROM "
                                     "Q_adisyon")),
             QStringList{"2024-05-03 00:00:00|21:15:40|Kasiyer Ayşe|Garson Elif|SALON|5"});
    QCOMPARE(rows(db, QStringLiteral("SELECT pax, Saat, Tarih, ads, Q_odemetipi, Garson, Salon, "
                                     "indirim FROM Q_Customer_details")),
             QStringList{"2|21:15:40|2024-05-03 00:00:00|7|NAKIT|Garson Elif|SALON|0"});
    QCOMPARE(rows(db, QStringLiteral("SELECT HESADI, Saat, Tarih FROM Q_kasa_detay")),
             QStringList{"Kasiyer Ayşe|21:15:40|2024-05-03 00:00:00"});
    // The quantity runs through the stock rows below: the soup has a price of 85 and a total of
    // 170, and 0.02 of ingredient 9002 per portion becomes 0.04 taken out and 0.4 of cost becomes
    // 0.8. The product X99 has no recipe, so it adds one row only, with an empty group and tax 0.
    QCOMPARE(rows(db, auditRows),
             QStringList{"HESAP ODEME|P.O.S.: SALON MasaNo:5|Toplam: NAKIT  175"});
    // The product, its recipe by ingredient name (9002 "Kuru Soğan" before 9001 "Kırmızı
    // Mercimek"), then the unknown product under its own code and name.
    QCOMPARE(
        rows(db, QStringLiteral(
                     "SELECT HESADI, Saat, adsno, Islem, tarih, StokKodu, StokAdi, Grup, "
                     "department, Olcu, Birim, BIRIMMIK, Adet, Giren, Cikan, Fiyat, Tutar, Kdv, "
                     "hesgrup, HESNO, urun, hall_name, Maliyet, Vade, ack, subeonay FROM "
                     "Q_Items_mov ORDER BY S_ID")),
        (QStringList{
            "Günlük Müsteri|21:15:40|7|Satış|2024-05-03 00:00:00|1001|Mercimek "
            "Çorbası|ÇORBALAR|MUTFAK|0|0|0|2|0|2|85|170|10|Kasa|SALON|1|SALON|4|0|Garson Elif|0",
            "Günlük Müsteri|21:15:40|7|Satış|2024-05-03 00:00:00|9002|Kuru "
            "Soğan|HAMMADDE|MUTFAK|Kg|0|0.02|2|0|0.04|0.4|0.8|0|Kasa|SALON|0|SALON|0.4|0||0",
            "Günlük Müsteri|21:15:40|7|Satış|2024-05-03 00:00:00|9001|Kırmızı "
            "Mercimek|HAMMADDE|MUTFAK|Kg|0|0.08|2|0|0.16|4.8|9.6|0|Kasa|SALON|0|SALON|4.8|0||0",
            "Günlük Müsteri|21:15:40|7|Satış|2024-05-03 "
            "00:00:00|9003|Tereyağı|HAMMADDE|MUTFAK|Kg|0|0.01|2|0|0.02|4.8|9.6|0|Kasa|SALON|0|"
            "SALON|4.8|0||0",
            "Günlük Müsteri|21:15:40|7|Satış|2024-05-03 00:00:00|X99|Satır "
            "2||MUTFAK|0|0|0|1|0|1|5|5|0|Kasa|SALON|1|SALON|4|0|Garson Elif|0"}));
}

// The default bill is 100, and that amount is what the allowance is charged with, although the
// rows post 0. With 100 of 300 used it ends at 200; with 250 used it would reach 350 and is
// refused; with a limit of -1 the same 350 is accepted and recorded. Discount and service stay
// visible on the closed-bill row. A bill never printed gets no such row here, only account and
// product rows.
void SettlementTest::unpaid_data() {
    // The detail text is the kind, two blanks and the note. Without a note the blanks remain in
    // the account row, "IKRAM  ", while the product row has the bare kind. When a customer is
    // named, the note goes to the customer's row and the hall's row keeps only the kind.
    const QString hallRow = QStringLiteral("SALON|SALON|Kasa|");
    addCases<UnpaidCase>({
        {"unpaid, walk-in, with the bill's discount and service",
         {.table = {.discountPercent = "10", .servicePercent = "10"},
          .kind = "ODENMEZ",
          .note = "Müdür onayı",
          .closed = "ODENMEZ|0|10|10||0|7",
          .accounts = {hallRow + "ODENMEZ  Müdür onayı|0|0"},
          .products = {"1001|0|SALON|ODENMEZ  Müdür onayı|0"}}},
        {"complimentary within the allowance",
         {.table = {.account = "Garson Mehmet"},
          .kind = "IKRAM",
          .note = "Personel",
          .allowance = "300",
          .allowanceUsed = "100",
          .closed = "IKRAM|0|0|0|Garson Mehmet|0|7",
          .accounts = {"P0001|Garson Mehmet|PERSONEL|IKRAM  Personel|0|0", hallRow + "IKRAM|0|0"},
          .products = {"1001|0|P0001|IKRAM  Personel|0"},
          .allowanceAfter = "200"}},
        {"complimentary over the allowance",
         {.table = {.account = "Garson Mehmet"},
          .kind = "IKRAM",
          .allowance = "300",
          .allowanceUsed = "250",
          .refusal = "Tanımlı Ödenmez-Ikram Kredi Bakiyesi Yetersiz.. işlem Başarısız",
          .allowanceAfter = "250"}},
        {"an allowance of 0 allows nothing",
         {.table = {.account = "Garson Mehmet"},
          .kind = "ODENMEZ",
          .allowance = "0",
          .allowanceUsed = "0",
          .refusal = "Tanımlı Ödenmez-Ikram Kredi Bakiyesi Yetersiz.. işlem Başarısız",
          .allowanceAfter = "0"}},
        {"no allowance limit",
         {.table = {.account = "Garson Mehmet"},
          .kind = "ODENMEZ",
          .allowance = "-1",
          .allowanceUsed = "250",
          .closed = "ODENMEZ|0|0|0|Garson Mehmet|0|7",
          .accounts = {"P0001|Garson Mehmet|PERSONEL|ODENMEZ  |0|0", hallRow + "ODENMEZ|0|0"},
          .products = {"1001|0|P0001|ODENMEZ|0"},
          .allowanceAfter = "350"}},
        {"the hall wants an account",
         {.table = {.unpaidNeedsAccount = true}, .kind = "ODENMEZ", .refusal = "Cari Seçiniz"}},
        {"complimentary on a bill never printed: no closed-bill row",
         {.table = {.bill = 0},
          .kind = "IKRAM",
          .accounts = {hallRow + "IKRAM  |0|0"},
          .products = {"1001|0|SALON|IKRAM|0"}}},
    });
}

// Same pattern as hesapAl(): first the checks a screen would make, then the posting, whose refusal
// must have the same text.
void SettlementTest::unpaid() {
    QFETCH(Engine, engine);
    QFETCH(UnpaidCase, c);
    SettlementFixture f(engine);
    f.billTable(c.table);
    const QString mehmet = QStringLiteral("P0001");
    // Both figures are set together, so a case that gives an allowance must also give the amount
    // already used.
    if (!c.allowance.isEmpty()) {
        f.setCard(mehmet, QStringLiteral("garson_maxodenmez"), c.allowance);
        f.setCard(mehmet, QStringLiteral("garson_maxodenmez1"), c.allowanceUsed);
    }
    const QSqlDatabase db = f.db();
    const TableBill bill = readTableBill(db, Hall, Table);
    // The hall's demand for an account comes first and the allowance second, because without an
    // account there is no card whose allowance could be looked at. The second check runs only when
    // the first has no objection.
    std::optional<Refusal> before = chooseAccountRefusal(readHallSettings(db, Hall), bill);
    if (!before)
        before = allowanceRefusal(accountOf(db, bill.account), bill);
    QCOMPARE(before ? before->text() : QString(), c.refusal);

    const auto session = SettlementFixture::session(db);
    // The note is part of the settlement, not an argument of odenmezIkram(), so it is filled in on
    // a local copy before the call.
    Settlement settlement = f.settlement();
    settlement.note = c.note;
    const Outcome<Settled> outcome = odenmezIkram(*session, settlement, c.kind);
    if (!c.allowance.isEmpty())
        QCOMPARE(f.card(mehmet, QStringLiteral("garson_maxodenmez1")), c.allowanceAfter);
    if (!c.refusal.isEmpty()) {
        QCOMPARE(outcome.refusal->text(), c.refusal);
        QCOMPARE(f.postedRows(), 0);
        QCOMPARE(f.lines(), 1);
        return;
    }
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.value->kind, c.kind);
    // All rows of the table are read, placeholders included. One row therefore means that the
    // placeholder was turned into the closed bill, and an empty list, for bill 0, that nothing was
    // added.
    QCOMPARE(rows(db, QStringLiteral("SELECT islem, tutar, ind, servis, cari, detay, adisyon FROM "
                                     "Q_adisyon")),
             c.closed.isEmpty() ? QStringList() : QStringList{c.closed});
    QCOMPARE(rows(db, accountRows), c.accounts);
    // No money changes hands, so the cash desk must not get a row, not even one with amount 0.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_kasa_detay")), 0);
    QCOMPARE(rows(db, productRows, {{QStringLiteral("on"), true}}), c.products);
    // The recipe rows go under the kind too, at their cost.
    QCOMPARE(rows(db, QStringLiteral("SELECT DISTINCT Islem FROM Q_Items_mov")),
             QStringList{c.kind});
    // The audit row keeps the bill's real amount, which the posted rows no longer show because
    // they carry 0. It is taken from the bill read before the settlement.
    QCOMPARE(rows(db, QStringLiteral("SELECT sebep, deta FROM Q_bugs")),
             QStringList{c.kind + QStringLiteral("SALON|Toplam:") + bill.subtotal.plainText()});
    QCOMPARE(f.lines(), 0);
    QCOMPARE(f.header(), clearedHeader);
}

// Lines of 30 and 70 less 10 % leave 90, and a service of 5 % on the full 100 brings it to 95. The
// service changes the closed-bill, account and cash rows but not the stock rows, so buttonStock
// serves that case too. With the caption "Ikram" the button still posts a sale of 95 with a cash
// row; the text is only the payment type there. On a bill never printed the cash and account rows
// are written and the closed-bill row is not.
void SettlementTest::quick_data() {
    // Includes the detail text, which is the same for either way and does not name the payment
    // type; the type appears in the closed-bill and cash rows.
    const QString hallRow = QStringLiteral("SALON|SALON|Kasa|Pos Ödeme|");
    const TableSetup discounted{.lines = quickLines, .discountPercent = "10"};
    addCases<QuickCase>({
        {"card, walk-in: Vade is the discount negated, waste rows follow",
         {.table = discounted,
          .type = "KREDI KARTI",
          .closed = "KREDI KARTI|90|10|0||2|0|7",
          .accounts = {hallRow + "90|0"},
          .cash = {"KREDI KARTI|90|7.Adisyon|SALON|7|0"},
          .stock = cardStock}},
        {"payment button: Vade 0, no waste rows",
         {.table = discounted,
          .card = false,
          .type = "NAKIT",
          .closed = "NAKIT|90|10|0||2|0|7",
          .accounts = {hallRow + "90|0"},
          .cash = {"NAKIT|90|7.Adisyon|SALON|7|0"},
          .stock = buttonStock}},
        {"card, named customer: both accounts, paid",
         {.table = {.lines = quickLines, .account = "Ahmet Yılmaz", .discountPercent = "10"},
          .type = "KREDI KARTI",
          .closed = "KREDI KARTI|90|10|0|Ahmet Yılmaz|2|0|7",
          .accounts = {"C0002|Ahmet Yılmaz|MUSTERI|Pos Ödeme|90|90", hallRow + "90|90"},
          .cash = {"KREDI KARTI|90|7.Adisyon|SALON|7|0"},
          .stock = cardStock}},
        {"card on a bill never printed: no closed-bill row",
         {.table = {.lines = quickLines, .discountPercent = "10", .bill = 0},
          .type = "KREDI KARTI",
          .accounts = {hallRow + "90|0"},
          .cash = {"KREDI KARTI|90|0.Adisyon|SALON|0|0"},
          .stock = cardStock}},
        {"button with the design caption, service on the bill",
         {.table = {.lines = quickLines,
                    .discountPercent = "10",
                    .servicePercent = "5",
                    .removeTable = true},
          .card = false,
          .type = "Ikram",
          .closed = "Ikram|95|10|5||2|0|7",
          .accounts = {hallRow + "95|0"},
          .cash = {"Ikram|95|7.Adisyon|SALON|7|0"},
          .stock = buttonStock}},
    });
}

// Settles one bill by card or by button and compares every table written. No amount is passed in:
// both functions take it from the bill, which is why the expected rows must come to the discounted
// total by themselves.
void SettlementTest::quick() {
    QFETCH(Engine, engine);
    QFETCH(QuickCase, c);
    SettlementFixture f(engine);
    const QSqlDatabase db = f.db();
    // Gives one ingredient of one recipe a waste quantity of 0.005 and a waste cost of 0.1, the
    // figures of the "Zayi" row in cardStock. It is set for the button as well, so that the
    // missing waste row there is a result and not a lack of data.
    db::exec(db, QStringLiteral("UPDATE Q_ITEMS_DETAY SET firemik = 0.005, firetut = 0.1 WHERE "
                                "ReceteKodu = '1001' AND StokKodu = '9002'"));
    f.billTable(c.table);
    // Has to be read before settling, because the lines it is computed from are gone afterwards;
    // the audit text is compared with it.
    const Decimal due = readTableBill(db, Hall, Table).subtotal;
    const auto session = SettlementFixture::session(db);
    const Outcome<Settled> outcome = c.card ? settleByCard(*session, f.settlement(), c.type)
                                            : settleByButton(*session, f.settlement(), c.type);
    QVERIFY(outcome.ok());
    // The kind is a sale whatever the payment type is called, which the case with the caption
    // "Ikram" depends on.
    QCOMPARE(outcome.value->kind, kind::Sale);
    QCOMPARE(rows(db, QStringLiteral("SELECT islem, tutar, ind, servis, cari, pax, kuver, "
                                     "adisyon FROM Q_adisyon")),
             c.closed.isEmpty() ? QStringList() : QStringList{c.closed});
    QCOMPARE(rows(db, accountRows), c.accounts);
    QCOMPARE(rows(db, cashRows), c.cash);
    QCOMPARE(rows(db, QStringLiteral("SELECT Islem, StokKodu, urun, Cikan, Tutar, Vade FROM "
                                     "Q_Items_mov ORDER BY S_ID")),
             c.stock);
    QCOMPARE(rows(db, QStringLiteral("SELECT sebep, deta FROM Q_bugs")),
             QStringList{QStringLiteral("HESAP ODEME|Toplam:") + due.plainText()});
    // Quick payment never touches the payment screen's rows.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_sanal")), 5);
    QCOMPARE(f.lines(), 0);
    QCOMPARE(f.header(), c.table.removeTable ? QStringLiteral("none") : clearedHeader);
}

// Shows that a settlement is one unit: an error in a late step has to take back all earlier ones.
// The bill has a named customer and a part on credit, so the steps to be undone include the change
// of the customer's card and not only inserted rows.
void SettlementTest::failureHalfwayLeavesTheTableOpen() {
    QFETCH(Engine, engine);
    SettlementFixture f(engine);
    const QSqlDatabase db = f.db();
    f.billTable({.lines = "1001:30,2001:70", .account = "Ahmet Yılmaz"});
    // A starting figure other than 0 tells "put back" from "never set", and makes a double charge
    // visible after the second attempt.
    f.setCard(QStringLiteral("C0002"), QStringLiteral("usedkredi"), QStringLiteral("100"));
    // The stock rows come after the closed-bill, account, audit and cash rows.
    if (engine == Engine::SQLite) {
        // A trigger lets the failure come from the database itself, at the first stock row,
        // without a hook in the code under test. SQLite raises the error in the trigger body,
        // while PostgreSQL needs a function for the trigger to call.
        db::exec(db, QStringLiteral("CREATE TRIGGER fail_stock BEFORE INSERT ON Q_Items_mov BEGIN "
                                    "SELECT RAISE(ABORT, 'injected failure'); END"));
    } else {
        db::exec(db, QStringLiteral("CREATE FUNCTION fail_stock() RETURNS trigger AS $$ BEGIN "
                                    "RAISE EXCEPTION 'injected failure'; END $$ LANGUAGE plpgsql"));
        db::exec(db, QStringLiteral("CREATE TRIGGER fail_stock BEFORE INSERT ON Q_Items_mov FOR "
                                    "EACH ROW EXECUTE FUNCTION fail_stock()"));
    }
    const QString headerBefore = f.header();
    const auto session = SettlementFixture::session(db);
    bool failed = false;
    // A refusal comes back as an outcome, but a database failure arrives as an exception. The
    // message is checked too, so that some other database error, raised earlier, does not pass for
    // the injected one.
    try {
        payment::hesapAl(*session, f.settlement(), entries("NAKIT=60,KREDI=40"));
    } catch (const db::Error &e) {
        failed = e.message().contains(QStringLiteral("injected failure"));
    }
    QVERIFY(failed);
    // The account, audit, cash and closed-bill rows had already been inserted when the trigger
    // fired, so a count of 0 means they were rolled back.
    QCOMPARE(f.postedRows(), 0);
    QCOMPARE(f.card(QStringLiteral("C0002"), QStringLiteral("usedkredi")), QStringLiteral("100"));
    QCOMPARE(f.lines(), 2);
    QCOMPARE(f.header(), headerBefore);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_adisyon WHERE islem IS NULL")), 1);
    // The payment screen's working rows must survive as well, otherwise the cashier could not try
    // again from the same screen.
    QCOMPARE(workingRows(*session).size(), 5);
    // The connection is usable afterwards: once the failure is gone the same bill settles.
    db::exec(db, engine == Engine::SQLite
                     ? QStringLiteral("DROP TRIGGER fail_stock")
                     : QStringLiteral("DROP TRIGGER fail_stock ON Q_Items_mov"));
    QVERIFY(payment::hesapAl(*session, f.settlement(), entries("NAKIT=60,KREDI=40")).ok());
    // 100 + 40 = 140. Had the failed attempt left its credit on the card, the figure would be 180.
    QCOMPARE(f.card(QStringLiteral("C0002"), QStringLiteral("usedkredi")), QStringLiteral("140"));
}

// Two threads stand for two terminals, each with its own connection and terminal name, both
// holding the same view of the bill. Whichever comes first, one must settle and the other must be
// refused, with the rows and the credit of a single payment.
void SettlementTest::twoTerminalsPostOnce() {
    QFETCH(Engine, engine);
    SettlementFixture f(engine);
    f.billTable({.lines = "1001:30,2001:70", .account = "Ahmet Yılmaz"});
    // Both screens show the same bill, then both press "Hesap Al" at once.
    const Settlement seen = f.settlement();
    const db::ConnectionSpec target = f.scratch.target();
    // Each thread writes only its own element, and the results are read after both joins, so no
    // lock is needed. The checks are made in the test's own thread because QCOMPARE leaves the
    // function it stands in, which in a thread would be the lambda and not the test.
    QStringList outcomes[2];
    std::thread terminals[2];
    for (int i = 0; i < 2; ++i)
        terminals[i] = std::thread([&, i] {
            const QString name = QStringLiteral("terminal_%1").arg(i);
            {
                // A Qt database connection may be used only in the thread that opened it, hence a
                // connection of its own here, under a name of its own. The surrounding block ends
                // the life of the handle and the session before removeDatabase(), which must not
                // be called while something still uses the connection.
                QSqlDatabase db = db::open(target, name);
                const auto session =
                    SettlementFixture::session(db, Table, QStringLiteral("T%1").arg(i + 1));
                try {
                    const Outcome<Settled> o =
                        payment::hesapAl(*session, seen, entries("NAKIT=60,KREDI=40"));
                    outcomes[i] << (o.ok() ? QStringLiteral("done") : o.refusal->text());
                } catch (const std::exception &e) {
                    // An exception leaving a thread's function would end the whole process. Kept
                    // as text, it becomes an outcome that matches neither expected refusal, and
                    // the check below prints it.
                    outcomes[i] << QString::fromUtf8(e.what());
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    for (std::thread &t : terminals)
        t.join();
    // The second finds the table settled, or still claimed by the first.
    const QStringList both = outcomes[0] + outcomes[1];
    QCOMPARE(both.count(QStringLiteral("done")), 1);
    // Picks the outcome that is not "done": if "done" is at position 0 the other is at 1,
    // otherwise at 0.
    const QString refused = both.value(both.indexOf(QStringLiteral("done")) == 0 ? 1 : 0);
    // Which of the two refusals appears depends on timing, so both are accepted. The second is
    // compared by its beginning only, with the text built from an empty argument, because the real
    // one may go on after that.
    QVERIFY2(refused == alreadySettled().text() ||
                 refused.startsWith(sales::settlingElsewhere(QString()).text()),
             qPrintable(refused));
    const QSqlDatabase db = f.db();
    // The figures of one payment in two parts: two closed-bill rows, two cash rows, four account
    // rows, as each part goes to the customer and to the hall, and two product rows. The credit
    // used is 40; two postings would make it 80.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_adisyon")), 2);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_kasa_detay")), 2);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_Customer_details")), 4);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_Items_mov WHERE urun = :on"),
                   {{QStringLiteral("on"), true}}),
             2);
    QCOMPARE(f.card(QStringLiteral("C0002"), QStringLiteral("usedkredi")), QStringLiteral("40"));
}

// The payment of 100 matches the bill as it was seen, so the amounts alone give no reason to
// refuse. The refusal must come from comparing the settlement with the table as it is now.
void SettlementTest::changedTableIsRefused() {
    QFETCH(Engine, engine);
    SettlementFixture f(engine);
    f.billTable({.lines = "1001:30,2001:70"});
    // Taken before the insert below on purpose; taken after it, the settlement would already know
    // the new line and the test would lose its point.
    const Settlement seen = f.settlement();
    // Another terminal adds a line after the payment screen was opened.
    db::insertRow(f.db(), QStringLiteral("Q_master_detay"),
                  {{QStringLiteral("hall_name"), Hall},
                   {QStringLiteral("masa"), Table},
                   {QStringLiteral("ReceteKodu"), QStringLiteral("4001")},
                   {QStringLiteral("total"), 25}});
    const auto session = SettlementFixture::session(f.db());
    const Outcome<Settled> outcome = payment::hesapAl(*session, seen, entries("NAKIT=100"));
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.refusal->text(), changedMeanwhile().text());
    QCOMPARE(f.postedRows(), 0);
    // The two original lines and the added one are all still there, so the refusal did not remove
    // anything.
    QCOMPARE(f.lines(), 3);
}

// Two terminals have the payment screen open on the same table. The working rows belong to a
// terminal, so amounts typed on one must not show up on the other, nor be lost when the other
// opens or leaves its screen.
void SettlementTest::workingRowsPerTerminal() {
    QFETCH(Engine, engine);
    SettlementFixture f(engine);
    f.billTable({});
    const auto first = SettlementFixture::session(f.db());
    const auto second = SettlementFixture::session(f.db(), Table, QStringLiteral("T2"));
    // Returns the payment types in display order, and the later checks by position rely on it: the
    // first is NAKIT and the second KREDI KARTI.
    QCOMPARE(openWorkingRows(*second),
             (QStringList{"NAKIT", "KREDI KARTI", "KREDI", "IKRAM", "ODENMEZ"}));
    setWorkingAmount(*first, QStringLiteral("NAKIT"), dec("0.1"));
    setWorkingAmount(*first, QStringLiteral("KREDI KARTI"), dec("0.2"));
    setWorkingAmount(*second, QStringLiteral("NAKIT"), dec("100"));
    openWorkingRows(*second); // the second screen opened again keeps the first one's amounts
    // 0.1 + 0.2 is exactly 0.3 in Decimal. The second terminal's 100 is gone, because opening the
    // screen again starts its own rows at 0.
    QCOMPARE(workingSum(*first), dec("0.3"));
    QCOMPARE(workingSum(*second), Decimal());
    QCOMPARE(workingRows(*first).first().type, QStringLiteral("NAKIT"));
    QCOMPARE(workingRows(*first).at(1).amount, dec("0.2"));
    dropWorkingRows(*second);
    QCOMPARE(workingRows(*second).size(), 0);
    QCOMPARE(workingRows(*first).size(), 5);
}

// With several payments the split is written as rows; with a single one it is returned in the
// result and no rows are left. Amounts of 0 do not count in either case.
void SettlementTest::fiscalSplit() {
    QFETCH(Engine, engine);
    SettlementFixture f(engine);
    const QSqlDatabase db = f.db();
    // Gives each payment type a recognisable code, so the expected rows show that the code was
    // looked up for the right type: NAKIT becomes PNAKIT.
    db::exec(db, QStringLiteral("UPDATE Q_odemetipi SET ask_pwd = 'P' || odemetipi"));
    // A leftover row of the same bill with amount 1. If the split only added rows, this one would
    // turn up in the first comparison.
    db::insertRow(db, QStringLiteral("Q_yazarkasa_C"),
                  {{QStringLiteral("TUTAR"), QStringLiteral("1")}, {QStringLiteral("adsno"), 7}});
    const QString split =
        QStringLiteral("SELECT TUTAR, adsno, odemetipi, BankaIndex FROM Q_yazarkasa_C ORDER BY ID");

    // Several payments: one row each, the earlier attempt's rows replaced.
    FiscalSplit s = writeFiscalSplit(db, 7, entries("NAKIT=60,KREDI KARTI=40,KREDI=0"));
    QCOMPARE(s.nonZero, 2);
    QVERIFY(!s.single);
    QCOMPARE(rows(db, split), (QStringList{"60|7|PNAKIT|1", "40|7|PKREDI KARTI|2"}));

    // One payment goes to the register directly.
    s = writeFiscalSplit(db, 7, entries("NAKIT=0,KREDI KARTI=100"));
    // The rows of the first split, 60 and 40, are removed although no new ones are written;
    // otherwise the old split would stay beside the direct payment. The bank index is still 2 for
    // KREDI KARTI, so it is not a running number of the payments above 0.
    QCOMPARE(s.nonZero, 1);
    QVERIFY(s.single);
    QCOMPARE(s.single->code, QStringLiteral("PKREDI KARTI"));
    QCOMPARE(s.single->amount, dec("100"));
    QCOMPARE(s.single->bankIndex, 2);
    QCOMPARE(rows(db, split), QStringList());
}

// Starts from one complete form and empties a single field per row, so each refusal can be traced
// to that field. The form is reset to the full one before each change; without that, an earlier
// empty field would decide the message.
void SettlementTest::foreignCash_data() {
    test::addEngineColumn();
    QTest::addColumn<ExchangeForm>("form");
    QTest::addColumn<QString>("refusal");
    const ExchangeForm full{"USD", "43.05", "10", exchangeTotalText("43.05", "10")};
    for (Engine engine : test::engines()) {
        // Holds the bytes for the pointer taken on the next line; calling constData() on a
        // temporary would leave the pointer dangling when the rows are added.
        const QByteArray name = db::engineName(engine).toUtf8();
        const char *e = name.constData();
        QTest::addRow("%s: saved", e) << engine << full << QString();
        ExchangeForm f = full;
        f.currency.clear();
        QTest::addRow("%s: no currency", e) << engine << f << "Döviz Tipi Boş Olamaz";
        f = full;
        f.rate.clear();
        QTest::addRow("%s: no rate", e) << engine << f << "Döviz Miktarı Boş Olamaz";
        f = full;
        f.quantity.clear();
        QTest::addRow("%s: no quantity", e) << engine << f << "Miktar Boş Olamaz";
        f = full;
        f.total.clear();
        QTest::addRow("%s: no total", e) << engine << f << "Toplam Boş Olamaz";
    }
}

// Covers the helpers of the exchange form and the saving of it. A form with an empty field must
// leave the cash desk untouched.
void SettlementTest::foreignCash() {
    QFETCH(Engine, engine);
    QFETCH(ExchangeForm, form);
    QFETCH(QString, refusal);
    SettlementFixture f(engine);
    const QSqlDatabase db = f.db();
    QCOMPARE(exchangeTotalText(QStringLiteral("43.05"), QStringLiteral("abc")),
             QStringLiteral("0"));
    // Asks for the rate of the real current day, whereas the saving below uses the fixed date and
    // time of the fixture, so that the expected rows can name them.
    QCOMPARE(dayRate(db, QStringLiteral("USD"), QDate::currentDate()), dec("43.05"));
    const Outcome<bool> saved = saveExchange(db, form, Cashier, Now.date(), Now);
    if (!refusal.isEmpty()) {
        QCOMPARE(saved.refusal->text(), refusal);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM Q_kasa_detay")), 0);
        return;
    }
    QVERIFY(saved.ok());
    // 10 at a rate of 43.05 gives 430.5. The same figure returns in the cash rows below: the
    // foreign money comes in with 10 under Alacak and the lira go out with 430.5 under Borc, as
    // two rows of the same cashier and moment.
    QCOMPARE(rows(db, QStringLiteral("SELECT kisa, kisacevir, toplam, kur, miktar, istar, emp "
                                     "FROM exchanget")),
             QStringList{"USD|TL|430.5|43.05|10|2024-05-03 00:00:00|Kasiyer Ayşe"});
    QCOMPARE(rows(db, QStringLiteral("SELECT HESADI, Saat, Tarih, Detay, Q_odemetipi, Borc, "
                                     "Alacak, AHESAP, AADI FROM Q_kasa_detay ORDER BY KAYIT_NO")),
             (QStringList{"Kasiyer Ayşe|21:15:40|2024-05-03 00:00:00|USD  Döviz "
                          "Bozdurma|USD|0|10|Kasiyer Ayşe|Kasiyer Ayşe",
                          "Kasiyer Ayşe|21:15:40|2024-05-03 00:00:00|USD  Döviz "
                          "Bozdurma|NAKIT|430.5|0|Kasiyer Ayşe|Kasiyer Ayşe"}));
}

// Settles five tables in all the ways covered above, adds a currency exchange and then compares
// sums instead of single rows. This catches a way of settling that is right in itself but posts to
// the wrong side or account.
void SettlementTest::balancesAreSumsOfMovements() {
    QFETCH(Engine, engine);
    SettlementFixture f(engine);
    const QSqlDatabase db = f.db();
    // Lifts the limit for unpaid bills on this customer's card, so that table 6 can be closed
    // unpaid with its 60.
    f.setCard(QStringLiteral("C0002"), QStringLiteral("garson_maxodenmez"), QStringLiteral("-1"));
    const QString ahmet = QStringLiteral("Ahmet Yılmaz");
    f.billTable({.lines = "1001:100", .bill = 11}, QStringLiteral("1"));
    f.billTable({.lines = "1001:80", .account = ahmet, .bill = 12}, QStringLiteral("2"));
    f.billTable({.lines = "1001:40", .bill = 13}, QStringLiteral("3"));
    f.billTable({.lines = "1001:25", .bill = 14}, QStringLiteral("4"));
    f.billTable({.lines = "1001:60", .account = ahmet, .bill = 15}, QStringLiteral("6"));
    // The session is a temporary that lives until the end of the full expression, so it outlives
    // the call it is passed to. The table given here and the one given to f.settlement() must be
    // the same.
    auto at = [&](const QString &table) { return SettlementFixture::session(db, table); };
    QVERIFY(payment::hesapAl(*at("1"), f.settlement("1"), entries("NAKIT=100")).ok());
    QVERIFY(payment::hesapAl(*at("2"), f.settlement("2"), entries("NAKIT=50,KREDI=30")).ok());
    QVERIFY(settleByCard(*at("3"), f.settlement("3"), QStringLiteral("KREDI KARTI")).ok());
    QVERIFY(settleByButton(*at("4"), f.settlement("4"), QStringLiteral("NAKIT")).ok());
    QVERIFY(odenmezIkram(*at("6"), f.settlement("6"), kind::Unpaid).ok());
    QVERIFY(saveExchange(db, {"USD", "43.05", "10", "430.5"}, Cashier, Now.date(), Now).ok());

    // The cash desk: takings in, the lira paid out for the dollars.
    QCOMPARE(rows(db,
                  QStringLiteral("SELECT Q_odemetipi, sum(Alacak) - sum(Borc) FROM "
                                 "Q_kasa_detay WHERE HESADI = :k GROUP BY Q_odemetipi ORDER BY "
                                 "Q_odemetipi"),
                  {{QStringLiteral("k"), Cashier}}),
             (QStringList{"KREDI|30", "KREDI KARTI|40", "NAKIT|-255.5", "USD|10"}));
    // The customer owes what went on credit; the hall's account holds the walk-in takings.
    QCOMPARE(rows(db, QStringLiteral("SELECT HESNO, sum(Borc) - sum(Alacak) FROM "
                                     "Q_Customer_details GROUP BY HESNO ORDER BY HESNO")),
             (QStringList{"C0002|30", "SALON|165"}));
    // The card's running figures must agree with the movements: 30 on credit from table 2, the
    // same as the open balance of C0002, and 60 of unpaid allowance from table 6. The hall's 165
    // is 100 + 40 + 25 from the three walk-in tables.
    QCOMPARE(f.card(QStringLiteral("C0002"), QStringLiteral("usedkredi")), QStringLiteral("30"));
    QCOMPARE(f.card(QStringLiteral("C0002"), QStringLiteral("garson_maxodenmez1")),
             QStringLiteral("60"));
}

// Runs with a QCoreApplication and so needs no display. The class with Q_OBJECT is defined in a
// .cpp file, so the generated .moc has to be included after it.
QTEST_GUILESS_MAIN(SettlementTest)
#include "tst_settlement.moc"
