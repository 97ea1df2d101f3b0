// "Hesap Bölme": a part of the table paid as a bill of its own, the rows it writes, its
// refusals, the split receipt, and `kavranoctl split`.
#include "billing/bill_printing.h"
#include "payment/bill_split.h"
#include "payment/split_receipt.h"
#include "tests/payment/settlement_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

using namespace kavrano;
using namespace kavrano::test;
using db::Engine;

namespace {

// Five coffees at 3.00, after a soup of 100: the table most cases split.
const QString Coffees = QStringLiteral("1001:100,4002:15x5");

// One test's world: the settlement fixture, a cashier session on its database and a snapshot of
// the table's lines. f is declared first, so it is built before the session and destroyed after
// it.
struct Split {
    SettlementFixture f;
    std::unique_ptr<Session> session;
    QList<sales::TableLine> lines;

    // Leaves the table billed and ready to split. The printer is a file name stored in the hall's
    // which_port, so a test can read back what was printed or name a path that cannot be opened.
    explicit Split(Engine engine, const QString &tableLines = Coffees,
                   const QString &printer = QStringLiteral("receipt.txt"))
        : f(engine) {
        // Billing reserves number 7 for the table's own bill, which is why the first part paid in
        // these tests gets 8.
        f.billTable({.lines = tableLines});
        session = SettlementFixture::session(f.db());
        // The receipt's work file and the relative printer path are both looked up under this
        // directory by the tests, so it has to be the scratch directory.
        session->setProgramDir(f.scratch.dir());
        db::exec(f.db(), QStringLiteral("UPDATE Q_Admin SET which_port = :p WHERE hall_name = :h"),
                 {{QStringLiteral("p"), printer}, {QStringLiteral("h"), Hall}});
        // Read after the billing, so the snapshot holds the rows and keys that are in the database
        // when the test starts.
        readLines();
    }
    // The snapshot does not follow the database: after a payment it still shows the old quantities
    // until this is called again.
    void readLines() { lines = sales::readTableLines(f.db(), Hall, Table); }

    // "line index:quantity" picks, quantity left out for the whole line.
    payment::SplitSelection select(const QStringList &picks) const {
        // For "1:2" the part before the colon picks index 1 of the snapshot and the part after it
        // asks for 2. "0" has no colon, so quantity stays unset and the whole soup line is taken.
        payment::SplitSelection selection;
        for (const QString &p : picks) {
            const sales::TableLine &line = lines.at(p.section(QLatin1Char(':'), 0, 0).toInt());
            std::optional<Decimal> quantity;
            if (p.contains(QLatin1Char(':')))
                quantity = dec(p.section(QLatin1Char(':'), 1));
            // pick() has three results: a refusal, false when the line holds less than asked, and
            // true when it was taken. Only the last is acceptable here. qFatal ends the program
            // because QVERIFY returns without a value and cannot be used in a function that
            // returns one.
            const Outcome<bool> picked = selection.pick(line, quantity);
            if (!picked.ok() || !*picked.value)
                qFatal("pick %s not taken", qPrintable(p));
        }
        return selection;
    }
    // Pays with the fixed time Now, so the rows written can be compared with literal dates and
    // times such as 2024-05-03 and 21:15:40.
    Outcome<payment::SplitPaid> pay(const payment::SplitSelection &selection,
                                    const QString &type = QStringLiteral("NAKIT")) {
        return payment::hesapBol(*session, {selection, type, Now});
    }
    // Gives one string per row with the columns joined by "|", the form in which the expected
    // values below are written.
    QStringList query(const QString &sql) const { return rows(f.db(), sql); }
    // Code, quantity, total and cost of each line left, in key order so that the text is stable:
    // the untouched table reads "1001|1|100|4,4002|5|15|4".
    QString tableLines() const {
        return query(QStringLiteral("SELECT ReceteKodu, adet, total, mal FROM Q_master_detay "
                                    "ORDER BY QD_ID"))
            .join(QLatin1Char(','));
    }
};

// A file that cannot be opened gives empty bytes, so two missing files compare equal; a caller has
// to check the content of one of them as well.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs a case once per row of its _data slot. The cases that touch the database build
// their own Split, so no rows carry over from one run to the next.
class BillSplitTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots and fixes the locale that a default-constructed QLocale
    // takes, whatever the machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void twoOfFiveCoffees_data();
    void twoOfFiveCoffees();
    void wholeLineLeavesTheTable_data() { test::addEngineRows(); }
    void wholeLineLeavesTheTable();
    void discountGoesWithThePart_data() { test::addEngineRows(); }
    void discountGoesWithThePart();
    void discountAboveTheSelection();
    void refusals_data();
    void refusals();
    void opening_data();
    void opening();
    void lineChangedMeanwhile_data();
    void lineChangedMeanwhile();
    void partsAddUp_data() { test::addEngineRows(); }
    void partsAddUp();
    void receiptBytes_data();
    void receiptBytes();
    void printerFailureKeepsThePayment_data() { test::addEngineRows(); }
    void printerFailureKeepsThePayment();
    void verb_data();
    void verb();
};

void BillSplitTest::twoOfFiveCoffees_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("type");
    // The text expected in the Islem column of the stock movement, which depends on the payment
    // type.
    QTest::addColumn<QString>("kind");
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        QTest::addRow("%s: cash", e.constData()) << engine << "NAKIT" << "Satış";
        QTest::addRow("%s: register back office", e.constData())
            << engine << "GENIUS" << "GENIUS";
    }
}

// Taking 2 of 5 coffees at 3.00: the line keeps 3 coffees at 9, the new bill has 6.
void BillSplitTest::twoOfFiveCoffees() {
    QFETCH(Engine, engine);
    QFETCH(QString, type);
    QFETCH(QString, kind);
    Split s(engine);
    // Added for both rows, because the list checked next is expected to end with GENIUS whichever
    // type pays.
    db::insertRow(s.f.db(), QStringLiteral("Q_odemetipi"),
                  {{QStringLiteral("odemetipi"), QStringLiteral("GENIUS")},
                   {QStringLiteral("SIRA"), 9},
                   {QStringLiteral("POS"), true}});
    QCOMPARE(payment::splitPaymentTypes(s.f.db()),
             QStringList({"NAKIT", "KREDI KARTI", "IKRAM", "ODENMEZ", "GENIUS"}));

    // The table holds 100 + 15 = 115. Two coffees at 3.00 make 6, so 109 remains and the table is
    // not cleared.
    const Outcome<payment::SplitPaid> paid = s.pay(s.select({"1:2"}), type);
    QVERIFY(paid.ok());
    QCOMPARE(paid.value->billNumber, Decimal(8));
    QCOMPARE(paid.value->amount, Decimal(6));
    QCOMPARE(paid.value->remaining, Decimal(109));
    QVERIFY(!paid.value->tableCleared);
    QVERIFY2(paid.value->printed.ok, qPrintable(paid.value->printed.message));

    // The coffee row is reduced in place: 3 x 3.00 = 9, and its cost falls from 4 to 4 x 3 / 5 =
    // 2.4.
    QCOMPARE(s.tableLines(), QStringLiteral("1001|1|100|4,4002|3|9|2.4"));
    // The table keeps its waiter and its own number 7; only the amount goes down.
    QCOMPARE(s.f.header(), QStringLiteral("Garson Elif|109|7|"));
    QCOMPARE(s.query(QStringLiteral("SELECT adisyaz, total FROM Q_master_table WHERE Masa = '5' "
                                    "AND hall_name = 'SALON'")),
             QStringList{"0|109"});
    // The table's own bill keeps its reserved row; the part has its own number.
    QCOMPARE(s.query(QStringLiteral("SELECT adisyon, islem, tutar, ind, servis, pax, kuver, "
                                    "detay, garson, kasiyer, hall_name, masa, tarih, saat FROM "
                                    "Q_adisyon ORDER BY adisyon")),
             QStringList({"7||0|0|0|0|0|||||||",
                          "8|" + type + "|6|0|0|1|1|0|Garson Elif|Kasiyer Ayşe|SALON|5|"
                              "2024-05-03 00:00:00|21:15:40"}));
    // The cash row names the new bill in Detay and carries its amount, while ADEGIS is 7 and not
    // 8.
    QCOMPARE(s.query(QStringLiteral("SELECT HESADI, Saat, Tarih, Detay, Q_odemetipi, Alacak, "
                                    "AADI, ADEGIS FROM Q_kasa_detay")),
             QStringList{"Kasiyer Ayşe|21:15:40|2024-05-03 00:00:00|8.Adisyon|" + type +
                         "|6|SALON|7"});
    // Borc and Alacak are both 6: the part is charged and settled in the same row, so it leaves no
    // balance on the account.
    QCOMPARE(s.query(QStringLiteral("SELECT pax, HESNO, HESADI, Grup, ads, Detay, Q_odemetipi, "
                                    "Borc, Alacak, Garson, Salon, indirim FROM "
                                    "Q_Customer_details")),
             QStringList{"1|SALON|SALON|Kasa|8|Pos Ödeme|" + type +
                         "|6|6|Garson Elif|SALON|0"});
    // The audit row is filed under the table's number 7 and holds the total from before the split,
    // 115; the part's 6 appears only in the text of deta.
    QCOMPARE(s.query(QStringLiteral("SELECT sebep, URUN_ADI, ADET, deta, garson, total, adisyon "
                                    "FROM Q_bugs ORDER BY S_ID")),
             QStringList{"HESAP BÖLME|P.O.S.: SALON MasaNo:5|0|Toplam:6|Kasiyer Ayşe|115|7"});
    // The cost goes in proportion: 4 for 5 coffees, 1.6 for 2.
    QCOMPARE(s.query(QStringLiteral("SELECT HESADI, HESNO, hesgrup, adsno, Islem, StokKodu, Adet, "
                                    "Cikan, Fiyat, Tutar, Maliyet, urun, subeonay, ack FROM "
                                    "Q_Items_mov")),
             QStringList{"Günlük Müsteri|SALON|Kasa|8|" + kind + "|4002|2|2|3|6|1.6|1|" +
                         (kind == QLatin1String("GENIUS") ? "1" : "0") + "|Garson Elif"});
    // What the printer got is the work file.
    const QByteArray receipt = fileBytes(QDir(s.f.scratch.dir()).filePath("receipt.txt"));
    // This comes before the comparison with the work file, which two missing files would also
    // pass. The caption is printed without its Turkish letter.
    QVERIFY(receipt.contains("HESAP BOLME\r\n"));
    QCOMPARE(fileBytes(QDir(s.f.scratch.dir()).filePath(payment::SplitReceiptFile)), receipt);
}

// A pick without a quantity takes the line's full quantity. The soup's row must then be gone, not
// left at quantity 0, and the table owes 115 - 100 = 15.
void BillSplitTest::wholeLineLeavesTheTable() {
    QFETCH(Engine, engine);
    Split s(engine);
    const Outcome<payment::SplitPaid> paid = s.pay(s.select({"0"}), QStringLiteral("KREDI KARTI"));
    QVERIFY(paid.ok());
    QCOMPARE(s.tableLines(), QStringLiteral("4002|5|15|4"));
    QCOMPARE(s.f.header(), QStringLiteral("Garson Elif|15|7|"));
    QCOMPARE(s.query(QStringLiteral("SELECT tutar FROM Q_adisyon WHERE adisyon = 8")),
             QStringList{"100"});
}

// The discount's audit row is written with the part, before the part's own.
void BillSplitTest::discountGoesWithThePart() {
    QFETCH(Engine, engine);
    Split s(engine);
    // The soup and two coffees: 100 + 6 = 106 before the discount.
    payment::SplitSelection selection = s.select({"0", "1:2"});
    // setDiscount() returns the refusal if there is one, so an empty result means the discount was
    // accepted.
    QVERIFY(!selection.setDiscount(dec("6.5"), QStringLiteral("Yönetici")));
    QCOMPARE(selection.amount(), dec("99.5"));
    // The discount lives only in the selection until pay(): a split that is given up at this point
    // leaves no row behind.
    QCOMPARE(s.f.postedRows(), 0);
    QVERIFY(s.pay(selection).ok());
    // The bill stores the net amount, 106 - 6.5 = 99.5, with the discount beside it in ind.
    QCOMPARE(s.query(QStringLiteral("SELECT tutar, ind FROM Q_adisyon WHERE adisyon = 8")),
             QStringList{"99.5|6.5"});
    // The two audit rows have different totals: the discount's is the selection before the
    // discount, 106, and the split's is the whole table, 115. The discount row also has adisyon 0,
    // while the split's has the table's number.
    QCOMPARE(s.query(QStringLiteral("SELECT sebep, garson, username, servis, ADET, total, adisyon, "
                                    "URUN_ADI, deta FROM Q_bugs ORDER BY S_ID")),
             QStringList({"Indirim Tut.|Yönetici|Yönetici|99.5|99.5|106|0||",
                          "HESAP BÖLME|Kasiyer Ayşe|Kasiyer Ayşe|0|0|115|7|P.O.S.: SALON "
                          "MasaNo:5|Toplam:99.5"}));
    // The table is relieved of the gross 106 and not of the 99.5 paid, so 9 is left for the three
    // coffees and the discount does not fall on the remaining guests.
    QCOMPARE(s.f.header(), QStringLiteral("Garson Elif|9|7|"));
}

// Works on a line built by hand, with no database: the selection enforces these limits by itself
// before anything is paid.
void BillSplitTest::discountAboveTheSelection() {
    // The last four values are quantity 5, unit price 3, line total 15 and cost 4.
    const sales::TableLine coffees{1, "4002", "Türk Kahvesi", "BAR", Waiter, 5, 3, 15, 4};
    payment::SplitSelection selection;
    QVERIFY(*selection.pick(coffees, dec("2")).value);
    // Two coffees make 6.00, so 6.01 is the smallest excess in whole kuruş. A refused discount
    // must leave the selection as it was, with no discount and the amount still 6.
    const std::optional<Refusal> refused = selection.setDiscount(dec("6.01"), Cashier);
    QVERIFY(refused);
    QCOMPARE(refused->text(), QStringLiteral("İndirim Tutarı Seçilen Tutardan Büyük Olamaz"));
    QVERIFY(!selection.discounted());
    QCOMPARE(selection.amount(), Decimal(6));
    // Picking the same line again, or more than it holds.
    QCOMPARE(selection.pick(coffees, dec("1")).refusal->text(),
             QStringLiteral("Ürün zaten eklenmiş"));
    payment::SplitSelection other;
    // Asking for 6 of 5 is no refusal with a text: the outcome has a value, and the value is
    // false. The selection stays empty.
    QVERIFY(!*other.pick(coffees, dec("6")).value);
    QVERIFY(other.isEmpty());
}

void BillSplitTest::refusals_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("discount"); // empty: none
    QTest::addColumn<bool>("dropSoup");    // the soup taken off the part after the discount
    QTest::addColumn<QString>("message");
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        QTest::addRow("%s: no payment type", e.constData())
            << engine << "" << "" << false << "ödeme Tipi Seçiniz";
        // 106 equals the selection, so setDiscount() still accepts it; the refusal comes at
        // payment, because nothing is left to pay.
        QTest::addRow("%s: nothing left to pay", e.constData())
            << engine << "NAKIT" << "106" << false << "Tutar Sıfır";
        // 50 is accepted against 106. Removing the soup then leaves 6, so the payment has to check
        // the discount again and cannot rely on the check made when it was entered.
        QTest::addRow("%s: the discount outgrew the part", e.constData())
            << engine << "NAKIT" << "50" << true << "İndirim Tutarı Seçilen Tutardan Büyük Olamaz";
    }
}

void BillSplitTest::refusals() {
    QFETCH(Engine, engine);
    QFETCH(QString, type);
    QFETCH(QString, discount);
    QFETCH(bool, dropSoup);
    QFETCH(QString, message);
    Split s(engine);
    payment::SplitSelection selection = s.select({"0", "1:2"});
    // In both discount rows this step must succeed, so that the refusal tested is the payment's
    // own.
    if (!discount.isEmpty())
        QVERIFY(!selection.setDiscount(dec(discount), Cashier));
    if (dropSoup)
        selection.remove(0);
    const Outcome<payment::SplitPaid> paid = s.pay(selection, type);
    QVERIFY(!paid.ok());
    QCOMPARE(paid.refusal->text(), message);
    // A refusal must come before the first write: no posted rows, and the table's lines as they
    // were.
    QCOMPARE(s.f.postedRows(), 0);
    QCOMPARE(s.tableLines(), QStringLiteral("1001|1|100|4,4002|5|15|4"));
}

void BillSplitTest::opening_data() {
    test::addEngineColumn();
    QTest::addColumn<bool>("fiscalRegister");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("message"); // empty: opens
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        QTest::addRow("%s: opens", e.constData()) << engine << false << Coffees << "";
        // The table itself is the same as in the row that opens; only the active register makes
        // the difference.
        QTest::addRow("%s: fiscal register", e.constData())
            << engine << true << Coffees << "Yazar Kasa Aktifken Kullanılmaz";
        // The bill as a whole is still positive, 100 - 3 = 97. It is the single negative line that
        // stops the split from opening.
        QTest::addRow("%s: a line below 0", e.constData())
            << engine << false << "1001:100,4002:-3" << "FIYAT GIRISI YAPINIZ";
    }
}

void BillSplitTest::opening() {
    QFETCH(Engine, engine);
    QFETCH(bool, fiscalRegister);
    QFETCH(QString, lines);
    QFETCH(QString, message);
    Split s(engine, lines);
    if (fiscalRegister)
        db::insertRow(s.f.db(), QStringLiteral("Q_Yazarkasa"),
                      {{QStringLiteral("KASA"), QStringLiteral("Profilo")},
                       {QStringLiteral("limit"), 5000},
                       {QStringLiteral("kasaaktif"), true}});
    // The check is made on the bill and hall settings as read now, after the register row went in.
    const payment::OpeningCheck check = payment::checkSplitOpening(
        s.f.db(), payment::readTableBill(s.f.db(), Hall, Table), readHallSettings(s.f.db(), Hall));
    // proceed and the refusal have to agree: opening goes with no refusal, and a stop carries the
    // expected text.
    QCOMPARE(check.proceed, message.isEmpty());
    QCOMPARE(check.refusal ? check.refusal->text() : QString(), message);
}

void BillSplitTest::lineChangedMeanwhile_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("change"); // on the coffee line, from another terminal
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        // The statements here end without a condition; the test adds the one for the coffee line,
        // so the soup is not touched.
        QTest::addRow("%s: gone", e.constData()) << engine << "DELETE FROM Q_master_detay";
        // Two coffees were picked and one is left, so the pick can no longer be met.
        QTest::addRow("%s: fewer than picked", e.constData())
            << engine << "UPDATE Q_master_detay SET adet = 1, total = 3";
        // The quantity would still do, but the guest was shown 3.00 a coffee and the line now
        // costs 4.00: 5 x 4 = 20.
        QTest::addRow("%s: another price", e.constData())
            << engine << "UPDATE Q_master_detay SET bfiyat = 4, total = 20";
    }
}

void BillSplitTest::lineChangedMeanwhile() {
    QFETCH(Engine, engine);
    QFETCH(QString, change);
    Split s(engine);
    // Picked from the snapshot, before the change below, so the selection holds the old quantity
    // and price when it is paid.
    const payment::SplitSelection selection = s.select({"0", "1:2"});
    db::exec(s.f.db(), change + QStringLiteral(" WHERE ReceteKodu = '4002'"));
    // Taken after the change, so the later comparison sees only what the payment itself did.
    const QString before = s.tableLines();
    const Outcome<payment::SplitPaid> paid = s.pay(selection);
    // The soup is unchanged and could be paid, but the part is refused as a whole and none of it
    // is taken.
    QVERIFY(!paid.ok());
    QCOMPARE(paid.refusal->text(), payment::changedMeanwhile().text());
    QCOMPARE(s.f.postedRows(), 0);
    QCOMPARE(s.tableLines(), before);
    // Only the table's own 7 is there: the refused split has left no number 8 behind.
    QCOMPARE(s.query(QStringLiteral("SELECT adisyon FROM Q_adisyon")), QStringList{"7"});
}

// Guests pay random parts until nothing is left: the bills add up to what the table held,
// and the table is free with nothing owed.
void BillSplitTest::partsAddUp() {
    QFETCH(Engine, engine);
    Split s(engine, QStringLiteral("1001:85,4002:21x3,5001:35x5,2001:640x2,4001:12.5x5"));
    // The sum of the line totals: 85 + 21 + 35 + 640 + 12.5.
    const Decimal held = dec("793.5");
    // A fixed seed gives the same picks in every run, so a failure can be repeated.
    QRandomGenerator random(20240503);
    Decimal paidSoFar;
    int splits = 0;
    while (!s.lines.isEmpty()) {
        payment::SplitSelection selection;
        for (const sales::TableLine &line : std::as_const(s.lines)) {
            if (random.bounded(2) == 0)
                continue;
            // Quantities start whole and only whole ones are taken, so most is at least 1.
            // bounded(most) gives 0 to most - 1, and adding 1 makes it 1 to most: for 5 coffees, 1
            // to 5.
            const int most = int(line.quantity.truncated().plainText().toInt());
            QVERIFY(selection.pick(line, Decimal(1 + random.bounded(most))).ok());
        }
        // With every line skipped there is nothing to pay, so the picks are drawn again.
        if (selection.isEmpty())
            continue;
        const Outcome<payment::SplitPaid> paid =
            s.pay(selection, random.bounded(2) ? QStringLiteral("NAKIT")
                                               : QStringLiteral("KREDI KARTI"));
        QVERIFY(paid.ok());
        paidSoFar += paid.value->amount;
        ++splits;
        // Checked after each part, so an error in one split shows at once and cannot be evened out
        // by a later one.
        QCOMPARE(paid.value->remaining, held - paidSoFar);
        // The next round picks from these lines and the loop ends on them; without a fresh read it
        // would go on paying from old quantities.
        s.readLines();
        QCOMPARE(paid.value->tableCleared, s.lines.isEmpty());
    }
    // Makes sure the random picks really spread the table over several bills, without which the
    // sums below would prove little.
    QVERIFY(splits > 2);
    QCOMPARE(paidSoFar, held);
    // Rows without islem are numbers only reserved, not bills paid, and are left out of the sum.
    QCOMPARE(Decimal::fromVariantOr(db::scalar(
                 s.f.db(), QStringLiteral("SELECT sum(tutar) FROM Q_adisyon WHERE islem IS NOT NULL"))),
             held);
    QCOMPARE(Decimal::fromVariantOr(
                 db::scalar(s.f.db(), QStringLiteral("SELECT sum(Alacak) FROM Q_kasa_detay"))),
             held);
    // The cleared table has no waiter, no amount and no bill number.
    QCOMPARE(s.f.header(), QStringLiteral("|0|0|"));
    // No number is left reserved, the table's own included.
    QCOMPARE(count(s.f.db(), QStringLiteral("SELECT count(*) FROM Q_adisyon WHERE islem IS NULL")),
             0);
}

void BillSplitTest::receiptBytes_data() {
    QTest::addColumn<QString>("caption1");
    QTest::addColumn<QStringList>("expected");
    // Turkish letters are printed as plain ones, and the name column is 20 characters wide, so
    // "Mercimek Çorbası Büyük" ends at "Buy". "\x1b" and "e" are separate literals because e is a
    // hex digit and would be read as part of the escape.
    const QStringList body{
        "P.O.S. : SALON Masa: 5",
        "HESAP BOLME",
        "Tarih  : 03.05.2024   21:15:40",
        "Garson : Garson Sukru Kuver: 2",
        "URUN ADI          ADET B.FIYAT     TUTAR",
        "-------------------   ----          ------",
        "Turk Kahvesi         2,00              6,00",
        "Mercimek Corbasi Buy 1,50          1.234,50",
        "\x1b!\x14",
        "   GENEL   TOPLAM  :           1.240,50",
        "\x1b!\x0e",
        "\x1b!\x0e",
        "Odeme Tipi:...KREDI KARTI",
        "\x1b"
        "e",
        "\x1b!",
        "\x1b",
        "\x1bi",
        "\x1bp07y",
    };
    QTest::newRow("captions") << "KAVRANO LOKANTA"
                              << QStringList{"\x1b!\x18", "KAVRANO LOKANTA",
                                             "Moda Cad. No:12 Kadikoy Istanbul", "\x1b!\x0e"} +
                                     body;
    // The test always sets the second caption, but without the first one neither it nor the codes
    // around the captions are printed.
    QTest::newRow("no captions") << "" << body;
}

// Built from a filled-in receipt alone, with no database or printer, so the whole layout can be
// compared byte for byte.
void BillSplitTest::receiptBytes() {
    QFETCH(QString, caption1);
    QFETCH(QStringList, expected);
    payment::SplitReceipt receipt;
    receipt.caption1 = caption1;
    receipt.caption2 = QStringLiteral("Moda Cad. No:12 Kadıköy İstanbul");
    receipt.hall = Hall;
    receipt.table = Table;
    receipt.date = QStringLiteral("03.05.2024");
    receipt.time = QStringLiteral("21:15:40");
    receipt.waiter = QStringLiteral("Garson Şükrü");
    receipt.covers = 2;
    // Each entry is name, quantity and line total; 6 + 1234.50 gives the 1240.50 set as the
    // amount.
    receipt.entries = {{QStringLiteral("Türk Kahvesi"), 2, 6},
                       {QStringLiteral("Mercimek Çorbası Büyük"), dec("1.5"), dec("1234.5")}};
    receipt.amount = dec("1240.5");
    receipt.type = QStringLiteral("KREDI KARTI");
    const QByteArray bytes =
        payment::splitReceiptBytes(receipt, QLocale(QLocale::Turkish, QLocale::Turkey));
    // The last line ends with CR LF too, which join() does not add.
    QCOMPARE(bytes, (expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

void BillSplitTest::printerFailureKeepsThePayment() {
    QFETCH(Engine, engine);
    // The folder does not exist, so the printer file cannot be opened.
    Split s(engine, Coffees, QStringLiteral("no-such-folder/receipt.txt"));
    const Outcome<payment::SplitPaid> paid = s.pay(s.select({"1:2"}));
    // The payment succeeds and the printing reports its failure separately in printed: a receipt
    // that fails must not undo a bill already paid.
    QVERIFY(paid.ok());
    QVERIFY(!paid.value->printed.ok);
    QVERIFY2(paid.value->printed.message.contains(QStringLiteral("no-such-folder/receipt.txt")),
             qPrintable(paid.value->printed.message));
    QCOMPARE(s.query(QStringLiteral("SELECT tutar FROM Q_adisyon WHERE adisyon = 8")),
             QStringList{"6"});
    QCOMPARE(s.tableLines(), QStringLiteral("1001|1|100|4,4002|3|9|2.4"));
    // The work file keeps what could not be printed.
    QVERIFY(fileBytes(QDir(s.f.scratch.dir()).filePath(payment::SplitReceiptFile))
                .contains("HESAP BOLME"));
}

void BillSplitTest::verb_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("setup");  // run before the verb
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // standard output (0) or error (1)
    for (Engine engine : test::engines()) {
        const QByteArray e = db::engineName(engine).toUtf8();
        // 100 + 6 - 6 = 100 is paid and three coffees at 3.00 leave a subtotal of 9. The keys
        // stand in alphabetical order, as QJsonObject writes them.
        QTest::addRow("%s: two coffees and the soup, with a discount", e.constData())
            << engine << "" << QStringList{"--line", "0", "--line", "1:2", "--discount", "6"} << 0
            << R"({"adisyon":"8","hall":"SALON","kind":"Satış","subtotal":"9","table":"5",)"
               R"("tableCleared":false,"tutar":"100"})";
        QTest::addRow("%s: a fiscal register", e.constData())
            << engine
            << "INSERT INTO Q_Yazarkasa (KASA, kasaaktif) VALUES ('Profilo', 1)"
            << QStringList{"--line", "1:2"} << 1 << "Yazar Kasa Aktifken Kullanılmaz";
        // With ask_disc on, the code given is not enough for a discount, so the verb stops with
        // the password refusal.
        QTest::addRow("%s: a discount without the administrator", e.constData())
            << engine << "UPDATE Q_Admin SET ask_disc = 1"
            << QStringList{"--line", "1:2", "--discount", "1", "--auth", "1111"} << 1
            << "Kullanıcı Şifresi Hatalı / Wrong Password";
    }
}

void BillSplitTest::verb() {
    QFETCH(Engine, engine);
    QFETCH(QString, setup);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    Split s(engine);
    if (!setup.isEmpty()) {
        // Flags are booleans on PostgreSQL.
        if (engine == Engine::PostgreSQL)
            setup.replace(QStringLiteral(", 1)"), QStringLiteral(", true)"))
                .replace(QStringLiteral("= 1"), QStringLiteral("= true"));
        db::exec(s.f.db(), setup);
    }
    // Line indexes become the lines' keys.
    for (qsizetype i = 1; i < options.size(); i += 2)
        if (options.at(i - 1) == QLatin1String("--line")) {
            const sales::TableLine &line = s.lines.at(options.at(i).section(':', 0, 0).toInt());
            options[i] = QString::number(line.id) +
                         (options.at(i).contains(':') ? ":" + options.at(i).section(':', 1)
                                                      : QString());
        }
    // The program runs as a process of its own and is given only the directory, so the connection
    // file must be there before it starts.
    s.f.scratch.writeConnectionFile();
    QProcess process;
    process.setProcessEnvironment(test::programEnvironment(engine));
    process.start(QStringLiteral(KAVRANOCTL_BIN),
                  QStringList{"--dir", s.f.scratch.dir(), "--terminal", Terminal, "split", Hall,
                              Table} +
                      options + QStringList{"NAKIT"});
    // False also when the program could not be started, so a missing binary stops the test here.
    QVERIFY(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    QCOMPARE(process.exitCode(), exitCode);
    if (exitCode == 0) {
        // Parsed and written again in compact form, so the spacing of the program's output does
        // not matter.
        QCOMPARE(QJsonDocument::fromJson(out.toUtf8()).toJson(QJsonDocument::Compact), output);
        QCOMPARE(s.tableLines(), QStringLiteral("4002|3|9|2.4"));
    } else {
        // The refusal has to be the whole of standard error, and nothing may have been posted.
        QCOMPARE(err, output);
        QCOMPARE(s.f.postedRows(), 0);
    }
}

QTEST_MAIN(BillSplitTest)
#include "tst_bill_split.moc"
