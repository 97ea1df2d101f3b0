/*
 * Holds the statements of the report centre and runs them into row sets. buildCentre() lists the
 * reports and reportCentre() keeps that list for the life of the program. loadReportData() settles
 * the period, adds the row "xxx" and sends each query through load(), which binds, executes and
 * copies the rows. A cancel works from two sides: the caller's flag is looked at between
 * statements and rows, while interruptStatement() breaks off a statement the engine is still busy
 * with. With the flag set, both end as Cancelled.
 */
#include "reports/report_catalogue.h"

#include "common/database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace kavrano::reports {

namespace {

// Statements over a view that exposes its base date column next to `zaman` also filter that
// column between :BasGun (the day before the start) and :BitGun (the day after the end): an
// index serves it, the moment itself cannot be indexed, and the zaman filter still decides.
ReportQuery periodQuery(const QString &name, const QString &statement) {
    return {name, statement, {}, true};
}

// Shared by two reports: "urungruprap" reads it alone, and "urungruprap2" adds a second set with
// totals per group. Both register it as "ugrups".
const QString SoldProducts = QStringLiteral(
    "select * from Q_ITEMS_MOVE_PRODUCT where zaman BETWEEN :Bastar AND :BitTar "
    "and tarih > :BasGun and tarih < :BitGun and Islem = 'Satış'");

const QString SoldProductsByQuantity = QStringLiteral(
    "select * from Q_ITEMS_MOVE_PRODUCT where zaman BETWEEN :Bastar AND :BitTar "
    "and tarih > :BasGun and tarih < :BitGun and Islem = 'Satış' order by adet desc");

// One statement for two reports: :xx is bound to IKRAM for "ikramrap" and to ODENMEZ for
// "odenmezrap", and both call the set "odenmezrapor".
const QString ComplimentaryOrUnpaid = QStringLiteral(
    "select * from Q_Odenmez_ikramS where zaman BETWEEN :Bastar AND :BitTar "
    "and tarih > :BasGun and tarih < :BitGun and Islem = :xx order by HESADI, adsno");

// The order here is the order of the buttons on the screen. Each set name has to be the one its
// template asks for, since the columns to keep are looked up by it. "Açık Masalar" is the one
// report whose query takes no period. The column compared with the period differs by view: most
// use zaman, Q_kuver and Q_urun_zayi use Tarih, and Q_cikan_urun_ort uses Tarih while Gun carries
// the day filter. No entry sets wholeEndDay, so an end time of midnight is read as 23:59:00
// throughout.
QList<ReportDefinition> buildCentre() {
    return {
        {QStringLiteral("Kuver Raporu"), QStringLiteral("kuver"),
         {periodQuery(QStringLiteral("kuverr"),
                      QStringLiteral("select * from Q_kuver where Tarih BETWEEN :Bastar AND :BitTar"))}},
        {QStringLiteral("Günlük Kdv Tutarları"), QStringLiteral("odetip2"),
         {periodQuery(QStringLiteral("odetiptops"),
                      QStringLiteral("select * from Q_odemetipleri_kdv where zaman BETWEEN :Bastar "
                                     "AND :BitTar and tarih > :BasGun and tarih < :BitGun "
                                     "order by islem, tarih"))}},
        {QStringLiteral("Ürün Satış Net Kdv Ayrımı"), QStringLiteral("kdvsizurunsatis"),
         {periodQuery(QStringLiteral("kdvv"),
                      QStringLiteral("select * from Q_URUN_SAT_KDV where zaman BETWEEN :Bastar "
                                     "AND :BitTar and tarih > :BasGun and tarih < :BitGun"))}},
        {QStringLiteral("Adisyon Tutarları"), QStringLiteral("adisyontutar"),
         {periodQuery(QStringLiteral("adsrap"),
                      QStringLiteral("select * from Q_Ads where zaman BETWEEN :Bastar AND :BitTar "
                                     "and tarih > :BasGun and tarih < :BitGun order by ADS_NO"))}},
        {QStringLiteral("Adisyon Detayları"), QStringLiteral("adisyondetay"),
         {periodQuery(QStringLiteral("adetay"),
                      QStringLiteral("select * from Q_Ads where zaman BETWEEN :Bastar AND :BitTar "
                                     "and tarih > :BasGun and tarih < :BitGun order by ADS_NO"))}},
        {QStringLiteral("Açık Masalar"), QStringLiteral("acikmasalar"),
         {{QStringLiteral("ackmasa"),
           QStringLiteral("select * from Q_master_table where subtotal > 0 order by hall_name, masa"),
           {},
           false}}},
        {QStringLiteral("Ürün Satış Miktarları"), QStringLiteral("urunsatisrap"),
         {periodQuery(QStringLiteral("usatis"),
                      QStringLiteral("select StokKodu, StokAdi, Grup, sum(Adet) as Adet, "
                                     "sum(Maliyet) as Maliyet, sum(Tutar) as Tutar "
                                     "from Q_ITEMS_MOVE_PRODUCT where zaman BETWEEN :Bastar AND "
                                     ":BitTar and tarih > :BasGun and tarih < :BitGun "
                                     "and Islem = 'Satış' group by StokKodu, StokAdi, Grup "
                                     "order by Tutar desc"))}},
        {QStringLiteral("Ürün Grubu Satış Raporu"), QStringLiteral("urungruprap"),
         {periodQuery(QStringLiteral("ugrups"), SoldProducts)}},
        {QStringLiteral("Ürün Satış Tutarları Average"), QStringLiteral("hitsatilan"),
         {periodQuery(QStringLiteral("hitsatis"), SoldProductsByQuantity)}},
        {QStringLiteral("Ürün Grup Analiz"), QStringLiteral("urungruprap2"),
         {periodQuery(QStringLiteral("ugrups"), SoldProducts),
          periodQuery(QStringLiteral("grptop2"),
                      QStringLiteral("select sum(Tutar) as Tutar, Grup from Q_ITEMS_MOVE_PRODUCT "
                                     "where zaman BETWEEN :Bastar AND :BitTar and tarih > :BasGun "
                                     "and tarih < :BitGun and Islem = 'Satış' group by Grup "
                                     "order by Grup"))}},
        {QStringLiteral("En Hit Ürünler"), QStringLiteral("hitsatilan2"),
         {periodQuery(QStringLiteral("hitsatpercent"), SoldProductsByQuantity)}},
        {QStringLiteral("Pos Ayrıntılı Adisyonlar"), QStringLiteral("salongelir"),
         {periodQuery(QStringLiteral("salgelir9998"),
                      QStringLiteral("select * from Q_Ads where zaman BETWEEN :Bastar AND :BitTar "
                                     "and tarih > :BasGun and tarih < :BitGun and islem <> "
                                     "'ODENMEZ' and islem <> 'IKRAM' order by hall_name"))}},
        {QStringLiteral("Salonlara Göre Satış Tutarları"), QStringLiteral("reportpos1"),
         {periodQuery(QStringLiteral("posi"),
                      QStringLiteral("select hall_name, islem, tarih, sum(tutar) as tutar, "
                                     "sum(ind) as ind, sum(servis) as servis from Q_Ads "
                                     "where zaman BETWEEN :Bastar AND :BitTar and tarih > :BasGun "
                                     "and tarih < :BitGun and tutar <> 0 "
                                     "group by hall_name, islem, tarih order by hall_name"))}},
        {QStringLiteral("Servis Eklenen Adisyonlar"), QStringLiteral("serviseklenen"),
         {periodQuery(QStringLiteral("servi"),
                      QStringLiteral("select * from Q_Ads where zaman BETWEEN :Bastar AND :BitTar "
                                     "and tarih > :BasGun and tarih < :BitGun and servis <> 0 "
                                     "order by kasiyer, islem"))}},
        {QStringLiteral("Ikram Raporu"), QStringLiteral("ikramrap"),
         {{QStringLiteral("odenmezrapor"), ComplimentaryOrUnpaid,
           {{QStringLiteral("xx"), QStringLiteral("IKRAM")}}, true}}},
        {QStringLiteral("Ödenmez Raporu"), QStringLiteral("odenmezrap"),
         {{QStringLiteral("odenmezrapor"), ComplimentaryOrUnpaid,
           {{QStringLiteral("xx"), QStringLiteral("ODENMEZ")}}, true}}},
        {QStringLiteral("Yiyecek İçecek Gelir Ayrımı"), QStringLiteral("yiyecek_icecek_grup"),
         {periodQuery(QStringLiteral("yice"),
                      QStringLiteral("select sum(Tutar) as Tutar, CATEGORY, GRUP, department "
                                     "from Q_yiyecek_icecek_grup where zaman BETWEEN :Bastar AND "
                                     ":BitTar and tarih > :BasGun and tarih < :BitGun "
                                     "group by CATEGORY, GRUP, department"))}},
        {QStringLiteral("iadeler"), QStringLiteral("iadeler"),
         {periodQuery(QStringLiteral("iade"),
                      QStringLiteral("select * from Q_iadeler where zaman BETWEEN :Bastar AND "
                                     ":BitTar"))}},
        {QStringLiteral("Gün Bazında Garson Satışları"), QStringLiteral("bonraporu"),
         {periodQuery(QStringLiteral("garsonodetp"),
                      QStringLiteral("select * from Q_Ads_wai_islem where zaman BETWEEN :Bastar "
                                     "AND :BitTar and tarih > :BasGun and tarih < :BitGun"))}},
        {QStringLiteral("Kasiyer Nakit Adisyonlar Raporu"), QStringLiteral("kasiyernakit"),
         {periodQuery(QStringLiteral("kasi_nakt"),
                      QStringLiteral("select * from Q_Ads where zaman BETWEEN :Bastar AND :BitTar "
                                     "and tarih > :BasGun and tarih < :BitGun and islem = 'NAKIT' "
                                     "order by kasiyer"))}},
        {QStringLiteral("Kasiyer Adisyon Raporu"), QStringLiteral("kasiyersade"),
         {periodQuery(QStringLiteral("adis2"),
                      QStringLiteral("select * from Q_Ads where zaman BETWEEN :Bastar AND :BitTar "
                                     "and tarih > :BasGun and tarih < :BitGun and islem <> "
                                     "'ODENMEZ' and islem <> 'IKRAM' order by kasiyer, islem"))}},
        {QStringLiteral("Indirim Raporu"), QStringLiteral("indrapor"),
         {periodQuery(QStringLiteral("indra"),
                      QStringLiteral("select * from Q_Ads where zaman BETWEEN :Bastar AND :BitTar "
                                     "and tarih > :BasGun and tarih < :BitGun and ind <> 0 "
                                     "order by kasiyer, islem"))}},
        {QStringLiteral("Cari Kredi Listesi"), QStringLiteral("carikredi"),
         {periodQuery(QStringLiteral("kred"),
                      QStringLiteral("select * from Q_CUSTOMER_MOVE where zaman BETWEEN :Bastar "
                                     "AND :BitTar and Tarih > :BasGun and Tarih < :BitGun "
                                     "and Detay = 'KREDI' and HESNO <> Salon order by HESADI"))}},
        {QStringLiteral("Satışa Göre Fiyat Ortalamaları"), QStringLiteral("report5"),
         {periodQuery(QStringLiteral("dravof10"),
                      QStringLiteral("select * from Q_cikan_urun_ort where Tarih BETWEEN :Bastar "
                                     "AND :BitTar and Gun > :BasGun and Gun < :BitGun"))}},
        {QStringLiteral("Stok Zayi Raporu"), QStringLiteral("zayiraporu"),
         {periodQuery(QStringLiteral("zayirapor"),
                      QStringLiteral("select * from Q_zayi_tuketim where zaman BETWEEN :Bastar "
                                     "AND :BitTar and tarih > :BasGun and tarih < :BitGun "
                                     "and Zayi <> 0"))}},
        {QStringLiteral("Tüketim Raporu"), QStringLiteral("tuketimrapor"),
         {periodQuery(QStringLiteral("tuketrapor"),
                      QStringLiteral("select * from Q_zayi_tuketim where zaman BETWEEN :Bastar "
                                     "AND :BitTar and tarih > :BasGun and tarih < :BitGun "
                                     "and tuketim <> 0"))}},
        {QStringLiteral("Personel Tüketim"), QStringLiteral("personeltuketim"),
         {periodQuery(QStringLiteral("perso"),
                      QStringLiteral("select * from Q_zayipersonel where zaman BETWEEN :Bastar "
                                     "AND :BitTar and tarih > :BasGun and tarih < :BitGun"))}},
        {QStringLiteral("Ürün Zayi Raporu"), QStringLiteral("urunzayi"),
         {periodQuery(QStringLiteral("urunzayi"),
                      QStringLiteral("select * from Q_urun_zayi where tarih BETWEEN :Bastar AND "
                                     ":BitTar"))}},
        {QStringLiteral("Garson Ürün Satışları"), QStringLiteral("kkarson"),
         {periodQuery(QStringLiteral("karsons"),
                      QStringLiteral("select * from Q_ITEMS_MOVE_PRODUCT where zaman BETWEEN "
                                     ":Bastar AND :BitTar and tarih > :BasGun and tarih < :BitGun "
                                     "order by ack"))}},
    };
}

// A null flag means the caller offers no cancel. Relaxed order is enough, as the flag announces no
// other data: it only has to be seen sooner or later.
bool cancelled(CancelFlag cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Rows between two looks at the cancel flag: often enough to answer at once, rarely enough
// to cost nothing.
constexpr int RowsPerCancelCheck = 2000;

// A failed statement: given up by the user when the flag is set (the engine was interrupted),
// else the database's own message.
[[noreturn]] void fail(const QSqlQuery &query, const QString &statement, CancelFlag cancel) {
    // An interrupted statement looks like any failed one, so the flag decides. It must be set
    // before interruptStatement() is called, or the operator's cancel would be reported as a
    // database error.
    if (cancelled(cancel))
        throw Cancelled();
    throw db::Error(db::errorText(query.lastError()), statement);
}

// `fields`: the lower-case names of the columns to keep; nullptr keeps them all.
DataSet load(const QSqlDatabase &db, const ReportQuery &report, const ReportPeriod &period,
             CancelFlag cancel, const QStringList *fields) {
    QSqlQuery query(db);
    // Lets the driver hand over high-precision numbers as text instead of rounding them to a
    // double. It has to be set before prepare() to take effect.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Rows are read once, front to back: neither engine keeps a scrollable copy of a year.
    query.setForwardOnly(true);
    if (!query.prepare(report.statement))
        fail(query, report.statement, cancel);
    if (report.usesPeriod) {
        query.bindValue(QStringLiteral(":Bastar"), db::dateTimeText(period.start()));
        query.bindValue(QStringLiteral(":BitTar"), db::dateTimeText(period.end()));
        // The day bounds are bound only where the statement names them; "kuverr", "iade" and
        // "urunzayi" have no day filter. For 10 March 07:00 to 11 March 05:59 the bounds are 9 and
        // 12 March, and the strict > and < take in both days of the period.
        if (report.statement.contains(QLatin1String(":BasGun")))
            query.bindValue(QStringLiteral(":BasGun"),
                            db::dateTimeText(period.startDate.addDays(-1)));
        if (report.statement.contains(QLatin1String(":BitGun")))
            query.bindValue(QStringLiteral(":BitGun"), db::dateTimeText(period.endDate.addDays(1)));
    }
    // Runs whether or not the period is used. A key may be written with or without its colon: "xx"
    // and ":xx" both bind :xx.
    for (auto it = report.binds.cbegin(); it != report.binds.cend(); ++it)
        query.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key()
                                                              : QLatin1Char(':') + it.key(),
                        it.value());
    if (!query.exec())
        fail(query, report.statement, cancel);

    DataSet set;
    // Describes the columns even when no row matches, so an empty period still gives a set with
    // its column names.
    const QSqlRecord record = query.record();
    // Positions in the result of the columns to keep, in the same order as set.columns. If the
    // result has StokKodu, StokAdi, Grup, Adet and the template reads grup and adet, kept is 2, 3
    // and each row holds two values. If the template reads none of them, the rows are still
    // stored, empty, so their number is right.
    QList<int> kept;
    for (int i = 0; i < record.count(); ++i)
        if (!fields || fields->contains(record.fieldName(i).toLower())) {
            kept << i;
            set.columns << record.fieldName(i);
        }
    int sinceCheck = 0;
    while (query.next()) {
        QVariantList row;
        row.reserve(kept.size());
        for (const int i : std::as_const(kept))
            row << query.value(i);
        set.rows.append(std::move(row));
        // With 4500 rows the flag is looked at after 2000 and 4000; a cancel during the last 500
        // is caught by the check after the loop.
        if (++sinceCheck == RowsPerCancelCheck) {
            sinceCheck = 0;
            if (cancelled(cancel))
                throw Cancelled();
        }
    }
    // next() returns false both at the end and on an error. Without this look, a fetch that broke
    // off or was interrupted would pass for a complete set.
    if (query.lastError().isValid())
        fail(query, report.statement, cancel);
    if (cancelled(cancel))
        throw Cancelled();
    return set;
}

} // namespace

const QList<ReportDefinition> &reportCentre() {
    // Built once, on the first call, even if two threads arrive together. The list is const
    // afterwards, so references and pointers into it stay valid.
    static const QList<ReportDefinition> centre = buildCentre();
    return centre;
}

// Searches the report centre's list only. The pointer leads into that static list and is not the
// caller's to delete.
const ReportDefinition *findReport(const QString &templateName) {
    for (const ReportDefinition &report : reportCentre())
        if (report.templateName.compare(templateName, Qt::CaseInsensitive) == 0)
            return &report;
    return nullptr;
}

DataSets loadReportData(const QSqlDatabase &db, const ReportDefinition &report,
                        const ReportPeriod &period, CancelFlag cancel,
                        const Template *fieldsOf) {
    // Used for the row "xxx" and for the statements alike, so the printed period matches the rows.
    // An end of 11 March 00:00:00 becomes 11 March 23:59:00; with wholeEndDay false it stays the
    // midnight that opens 11 March.
    const ReportPeriod run = report.wholeEndDay ? normalised(period) : period;
    DataSets sets;
    sets.insert(QStringLiteral("xxx"), periodRow(run));
    for (const ReportQuery &query : report.queries) {
        if (cancelled(cancel))
            throw Cancelled();
        if (fieldsOf) {
            // load() only borrows this list through a pointer, so it has to live until the call
            // returns. An empty list is not the same as nullptr: it keeps no columns at all.
            const QStringList fields = fieldsOf->fieldsOf(query.name);
            sets.insert(query.name, load(db, query, run, cancel, &fields));
        } else {
            sets.insert(query.name, load(db, query, run, cancel, nullptr));
        }
    }
    return sets;
}

// Reaches past Qt to the native connection and uses a call of the engine's own library that may
// come from another thread while a statement runs. The connection must stay open until this
// returns. A driver with any other kind of handle is left alone.
void interruptStatement(const QSqlDatabase &db) {
    const QSqlDriver *driver = db.driver();
    if (!driver)
        return;
    const QVariant handle = driver->handle();
    if (!handle.isValid())
        return;
    // The variant's type name tells which engine is behind the driver. The variant stores the
    // connection pointer itself, so constData() is a pointer to that pointer, hence the extra
    // dereference.
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        // The running statement fails with an interrupt error, which load() passes to fail(). With
        // no statement running, the call has no effect.
        if (sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData()))
            sqlite3_interrupt(connection);
    } else if (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
               qstrcmp(handle.typeName(), "pg_conn*") == 0) { // the struct behind the typedef
        PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
        if (!connection)
            return;
        // The cancel request goes to the server over a connection of its own, so the one that is
        // busy with the statement is not used for it. libpq returns null when the request object
        // cannot be made.
        if (PGcancel *request = PQgetCancel(connection)) {
            char message[256];
            // Success only means the request was sent; the statement may still finish first, and
            // then the flag is what stops load().
            PQcancel(request, message, int(sizeof message));
            PQfreeCancel(request);
        }
    }
}

} // namespace kavrano::reports
