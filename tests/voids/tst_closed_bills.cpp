// Closed bills: the day's list and its sums, a bill's products, the correction of a payment
// type, the bill copy, the cancel, and their kavranoctl verbs.
#include "tests/fixtures/command_line.h"
#include "tests/voids/closed_bills_fixture.h"
#include "voids/closed_bills.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace kavrano;
using namespace kavrano::test;
using db::Engine;

namespace {

// Checks how closed bills are listed, corrected, copied and cancelled, first through the functions
// themselves and then through the kavranoctl program run as a separate process. A test fills a
// fixture database, makes its call and reads the tables back as text lines joined with '|', which
// are compared with literal lists. The tests that change a bill also take a snapshot of the booked
// rows beforehand and compare it afterwards, so a change that reaches another bill fails even if
// the bill in question comes out right. Bill 12, paid 200 in cash and 210 by card, is the main
// example.
QStringList listed(const QList<voids::ClosedBill> &bills) {
    QStringList out;
    for (const voids::ClosedBill &b : bills)
        out << QStringList{b.billNumber.plainText(), b.type,          b.amount.plainText(),
                           b.discount.plainText(),   b.hall,          b.table,
                           b.cashier,                b.waiter,        b.account,
                           b.date.toString(Qt::ISODate)}
                   .join(QLatin1Char('|'));
    return out;
}

// The order of the fields is the order in the expected strings: cost comes before price, and the
// line's amount is last.
QStringList products(const QList<voids::BillProduct> &lines) {
    QStringList out;
    for (const voids::BillProduct &p : lines)
        out << QStringList{p.product,
                           p.group,
                           p.department,
                           p.quantity.plainText(),
                           p.cost.plainText(),
                           p.price.plainText(),
                           p.amount.plainText()}
                   .join(QLatin1Char('|'));
    return out;
}

// What the audit log holds: reason|product|hall|table|who|user|total|bill|detail.
QStringList audit(const QSqlDatabase &db) {
    // Only the two reasons written by a cancel and a correction are read, so other audit rows do
    // not disturb the counts. Sorting by S_ID keeps the result stable between engines.
    return rows(db, QStringLiteral("SELECT sebep, URUN_ADI, hall_name, masa, garson, username, "
                                   "total, adisyon, deta FROM Q_bugs WHERE sebep IN ('Adisyon "
                                   "Iptal', 'Ödeme Tipi Değişim') ORDER BY S_ID"));
}

using Run = CommandRun;

Run kavranoctl(const ClosedBillsFixture &f, const QStringList &arguments,
               const QByteArray &input = {}) {
    // The program runs in its own process and cannot use this connection, so the file that tells
    // it which database to open has to be written before it starts.
    f.scratch.writeConnectionFile();
    return runCommand(QStringLiteral(KAVRANOCTL_BIN), f.scratch, Terminal, arguments, input);
}

// Changes the receipt printer of the fixture's hall only. The tests use a file name as the port,
// so that what was printed can be read back.
void setPrinter(const QSqlDatabase &db, const QString &port) {
    db::exec(db, QStringLiteral("UPDATE Q_Admin SET which_port = :p WHERE hall_name = :h"),
             {{QStringLiteral("p"), port}, {QStringLiteral("h"), Hall}});
}

} // namespace

// Keeps no members: each test that needs a database builds its own ClosedBillsFixture, so a cancel
// in one row cannot be seen through this object in the next.
class ClosedBillsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. It sets the default locale of this process only;
    // kavranoctl, being a process of its own, does not get it from here.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    void listAndSums_data() { addEngineRows(); }
    void listAndSums();
    void productsOfABill_data() { addEngineRows(); }
    void productsOfABill();
    void correctionMovesOnlyTheOldType_data() { addEngineRows(); }
    void correctionMovesOnlyTheOldType();
    void correctionRefusedOrNothing_data();
    void correctionRefusedOrNothing();
    void cancelRemovesOnlyThatBill_data() { addEngineRows(); }
    void cancelRemovesOnlyThatBill();
    void splitPartKeepsItsCashRow_data() { addEngineRows(); }
    void splitPartKeepsItsCashRow();
    void copyBytes_data();
    void copyBytes();
    void copyPrinted_data() { addEngineRows(); }
    void copyPrinted();
    void verbs_data();
    void verbs();
};

void ClosedBillsTest::listAndSums() {
    QFETCH(Engine, engine);
    ClosedBillsFixture f(engine);
    const QList<voids::ClosedBill> day = voids::closedBillsOf(f.db(), f.day());
    // Newest bill first; the credit bill 14 is not listed, nor the day before.
    QCOMPARE(listed(day),
             QStringList({"13|NAKIT|288|32|SALON|4|Kasiyer Ayşe|Garson Elif|SALON|2024-05-03",
                          "12|NAKIT|200|0|SALON|3|Kasiyer Ayşe|Garson Elif|SALON|2024-05-03",
                          "12|KREDI KARTI|210|0|SALON|3|Kasiyer Ayşe|Garson Elif|SALON|2024-05-03"}));
    QCOMPARE(day.first().time, QStringLiteral("21:15:40"));
    QCOMPARE(day.first().moment, Now);
    const voids::ClosedBillSums sums = voids::sumsOf(day);
    // The list has three rows but two bills, as each payment type of a bill is a row. Amounts are
    // added per row: 288 + 200 + 210 = 698.
    QCOMPARE(sums.bills, 2); // bill 12 counts once
    QCOMPARE(sums.amount, dec("698"));
    QCOMPARE(sums.discount, dec("32"));
    QCOMPARE(sums.service, Decimal());

    QStringList period;
    // Both end days are included. The order is by bill number, not by date: 123 and 112 come first
    // although they are from the day before.
    for (const voids::ClosedBill &b : voids::closedBillsBetween(f.db(), f.day().addDays(-1), f.day()))
        period << b.billNumber.plainText() + QLatin1Char(' ') + b.type;
    QCOMPARE(period, QStringList({"123 NAKIT", "112 NAKIT", "13 NAKIT", "12 NAKIT",
                                  "12 KREDI KARTI", "11 NAKIT"}));
    // KREDI is missing from the types on offer; the refusal cases below depend on that.
    QCOMPARE(voids::correctionTypes(f.db()),
             QStringList({"NAKIT", "KREDI KARTI", "IKRAM", "ODENMEZ", "YEMEK KARTI"}));
}

void ClosedBillsTest::productsOfABill() {
    QFETCH(Engine, engine);
    ClosedBillsFixture f(engine);
    // The products sold, by name, not the recipe items the soup used.
    QCOMPARE(products(voids::billProducts(f.db(), 12)),
             QStringList({"Kırmızı Şarap (Kadeh)|ALKOLLÜ İÇECEKLER|BAR|1|90|240|240",
                          "Mercimek Çorbası|ÇORBALAR|MUTFAK|2|28.8|85|170"}));
    // A credit bill has products too, although the day's list leaves the bill out. An unknown
    // number gives an empty list and no error.
    QCOMPARE(voids::billProducts(f.db(), 14).size(), 1);
    QVERIFY(voids::billProducts(f.db(), 99).isEmpty());
}

void ClosedBillsTest::correctionMovesOnlyTheOldType() {
    QFETCH(Engine, engine);
    ClosedBillsFixture f(engine);
    const QSqlDatabase db = f.db();
    // Taken before the correction, since it is the reference for what must not change.
    const QStringList others = f.booked(QStringLiteral("BILL <> 12"));
    const auto session = f.sessionOf(Cashier);

    const Outcome<voids::Corrected> done = voids::correctPaymentType(
        *session, {12, QStringLiteral("NAKIT"), MealCard, f.now.addSecs(60)});
    QVERIFY(done.ok());
    QVERIFY(done.value->changed);
    // Only the cash part of the bill moves: 200 of its 410, in one row of each of the three
    // tables.
    QCOMPARE(done.value->amount, dec("200"));
    QCOMPARE(done.value->billRows, 1);
    QCOMPARE(done.value->cashRows, 1);
    QCOMPARE(done.value->accountRows, 1);

    // Sorted by row number, so the corrected row must keep its place before the card row, with its
    // amount unchanged.
    QCOMPARE(rows(db, QStringLiteral("SELECT islem, tutar FROM Q_adisyon WHERE adisyon = 12 "
                                     "ORDER BY ADS_NO")),
             QStringList({"YEMEK KARTI|200", "KREDI KARTI|210"}));
    QCOMPARE(rows(db, QStringLiteral("SELECT Q_odemetipi, Alacak FROM Q_kasa_detay WHERE ADEGIS "
                                     "= 12 ORDER BY KAYIT_NO")),
             QStringList({"YEMEK KARTI|200", "KREDI KARTI|210"}));
    // The walk-in's rows on the hall's pseudo-account keep their amounts.
    QCOMPARE(rows(db, QStringLiteral("SELECT HESNO, Detay, Q_odemetipi, Borc, Alacak FROM "
                                     "Q_Customer_details WHERE ads = 12 ORDER BY KAYIT_NO")),
             QStringList({"SALON|YEMEK KARTI|YEMEK KARTI|200|0",
                          "SALON|KREDI KARTI|KREDI KARTI|210|0"}));
    // Each table still adds up to the bill.
    for (const char *sql : {"SELECT sum(tutar) FROM Q_adisyon WHERE adisyon = 12",
                            "SELECT sum(Alacak) FROM Q_kasa_detay WHERE ADEGIS = 12",
                            "SELECT sum(Borc) FROM Q_Customer_details WHERE ads = 12"})
        QCOMPARE(rows(db, QLatin1String(sql)), QStringList{"410"});
    QCOMPARE(f.booked(QStringLiteral("BILL <> 12")), others);
    // The entry records the part that moved, 200, not the bill's total. The person who made the
    // correction fills both name columns, though the bill's waiter was Garson Elif.
    QCOMPARE(audit(db), QStringList{"Ödeme Tipi Değişim|Ads: 12|SALON|3|Kasiyer Ayşe|Kasiyer "
                                    "Ayşe|200|12|Ads: 12  NAKIT -> YEMEK KARTI"});
    // The corrected row is second in the day's list, after bill 13. With a shorter list value(1)
    // gives an empty string, so the comparison fails without an assertion in Qt.
    QCOMPARE(listed(voids::closedBillsOf(db, f.day())).value(1),
             QStringLiteral("12|YEMEK KARTI|200|0|SALON|3|Kasiyer Ayşe|Garson Elif|SALON|2024-05-03"));
}

void ClosedBillsTest::correctionRefusedOrNothing_data() {
    addEngineColumn();
    QTest::addColumn<int>("bill");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("refusal"); // empty: done, nothing changed
    // An empty refusal means the call succeeds but reports no change, as when no new type is
    // chosen or the same one is. The other cases must be refused with exactly this text.
    const struct {
        const char *name;
        int bill;
        const char *from, *to, *refusal;
    } cases[] = {
        {"no type chosen", 12, "NAKIT", "", ""},
        {"the same type", 12, "NAKIT", "NAKIT", ""},
        {"to credit", 12, "NAKIT", "KREDI", "Bu ödeme tipi seçilemez: KREDI"},
        {"a type not offered", 12, "NAKIT", "CEK", "Bu ödeme tipi seçilemez: CEK"},
        {"from credit", 14, "KREDI", "NAKIT", "Cari hesaba (KREDI) kapatılan ödeme değiştirilemez"},
        {"a type the bill was not paid in", 12, "IKRAM", "NAKIT",
         "12 nolu adisyonda IKRAM ödemesi yok"},
        {"no such bill", 99, "NAKIT", "IKRAM", "99 nolu adisyonda NAKIT ödemesi yok"},
        {"an unnumbered bill", 0, "NAKIT", "IKRAM",
         "Numarası olmayan adisyonun ödeme tipi değiştirilemez"},
    };
    for (Engine engine : engines())
        for (const auto &c : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), c.name)
                << engine << c.bill << QString::fromUtf8(c.from) << QString::fromUtf8(c.to)
                << QString::fromUtf8(c.refusal);
}

void ClosedBillsTest::correctionRefusedOrNothing() {
    QFETCH(Engine, engine);
    QFETCH(int, bill);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, refusal);
    ClosedBillsFixture f(engine);
    const QStringList before = f.booked();
    // The pointer returned by sessionOf() is a temporary. It lives until the end of this
    // statement, which is long enough for the call but not for keeping the reference.
    const Outcome<voids::Corrected> done =
        voids::correctPaymentType(*f.sessionOf(), {bill, from, to});
    // Success and change are checked apart: a correction with nothing to do is ok, yet its changed
    // flag is false.
    if (refusal.isEmpty()) {
        QVERIFY(done.ok());
        QVERIFY(!done.value->changed);
    } else {
        QVERIFY(done.refusal);
        QCOMPARE(done.refusal->text(), refusal);
    }
    // Holds for both outcomes: neither a refusal nor a correction without effect may touch a
    // booked row or leave an audit entry.
    QCOMPARE(f.booked(), before);
    QVERIFY(audit(f.db()).isEmpty());
}

void ClosedBillsTest::cancelRemovesOnlyThatBill() {
    QFETCH(Engine, engine);
    ClosedBillsFixture f(engine);
    const QSqlDatabase db = f.db();
    const QStringList others = f.booked(QStringLiteral("BILL <> 12"));
    // Bill 12 has 2 bill rows, 2 cash rows, 2 account rows, 2 products sold and 3 recipe items, 11
    // in total. Checking this first keeps the empty result after the cancel from being true by
    // accident.
    QCOMPARE(f.booked(QStringLiteral("BILL = 12")).size(), 2 + 2 + 2 + 2 + 3);

    const std::optional<voids::BillSummary> found = voids::findBill(db, 12);
    QVERIFY(found);
    // Building the question changes nothing; the bill is cancelled only by the later call.
    const Refusal question = voids::cancelQuestion(*found);
    QCOMPARE(question.title, QStringLiteral("D I K K A T  12 Nolu adisyon"));
    QCOMPARE(question.instruction, QStringLiteral("Seçilen Adisyon iptal edilsin mi ?"));
    // The parts run together without separators, and the test fixes that exact text. The amount,
    // 410, covers both payment types.
    QCOMPARE(question.content, QStringLiteral("Cari:. SALONTutar:. 410Pos:. SALON"));
    QCOMPARE(question.buttons, QStringList({"Evet", "Hayır"}));

    // Called without a name, sessionOf() gives the session of Yönetici, as the audit entry below
    // shows.
    const Outcome<voids::Cancelled> cancelled = voids::cancelBill(*f.sessionOf(), 12, f.now);
    QVERIFY(cancelled.ok());
    QCOMPARE(cancelled.value->billRows, 2);
    QCOMPARE(cancelled.value->cashRows, 2);
    QCOMPARE(cancelled.value->accountRows, 2);
    QCOMPARE(cancelled.value->stockRows, 5); // 2 products, 3 recipe items of the soup
    QVERIFY(f.booked(QStringLiteral("BILL = 12")).isEmpty());
    // Bill 123, 112, the day's others and the credit bill keep every row.
    QCOMPARE(f.booked(), others);
    QCOMPARE(audit(db), QStringList{"Adisyon Iptal|Ads: 12|SALON|3|Yönetici|Yönetici|410|12|Ads: "
                                    "12Cari: SALON"});
    // Day and time are kept in separate columns: GUN has the date at midnight and ZAMAN the clock
    // time of the moment passed to the cancel.
    QCOMPARE(rows(db, QStringLiteral("SELECT GUN, ZAMAN, ADET FROM Q_bugs WHERE sebep = "
                                     "'Adisyon Iptal'")),
             QStringList{"2024-05-03 00:00:00|21:15:40|0"});
    QVERIFY(!voids::findBill(db, 12));

    // Cancelling twice is refused as an unknown bill, and the audit log still has its single
    // entry.
    const Outcome<voids::Cancelled> again = voids::cancelBill(*f.sessionOf(), 12, f.now);
    QVERIFY(again.refusal);
    QCOMPARE(again.refusal->text(), QStringLiteral("Adisyon bulunamadı: 12"));
    QCOMPARE(audit(db).size(), 1);
}

// A part split off table 3 is bill 15, but its cash row carries the table's own number 12:
// cancelling or correcting one of the two never reaches the other's cash row.
void ClosedBillsTest::splitPartKeepsItsCashRow() {
    QFETCH(Engine, engine);
    ClosedBillsFixture f(engine);
    const QSqlDatabase db = f.db();
    f.writeBill(15, QStringLiteral("NAKIT"), QStringLiteral("30"));
    // Detay still says 15 while ADEGIS now says 12, so the number column alone no longer tells
    // whose cash row this is.
    db::exec(db, QStringLiteral("UPDATE Q_kasa_detay SET ADEGIS = 12 WHERE Detay = '15.Adisyon'"));
    const auto split = [&] {
        return rows(db, QStringLiteral("SELECT Q_odemetipi, Alacak FROM Q_kasa_detay WHERE "
                                       "Detay = '15.Adisyon'"));
    };
    // Both bill 12 and the split part have a NAKIT cash row under number 12. Matching on number
    // and type alone would turn the part's 30 into a card payment as well.
    QVERIFY(voids::correctPaymentType(*f.sessionOf(), {Decimal(12), QStringLiteral("NAKIT"),
                                                       QStringLiteral("KREDI KARTI"), f.now})
                .ok());
    QCOMPARE(split(), QStringList{"NAKIT|30"});
    QVERIFY(voids::cancelBill(*f.sessionOf(), 12, f.now).ok());
    QCOMPARE(split(), QStringList{"NAKIT|30"});
    // The other direction: cancelling bill 15 has to find its cash row although the number on it
    // is 12. It comes last because the checks before it need the row in place.
    QVERIFY(voids::cancelBill(*f.sessionOf(), 15, f.now).ok());
    QVERIFY(split().isEmpty());
}

void ClosedBillsTest::copyBytes_data() {
    QTest::addColumn<QString>("caption1");
    QTest::addColumn<QStringList>("expected");
    // One string per printed line. Turkish letters are expected as plain ones, and a name is cut
    // at 20 characters, so "Kırmızı Şarap (Kadeh)" loses its bracket. Quantities end at column 24
    // and amounts at column 42. The escape lines are compared byte for byte.
    const QStringList body{"SALON   3",
                           "",
                           "\x1b!\x0e",
                           "Tarih  : 03.05.2024",
                           "Garson : Garson Sukru",
                           "Kirmizi Sarap (Kadeh   1            240,00",
                           "Mercimek Corbasi       2            170,00",
                           "Cay                  1,5          1.234,50",
                           "\x1b!\x14",
                           "   GENEL   TOPLAM  :           1.644,50",
                           "\x1b!\x0e",
                           "",
                           "",
                           "\x1b!",
                           "\x1b",
                           "\x1bi",
                           "",
                           ""};
    QTest::newRow("captions") << "KAVRANO LOKANTA"
                              << QStringList{"\x1b!\x1a", "KAVRANO LOKANTA",
                                             "Moda Cad. No:12 Kadikoy Istanbul", "\x1b!\x14"} +
                                     body;
    // The second caption is set in this row too, yet it is not expected: an empty first caption
    // drops the whole heading, including the escape lines around it.
    QTest::newRow("no captions") << "" << body;
}

void ClosedBillsTest::copyBytes() {
    QFETCH(QString, caption1);
    QFETCH(QStringList, expected);
    voids::BillCopy copy;
    copy.caption1 = caption1;
    copy.caption2 = QStringLiteral("Moda Cad. No:12 Kadıköy İstanbul");
    copy.hall = Hall;
    copy.table = QStringLiteral("3");
    copy.date = QDate(2024, 5, 3);
    copy.waiter = QStringLiteral("Garson Şükrü");
    // The fields are product, group, department, quantity, cost, price and amount. The last line's
    // amount is deliberately not 1.5 x 25 = 37.5, so the copy must print the stored 1234.5 and not
    // work it out again.
    copy.products = {{QStringLiteral("Kırmızı Şarap (Kadeh)"), {}, {}, 1, 90, 240, 240},
                     {QStringLiteral("Mercimek Çorbası"), {}, {}, 2, dec("28.8"), 85, 170},
                     {QStringLiteral("Çay"), {}, {}, dec("1.5"), 3, 25, dec("1234.5")}};
    // Equal to the sum of the lines, 240 + 170 + 1234.5, but set by hand, as the total is a field
    // of its own.
    copy.amount = dec("1644.5");
    // The locale is passed explicitly for the decimal comma and the grouping point. The join puts
    // a line end between lines only, so one more is added after the last.
    QCOMPARE(voids::billCopyBytes(copy, QLocale(QLocale::Turkish, QLocale::Turkey)),
             (expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

void ClosedBillsTest::copyPrinted() {
    QFETCH(Engine, engine);
    ClosedBillsFixture f(engine);
    const QSqlDatabase db = f.db();
    setPrinter(db, QStringLiteral("copy.txt"));
    // Reads the same data that the print call below loads for itself, so its bytes can serve as
    // the expected output.
    const std::optional<voids::BillCopy> copy = voids::readBillCopy(db, 12, Hall);
    QVERIFY(copy);
    QCOMPARE(copy->amount, dec("410")); // both payment types
    QCOMPARE(copy->products.size(), 2);
    QCOMPARE(copy->caption1, QStringLiteral("KAVRANO LOKANTA"));

    const Outcome<PrintResult> printed = voids::adisyonYaz(db, {12, Hall, f.scratch.dir()});
    QVERIFY(printed.ok());
    QVERIFY2(printed.value->ok, qPrintable(printed.value->message));
    const QByteArray bytes = voids::billCopyBytes(*copy);
    // The same bytes must be in the printer's file and in the work file; both are found under the
    // directory passed to the call.
    QCOMPARE(fileBytes(QDir(f.scratch.dir()).filePath(QStringLiteral("copy.txt"))), bytes);
    QCOMPARE(fileBytes(QDir(f.scratch.dir()).filePath(voids::BillCopyFile)), bytes);

    // A printer that cannot be written is reported, naming it; the work file keeps the copy.
    setPrinter(db, QStringLiteral("no-such-folder/copy.txt"));
    // Prints bill 13 this time. Its "Izgara Kofte" is not on bill 12, so finding it in the work
    // file shows the earlier copy was replaced. A printing failure is not a refusal: the outcome
    // is ok and only the result inside it is not.
    const Outcome<PrintResult> failed = voids::adisyonYaz(db, {13, Hall, f.scratch.dir()});
    QVERIFY(failed.ok());
    QVERIFY(!failed.value->ok);
    QVERIFY2(failed.value->message.contains(QStringLiteral("no-such-folder/copy.txt")),
             qPrintable(failed.value->message));
    QVERIFY(fileBytes(QDir(f.scratch.dir()).filePath(voids::BillCopyFile)).contains("Izgara Kofte"));

    const Outcome<PrintResult> none = voids::adisyonYaz(db, {99, Hall, f.scratch.dir()});
    QVERIFY(none.refusal);
    QCOMPARE(none.refusal->text(), QStringLiteral("Adisyon bulunamadı: 99"));
}

void ClosedBillsTest::verbs_data() {
    addEngineColumn();
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("port");     // SALON's receipt printer
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");  // standard error, or the start of the output
    QTest::addColumn<QStringList>("bill12"); // the bill's closed rows afterwards
    const QStringList untouched{"NAKIT|200", "KREDI KARTI|210"};
    const QString wrongCode = QStringLiteral("Kullanıcı Şifresi Hatalı / Wrong Password");
    // The exit codes expected are 0 for done, 1 for a refusal, 2 for a missing argument and 3 for
    // a printer that fails. A cashier's code is enough to correct a bill but not to cancel one,
    // and leaving out the code is answered like a wrong one. The text in input goes to the
    // program's standard input, which "--auth -" refers to.
    const struct {
        const char *name;
        QStringList arguments;
        QByteArray input;
        const char *port;
        int exitCode;
        QString message;
        QStringList bill12;
    } cases[] = {
        {"bills", {"bills", "--from", "2024-05-03", "--to", "2024-05-03"}, {}, "copy.txt", 0,
         QString(), untouched},
        {"bills without a period", {"bills", "--from", "2024-05-03"}, {}, "copy.txt", 2,
         QString(), untouched},
        {"correct-bill by a cashier",
         {"correct-bill", "12", "--from", "NAKIT", "--to", "YEMEK KARTI", "--auth", "-"},
         "1111\n", "copy.txt", 0, QStringLiteral("{"), {"YEMEK KARTI|200", "KREDI KARTI|210"}},
        {"correct-bill to credit",
         {"correct-bill", "12", "--from", "NAKIT", "--to", "KREDI", "--auth", "-"}, "9999\n",
         "copy.txt", 1, QStringLiteral("Bu ödeme tipi seçilemez: KREDI"), untouched},
        {"correct-bill by a waiter",
         {"correct-bill", "12", "--from", "NAKIT", "--to", "IKRAM", "--auth", "-"}, "3333\n",
         "copy.txt", 1, wrongCode, untouched},
        {"cancel-bill by an administrator", {"cancel-bill", "12", "--auth", "-"}, "9999\n",
         "copy.txt", 0, QStringLiteral("{"), {}},
        {"cancel-bill by a cashier", {"cancel-bill", "12", "--auth", "-"}, "1111\n", "copy.txt",
         1, wrongCode, untouched},
        {"cancel-bill without a code", {"cancel-bill", "12"}, {}, "copy.txt", 1, wrongCode,
         untouched},
        {"cancel-bill of no bill", {"cancel-bill", "99", "--auth", "-"}, "9999\n", "copy.txt", 1,
         QStringLiteral("Adisyon bulunamadı: 99"), untouched},
        {"bill-copy", {"bill-copy", "12"}, {}, "copy.txt", 0, QStringLiteral("{"), untouched},
        {"bill-copy to a printer that fails", {"bill-copy", "12"}, {}, "no-such-folder/copy.txt",
         3, QStringLiteral("no-such-folder/copy.txt"), untouched},
        {"bill-copy of no bill", {"bill-copy", "99"}, {}, "copy.txt", 1,
         QStringLiteral("Adisyon bulunamadı: 99"), untouched},
    };
    for (Engine engine : engines())
        for (const auto &c : cases)
            QTest::addRow("%s: %s", qPrintable(db::engineName(engine)), c.name)
                << engine << c.arguments << c.input << QString::fromLatin1(c.port) << c.exitCode
                << c.message << c.bill12;
}

void ClosedBillsTest::verbs() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, port);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QStringList, bill12);
    ClosedBillsFixture f(engine);
    const QSqlDatabase db = f.db();
    // The port has to be in the database before the program starts, as that is where it is looked
    // up.
    setPrinter(db, port);
    const QStringList others = f.booked(QStringLiteral("BILL <> 12"));
    const Run run = kavranoctl(f, arguments, input);
    QVERIFY2(run.exit == exitCode, qPrintable(QStringLiteral("exit %1: %2 %3")
                                                  .arg(run.exit)
                                                  .arg(run.err, run.out)));
    // For a success the message must be the start of the output; an empty one matches any output,
    // as for "bills". For a failure it may stand anywhere in the error text and is skipped if
    // empty.
    if (exitCode == 0) {
        QVERIFY2(run.out.startsWith(message), qPrintable(run.out));
    } else if (!message.isEmpty()) {
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
    // Compared after failures as well: a verb that exits with an error must leave the bill as it
    // was.
    QCOMPARE(rows(db, QStringLiteral("SELECT islem, tutar FROM Q_adisyon WHERE adisyon = 12 "
                                     "ORDER BY ADS_NO")),
             bill12);
    QCOMPARE(f.booked(QStringLiteral("BILL <> 12")), others);

    const QString verb = arguments.first();
    // What follows reads the output and the traces of a verb that succeeded, so the failing rows
    // end here.
    if (exitCode != 0)
        return;
    if (verb == QLatin1String("bills")) {
        const QJsonArray list = QJsonDocument::fromJson(run.out.toUtf8()).array();
        QCOMPARE(list.size(), 3);
        const QJsonObject first = list.first().toObject();
        QCOMPARE(first.value("adisyon").toString(), QStringLiteral("13"));
        QCOMPARE(first.value("islem").toString(), QStringLiteral("NAKIT"));
        // The numbers are expected as JSON strings. toString() gives an empty string for a JSON
        // number, so a change of type in the output fails here.
        QCOMPARE(first.value("tutar").toString(), QStringLiteral("288"));
        QCOMPARE(first.value("ind").toString(), QStringLiteral("32"));
        QCOMPARE(first.value("tarih").toString(), QStringLiteral("2024-05-03"));
        QCOMPARE(first.value("zaman").toString(), QStringLiteral("2024-05-03 21:15:40"));
        QCOMPARE(first.value("hall_name").toString(), Hall);
        QCOMPARE(first.value("masa").toString(), QStringLiteral("4"));
        QCOMPARE(list.at(2).toObject().value("islem").toString(), QStringLiteral("KREDI KARTI"));
    } else if (verb == QLatin1String("cancel-bill")) {
        QVERIFY(f.booked(QStringLiteral("BILL = 12")).isEmpty());
        QCOMPARE(audit(db), QStringList{"Adisyon Iptal|Ads: 12|SALON|3|Yönetici|Yönetici|410|12|"
                                        "Ads: 12Cari: SALON"});
    } else if (verb == QLatin1String("correct-bill")) {
        QCOMPARE(rows(db, QStringLiteral("SELECT Q_odemetipi FROM Q_kasa_detay WHERE ADEGIS = 12 "
                                         "ORDER BY KAYIT_NO")),
                 QStringList({"YEMEK KARTI", "KREDI KARTI"}));
        QCOMPARE(audit(db).size(), 1);
        // The name comes from the code sent on standard input, 1111, and stands in both name
        // columns; the amount is the corrected part, 200.
        QVERIFY(audit(db).first().contains(QStringLiteral("|Kasiyer Ayşe|Kasiyer Ayşe|200|12|")));
    } else if (verb == QLatin1String("bill-copy")) {
        const QByteArray printed = fileBytes(QDir(f.scratch.dir()).filePath(port));
        QVERIFY(printed.contains("Kirmizi Sarap (Kadeh   1"));
        QVERIFY(printed.contains("   GENEL   TOPLAM  : "));
        // The program, too, must leave the same bytes in the work file as it sent to the printer.
        QCOMPARE(fileBytes(QDir(f.scratch.dir()).filePath(voids::BillCopyFile)), printed);
    }
}

QTEST_MAIN(ClosedBillsTest)
#include "tst_closed_bills.moc"
