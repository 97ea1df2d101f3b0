// The report centre's catalogue: the period rules, every report's statements on both engines
// over an empty database and over one business day with rows around it, the totals of the
// key reports against the rows they sum, the interruption of a running statement and the
// installation of the shipped templates.
#include "common/database.h"
#include "common/decimal.h"
#include "reports/report_catalogue.h"
#include "tests/fixtures/closed_bill_rows.h"
#include "tests/fixtures/scratch_database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using namespace kavrano;
using namespace kavrano::reports;
using db::Engine;

namespace {

// A business day runs over midnight, so the rows below use both dates. Next is computed from Day
// and must stay after it, because constants in one file are initialised in order.
const QDate Day(2024, 3, 1);
const QDate Next = Day.addDays(1);

// Gives a date in the form the date columns hold. The time of day goes into a column of its own,
// so a row's moment is made of two values.
QVariant when(const QDate &date) { return db::dateTimeText(date); }

// One business day (07:00 to 05:59 of the next day) with a row just before it, one after
// midnight inside it and one at 06:30 of the next day outside it.
void fillDay(const QSqlDatabase &db) {
    // The first element fixes the type of the list and the bare braces follow it. The names hold
    // Turkish letters, so they are read as UTF-8; Latin-1 would garble them. "Et", the group of
    // the stock item ET in the movements below, is deliberately absent here, as ET is from the
    // items.
    for (const auto &[group, category] :
         {std::pair{"Ana Yemek", "Yiyecek"}, {"Soğuk", "İçecek"}, {"Alkol", "İçecek"}})
        db::insertRow(db, QStringLiteral("Q_Grups"),
                      {{QStringLiteral("GRUP"), QString::fromUtf8(group)},
                       {QStringLiteral("CATEGORY"), QString::fromUtf8(category)}});
    // These are the products on sale. In the movements the same codes are flagged true, while ET,
    // an ingredient used up by a sale, is flagged false and has no price.
    for (const auto &[code, name, group, price] :
         {std::tuple{"K1", "Kebap", "Ana Yemek", 40}, {"I1", "Ayran", "Soğuk", 15},
          {"R1", "Rakı", "Alkol", 90}})
        db::insertRow(db, QStringLiteral("Q_ITEMS"),
                      {{QStringLiteral("KODU"), QString::fromUtf8(code)},
                       {QStringLiteral("ADI"), QString::fromUtf8(name)},
                       {QStringLiteral("GRUP"), QString::fromUtf8(group)},
                       {QStringLiteral("SFIYAT"), price},
                       {QStringLiteral("URUN"), true}});

    // Bill 2 is paid in two types; 7 is before the day and 8 after it.
    // clang-format off
    test::addClosedBills(db, {
        {1, "NAKIT", Day, "12:00:00", 100, 10, 0, 2, {}, "", "Salon", "Ayşe", "Mehmet", "1"},
        {2, "KREDI KARTI", Day, "13:30:00", 150, 0, 25, 4, {}, "", "Salon", "Ayşe", "Mehmet", "2"},
        {2, "NAKIT", Day, "13:30:00", 100, 0, 0, 0, {}, "", "Salon", "Ayşe", "Mehmet", "2"},
        {3, "KREDI", Day, "20:00:00", 80, 0, 0, 0, {}, "Ahmet Yılmaz", "Salon", "Ayşe", "Mehmet",
            "3"},
        {4, "IKRAM", Day, "21:00:00", 40, 0, 0, 0, {}, "", "Salon", "Ayşe", "Mehmet", "4"},
        {5, "ODENMEZ", Day, "22:00:00", 30, 0, 0, 0, {}, "", "Salon", "Ayşe", "Mehmet", "5"},
        {6, "NAKIT", Next, "01:30:00", 60, 0, 0, 1, {}, "", "Salon", "Ayşe", "Mehmet", "6"},
        {7, "NAKIT", Day, "06:59:00", 1000, 100, 50, 9, {}, "", "Salon", "Ayşe", "Mehmet", "7"},
        {8, "NAKIT", Next, "06:30:00", 2000, 200, 60, 5, {}, "", "Salon", "Ayşe", "Mehmet", "8"},
    });
    // Cikan is the quantity, Fiyat the amount over it.
    test::addProductMovements(db, {
        {1, "Satış", Day, "12:00:00", "K1", "Kebap", "Ana Yemek", 2, 40, 80, true, 2, 10, "Mehmet",
            "Personel", "Salon"},
        {1, "Satış", Day, "12:00:00", "I1", "Ayran", "Soğuk", 2, 15, 30, true, 2, 20, "Mehmet",
            "Personel", "Salon"},
        {1, "Satış", Day, "12:00:00", "ET", "Kuzu Eti", "Et", 0.4, 0, 0, false, 0.4, 0, "Mehmet",
            "Personel", "Salon"},
        {2, "Satış", Day, "13:30:00", "K1", "Kebap", "Ana Yemek", 4, 40, 160, true, 4, 10,
            "Mehmet", "Personel", "Salon"},
        {2, "Satış", Day, "13:30:00", "R1", "Rakı", "Alkol", 1, 90, 90, true, 1, 20, "Mehmet",
            "Personel", "Salon"},
        {3, "Satış", Day, "20:00:00", "K1", "Kebap", "Ana Yemek", 2, 40, 80, true, 2, 10, "Mehmet",
            "Personel", "Salon"},
        {4, "IKRAM", Day, "21:00:00", "I1", "Ayran", "Soğuk", 4, 10, 40, true, 4, 20, "Mehmet",
            "Personel", "Salon"},
        {5, "ODENMEZ", Day, "22:00:00", "K1", "Kebap", "Ana Yemek", 1, 30, 30, true, 1, 10,
            "Mehmet", "Personel", "Salon"},
        {6, "Satış", Next, "01:30:00", "R1", "Rakı", "Alkol", 1, 60, 60, true, 1, 20, "Mehmet",
            "Personel", "Salon"},
        {7, "Satış", Day, "06:59:00", "K1", "Kebap", "Ana Yemek", 25, 40, 1000, true, 25, 10,
            "Mehmet", "Personel", "Salon"},
        {8, "Satış", Next, "06:30:00", "K1", "Kebap", "Ana Yemek", 50, 40, 2000, true, 50, 10,
            "Mehmet", "Personel", "Salon"},
    });
    // clang-format on
    // Waste and consumption of stock items, one inside the day and one before it.
    const struct {
        QDate date;
        const char *time;
        double waste, used;
    } stock[] = {{Day, "15:00:00", 1, 0}, {Day, "16:00:00", 0, 2}, {Day, "06:00:00", 4, 4}};
    // Waste and consumption are two columns of the same table, and these rows are marked as stock,
    // not product. The reports on them are told apart by the column they sum.
    for (const auto &s : stock)
        db::insertRow(db, QStringLiteral("Q_Items_mov"),
                      {{QStringLiteral("Islem"), QStringLiteral("Zayi")},
                       {QStringLiteral("tarih"), when(s.date)},
                       {QStringLiteral("Saat"), QString::fromLatin1(s.time)},
                       {QStringLiteral("StokKodu"), QStringLiteral("ET")},
                       {QStringLiteral("Zayi"), s.waste},
                       {QStringLiteral("tuketim"), s.used},
                       {QStringLiteral("urun"), false}});

    // Product waste has its own table. The rows of 2 at 15:00 and 3 after midnight belong to the
    // day and give 5; the 7 at 06:00 comes before opening.
    const struct {
        QDate date;
        const char *time;
        double quantity;
    } waste[] = {{Day, "15:00:00", 2}, {Next, "02:00:00", 3}, {Day, "06:00:00", 7}};
    for (const auto &w : waste)
        db::insertRow(db, QStringLiteral("Q_Items_zayi"),
                      {{QStringLiteral("Islem"), QStringLiteral("Zayi")},
                       {QStringLiteral("tarih"), when(w.date)},
                       {QStringLiteral("Saat"), QString::fromLatin1(w.time)},
                       {QStringLiteral("StokKodu"), QStringLiteral("K1")},
                       {QStringLiteral("StokAdi"), QStringLiteral("Kebap")},
                       {QStringLiteral("Adet"), w.quantity},
                       {QStringLiteral("urun"), true},
                       {QStringLiteral("waiter"), QStringLiteral("Mehmet")}});

    // The second row carries the end date of the period but is half an hour too late, so returns
    // come to 1 and not 6. A filter on the date alone would let it in.
    for (const auto &[date, time, quantity] :
         {std::tuple{Day, "14:00:00", 1.0}, {Next, "06:30:00", 5.0}})
        db::insertRow(db, QStringLiteral("Q_bugs"),
                      {{QStringLiteral("GUN"), when(date)},
                       {QStringLiteral("ZAMAN"), QString::fromLatin1(time)},
                       {QStringLiteral("sebep"), QStringLiteral("Iade")},
                       {QStringLiteral("URUN_ADI"), QStringLiteral("Kebap")},
                       {QStringLiteral("ADET"), quantity},
                       {QStringLiteral("garson"), QStringLiteral("Mehmet")}});

    // The account's charge, and the hall's own row of the same bill.
    for (const auto &[number, name] :
         {std::pair{"C1", "Ahmet Yılmaz"}, {"Salon", "Salon"}})
        db::insertRow(db, QStringLiteral("Q_Customer_details"),
                      {{QStringLiteral("HESNO"), QString::fromLatin1(number)},
                       {QStringLiteral("HESADI"), QString::fromUtf8(name)},
                       {QStringLiteral("Detay"), QStringLiteral("KREDI")},
                       {QStringLiteral("Q_odemetipi"), QStringLiteral("KREDI")},
                       {QStringLiteral("Salon"), QStringLiteral("Salon")},
                       {QStringLiteral("Borc"), 80},
                       {QStringLiteral("ads"), 3},
                       {QStringLiteral("Tarih"), when(Day)},
                       {QStringLiteral("Saat"), QStringLiteral("20:00:00")}});

    // Open tables have no date, so their total of 45.5 + 20 + 0 = 65.5 does not depend on the
    // period asked for.
    for (const auto &[table, subtotal] : {std::pair{"1", 45.5}, {"2", 20.0}, {"3", 0.0}})
        db::insertRow(db, QStringLiteral("Q_master_table"),
                      {{QStringLiteral("hall_name"), QStringLiteral("Salon")},
                       {QStringLiteral("Masa"), QString::fromLatin1(table)},
                       {QStringLiteral("subtotal"), subtotal}});
}

// Runs from 07:00 on the first of March to 05:59 on the second. Bills 7 and 8, at 06:59 and 06:30,
// carry the dates of its two ends and are kept out by their time alone.
ReportPeriod businessDay() { return defaultPeriod(Day); }

// Returns a reference into the sets passed in, so they must outlive it; a caller with a temporary
// has to copy the result in the same statement. A missing name ends the whole test program, since
// nothing after it could be compared.
const DataSet &set(const DataSets &sets, const QString &name) {
    const DataSet *found = sets.find(name);
    if (!found)
        qFatal("no row set %s", qPrintable(name));
    return *found;
}

// Adds exact decimals and rounds once at the end, so fractions in single rows do not pile up
// rounding errors. A missing column is fatal; otherwise a misspelt name could pass for a total of
// zero.
Decimal sum(const DataSet &data, const QString &column) {
    const int c = data.column(column);
    if (c < 0)
        qFatal("no column %s", qPrintable(column));
    Decimal total;
    for (const QVariantList &row : data.rows)
        total = total + Decimal::fromVariantOr(row.at(c));
    return total.round(2);
}

// The rows as comparable text, sorted: rows that tie on a statement's order may come in any
// order.
QStringList texts(const DataSet &data) {
    QStringList out;
    for (const QVariantList &row : data.rows) {
        QStringList cells;
        // Values are compared by their text, so a null and an empty string look the same here.
        for (const QVariant &value : row)
            cells << value.toString();
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// The statement without its pre-filter on the date column.
ReportDefinition plain(const ReportDefinition &report) {
    // Matches a pair such as "and tarih > :BasGun and tarih < :BitGun", in either case and with
    // any spacing. A pre-filter written in another shape would stay in the statement, and the
    // comparison below would then prove nothing about it.
    static const QRegularExpression preFilter(
        QStringLiteral("\\s+and\\s+\\w+\\s*>\\s*:BasGun\\s+and\\s+\\w+\\s*<\\s*:BitGun"),
        QRegularExpression::CaseInsensitiveOption);
    // Works on a copy, so the catalogue's own definition keeps its filter. A query without one
    // comes back unchanged.
    ReportDefinition out = report;
    for (ReportQuery &query : out.queries)
        query.statement.remove(preFilter);
    return out;
}

} // namespace

// Qt Test runs a slot ending in _data first and then the test of the same name once for each row
// it added. Most tests here get a fresh scratch database per row, so none depends on what another
// left behind.
class ReportCatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void periodRules_data();
    void periodRules();
    void everyReportRunsAndPreFiltersKeepTheRows_data();
    void everyReportRunsAndPreFiltersKeepTheRows();
    void totalsMatchTheRowsOfThePeriod_data();
    void totalsMatchTheRowsOfThePeriod();
    void complimentaryAndUnpaidAreSplit_data() { test::addEngineRows(); }
    void complimentaryAndUnpaidAreSplit();
    void aDatabaseErrorIsTheDriversMessage_data() { test::addEngineRows(); }
    void aDatabaseErrorIsTheDriversMessage();
    void aRunningStatementIsInterrupted_data();
    void aRunningStatementIsInterrupted();
    void templatesAreInstalledButNeverOverwritten();
    void everyShippedTemplateRenders_data();
    void everyShippedTemplateRenders();
    void printedTotalsAreTheSumsOfThePeriod_data();
    void printedTotalsAreTheSumsOfThePeriod();
};

// An invalid QDate stands for a date left blank. Rows with a refusal leave the expected period
// empty, because the test returns before reaching it.
void ReportCatalogueTest::periodRules_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QTime>("startTime");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QTime>("endTime");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    const ReportPeriod d = defaultPeriod(Day);
    QTest::newRow("default") << d.startDate << d.startTime << d.endDate << d.endTime << QString()
                             << "01.03.2024 07:00:00" << "02.03.2024 05:59:00";
    // An end time of 00:00 would cut off the whole end day, so it is moved to 23:59 of the same
    // date.
    QTest::newRow("midnight end covers the end day")
        << Day << QTime(7, 0) << Next << QTime(0, 0) << QString() << "01.03.2024 07:00:00"
        << "02.03.2024 23:59:00";
    // The end lies before the start here, but the dates are equal, and the refusal is given just
    // the dates. Such a period goes through and finds no rows.
    QTest::newRow("same day 07:00 to 05:59 is empty, not refused")
        << Day << QTime(7, 0) << Day << QTime(5, 59) << QString() << "01.03.2024 07:00:00"
        << "01.03.2024 05:59:00";
    QTest::newRow("no start") << QDate() << QTime(7, 0) << Next << QTime(5, 59)
                              << "Lütfen Başlangıç Tarihini Boş Bırakmayınız" << "" << "";
    QTest::newRow("no end") << Day << QTime(7, 0) << QDate() << QTime(5, 59)
                            << "Lütfen Bitiş Tarihini Boş Bırakmayınız" << "" << "";
    // With both dates blank the start is reported first, so the user gets one message at a time.
    QTest::newRow("no dates at all") << QDate() << QTime(7, 0) << QDate() << QTime(5, 59)
                                     << "Lütfen Başlangıç Tarihini Boş Bırakmayınız" << "" << "";
    QTest::newRow("reversed") << Next << QTime(7, 0) << Day << QTime(23, 0)
                              << "Başlangıç Tarihi Bitiş Tarihinden Önce Olamaz" << "" << "";
}

void ReportCatalogueTest::periodRules() {
    QFETCH(QDate, start);
    QFETCH(QTime, startTime);
    QFETCH(QDate, end);
    QFETCH(QTime, endTime);
    QFETCH(QString, refusal);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // periodRefusal() takes optional dates, while the data columns hold plain ones, so an invalid
    // date is turned into no date.
    const auto given = [](const QDate &d) { return d.isValid() ? std::optional(d) : std::nullopt; };
    const std::optional<Refusal> refused = periodRefusal(given(start), given(end));
    if (!refusal.isEmpty()) {
        QVERIFY(refused);
        QCOMPARE(refused->title, QStringLiteral("D I K K A T"));
        QCOMPARE(refused->text(), refusal);
        return;
    }
    QVERIFY(!refused);
    // The braces fill the period in the order start date, start time, end date, end time.
    // normalised() has to come before periodRow(), or the midnight case would print 00:00 as its
    // end.
    const DataSet row = periodRow(normalised({start, startTime, end, endTime}));
    QCOMPARE(row.columns, (QStringList{"dravotar1", "dravotar2"}));
    QCOMPARE(row.rows, (QList<QVariantList>{{from, to}}));
}

void ReportCatalogueTest::everyReportRunsAndPreFiltersKeepTheRows_data() {
    test::addEngineColumn();
    // False leaves the database without rows, true adds the day from fillDay().
    QTest::addColumn<bool>("filled");
    for (Engine engine : test::engines())
        for (bool filled : {false, true})
            QTest::addRow("%s/%s", qPrintable(db::engineName(engine)), filled ? "day" : "empty")
                << engine << filled;
}

// Every report runs, gives each of its row sets and the period row, and gives the same rows
// as its statement without the pre-filter, over periods that cut the fixture's rows in
// different places.
void ReportCatalogueTest::everyReportRunsAndPreFiltersKeepTheRows() {
    QFETCH(Engine, engine);
    QFETCH(bool, filled);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    if (filled)
        fillDay(db);
    // The edges fall on rows on purpose. The third period starts at 13:30, the exact time of bill
    // 2, and the last ends at 06:30, that of bill 8, so a pre-filter that cuts too sharply at an
    // edge would lose a row that the full condition keeps.
    const QList<ReportPeriod> periods = {
        businessDay(),
        {Day, QTime(7, 0), Day, QTime(5, 59)},  // empty
        {Day, QTime(13, 30), Next, QTime(0, 0)}, // to the end of the next day
        {Day.addDays(-1), QTime(0, 0), Next, QTime(6, 30)},
    };
    for (const ReportDefinition &report : reportCentre()) {
        // The pre-filter narrows by date alone and may only save work: the exact condition on date
        // and time must still decide the result.
        const ReportDefinition withoutPreFilter = plain(report);
        for (const ReportPeriod &period : periods) {
            const QString what = report.caption + QLatin1Char(' ') +
                                 period.start().toString(Qt::ISODate);
            const DataSets sets = loadReportData(db, report, period);
            // The period row is stored under this name beside the report's own sets, even when the
            // report finds nothing.
            QVERIFY2(sets.find(QStringLiteral("xxx")), qPrintable(what));
            const DataSets reference = loadReportData(db, withoutPreFilter, period);
            for (const ReportQuery &query : report.queries) {
                // Column names are needed even without rows, since sum() and the templates look
                // columns up by name.
                const DataSet &got = set(sets, query.name);
                QVERIFY2(!got.columns.isEmpty(), qPrintable(what));
                // With an empty database every set must be empty. A statement that returned one
                // summary row of nulls would fail here.
                if (!filled)
                    QVERIFY2(got.rows.isEmpty(), qPrintable(what));
                QVERIFY2(texts(got) == texts(set(reference, query.name)), qPrintable(what));
            }
        }
    }
}

void ReportCatalogueTest::totalsMatchTheRowsOfThePeriod_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("rowSet");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("total");
    // Each total follows from fillDay(). Without the complimentary 40 and the unpaid 30, bills
    // come to 560 - 70 = 490; cash is 100 + 100 + 60 = 260; covers are 2 + 4 + 1 = 7. Products
    // sold give 500, which is those 490 plus the discount of 10. The waiters' products include the
    // complimentary and unpaid ones, 500 + 70 = 570, and staff meals are just those 70. The bills
    // outside the day are worth 1000 and 2000, so one slipping in is plain to see.
    const struct {
        const char *tag, *report, *set, *column, *total;
    } cases[] = {
        // Every payment row of the day: 100 + 150 + 100 + 80 + 40 + 30 + 60.
        {"payments split by VAT", "odetip2", "odetiptops", "tutar", "560"},
        {"bills", "adisyontutar", "adsrap", "tutar", "560"},
        {"bills without complimentary and unpaid", "kasiyersade", "adis2", "tutar", "490"},
        {"cash bills", "kasiyernakit", "kasi_nakt", "tutar", "260"},
        {"discounts", "indrapor", "indra", "ind", "10"},
        {"service", "serviseklenen", "servi", "servis", "25"},
        {"halls", "reportpos1", "posi", "tutar", "560"},
        {"waiters per day", "bonraporu", "garsonodetp", "tutar", "560"},
        // Sold products of the day: 80 + 30 + 160 + 90 + 80 + 60.
        {"product sales", "urunsatisrap", "usatis", "Tutar", "500"},
        {"product sales by group", "urungruprap2", "grptop2", "Tutar", "500"},
        {"product sales with VAT", "kdvsizurunsatis", "kdvv", "Tutar", "500"},
        {"food and beverage", "yiyecek_icecek_grup", "yice", "Tutar", "500"},
        {"average prices", "report5", "dravof10", "Tutar", "500"},
        {"waiters' products", "kkarson", "karsons", "Tutar", "570"},
        {"covers", "kuver", "kuverr", "kuver", "7"},
        {"product waste", "urunzayi", "urunzayi", "Adet", "5"},
        {"stock waste", "zayiraporu", "zayirapor", "Zayi", "1"},
        {"consumption", "tuketimrapor", "tuketrapor", "tuketim", "2"},
        {"returns", "iadeler", "iade", "ADET", "1"},
        {"account charges, the hall's own row left out", "carikredi", "kred", "Borc", "80"},
        {"staff meals", "personeltuketim", "perso", "Tutar", "70"},
        {"open tables", "acikmasalar", "ackmasa", "subtotal", "65.5"},
    };
    for (Engine engine : test::engines())
        for (const auto &c : cases)
            QTest::addRow("%s/%s", qPrintable(db::engineName(engine)), c.tag)
                << engine << c.report << c.set << c.column << c.total;
}

void ReportCatalogueTest::totalsMatchTheRowsOfThePeriod() {
    QFETCH(Engine, engine);
    QFETCH(QString, report);
    QFETCH(QString, rowSet);
    QFETCH(QString, column);
    QFETCH(QString, total);
    test::ScratchDatabase scratch(engine);
    fillDay(scratch.db());
    // An unknown name gives a null pointer, so it is checked before use and a misspelt case fails
    // instead of crashing.
    const ReportDefinition *definition = findReport(report);
    QVERIFY(definition);
    const DataSets sets = loadReportData(scratch.db(), *definition, businessDay());
    // plainText() drops trailing zeros, so the table says "560" and "65.5" where the printed
    // reports have "560.00" and "65.50".
    QCOMPARE(sum(set(sets, rowSet), column).plainText(), total);
}

void ReportCatalogueTest::complimentaryAndUnpaidAreSplit() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    fillDay(scratch.db());
    // Both reports name their row set odenmezrapor, so the set's name does not show which one ran;
    // the kind in the rows does.
    for (const auto &[name, kind, total] :
         {std::tuple{"ikramrap", "IKRAM", "40"}, {"odenmezrap", "ODENMEZ", "30"}}) {
        // The set is copied, because the loaded data is a temporary that ends with this statement.
        const DataSet data = set(
            loadReportData(scratch.db(), *findReport(QString::fromLatin1(name)), businessDay()),
            QStringLiteral("odenmezrapor"));
        QCOMPARE(sum(data, QStringLiteral("Tutar")).plainText(), QString::fromLatin1(total));
        const int kindColumn = data.column(QStringLiteral("Islem"));
        // The total above is not zero, so there is at least one row and this loop cannot pass by
        // doing nothing.
        for (const QVariantList &row : data.rows)
            QCOMPARE(row.at(kindColumn).toString(), QString::fromLatin1(kind));
    }
}

void ReportCatalogueTest::aDatabaseErrorIsTheDriversMessage() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    // The table does not exist, so the statement fails in the database and not in the catalogue's
    // own checks.
    const ReportDefinition broken{QStringLiteral("Bozuk"), QStringLiteral("bozuk"),
                                  {{QStringLiteral("b"),
                                    QStringLiteral("select * from Q_yok where zaman BETWEEN "
                                                   ":Bastar AND :BitTar"),
                                    {},
                                    true}}};
    try {
        loadReportData(scratch.db(), broken, businessDay());
        QFAIL("no error");
    } catch (const db::Error &error) {
        // The engines differ in the case of the name: PostgreSQL folds an unquoted name to lower
        // case, while SQLite repeats it as written. The table name is the part both messages
        // share.
        QVERIFY2(error.message().contains(QLatin1String("q_yok"), Qt::CaseInsensitive),
                 qPrintable(error.message()));
    }
}

void ReportCatalogueTest::aRunningStatementIsInterrupted_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("statement");
    // Each engine needs its own endless statement. SQLite has no sleep function in SQL, so it
    // counts to four thousand million; PostgreSQL just sleeps for 3600 seconds.
    for (Engine engine : test::engines())
        QTest::newRow(qPrintable(db::engineName(engine)))
            << engine
            << (engine == Engine::SQLite
                    ? QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 "
                                     "from c where x < 4000000000) select count(*) from c")
                    : QStringLiteral("select pg_sleep(3600)"));
}

// The statement would run for an hour: it ends only because it is interrupted.
void ReportCatalogueTest::aRunningStatementIsInterrupted() {
    QFETCH(Engine, engine);
    QFETCH(QString, statement);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    const ReportDefinition endless{QStringLiteral("Uzun"), QStringLiteral("uzun"),
                                   {{QStringLiteral("uzun"), statement, {}, false}}};
    // Both flags are shared between the two threads and so are atomic. cancel tells the loader
    // that the stop was asked for; finished ends the helper thread.
    std::atomic_bool cancel{false};
    std::atomic_bool finished{false};
    // Asked again until the statement has ended: a request before it starts does nothing.
    std::thread interrupter([&] {
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Raised before the interrupt, so that when the statement breaks off the loader
            // already finds the request and can report a cancellation instead of a database error.
            cancel = true;
            interruptStatement(db);
        }
    });
    bool gaveUp = false;
    try {
        // The statement has no placeholders, so an empty period will do. The call blocks this
        // thread, which is why the request must come from another.
        loadReportData(db, endless, {}, &cancel);
    } catch (const Cancelled &) {
        gaveUp = true;
    }
    // Must come before join(), or the helper would loop for ever. The check waits until after the
    // join, because a failing QVERIFY returns at once and destroying a thread that is still
    // joinable ends the program.
    finished = true;
    interrupter.join();
    QVERIFY(gaveUp);
}

void ReportCatalogueTest::templatesAreInstalledButNeverOverwritten() {
    // installTemplates() returns the paths it wrote in the order of this list, so the expected
    // list is built by walking it in the same way.
    const QStringList shipped = shippedTemplates();
    QTemporaryDir dir;
    QStringList expected;
    for (const QString &name : shipped)
        expected << templatePath(dir.path(), name);
    QCOMPARE(installTemplates(dir.path()), expected);
    if (shipped.isEmpty())
        QSKIP("the program ships no templates yet");
    for (const QString &name : shipped) {
        QFile installed(templatePath(dir.path(), name));
        // The templates are compiled into the program as resources, and the installed copy must
        // match its resource byte for byte.
        QFile resource(QStringLiteral(":/reports/") + name + QStringLiteral(".kvr"));
        QVERIFY(installed.open(QIODevice::ReadOnly) && resource.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), resource.readAll());
    }
    // A site's edit stays; a deleted template comes back.
    const QString edited = templatePath(dir.path(), shipped.first());
    {
        // The inner block closes the file, so the edit is on disk before the templates are
        // installed again.
        QFile file(edited);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<report title=\"Bizim\"/>");
    }
    // The first template is edited and the last one deleted. If just one is shipped they are the
    // same file; nothing is deleted then, and the second installation must write nothing.
    const QString deleted = templatePath(dir.path(), shipped.last());
    if (deleted != edited)
        QVERIFY(QFile::remove(deleted));
    // Only the deleted path may be reported. The edited file exists, so it is passed over whatever
    // it holds, as the read below confirms.
    QCOMPARE(installTemplates(dir.path()),
             deleted != edited ? QStringList{deleted} : QStringList{});
    QFile file(edited);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("<report title=\"Bizim\"/>"));
}

void ReportCatalogueTest::everyShippedTemplateRenders_data() {
    // Uses the same rows, each engine with an empty and a filled database, so both tests fetch the
    // same two columns.
    everyReportRunsAndPreFiltersKeepTheRows_data();
}

// Each report of the centre has a shipped template, and it lays out, and writes text, CSV and
// HTML, on an empty database and on the day, with only the columns it reads.
void ReportCatalogueTest::everyShippedTemplateRenders() {
    QFETCH(Engine, engine);
    QFETCH(bool, filled);
    test::ScratchDatabase scratch(engine);
    if (filled)
        fillDay(scratch.db());
    QTemporaryDir dir;
    // Installed to a directory first, so the templates are read from files as in a real
    // installation and not straight from the resources.
    installTemplates(dir.path());
    for (const ReportDefinition &report : reportCentre()) {
        QVERIFY2(shippedTemplates().contains(report.templateName), qPrintable(report.templateName));
        const Template layout = loadTemplate(templatePath(dir.path(), report.templateName));
        // The null pointer means that nobody can cancel. Passing the layout limits the data to the
        // columns it uses, so a template that needs a column left out by that step fails here.
        const DataSets data = loadReportData(scratch.db(), report, businessDay(), nullptr, &layout);
        const LaidOutReport pages = layOut(layout, data);
        // Even a report without rows must lay out at least one page, and the caption must appear
        // in its text.
        QVERIFY2(!pages.pages.isEmpty(), qPrintable(report.templateName));
        const QString text = toText(pages);
        QVERIFY2(text.contains(report.caption), qPrintable(report.templateName));
        QVERIFY(!toCsv(layout, data).isEmpty());
        // The HTML output escapes its text, so the caption is escaped in the same way before the
        // search.
        QVERIFY(toHtml(layout, data).contains(report.caption.toHtmlEscaped()));
    }
}

void ReportCatalogueTest::printedTotalsAreTheSumsOfThePeriod_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("summary"); // how the summary line starts
    QTest::addColumn<QStringList>("figures");
    // Every figure listed must stand on the summary line, in any order; other numbers on that line
    // are ignored.
    for (Engine engine : test::engines()) {
        // The end-of-day payment types: net, VAT and the day's 560 taken.
        QTest::addRow("%s/payment types", qPrintable(db::engineName(engine)))
            << engine << "odetip2" << "GENEL TOPLAM" << QStringList{"560.00"};
        QTest::addRow("%s/product sales", qPrintable(db::engineName(engine)))
            << engine << "urunsatisrap" << "GENEL TOPLAM" << QStringList{"500.00", "100.00"};
        QTest::addRow("%s/product groups", qPrintable(db::engineName(engine)))
            << engine << "urungruprap" << "GENEL TOPLAM" << QStringList{"500.00"};
        QTest::addRow("%s/open tables", qPrintable(db::engineName(engine)))
            << engine << "acikmasalar" << "GENEL TOPLAM" << QStringList{"65.50"};
    }
}

// The figures a manager reads on paper are the sums over the period, laid out by the shipped
// template (the text of the last summary line).
void ReportCatalogueTest::printedTotalsAreTheSumsOfThePeriod() {
    QFETCH(Engine, engine);
    QFETCH(QString, report);
    QFETCH(QString, summary);
    QFETCH(QStringList, figures);
    test::ScratchDatabase scratch(engine);
    fillDay(scratch.db());
    QTemporaryDir dir;
    installTemplates(dir.path());
    // A report and its template share one name, so the same string finds both the file and the
    // definition below.
    const Template layout = loadTemplate(templatePath(dir.path(), report));
    const DataSets data =
        loadReportData(scratch.db(), *findReport(report), businessDay(), nullptr, &layout);
    const QStringList lines = toText(layOut(layout, data)).split(QLatin1Char('\n'));
    // The summary is the last line under the last rule of the table.
    QString last;
    // Looks at pairs of lines, hence the start at 1. Each match overwrites the one before, so the
    // line under the last rule wins, and a rule followed by a blank line is skipped. Without any
    // rule the text stays empty and the check of the summary's start fails.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines.at(i - 1).startsWith(QLatin1String("-----")) && !lines.at(i).trimmed().isEmpty())
            last = lines.at(i).trimmed();
    QVERIFY2(last.startsWith(summary), qPrintable(last));
    // Whole words are compared, so "560.00" is not found inside a wrong total such as "1560.00".
    const QStringList words = last.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &figure : figures)
        QVERIFY2(words.contains(figure), qPrintable(last + QLatin1String(" lacks ") + figure));
}

QTEST_MAIN(ReportCatalogueTest)
#include "tst_report_catalogue.moc"
