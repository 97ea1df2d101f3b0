// The page printers' bills byte for byte (the second sheet when the items overflow the
// first, the totals at a fixed line), and their paced writing: line by line to a file with a
// stop at the sheet marker, a sheet per job over TCP, and a stop at the first failure.
#include "billing/paced_print.h"
#include "billing/page_layouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrano;
using namespace kavrano::billing;
using namespace std::chrono_literals;

namespace {

// Passed explicitly to pageBillLines(), so these tests do not depend on the default locale of the
// machine.
const QLocale turkish(QLocale::Turkish, QLocale::Turkey);

// The parsed result is dereferenced without a check, so pass only well-formed numbers, written
// with a decimal point.
Decimal dec(const char *text) {
    return *Decimal::fromString(QString::fromLatin1(text));
}

QByteArray sp(int count) {
    return QByteArray(count, ' ');
}

QByteArray lines(std::initializer_list<QByteArray> list) {
    QByteArray out;
    for (const QByteArray &line : list)
        out += line + "\r\n";
    return out;
}

// An empty line repeated n times gives n blank lines, and a count of 0 gives nothing. The expected
// forms use this for the gap above the totals.
QByteArray repeated(const QByteArray &line, int times) {
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += line + "\r\n";
    return out;
}

// This heading is 41 columns wide, while the item lines end in column 34, so its titles do not
// line up with the right edges of the figures.
const QByteArray header = "URUN ADI" + sp(10) + "ADET" + sp(14) + "TUTAR";
const QByteArray divider = "------------------- ---- ----------";
const QByteArray serviceDivider = "-------------------   ----          ------";

// What the bills here have in common. The number 17 is set and switched on, yet only layout 4 is
// expected to print it, as "Adisyon: 17".
BillData baseBill() {
    BillData bill;
    bill.hall = QStringLiteral("SALON");
    bill.table = QStringLiteral("5");
    bill.tableCaption = QStringLiteral("Pencere");
    bill.billNumber = QStringLiteral("17");
    bill.printBillNumber = true;
    bill.waiter = QStringLiteral("Garson Işıl");
    bill.cashier = QStringLiteral("Kasiyer Ayşe");
    bill.date = QStringLiteral("03.05.2024");
    bill.time = QStringLiteral("19:45:10");
    return bill;
}

// Three lines (a long name, Turkish letters, a fractional quantity), a customer, a discount
// and a service: the counter starts at 4.
BillData chargedBill() {
    // The sums can be followed by hand: 170 + 1234.5 + 37.5 = 1442; less 10 percent, 144.2, leaves
    // 1297.8; 5 percent service adds 64.89 and gives 1362.69.
    BillData bill = baseBill();
    bill.covers = dec("2");
    bill.customer = BillCustomer{QStringLiteral("Ahmet Yılmaz"), QString(), QString()};
    bill.lines = {
        {QStringLiteral("Mercimek Çorbası"), dec("2"), dec("85"), dec("170")},
        {QStringLiteral("Karışık Izgara Tabağı Özel"), dec("1"), dec("1234.5"), dec("1234.5")},
        {QStringLiteral("Çay"), dec("1.5"), dec("25"), dec("37.5")}};
    bill.total = dec("1442");
    bill.discountPercent = dec("10");
    bill.discount = dec("144.2");
    bill.servicePercent = dec("5");
    bill.subtotal = dec("1362.69");
    return bill;
}

// `count` teas and no charges at all.
BillData teas(int count) {
    // With n teas the total is 25 x n, for example 500 for 20. Having no charges, these bills
    // start the line counter at 6 instead of 4.
    BillData bill = baseBill();
    bill.covers = dec("4");
    for (int i = 0; i < count; ++i)
        bill.lines.append({QStringLiteral("Çay"), dec("1"), dec("25"), dec("25")});
    bill.total = bill.subtotal = Decimal(25 * count);
    return bill;
}

// Names are cut at 19 characters, quantities end in column 24 and amounts in column 34. A fraction
// grows to the left, so "1,5" has 18 spaces before it where the single digit of `tea` has 20.
const QByteArray chargedItems = lines({"Mercimek Corbasi" + sp(7) + "2" + sp(4) + "170,00",
                                       "Karisik Izgara Taba" + sp(4) + "1" + sp(2) + "1.234,50",
                                       "Cay" + sp(18) + "1,5" + sp(5) + "37,50"});
// The block starts with the divider, which layout 2 has to cut off and print itself, because its
// own "Toplam" line belongs in between. The service line shows the rate, 5,00, and not the amount
// of 64,89.
const QByteArray chargedTotals = lines(
    {divider, "  Indirim %10,00 :  " + sp(8) + "144,20", "  Servis %       : " + sp(11) + "5,00",
     serviceDivider, "\x1B!\x11", "   GENEL   TOPLAM  : " + sp(12) + "1.362,69", "\x1B!\x0E"});
// Has no line end of its own; repeated() adds it.
const QByteArray tea = "Cay" + sp(20) + "1" + sp(5) + "25,00";

// A file that is missing or cannot be opened reads as empty, so it shows up as a failed comparison
// and not as a crash.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Cuts after each CR LF and leaves it on the line, so joining the pieces gives the input back:
// "a\r\nb\r\n" becomes two entries of three bytes. The input must end in CR LF, because the cut is
// taken two bytes past the break that was found.
QList<QByteArray> split(const QByteArray &bytes) {
    QList<QByteArray> out;
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype end = bytes.indexOf("\r\n", from) + 2;
        out.append(bytes.mid(from, end - from));
        from = end;
    }
    return out;
}

// Three lines, the marker, two lines.
const QList<QByteArray> twoSheets =
    split(lines({"first", "second", "third", PaperMarker, "fourth", "fifth"}));

} // namespace

// Two subjects in one class. pageBillLines() turns a bill into a list of lines, which is checked
// as bytes and by the position of the totals. PacedPrint then writes such a list: start() goes as
// far as the sheet marker and emits paperNeeded, resume() carries on, and finished reports success
// or the error text. The writing tests use a short made-up list, so they do not depend on the
// layouts.
class PageLayoutsTest : public QObject {
    Q_OBJECT
private slots:
    void golden_data();
    void golden();
    void totalsAtFixedLine_data();
    void totalsAtFixedLine();
    void pacedToFile();
    void stopsAtFirstFailure();
    void sheetPerJobOverTcp();
};

void PageLayoutsTest::golden_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<BillData>("bill");
    QTest::addColumn<QByteArray>("expected");

    // The counter starts at 4 and three items take it to 7, so 25 - 7 = 18 blank lines follow and
    // the totals begin at their fixed place. The divider at the head of chargedTotals is skipped
    // by its length plus the two bytes of CR LF.
    QTest::newRow("starsp298, charges")
        << 2 << chargedBill()
        << lines({"\x1B!\x0A", "P.O.S. : SALON Masa: 5", "", "Tarih  : 03.05.2024   19:45:10",
                  "Garson : Garson Isil Kuver: 2", "Cari Hesap: Ahmet Yilmaz", header, "", "", "",
                  "", ""}) +
               chargedItems + repeated("", 25 - 7) +
               lines({divider, "  Toplam        :  " + sp(6) + "1.442,00"}) +
               chargedTotals.mid(divider.size() + 2) +
               lines({"             Tesekkur Ederiz",
                      "\x1B"
                      "e5",
                      "\x1B", ""});

    // The same bill on the other layout: totals at 21 instead of 25, hence 14 blanks, a divider
    // under the heading, and neither a "Toplam" line nor the closing thanks.
    QTest::newRow("epsonyazici, charges")
        << 4 << chargedBill()
        << lines({"P.O.S. : SALON Masa: 5", "Adisyon: 17", "", "Tarih  : 03.05.2024   19:45:10",
                  "Garson : Garson Isil Kuver: 2", "Cari Hesap: Ahmet Yilmaz", header, divider, "",
                  "", "", "", ""}) +
               chargedItems + repeated("", 21 - 7) + chargedTotals +
               lines({"\x1B"
                      "e5",
                      "\x1B"});

    // 20 items and no charges take the counter to 26: the first sheet ends with its total.
    QTest::newRow("starsp298, second sheet")
        << 2 << teas(20)
        << lines({"\x1B!\x0A", "P.O.S. : SALON Masa: 5", "", "Tarih  : 03.05.2024   19:45:10",
                  "Garson : Garson Isil Kuver: 4", header, "", "", "", "", ""}) +
               repeated(tea, 20) +
               lines({divider, "   Sayfa Toplam  : " + sp(6) + "500,00", "0x030", "", "", "", "",
                      "Tarih/Saat   : 03.05.2024  / 19:45:10",
                      "Kasiyer : Kasiyer Ay\xFE"
                      "e",
                      "Garson  : Garson IsilP.O.S:SALON", "Masa:5--Pencere", "", header, divider}) +
               repeated("", 25 - 13) +
               lines({divider, "\x1B!\x11", "   GENEL   TOPLAM  : " + sp(14) + "500,00",
                      "\x1B!\x0E", "             Tesekkur Ederiz",
                      "\x1B"
                      "e5",
                      "\x1B", ""});

    // 13 items reach 19, where the Epson form is full.
    BillData epsonTeas = teas(13);
    // Without the number the "Adisyon" line is left out of the heading, as the expected bytes
    // below show.
    epsonTeas.printBillNumber = false;
    // The first sheet closes with an "Ara Toplam" of 325,00, where layout 2 writes "Sayfa Toplam".
    // The second sheet counts from 13, so 21 - 13 = 8 blanks lead to the grand total.
    QTest::newRow("epsonyazici, second sheet")
        << 4 << epsonTeas
        << lines({"P.O.S. : SALON Masa: 5", "", "Tarih  : 03.05.2024   19:45:10",
                  "Garson : Garson Isil Kuver: 4", header, divider, "", "", "", "", ""}) +
               repeated(tea, 13) +
               lines({divider, "   Ara Toplam  : " + sp(6) + "325,00", "0x030", "", "", "", "", "",
                      "", "Tarih/Saat   : 03.05.2024/19:45:10",
                      "Kasiyer Ismi : Kasiyer Ay\xFE"
                      "e",
                      "", header, divider}) +
               repeated("", 21 - 13) +
               lines({divider, "\x1B!\x11", "   GENEL   TOPLAM  : " + sp(14) + "325,00",
                      "\x1B!\x0E",
                      "\x1B"
                      "e5",
                      "\x1B"});
}

void PageLayoutsTest::golden() {
    QFETCH(int, layout);
    QFETCH(BillData, bill);
    QFETCH(QByteArray, expected);
    const QList<QByteArray> printed = pageBillLines(layout, bill, turkish);
    QCOMPARE(joinedLines(printed), expected);
    // Joined bytes cannot show where one entry ends and the next begins. This count makes sure
    // that the marker is an entry of its own, which is how the paced writer is given it in
    // twoSheets.
    QCOMPARE(printed.count(QByteArray("0x030\r\n")), expected.count("\r\n0x030\r\n"));
}

// Tests both sides of the overflow limit on each layout. The counter starts at 6: layout 2 still
// fits 15 items (21) but not 16 (22), and layout 4 fits 12 (18) but not 13 (19).
void PageLayoutsTest::totalsAtFixedLine_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("secondSheet");
    QTest::addColumn<int>("totalsLine"); // index of the divider above the totals

    // Before the items: opening bytes (2 only), P.O.S., empty, date, waiter, header, the
    // divider (4 only), five empty lines; then 19 (2) or 15 (4) lines to the totals.
    for (int items : {1, 15})
        QTest::addRow("starsp298, %d items", items) << 2 << items << false << 11 + 19;
    // The -1 is never compared, as the position of the totals is checked only for bills of one
    // sheet.
    QTest::addRow("starsp298, 16 items") << 2 << 16 << true << -1;
    for (int items : {1, 12})
        QTest::addRow("epsonyazici, %d items", items) << 4 << items << false << 11 + 15;
    QTest::addRow("epsonyazici, 13 items") << 4 << 13 << true << -1;
}

void PageLayoutsTest::totalsAtFixedLine() {
    QFETCH(int, layout);
    QFETCH(int, items);
    QFETCH(bool, secondSheet);
    QFETCH(int, totalsLine);
    BillData bill = teas(items);
    // An extra "Adisyon" line on layout 4 would push the totals down by one and spoil the fixed
    // index.
    bill.printBillNumber = false;
    const QList<QByteArray> printed = pageBillLines(layout, bill, turkish);
    QCOMPARE(printed.contains(QByteArray("0x030\r\n")), secondSheet);
    // Layout 4 also prints a divider under its heading, so the search runs from the end. Without
    // charges, the last divider is the one above the totals.
    if (!secondSheet)
        QCOMPARE(printed.lastIndexOf(divider + "\r\n"), qsizetype(totalsLine));
}

void PageLayoutsTest::pacedToFile() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lpt.txt"));
    PacedPrint job(PrinterPort::resolve(path, QString()), twoSheets);
    // Long enough to measure: the two pauses after resume() have to show up as at least 40 ms
    // below.
    job.setLinePause(20ms);
    // The spies are attached before start(), so no signal can be missed.
    QSignalSpy paper(&job, &PacedPrint::paperNeeded);
    QSignalSpy finished(&job, &PacedPrint::finished);

    job.start();
    QVERIFY(!QFile::exists(path)); // nothing written before the event loop turns
    QTRY_COMPARE(paper.size(), 1);
    // Four entries, not three: the marker itself is written too, and the stop comes after it.
    const QByteArray firstSheet = joinedLines(twoSheets.mid(0, 4));
    QCOMPARE(fileBytes(path), firstSheet);
    // 100 ms is five line pauses, so a job that went on by its timer alone would have written more
    // by now.
    QTest::qWait(100); // waits for the paper, however long
    QCOMPARE(fileBytes(path), firstSheet);
    QVERIFY(finished.isEmpty());

    QElapsedTimer clock;
    clock.start();
    job.resume();
    QTRY_COMPARE(finished.size(), 1);
    // A pause after the marker and after the fourth line.
    QVERIFY2(clock.elapsed() >= 40, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(fileBytes(path), joinedLines(twoSheets));
    // Still one request: the end of the last sheet does not ask for paper.
    QCOMPARE(paper.size(), 1);
}

// Covers a failure in the middle of a job and one at the very beginning. Both must report finished
// exactly once, or with nothing written, and with a text that names the port.
void PageLayoutsTest::stopsAtFirstFailure() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lpt.txt"));
    PacedPrint job(PrinterPort::resolve(path, QString()), twoSheets);
    job.setLinePause(1ms);
    QSignalSpy paper(&job, &PacedPrint::paperNeeded);
    QSignalSpy finished(&job, &PacedPrint::finished);
    job.start();
    QTRY_COMPARE(paper.size(), 1);

    // The device goes away while the paper is changed.
    QVERIFY(QFile::remove(path));
    // Removing the file would not be enough, since a missing file is simply created, as at the
    // start of the job. A directory of the same name cannot be opened for writing.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("lpt.txt")));
    job.resume();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QVERIFY2(finished.first().at(1).toString().contains(path),
             qPrintable(finished.first().at(1).toString()));
    // Three lines and the marker count as written; the line that failed does not.
    QCOMPARE(job.written(), 4);
    // Twenty times the line pause, enough for a job that kept trying to report a second time.
    QTest::qWait(20);
    QCOMPARE(finished.size(), 1);

    // A printer that cannot be reached fails before anything is written.
    PacedPrint unreachable(PrinterPort::resolve(QStringLiteral("127.0.0.1:1"), QString()),
                           twoSheets);
    // The address is on this machine, at a port where normally nothing listens, so the connection
    // is refused without a real printer or network.
    QSignalSpy failed(&unreachable, &PacedPrint::finished);
    QSignalSpy noPaper(&unreachable, &PacedPrint::paperNeeded);
    unreachable.start();
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toBool(), false);
    QVERIFY(failed.first().at(1).toString().contains(QStringLiteral("127.0.0.1:1")));
    QCOMPARE(unreachable.written(), 0);
    QVERIFY(noPaper.isEmpty());
}

void PageLayoutsTest::sheetPerJobOverTcp() {
    // Declared before the server, so it is destroyed after it. The sockets belong to the server,
    // and their handlers write into this list by reference.
    QList<QByteArray> jobs;
    QTcpServer server;
    // Port 0 lets the system choose a free port, so parallel test runs do not collide;
    // serverPort() gives the number below.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // Each connection gets its own entry, so the size of the list is the number of jobs. The
    // handler keeps the index and not a reference to the entry, because a later append may move
    // the entries in memory.
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        const qsizetype index = jobs.size();
        jobs.append(QByteArray());
        connect(socket, &QTcpSocket::readyRead, socket,
                [&, socket, index] { jobs[index] += socket->readAll(); });
    });
    PacedPrint job(
        PrinterPort::resolve(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), QString()),
        twoSheets);
    // Over TCP the job is not paced line by line: a whole sheet goes out at once, which is why no
    // line pause is set here.
    QVERIFY(!job.linePaced());
    QSignalSpy paper(&job, &PacedPrint::paperNeeded);
    QSignalSpy finished(&job, &PacedPrint::finished);
    job.start();
    QTRY_COMPARE(paper.size(), 1);
    QTRY_COMPARE(jobs.size(), 1);
    // The bytes may arrive in several pieces, so the comparison is retried until the sheet is
    // complete.
    QTRY_COMPARE(jobs.first(), joinedLines(twoSheets.mid(0, 4)));
    job.resume();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    // A second connection must appear after resume(): the next sheet is a new job and does not
    // continue the first.
    QTRY_COMPARE(jobs.size(), 2);
    QTRY_COMPARE(jobs.last(), joinedLines(twoSheets.mid(4)));
}

// No windows are needed, but the application object is: pauses, sockets and the QTRY checks all
// run on its event loop.
QTEST_GUILESS_MAIN(PageLayoutsTest)
#include "tst_page_layouts.moc"
