// The official bills byte for byte: "M / A" printed in instalments below what earlier presses
// printed, marked only once the device took it; "Resmi Adisyon" with its page break and a
// bill number for an unnumbered table; the fiscal closing copy; the pending-order refusal.
#include "billing/bill_printing.h"
#include "billing/official_bills.h"
#include "common/database.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"

#include <QSqlQuery>
#include <QTest>
#include <initializer_list>

using namespace kavrano;
using namespace kavrano::billing;
using db::Engine;

namespace {

// These names go into both the database rows and the arguments of the calls under test, so the
// seeded table and the requested one cannot drift apart.
const QString hall = QStringLiteral("SALON");
const QString table = QStringLiteral("5");
const QString cashier = QStringLiteral("Kasiyer Ayşe");
const QString port = QStringLiteral("printers/resmi.txt");
// The clock is passed into each print, which lets the expected bytes contain 03.05.2024 and
// 19:45:10 literally.
const QDateTime now(QDate(2024, 5, 3), QTime(19, 45, 10));
// The item lines expected below cut the name at 19 characters, end the quantity in column 24 and
// the amount in column 34. "Kırmızı Şarap (Kadeh)" therefore prints as "Kirmizi Sarap (Kade".
const QByteArray divider = "------------------- ---- ----------";

// Every line ends in CR LF; literals split where a hex escape would run into a letter.
QByteArray lines(std::initializer_list<QByteArray> list) {
    QByteArray out;
    for (const QByteArray &line : list)
        out += line + "\r\n";
    return out;
}

// A count of 0 gives no bytes at all. Sums such as 2 + 5 + 2 + 4 are passed unreduced so that the
// expectations of different presses can be compared part by part.
QByteArray blanks(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "\r\n";
    return out;
}

// Table 5 of the demo's SALON, opened by Garson Elif for two, on Ahmet Yılmaz's account: a
// soup for two, a köfte and a glass of wine; the hall's second printer is a file.
struct Fixture {
    // The demo data must be in place before the updates, which change rows that fillDemo()
    // created. The three item rows come last and add up to the total already written to the table:
    // 170 + 320 + 240 = 730.
    explicit Fixture(Engine engine) : scratch(engine) {
        QVERIFY(schema::fillDemo(db(), QStringLiteral("T1")).ok());
        // The hall's which_portad is where the prints find their device; the tests expect this
        // same path back as the port of each print.
        db::exec(db(), QStringLiteral("UPDATE Q_Admin SET which_portad = :p WHERE hall_name = :h"),
                 {{QStringLiteral("p"), port}, {QStringLiteral("h"), hall}});
        // The amounts belong together: 10 percent of 730 is 73, which leaves 657. The opening time
        // 19:00:00 differs from the clock's 19:45:10, so a form that printed the wrong one of the
        // two would show.
        db::exec(db(),
                 QStringLiteral("UPDATE Q_master_table SET waiter = :w, pax = 2, gelissaat = "
                                "'19:00:00', HESADI = :c, masaadi = 'Pencere', total = 730, "
                                "subtotal = 657, indpercent = 10, indtotal = 73 "
                                "WHERE hall_name = :h AND Masa = :m"),
                 {{QStringLiteral("w"), QStringLiteral("Garson Elif")},
                  {QStringLiteral("c"), QStringLiteral("Ahmet Yılmaz")},
                  {QStringLiteral("h"), hall},
                  {QStringLiteral("m"), table}});
        line(QStringLiteral("Mercimek Çorbası"), 2, 85);
        line(QStringLiteral("Izgara Köfte"), 1, 320);
        line(QStringLiteral("Kırmızı Şarap (Kadeh)"), 1, 240);
    }
    QSqlDatabase db() const { return scratch.db(); }
    // The row total is derived from quantity and unit price, for example 2 x 85 = 170, so a caller
    // cannot seed an item whose amounts disagree.
    void line(const QString &name, int quantity, int price) {
        db::insertRow(db(), QStringLiteral("Q_master_detay"),
                      {{QStringLiteral("hall_name"), hall},
                       {QStringLiteral("masa"), table},
                       {QStringLiteral("ReceteAdi"), name},
                       {QStringLiteral("adet"), quantity},
                       {QStringLiteral("bfiyat"), price},
                       {QStringLiteral("total"), quantity * price}});
    }
    // A column name cannot be a bound value, so it is put into the statement text, while hall and
    // table stay bound. Pass only literal column names.
    QVariant header(const QString &column) const {
        return db::scalar(db(),
                          QStringLiteral("SELECT %1 FROM Q_master_table WHERE hall_name = :h "
                                         "AND Masa = :m")
                              .arg(column),
                          {{QStringLiteral("h"), hall}, {QStringLiteral("m"), table}});
    }
    // Each call reads the database afresh, so the result depends on which earlier prints were
    // marked. A refusal ends the whole run through qFatal(), because QVERIFY returns without a
    // value and cannot be used in a function that returns one.
    OfficialPrint continuousForm() const {
        Outcome<OfficialPrint> print = continuousFormPrint(db(), hall, table, cashier, now);
        if (!print.ok())
            qFatal("M / A refused");
        return *print.value;
    }
    // The only data member: it is built before the constructor body runs its first statement, and
    // db() hands out its connection, so the fixture has to outlive each use of that connection.
    test::ScratchDatabase scratch;
};

// Builds a bill in memory with no database behind it, so the page break can be tested by item
// count alone. There is no customer, which keeps the lines above the items at four.
BillData pageBill(int items) {
    BillData bill;
    bill.hall = hall;
    bill.table = table;
    bill.tableCaption = QStringLiteral("Pencere");
    bill.waiter = QStringLiteral("Garson Elif");
    bill.cashier = cashier;
    bill.date = QStringLiteral("03.05.2024");
    bill.time = QStringLiteral("19:45:10");
    bill.covers = Decimal(2);
    // Every item costs 10, so 19 items make 190. Total and subtotal are equal because the bill has
    // no discount.
    bill.total = bill.subtotal = Decimal(items * 10);
    for (int i = 0; i < items; ++i)
        bill.lines.append({QStringLiteral("Urun %1").arg(i), Decimal(1), Decimal(10), Decimal(10)});
    return bill;
}

} // namespace

// The forms are built from a seeded table and compared as bytes; nothing here sends them to a
// device. Where printing has consequences, the test calls markPrinted() itself, in place of a
// device that accepted the job, and then builds the form again to see what changed. Only
// pageFormBreak() works without a database; the others build a new Fixture for each row.
class TestOfficialBills : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function. The prints take no locale argument,
    // and the expected amounts are Turkish, with a decimal comma as in 170,00.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void continuousFormInInstalments_data() { test::addEngineRows(); }
    void continuousFormInInstalments();
    void pageForm_data() { test::addEngineRows(); }
    void pageForm();
    void pageFormBreak_data();
    void pageFormBreak();
    void closingCopy_data() { test::addEngineRows(); }
    void closingCopy();
    void pendingOrders_data();
    void pendingOrders();
};

// Three presses on one table: the first prints the heading and three items, the second only what
// was added or returned since, the third no items at all. The steps build on each other through
// the database, so their order matters.
void TestOfficialBills::continuousFormInInstalments() {
    QFETCH(Engine, engine);
    Fixture f(engine);

    const OfficialPrint first = f.continuousForm();
    QCOMPARE(first.port, port);
    QCOMPARE(first.workFile, QStringLiteral("ma.txt"));
    QVERIFY(first.paced);
    QCOMPARE(first.failureText, QStringLiteral("HATA OLUSTU"));
    // The customer and item names are reduced to plain letters, while the cashier's ş stays as the
    // single byte 0xFE, its place in the Turkish code page. No totals are expected yet, as the
    // table's adisyaz is not set.
    QCOMPARE(first.bytes(),
             blanks(5) +
                 lines({"          03.05.2024   19:00:00", "          SALON   5",
                        "          Garson Elif Kvr  2",
                        "          Kasiyer Ay\xFE"
                        "e",
                        "Cari Hesap:Ahmet Yilmaz"}) +
                 blanks(3) +
                 lines({"Mercimek Corbasi       2    170,00", "Izgara Kofte           1    320,00",
                        "Kirmizi Sarap (Kade    1    240,00"}) +
                 blanks(1) + lines({"\x1B\x65\x35", "\x1B"}));
    // Until the device took it nothing counts as printed: the next press prints it all again.
    QCOMPARE(f.continuousForm().bytes(), first.bytes());
    // The print object is const: marking changes the database, not the object. ma_baslik records
    // that the heading is on the paper, and the items printed so far turn into blank lines on the
    // next press.
    first.markPrinted();
    QVERIFY(f.header(QStringLiteral("ma_baslik")).toBool());

    // Two more items and a return; the bill has been printed with its discount since.
    f.line(QStringLiteral("Çay"), 2, 25);
    f.line(QStringLiteral("Su"), 1, 20);
    // A returned item is a row in Q_master_detay_MA, not in the item table. It comes out with the
    // prefix IADE- below the new items.
    db::insertRow(f.db(), QStringLiteral("Q_master_detay_MA"),
                  {{QStringLiteral("hall_name"), hall},
                   {QStringLiteral("masa"), table},
                   {QStringLiteral("ReceteAdi"), QStringLiteral("Ayran")},
                   {QStringLiteral("adet"), 1},
                   {QStringLiteral("total"), 35}});
    // Setting adisyaz is what brings the totals onto the form. The new figures follow the two
    // added items: 730 + 50 + 20 = 800, less 10 percent gives 720. The returned 35 is not part of
    // this sum.
    db::exec(f.db(),
             QStringLiteral("UPDATE Q_master_table SET adisyaz = :on, total = 800, subtotal = "
                            "720, indtotal = 80"),
             {{QStringLiteral("on"), true}});

    // The form is still in the printer, so 13 line feeds first carry it past the heading and the
    // three items already printed. Only then may the new lines follow, or they would overprint the
    // old ones.
    const OfficialPrint second = f.continuousForm();
    QCOMPARE(
        second.bytes(),
        blanks(2 + 5 + 2 + 4) +
            lines({"Cay                    2     50,00", "Su                     1     20,00"}) +
            blanks(1) +
            lines({"IADE-Ayran             1     35,00", "  Ara Toplam  :          800,00", divider,
                   "  Indirim %10,00 :           80,00", divider, "\x1B\x21\x11",
                   "GENEL   TOPLAM :               720,00", "\x1B\x21\x0E", "\x1B\x21\x08",
                   "Kdv Dahildir.", "\x1B\x65\x35", "\x1B", "\x1B\x65\x35", "\x1B"}));
    // Marks the two new items and the return as well; the third press depends on it.
    second.markPrinted();

    // Everything printed: the third press only moves the form past it.
    const QByteArray third = f.continuousForm().bytes();
    // The second press used 13 blanks, two items, one blank and the return, which makes 17 lines
    // before its totals. The third expects 17 blanks there, so the totals fall on the same line of
    // the form.
    QVERIFY(
        third.startsWith(blanks(2 + 5 + 2 + 6 + 2) + lines({"  Ara Toplam  :          800,00"})));
}

// Follows one page form from an unnumbered table through printing and marking to a repeat,
// counting how often a bill number is asked for.
void TestOfficialBills::pageForm() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    int numbered = 0;
    // The callback stores the number on the table as well as returning it, so the repeat below
    // finds the table numbered. It holds f and numbered by reference and may only be called while
    // this function runs.
    const auto giveNumber = [&] {
        ++numbered;
        db::exec(f.db(), QStringLiteral("UPDATE Q_master_table SET Adsno = 57 WHERE Masa = :m"),
                 {{QStringLiteral("m"), table}});
        return qint64(57);
    };

    Outcome<OfficialPrint> print = pageFormPrint(f.db(), hall, table, cashier, now, giveNumber);
    QVERIFY(print.ok());
    // Exactly one call: a second one would use up a bill number for the same bill.
    QCOMPARE(numbered, 1);
    QCOMPARE(print.value->port, port);
    QCOMPARE(print.value->workFile, QStringLiteral("mayaz.txt"));
    QCOMPARE(print.value->failureText, QStringLiteral("YAZDIRMA HATASI "));
    // 6 counted lines less one for the discount, and three items: 17 lines to line 25.
    QCOMPARE(print.value->bytes(),
             lines({"\x1B\x21\x08", "P.O.S. : SALON 5", "03.05.2024   19:45:10",
                    "Garson : Garson ElifKuver: 2", "Cari Hesap: Ahmet Yilmaz",
                    "Mercimek Corbasi       2    170,00", "Izgara Kofte           1    320,00",
                    "Kirmizi Sarap (Kade    1    240,00"}) +
                 blanks(17) +
                 lines({"Ara  Toplam:          730,00", divider, "Indirim %10,00 :           73,00",
                        divider, "\x1B\x21\x0A", "   GENEL   TOPLAM  :               657,00",
                        "\x1B\x21\x08", "\x1B\x65\x35", "\x1B"}));
    // Building the form must leave adisyaz alone, since the device may still refuse the job. Only
    // markPrinted() sets it.
    QVERIFY(!f.header(QStringLiteral("adisyaz")).toBool());
    print.value->markPrinted();
    QVERIFY(f.header(QStringLiteral("adisyaz")).toBool());

    // Numbered now: printing again keeps the number.
    QVERIFY(pageFormPrint(f.db(), hall, table, cashier, now, giveNumber).ok());
    // The count stands still at 1, which shows that the repeat did not call giveNumber.
    QCOMPARE(numbered, 1);
}

void TestOfficialBills::pageFormBreak_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("newSheet");
    QTest::addColumn<int>("blanksBeforeTotals");
    QTest::newRow("24 counted lines fill one sheet") << 19 << false << 1;
    QTest::newRow("25 counted lines need a second") << 20 << true << 12;
}

// Walks through the returned list with the index `at`, which always points to the next line not
// yet checked.
void TestOfficialBills::pageFormBreak() {
    QFETCH(int, items);
    QFETCH(bool, newSheet);
    QFETCH(int, blanksBeforeTotals);
    BillData bill = pageBill(items);
    bill.coverCharge = Decimal(20); // one line less on the sheet
    const QList<QByteArray> out = pageFormLines(bill);

    qsizetype at = 4 + items; // opening bytes, P.O.S., date and waiter, then the items
    // This anchors the index: the entry before `at` has to be the last item. Seven characters
    // cover "Urun " and a two-digit number, such as "Urun 18" for 19 items, so rows with ten items
    // or fewer would not fit this check.
    QCOMPARE(out.at(at - 1).left(7), QByteArray("Urun ") + QByteArray::number(items - 1));
    if (newSheet) {
        // Nine entries in all, from the sheet marker to the divider. The repeated heading lets the
        // second sheet be matched to its table; the items are not printed again.
        const QByteArray continuation =
            lines({"0x030", "", "", "03.05.2024  / 19:45:10",
                   "Kasiyer :Kasiyer Ay\xFE"
                   "e",
                   "Garson :Garson ElifP.O.S:SALON", "Masa:5--Pencere", "", divider});
        QByteArray printed;
        for (qsizetype i = at; i < at + 9; ++i)
            printed += out.at(i);
        QCOMPARE(printed, continuation);
        at += 9;
    }
    for (int i = 0; i < blanksBeforeTotals; ++i)
        QCOMPARE(out.at(at + i), QByteArray("\r\n"));
    // Together with the loop above, this fixes the exact number of blanks, as one too many would
    // stand here instead. With no discount on the bill, no subtotal or discount lines come first.
    QCOMPARE(out.at(at + blanksBeforeTotals), QByteArray("\x1B\x21\x0A\r\n"));
}

// The closing copy is asked for by hall and payment text, without a table, and comes back directly
// instead of as an Outcome. Unlike the "M / A" form it is not paced.
void TestOfficialBills::closingCopy() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    const OfficialPrint print =
        fiscalClosingPrint(f.db(), hall, QStringLiteral("NAKIT 100,00"), now);
    QCOMPARE(print.port, port);
    QCOMPARE(print.workFile, QStringLiteral("ba.txt"));
    QVERIFY(!print.paced);
    QCOMPARE(print.bytes(), blanks(3) + lines({"Odeme:...NAKIT 100,00", "Kapanis Saati: 19:45:10",
                                               "\x1B\x65\x35", "\x1B"}));
}

// Four rows per engine: both forms, each with an unsent new item and with an unsent return. Only
// the new item blocks the bill.
void TestOfficialBills::pendingOrders_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("pageForm");
    QTest::addColumn<int>("returned");
    QTest::addColumn<bool>("refused");
    for (Engine engine : test::engines()) {
        // Kept in a variable because constData() points into it; the bytes have to live until
        // addRow() has formatted the row name.
        const QByteArray e = db::engineName(engine).toUtf8();
        for (bool page : {false, true}) {
            const char *form = page ? "Resmi Adisyon" : "M / A";
            QTest::addRow("%s %s, new item unsent", e.constData(), form)
                << engine << page << 0 << true;
            QTest::addRow("%s %s, only a return unsent", e.constData(), form)
                << engine << page << 1 << false;
        }
    }
}

void TestOfficialBills::pendingOrders() {
    QFETCH(Engine, engine);
    QFETCH(bool, pageForm);
    QFETCH(int, returned);
    QFETCH(bool, refused);
    Fixture f(engine);
    // One waiting order row is enough. Both cases insert the same row and differ only in iade, so
    // that column alone decides between refusal and printing.
    db::insertRow(f.db(), QStringLiteral("Q_master_delete"),
                  {{QStringLiteral("hall_name"), hall},
                   {QStringLiteral("masa"), table},
                   {QStringLiteral("ReceteAdi"), QStringLiteral("Ayran")},
                   {QStringLiteral("department"), QStringLiteral("BAR")},
                   {QStringLiteral("adet"), 1},
                   {QStringLiteral("gndr"), QStringLiteral("gonder")},
                   {QStringLiteral("iade"), returned}});
    // The page form needs a number source even here; the fixed 1 plays no part in what is checked.
    const Outcome<OfficialPrint> print =
        pageForm ? pageFormPrint(f.db(), hall, table, cashier, now, [] { return qint64(1); })
                 : continuousFormPrint(f.db(), hall, table, cashier, now);
    QCOMPARE(print.ok(), !refused);
    // The refusal is read only in the refused case, since a successful outcome has none to look
    // into.
    if (refused)
        QCOMPARE(print.refusal->text(), QStringLiteral("Gönderilmeyi Bekleyen Sparişler Var  !"));
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included after it; otherwise the test does not link.
QTEST_MAIN(TestOfficialBills)
#include "tst_official_bills.moc"
