// The cashier report and the cash reports: the printed report byte for byte against golden
// files (one business day with returns, expenses, credits, discounts, cancelled bills, unpaid
// and complimentary items, cash and card payments; and an empty period), the rows each report
// selects, every template laid out over an empty and a filled database with the totals the
// rows give, and kavranoctl cashier-report.
//
// Golden files under golden/ are written by hand from the line layout: one line per printed
// line, UTF-8 text that the printer receives in windows-1254, and "{1B 21 0E}" for a line of
// raw bytes.
#include "cash/cash_reports.h"
#include "cash/cashier_report.h"
#include "common/database.h"
#include "common/decimal.h"
#include "reports/report_engine.h"
#include "tests/fixtures/closed_bill_rows.h"
#include "tests/fixtures/command_line.h"
#include "tests/fixtures/golden_bytes.h"
#include "tests/fixtures/scratch_database.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>

using namespace kavrano;
using namespace kavrano::cash;
using namespace kavrano::reports;
using db::Engine;

namespace {

// A fixed date, so the printed bytes and the selected rows do not depend on the day the tests run.
// Next, Shift and CashRows are built from it and must stay below it, since globals in one file are
// initialised from top to bottom.
const QDate Day(2024, 3, 1);
const QDate Next = Day.addDays(1);
// The screen's business day: 07:00:00 to 05:00:00 of the next day.
const ReportPeriod Shift{Day, QTime(7, 0), Next, QTime(5, 0)};
// The time of printing is passed in and not read from the clock; otherwise the printout could not
// match a golden file.
const QDateTime PrintedAt(QDate(2024, 3, 2), QTime(5, 10, 30));

// Gives the day part of a row. The time of day goes into a column of its own, so a row's moment is
// made of two columns.
QVariant when(const QDate &date) { return db::dateTimeText(date); }

// GOLDEN_DIR has to be defined by the build as a string literal, because it is joined to "/" at
// compile time.
QByteArray golden(const QString &name) {
    return test::goldenBytes(QStringLiteral(GOLDEN_DIR "/") + name);
}

// Where two byte strings part, for a readable failure.
QString firstDifference(const QByteArray &actual, const QByteArray &expected) {
    // Both texts are cut at LF, so a CR stays at the end of its piece and a missing one shows up
    // as a difference.
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i)
        if (a.value(i) != e.value(i))
            return QStringLiteral("line %1: got \"%2\", expected \"%3\"")
                .arg(i + 1)
                .arg(QString::fromLatin1(a.value(i).toHex(' ')),
                     QString::fromLatin1(e.value(i).toHex(' ')));
    return {};
}

// One row of the cash table. fillDay stores these rows and shiftSum adds up the same ones, so
// expected sums follow when a row is changed, though the golden files and the fixed figures in
// verb do not.
struct CashRow {
    const char *desk;
    QDate date;
    const char *time;
    const char *type;
    double debit, credit;
    const char *detail;
    int place; // CARIHESAP_ID of an expense; 0 = none
    const char *other; // AADI
    int bill;          // ADEGIS: the bill a payment belongs to
    // Set by hand and not worked out from date and time, so that the expected sums do not repeat
    // the selection being tested.
    bool inShift;
};

// In the shift the credits are 100, 150, 100, 30, 80, 50 and 60, together 570, or 490 without the
// 80 of KREDI; the one debit is 40. The rows of 1000 and 2000 lie an hour before the start and an
// hour and a half after the end, so a wrong boundary shows at once in the sums.
const CashRow CashRows[] = {
    {"Merkez Kasa", Day, "12:00:00", "NAKIT", 0, 100, "Adisyon", 0, "", 1, true},
    {"Merkez Kasa", Day, "13:30:00", "KREDI KARTI", 0, 150, "Adisyon", 0, "", 2, true},
    {"Merkez Kasa", Day, "13:30:00", "NAKIT", 0, 100, "Adisyon", 0, "", 2, true},
    {"Merkez Kasa", Day, "14:00:00", "YEMEK CEKI", 0, 30, "Adisyon", 0, "", 8, true},
    {"Merkez Kasa", Day, "20:00:00", "KREDI", 0, 80, "Adisyon", 0, "", 3, true},
    {"Merkez Kasa", Day, "15:00:00", "NAKIT", 40, 0, "Ekmek alımı", 5, "Market", 0, true},
    {"Merkez Kasa", Day, "18:00:00", "NAKIT", 0, 50, "Tahsilat", 0, "Ahmet Yılmaz", 0, true},
    {"Bar Kasa", Next, "01:30:00", "NAKIT", 0, 60, "Adisyon", 0, "", 6, true},
    {"Merkez Kasa", Day, "06:00:00", "NAKIT", 0, 1000, "Adisyon", 0, "", 7, false},
    {"Merkez Kasa", Next, "06:30:00", "NAKIT", 0, 2000, "Adisyon", 0, "", 9, false},
};

// The shift's money, summed here from the rows above.
Decimal shiftSum(bool credit, bool withAccountCredit) {
    // qstrcmp compares the whole word, so leaving out KREDI still keeps KREDI KARTI:
    // shiftSum(true, false) is 490 and shiftSum(true, true) is 570.
    Decimal sum;
    for (const CashRow &r : CashRows)
        if (r.inShift && (withAccountCredit || qstrcmp(r.type, "KREDI") != 0))
            sum += *Decimal::fromDouble(credit ? r.credit : r.debit);
    return sum;
}

// Fills an empty database with one business day. The same bills appear as cash rows, closed bills
// and product movements, so an amount changed in one place usually has to be changed in the others
// and in the golden file.
void fillDay(const QSqlDatabase &db) {
    // YEMEK CEKI is the one type marked as a receipt type (FIS). The cashier's list leaves such
    // types out, which is where the 30 subtracted in deskSumsWithAndWithoutCredit comes from.
    for (const auto &[type, receipt] : {std::pair{"NAKIT", false}, {"KREDI KARTI", false},
                                        {"KREDI", false}, {"YEMEK CEKI", true}})
        db::insertRow(db, QStringLiteral("Q_odemetipi"),
                      {{QStringLiteral("odemetipi"), QString::fromLatin1(type)},
                       {QStringLiteral("FIS"), receipt}});
    for (const char *desk : {"Merkez Kasa", "Bar Kasa"})
        db::insertRow(db, QStringLiteral("Q_Kasa"),
                      {{QStringLiteral("KASAADI"), QString::fromLatin1(desk)},
                       {QStringLiteral("ACIKLAMA"), QStringLiteral("Kasa")}});
    // Key of the cash row of the collection, needed below to tie the account's row to it.
    qint64 collection = 0;
    for (const CashRow &r : CashRows) {
        // Detail and name are read as UTF-8 because they contain Turkish letters; desk, time and
        // type are plain ASCII, for which Latin-1 is enough.
        db::Binds row{{QStringLiteral("HESADI"), QString::fromLatin1(r.desk)},
                      {QStringLiteral("Tarih"), when(r.date)},
                      {QStringLiteral("Saat"), QString::fromLatin1(r.time)},
                      {QStringLiteral("Q_odemetipi"), QString::fromLatin1(r.type)},
                      {QStringLiteral("Borc"), r.debit},
                      {QStringLiteral("Alacak"), r.credit},
                      {QStringLiteral("Detay"), QString::fromUtf8(r.detail)},
                      {QStringLiteral("AADI"), QString::fromUtf8(r.other)},
                      {QStringLiteral("ADEGIS"), r.bill}};
        // A row without an expense place leaves the column out, so it keeps its default instead of
        // pointing to place 0.
        if (r.place)
            row.insert(QStringLiteral("CARIHESAP_ID"), r.place);
        if (qstrcmp(r.detail, "Tahsilat") == 0)
            row.insert(QStringLiteral("AHESAP"), QStringLiteral("C1"));
        db::insertRow(db, QStringLiteral("Q_kasa_detay"), row);
        // Read straight after the insert, while the new row still has the highest key; one row
        // later the maximum would belong to another payment.
        if (qstrcmp(r.detail, "Tahsilat") == 0)
            collection = db::scalar(db, QStringLiteral("select max(KAYIT_NO) from Q_kasa_detay"))
                             .toLongLong();
    }

    // The account's side: the collection above, and the credit of bill 3.
    db::insertRow(db, QStringLiteral("Q_Customer_details"),
                  {{QStringLiteral("CARIHESAP_ID"), collection},
                   {QStringLiteral("HESNO"), QStringLiteral("C1")},
                   {QStringLiteral("HESADI"), QStringLiteral("Ahmet Yılmaz")},
                   {QStringLiteral("Tarih"), when(Day)},
                   {QStringLiteral("Saat"), QStringLiteral("18:00:00")},
                   {QStringLiteral("Q_odemetipi"), QStringLiteral("NAKIT")},
                   {QStringLiteral("Detay"), QStringLiteral("Tahsilat")},
                   {QStringLiteral("Borc"), 0},
                   {QStringLiteral("Alacak"), 50}});
    // The account's side of bill 3: its number in ads, the 80 as debit and the discount of 5, the
    // same figures as in the closed bill below.
    db::insertRow(db, QStringLiteral("Q_Customer_details"),
                  {{QStringLiteral("HESNO"), QStringLiteral("C1")},
                   {QStringLiteral("HESADI"), QStringLiteral("Ahmet Yılmaz")},
                   {QStringLiteral("Tarih"), when(Day)},
                   {QStringLiteral("Saat"), QStringLiteral("20:00:00")},
                   {QStringLiteral("Q_odemetipi"), QStringLiteral("KREDI")},
                   {QStringLiteral("Detay"), QStringLiteral("KREDI")},
                   {QStringLiteral("ads"), 3},
                   {QStringLiteral("Borc"), 80},
                   {QStringLiteral("Alacak"), 0},
                   {QStringLiteral("indirim"), 5}});

    // clang-format off
    test::addClosedBills(db, {
        {1, "NAKIT", Day, "12:00:00", 100, 10, 0, 20, 2, {}, "Salon", "Ayşe", "", ""},
        {2, "KREDI KARTI", Day, "13:30:00", 150, 0, 25, 40, 4, {}, "Salon", "Ayşe", "", ""},
        {2, "NAKIT", Day, "13:30:00", 100, 0, 0, 0, 0, {}, "Salon", "Ayşe", "", ""},
        {3, "KREDI", Day, "20:00:00", 80, 5, 0, 0, 0, {}, "Salon", "Ayşe", "", ""},
        {4, "IKRAM", Day, "21:00:00", 40, 0, 0, 0, 0, {}, "Salon", "Ayşe", "", ""},
        {5, "ODENMEZ", Day, "22:00:00", 30, 0, 0, 0, 0, {}, "Salon", "Ayşe", "", ""},
        {6, "NAKIT", Next, "01:30:00", 60, 0, 0, 10, 1, {}, "Bahçe", "Ayşe", "", ""},
        {7, "NAKIT", Day, "06:00:00", 1000, 100, 50, 90, 9, {}, "Salon", "Ayşe", "", ""},
    });

    // Bill numbers and times repeat those of the closed bills. For bill 2 the 160 and 90 make up
    // the 250 that was paid as 150 by card and 100 in cash. Kuzu Eti moves 0.4 without any money,
    // and bill 7 lies before the shift, so its 25 portions must not be counted.
    test::addProductMovements(db, {
        {1, "Satış", Day, "12:00:00", "K1", "Kebap", "Ana Yemek", 2, 40, 80, true, {}, {}, "", "",
            "Salon"},
        {1, "Satış", Day, "12:00:00", "I1", "Ayran", "Soğuk", 2, 15, 30, true, {}, {}, "", "",
            "Salon"},
        {1, "Satış", Day, "12:00:00", "ET", "Kuzu Eti", "Et", 0.4, 0, 0, false, {}, {}, "", "",
            "Salon"},
        {2, "Satış", Day, "13:30:00", "K1", "Kebap", "Ana Yemek", 4, 40, 160, true, {}, {}, "", "",
            "Salon"},
        {2, "Satış", Day, "13:30:00", "R1", "Rakı Çift", "Alkol", 1, 90, 90, true, {}, {}, "", "",
            "Salon"},
        {3, "Satış", Day, "20:00:00", "K1", "Kebap", "Ana Yemek", 2, 40, 80, true, {}, {}, "", "",
            "Salon"},
        {4, "IKRAM", Day, "21:00:00", "I1", "Ayran", "Soğuk", 4, 10, 40, true, {}, {}, "", "",
            "Salon"},
        {5, "ODENMEZ", Day, "22:00:00", "K1", "Kebap", "Ana Yemek", 1, 30, 30, true, {}, {}, "",
            "", "Salon"},
        {6, "Satış", Next, "01:30:00", "R1", "Rakı Çift", "Alkol", 1, 90, 90, true, {}, {}, "", "",
            "Salon"},
        {7, "Satış", Day, "06:00:00", "K1", "Kebap", "Ana Yemek", 25, 40, 1000, true, {}, {}, "",
            "", "Salon"},
    });
    // clang-format on

    // Returns on either side of the shift's ends; the one after midnight is the shift's.
    const struct {
        // A return keeps its amount inside the note, as in "Ara: 120", and has a total of 0. The
        // cancelled bill has its 45 in total and its number in the product's place.
        QDate day;
        const char *time;
        const char *reason, *product;
        double quantity, total;
        const char *note;
    } voids[] = {
        {Day, "06:00:00", "Iade", "Çorba", 1, 0, "Ara: 20 Erken"},
        {Day, "14:00:00", "Iade", "Kebap", 1, 0, "Ara: 120 Soğumuş"},
        {Next, "01:00:00", "Iade", "Ayran", 2, 0, "Ara: 60 Yanlış"},
        {Next, "06:00:00", "Iade", "Kebap", 3, 0, "Ara: 40 Geç"},
        {Day, "16:00:00", "Adisyon Iptal", "Ads: 9", 0, 45, ""},
    };
    // Waiter, user, hall and table are the same for all rows, so they differ in nothing but
    // moment, reason, product, quantity, total and note.
    for (const auto &v : voids)
        db::insertRow(db, QStringLiteral("Q_bugs"),
                      {{QStringLiteral("GUN"), when(v.day)},
                       {QStringLiteral("ZAMAN"), QString::fromLatin1(v.time)},
                       {QStringLiteral("garson"), QStringLiteral("Mehmet")},
                       {QStringLiteral("username"), QStringLiteral("Ayşe")},
                       {QStringLiteral("hall_name"), QStringLiteral("Salon")},
                       {QStringLiteral("masa"), QStringLiteral("7")},
                       {QStringLiteral("sebep"), QString::fromLatin1(v.reason)},
                       {QStringLiteral("URUN_ADI"), QString::fromUtf8(v.product)},
                       {QStringLiteral("ADET"), v.quantity},
                       {QStringLiteral("total"), v.total},
                       {QStringLiteral("adisyon"), 9},
                       {QStringLiteral("deta"), QString::fromUtf8(v.note)}});

    // The captions and the printer port belong to the hall. The empty case of printsTheShift does
    // not call fillDay and adds a hall of its own, without captions.
    db::insertRow(db, QStringLiteral("Q_Admin"),
                  {{QStringLiteral("hall_name"), QStringLiteral("Salon")},
                   {QStringLiteral("caption1"), QStringLiteral("Kavrano Lokantası")},
                   {QStringLiteral("caption2"), QStringLiteral("Bağdat Cad. Kadıköy")},
                   {QStringLiteral("which_port"), QStringLiteral("yazici.prn")}});
}

// Returns a reference into sets, so the caller has to keep its DataSets in a variable. With no
// such set there is nothing to refer to, and qFatal ends the whole program rather than failing one
// test.
const DataSet &set(const DataSets &sets, const char *name) {
    const DataSet *found = sets.find(QString::fromLatin1(name));
    if (!found)
        qFatal("no row set %s", name);
    return *found;
}

// Adds up one column in Decimal and not in double, so the results can be compared exactly. No rows
// give the starting value of an empty sum.
Decimal total(const DataSet &rows, const char *field) {
    Decimal sum;
    const int column = rows.column(QString::fromLatin1(field));
    for (const QVariantList &row : rows.rows)
        sum += Decimal::fromVariantOr(row.value(column));
    return sum;
}

// One text per row, in row order and with repeats kept; a test that compares the whole list has to
// sort it first.
QStringList texts(const DataSet &rows, const char *field) {
    QStringList out;
    const int column = rows.column(QString::fromLatin1(field));
    for (const QVariantList &row : rows.rows)
        out << row.value(column).toString();
    return out;
}

// Written in the C locale, the same one initTestCase sets as default, so that the figure can be
// searched for in a laid-out report.
QString amount(Decimal d) { return d.amountText(QLocale::c()); }

} // namespace

class CashierReportTest : public QObject {
    Q_OBJECT

private slots:
    // Amounts are expected with a decimal point, as in "250.00"; under a Turkish default locale,
    // code that formats with the default would write a comma.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // The hall's printer and genel.txt get the same bytes, those of the golden file; with the
    // period's rows on either engine, and with none.
    void printsTheShift_data() {
        // Each engine gets a filled and an empty run. The golden file depends on filled alone, so
        // all engines must print the same bytes.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("goldenFile");
        for (const Engine engine : test::engines())
            for (const bool filled : {true, false})
                QTest::addRow("%s %s", engine == Engine::SQLite ? "sqlite" : "postgresql",
                              filled ? "shift" : "empty")
                    << engine << filled
                    << (filled ? QStringLiteral("genel.txt") : QStringLiteral("genel-bos.txt"));
    }
    // The bytes returned by the print are compared first, where a difference can be shown by line;
    // after that both files must hold exactly those bytes.
    void printsTheShift() {
        QFETCH(Engine, engine);
        QFETCH(bool, filled);
        QFETCH(QString, goldenFile);
        test::ScratchDatabase scratch(engine);
        if (filled) {
            fillDay(scratch.db());
        } else {
            // Even an empty period needs the hall, since its which_port names the file the
            // printout goes to.
            db::insertRow(scratch.db(), QStringLiteral("Q_Admin"),
                          {{QStringLiteral("hall_name"), QStringLiteral("Salon")},
                           {QStringLiteral("which_port"), QStringLiteral("yazici.prn")}});
        }
        // The arguments are hall, cashier, period, program folder and time of printing, in that
        // order. The braces carry no names, so a swap of hall and cashier would still compile.
        const CashierPrint print = printCashierReport(
            scratch.db(), {QStringLiteral("Salon"), QStringLiteral("Ayşe Kaya"), Shift,
                           scratch.dir(), PrintedAt});
        // Checked before the bytes, so that a failed print reports its own message and not a
        // difference in the text.
        QVERIFY2(print.printed.ok, qPrintable(print.printed.message));
        const QByteArray expected = golden(goldenFile);
        QVERIFY2(print.bytes == expected, qPrintable(firstDifference(print.bytes, expected)));
        for (const char *file : {"genel.txt", "yazici.prn"}) {
            QFile written(QDir(scratch.dir()).absoluteFilePath(QLatin1String(file)));
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), expected);
        }
    }

    // A type whose money only came in shows it as its balance.
    void balanceOfATypeIsItsCreditLessDebit() {
        // No database is involved: the figures hold a single set with one row, and the report has
        // to be built although the other sets are absent.
        DataSets figures;
        figures.insert(QStringLiteral("tipler"),
                       {{QStringLiteral("Q_odemetipi"), QStringLiteral("Borc"),
                         QStringLiteral("Alacak")},
                        {{QStringLiteral("NAKIT"), 0, 250}}});
        // The split at LF leaves the CR on each line, which is why the expected texts below end in
        // \r.
        const QList<QByteArray> lines =
            cashierReportBytes({{}, {}, QStringLiteral("Ali"), Shift, PrintedAt}, figures)
                .split('\n');
        // The spaces belong to the check, as they fix the column positions. indexOf gives -1 when
        // no line matches.
        const qsizetype type = lines.indexOf(QByteArray("NAKIT                0.00          250.00\r"));
        QVERIFY(type > 0);
        // The balance follows its type directly. With 0 debit and 250 credit it is 250 and stands
        // in the credit column, with 0.00 left under debit.
        QCOMPARE(lines.value(type + 1), QByteArray("Bakiye               0.00          250.00\r"));
    }

    // Returns count by the moment they were made: the morning before the shift and the
    // morning after it stay out, the night's return after midnight is in.
    void returnsFollowTheMoment_data() { test::addEngineRows(); }
    // Of the four returns in fillDay, the Kebap of 14:00 and the two Ayran of 01:00 lie in the
    // shift, 3 pieces in all. With the Çorba of 06:00 and the three Kebap of the next morning it
    // would be 7.
    void returnsFollowTheMoment() {
        QFETCH(Engine, engine);
        test::ScratchDatabase scratch(engine);
        fillDay(scratch.db());
        const DataSets figures = loadReportData(scratch.db(), cashierFigures(), Shift);
        QStringList products = texts(set(figures, "iades"), "urun_ADI");
        // The order of the rows is not part of the check. Kebap is expected once; a second one
        // would be the return made after the shift.
        products.sort();
        QCOMPARE(products, (QStringList{QStringLiteral("Ayran"), QStringLiteral("Kebap")}));
        QCOMPARE(total(set(figures, "iades"), "adet"), Decimal(3));
    }

    // "Genel İşlemler Raporu" leaves account credit out of the desks; "Kasalar Raporu" keeps
    // it; both sum the shift's rows and nothing else.
    void deskSumsWithAndWithoutCredit_data() { test::addEngineRows(); }
    void deskSumsWithAndWithoutCredit() {
        QFETCH(Engine, engine);
        test::ScratchDatabase scratch(engine);
        fillDay(scratch.db());
        // Uses the proposed period and not Shift, so the sums also prove that defaultPeriod covers
        // the same rows as 07:00 to 05:00 of the next day.
        const ReportPeriod shift = defaultPeriod(Day);
        // The reports are taken by position: 0 is "Genel İşlemler Raporu" and 1 is "Kasalar
        // Raporu". Reordering cashReports() breaks this test.
        const DataSets general = loadReportData(scratch.db(), cashReports().at(0), shift);
        const DataSets desks = loadReportData(scratch.db(), cashReports().at(1), shift);
        // contains compares whole entries of the list, so the KREDI KARTI row does not count as
        // KREDI.
        QVERIFY(!texts(set(general, "genrapx"), "Q_odemetipi").contains(QStringLiteral("KREDI")));
        QVERIFY(texts(set(desks, "kasarapors331"), "Q_odemetipi").contains(QStringLiteral("KREDI")));
        // The expected values are 490 here, then 570 with account credit and 40 for the debits.
        QCOMPARE(total(set(general, "genrapx"), "Alacak"), shiftSum(true, false));
        QCOMPARE(total(set(desks, "kasarapors331"), "Alacak"), shiftSum(true, true));
        QCOMPARE(total(set(desks, "kasarapors331"), "Borc"), shiftSum(false, true));
        // The cashier's list leaves out the receipt types (FIS) as well.
        const DataSets list = loadReportData(scratch.db(), cashierListReport(), Shift);
        // 570 less the 30 paid by YEMEK CEKI leaves 540; the 80 of KREDI stays in.
        QCOMPARE(total(set(list, "msms"), "Alacak"), shiftSum(true, true) - Decimal(30));
    }

    // Every cash and cashier template lays out over an empty database and over the shift,
    // and its grand total is the sum of the rows it was given.
    void templatesLayOut_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("field");
        // Ties each template to the set whose rows it totals and to the column summed. The expense
        // report sums Borc, because expenses are debits; the others sum Alacak.
        const struct {
            QString report, set, field;
        } checks[] = {
            {QStringLiteral("report38"), QStringLiteral("genrapx"), QStringLiteral("Alacak")},
            {QStringLiteral("Quontareport"), QStringLiteral("kasarapors331"), QStringLiteral("Alacak")},
            {QStringLiteral("kasiyertahsilat"), QStringLiteral("kasayertah"), QStringLiteral("Alacak")},
            {QStringLiteral("kasiyermasraf"), QStringLiteral("kasayermas1"), QStringLiteral("Borc")},
            {QStringLiteral("kasiyerbakiye"), QStringLiteral("kasibakiye3"), QStringLiteral("Alacak")},
            {QStringLiteral("kasiyer"), QStringLiteral("msms"), QStringLiteral("Alacak")},
            {QStringLiteral("112013"), QStringLiteral("kasa"), QStringLiteral("Alacak")},
        };
        // Seven templates, each over an empty and a filled database, give 14 runs per engine.
        for (const Engine engine : test::engines())
            for (const auto &c : checks)
                for (const bool filled : {false, true})
                    QTest::addRow("%s %s %s", engine == Engine::SQLite ? "sqlite" : "postgresql",
                                  qPrintable(c.report), filled ? "shift" : "empty")
                        << engine << c.report << filled << c.set << c.field;
    }
    void templatesLayOut() {
        QFETCH(Engine, engine);
        QFETCH(QString, report);
        QFETCH(bool, filled);
        // This variable hides the helper function set() for the rest of the method, which is why
        // the rows are looked up with data.find below.
        QFETCH(QString, set);
        QFETCH(QString, field);
        test::ScratchDatabase scratch(engine);
        if (filled)
            fillDay(scratch.db());
        // The templates have to be in the scratch folder before loadTemplate reads one from there.
        installTemplates(scratch.dir());
        // All reports are collected before a pointer into the list is taken, since appending
        // afterwards could move the elements.
        QList<ReportDefinition> all = cashReports();
        all << cashierListReport() << cashierScreenReport();
        const ReportDefinition *definition = nullptr;
        // Taken by reference, so that definition points at the element in the list and not at a
        // copy that ends with the loop.
        for (const ReportDefinition &d : all)
            if (d.templateName == report)
                definition = &d;
        QVERIFY(definition);
        const Template layout = loadTemplate(templatePath(scratch.dir(), report));
        // The rows are loaded with the layout at hand, and the same layout is then filled with
        // them.
        const DataSets data = loadReportData(scratch.db(), *definition, Shift, nullptr, &layout);
        const QString text = toText(layOut(layout, data));
        const DataSet *rows = data.find(set);
        QVERIFY(rows);
        // Checks both directions: the empty database yields no rows, and the shift yields at least
        // one for each template, so the total below is not trivially zero.
        QCOMPARE(rows->rows.isEmpty(), !filled);
        // Added up from the rows handed to the template and not from CashRows, so this tests the
        // template's own summing. With no rows a total line carrying the zero sum is still
        // expected.
        const QString grand = amount(total(*rows, field.toLatin1().constData()));
        // Looks for the total's label followed by the figure. The figure is escaped because its
        // point would otherwise match any character, and the whitespace around it keeps 490.00
        // from being found inside 1490.00.
        const QRegularExpression line(QStringLiteral("(GENEL TOPLAM|TOPLAM)\\s.*\\s") +
                                      QRegularExpression::escape(grand) + QStringLiteral("(\\s|$)"));
        QVERIFY2(line.match(text).hasMatch(), qPrintable(grand + QStringLiteral("\n") + text));
    }

    // "Ekran" keeps an end at 00:00:00 as midnight; "Listele" and "Yazıcı" read it as 23:59.
    void midnightEnd_data() { test::addEngineRows(); }
    void midnightEnd() {
        QFETCH(Engine, engine);
        test::ScratchDatabase scratch(engine);
        fillDay(scratch.db());
        // The bills of the evening are in, the cash bill of 01:30 after midnight is not.
        const ReportPeriod toMidnight{Day, QTime(7, 0), Next, QTime(0, 0)};
        const DataSets screen = loadReportData(scratch.db(), cashierScreenReport(), toMidnight);
        // The bills up to 22:00 are 100, 150, 100, 80, 40 and 30, which make 500. The 1000 of
        // 06:00 and the 60 of 01:30 stay out.
        QCOMPARE(total(set(screen, "salonni"), "tutar"), Decimal(500));
        // The second cell of the first row holds the end of the period as text and must still read
        // midnight, not 23:59.
        QCOMPARE(set(screen, "xxx").rows.value(0).value(1).toString(),
                 QStringLiteral("02.03.2024 00:00:00"));
        // Taken literally, this end would lie seven hours before the start on the same day. Read
        // as 23:59 it comes after the start, so the period is accepted.
        const auto printed = checkedPeriod(Day, QTime(7, 0), Day, QTime(0, 0));
        QVERIFY(printed.ok());
        QCOMPARE(printed.value->endTime, QTime(23, 59));
        // Here the end lies on the day before the start, so the period is refused with a message;
        // verb expects the same text from the command.
        QCOMPARE(checkedPeriod(Next, QTime(7, 0), Day, QTime(5, 0)).refusal->content,
                 QStringLiteral("Başlangıç Tarihi Bitiş Tarihinden Önce Olamaz"));
    }

    // kavranoctl cashier-report: the figures as JSON, the printout to the hall's printer, and
    // the whole report into a file.
    void verb_data() { test::addEngineRows(); }
    void verb() {
        QFETCH(Engine, engine);
        test::ScratchDatabase scratch(engine);
        fillDay(scratch.db());
        // The templates are needed for the report written with --out.
        installTemplates(scratch.dir());
        // The command runs as a process of its own and cannot use the open connection of the test,
        // so it is told through this file where the database is.
        scratch.writeConnectionFile();
        test::addUserWithCode(scratch.db(), QStringLiteral("Müdür"), QStringLiteral("Admin"),
                              QStringLiteral("9090"));
        test::addUserWithCode(scratch.db(), QStringLiteral("Kasiyer"), QStringLiteral("Kasiyer"),
                              QStringLiteral("1212"));
        // Runs the command over the same period as Shift, with the user's code in the environment
        // and not among the arguments. Further arguments are appended after --from and --to.
        const auto runAs = [&](const QString &code, const QStringList &arguments) {
            return test::runCommand(QStringLiteral(KAVRANOCTL_BIN), scratch,
                                    QStringLiteral("KASA-PC"),
                                    QStringList{QStringLiteral("cashier-report"),
                                                QStringLiteral("--from"),
                                                QStringLiteral("2024-03-01 07:00"),
                                                QStringLiteral("--to"),
                                                QStringLiteral("2024-03-02 05:00")} +
                                        arguments,
                                    {}, {QStringLiteral("KAVRANO_AUTH=") + code});
        };
        // The administrator's runs; without further arguments the command prints the figures as
        // JSON.
        const auto run = [&](const QStringList &arguments) {
            return runAs(QStringLiteral("9090"), arguments);
        };
        // The whole report is an administrator's: a cashier's code is refused.
        QCOMPARE(runAs(QStringLiteral("1212"), {}).exit, 1);

        const test::CommandRun json = run({});
        QVERIFY2(json.exit == 0, qPrintable(json.err));
        const QJsonObject figures = json.json();
        // Bills 1, 2 and 6 had 2, 4 and 1 guests, together 7. The 9 of bill 7 came before the
        // shift.
        QCOMPARE(figures.value(QStringLiteral("covers")).toObject().value(QStringLiteral("pax")).toDouble(), 7.0);
        // The discounts of bills 1 and 3, 10 and 5; the 100 of bill 7 is out.
        QCOMPARE(figures.value(QStringLiteral("discount")).toDouble(), 15.0);
        // The service of bill 2 alone; the 50 of bill 7 is out.
        QCOMPARE(figures.value(QStringLiteral("service")).toDouble(), 25.0);
        // The credits of all payment types must add up to the 570 of the cash rows, account credit
        // and meal vouchers included.
        double credit = 0;
        for (const QJsonValue type : figures.value(QStringLiteral("paymentTypes")).toArray())
            credit += type.toObject().value(QStringLiteral("Alacak")).toDouble();
        QCOMPARE(credit, shiftSum(true, true).toDouble());
        // The cancelled bill's amount comes from the total of its row in Q_bugs.
        QCOMPARE(figures.value(QStringLiteral("cancelledBills")).toArray().first().toObject()
                     .value(QStringLiteral("total")).toDouble(), 45.0);

        // The hall is named so that the printout finds its printer; the cashier's name is the one
        // printed.
        const test::CommandRun print =
            run({QStringLiteral("--print"), QStringLiteral("--hall"), QStringLiteral("Salon"),
                 QStringLiteral("--cashier"), QStringLiteral("Ayşe Kaya")});
        QVERIFY2(print.exit == 0, qPrintable(print.err));
        QFile printed(QDir(scratch.dir()).absoluteFilePath(QStringLiteral("yazici.prn")));
        QVERIFY(printed.open(QIODevice::ReadOnly));
        // As on the screen's printout, the name is printed without its Turkish letter.
        QVERIFY(printed.readAll().contains("Aktif Kasiyer : Ayse Kaya\r\n"));

        const QString file = QDir(scratch.dir()).absoluteFilePath(QStringLiteral("kasiyer.txt"));
        const test::CommandRun out = run({QStringLiteral("--out"), file});
        QVERIFY2(out.exit == 0, qPrintable(out.err));
        QFile text(file);
        QVERIFY(text.open(QIODevice::ReadOnly));
        // The file is read as UTF-8, unlike the printer's bytes, which are windows-1254. Finding
        // the title is enough here, since templatesLayOut checks the contents.
        QVERIFY(QString::fromUtf8(text.readAll()).contains(QStringLiteral("Kasiyer Raporu")));

        // Started without runAs, which fixes --from and --to to the shift.
        const test::CommandRun reversed = test::runCommand(
            QStringLiteral(KAVRANOCTL_BIN), scratch, QStringLiteral("KASA-PC"),
            {QStringLiteral("cashier-report"), QStringLiteral("--from"),
             QStringLiteral("2024-03-02 07:00"), QStringLiteral("--to"),
             QStringLiteral("2024-03-01 05:00")},
            {}, {QStringLiteral("KAVRANO_AUTH=9090")});
        QCOMPARE(reversed.exit, 1);
        // A refused user also ends with exit code 1, so the message is what proves that the
        // reversed period was the reason.
        QCOMPARE(reversed.err, QStringLiteral("Başlangıç Tarihi Bitiş Tarihinden Önce Olamaz"));
    }
};

QTEST_MAIN(CashierReportTest)
#include "tst_cashier_report.moc"
