/*
 * Keeps the SQL of the cash reports and assembles it into the catalogue that cashReports() hands
 * out. The statements leave the period open as :Bastar and :BitTar, some with the day bounds
 * :BasGun and :BitGun too, to be bound when a report runs. Three of them are also lent out through
 * the statements namespace, so a change to their columns or grouping reaches the cashier report as
 * well.
 */
#include "cash/cash_reports.h"

namespace kavrano::cash {

namespace {

using reports::ReportDefinition;
using reports::ReportQuery;

// The cash views expose the movement's day (Tarih) next to zaman: the day pre-filter lets
// the index on it find the period's rows; the zaman filter still decides.
const QString DeskSumsWithoutCredit = QStringLiteral(
    "select HESADI, Q_odemetipi, sum(Borc) as Borc, sum(Alacak) as Alacak from Q_kasa_sorgu "
    "where zaman BETWEEN :Bastar AND :BitTar and Tarih > :BasGun and Tarih < :BitGun "
    "and Q_odemetipi <> 'KREDI' "
    "group by HESADI, Q_odemetipi "
    "order by HESADI");

// Like DeskSumsWithoutCredit, but the KREDI rows count here, so the two reports can show different
// totals for the same desk and period.
const QString DeskSums = QStringLiteral(
    "select HESADI, Q_odemetipi, sum(Borc) as Borc, sum(Alacak) as Alacak from Q_kasa_sorgu "
    "where zaman BETWEEN :Bastar AND :BitTar and Tarih > :BasGun and Tarih < :BitGun "
    "group by HESADI, Q_odemetipi "
    "order by HESADI");

// Grouped by cashier and desk together: a desk used by two cashiers gives two rows.
const QString CreditSums = QStringLiteral(
    "SELECT HESADI, SUM(Borc) AS Borc, SUM(indirim) AS İndirim, SUM(Alacak) AS Alacak, kasiyer "
    "FROM Q_Customer_Kredi "
    "WHERE zaman BETWEEN :Bastar AND :BitTar "
    "GROUP BY kasiyer, HESADI "
    "ORDER BY kasiyer, HESADI");

const QString AccountReceiptsAndPayments = QStringLiteral(
    "select cari, HESADI, Q_odemetipi, sum(Borc) as Borc, sum(Alacak) as Alacak "
    "from Q_Customer_tahted "
    "where zaman BETWEEN :Bastar AND :BitTar "
    "group by cari, HESADI, Q_odemetipi "
    "order by HESADI");

// Single rows, not sums. The columns are those of the view, and the cashier printout reads Detay,
// AADI, Borc and Alacak from them by name.
const QString Expenses = QStringLiteral(
    "select * from Q_Kasiyer_islem_MASRAF where zaman BETWEEN :Bastar AND :BitTar "
    "and Tarih > :BasGun and Tarih < :BitGun "
    "order by HESADI, Q_odemetipi");

// The period is compared with kayit_tar here, not zaman, and invoices in another state than
// 'Kapalı' stay out.
const QString ClosedInvoices = QStringLiteral(
    "select * from Q_invoicev where durum = 'Kapalı' and kayit_tar BETWEEN :Bastar AND :BitTar");

const QString Collections = QStringLiteral(
    "select * from Q_Kasiyer_islem_TAHSIL where zaman BETWEEN :Bastar AND :BitTar "
    "and Tarih > :BasGun and Tarih < :BitGun "
    "order by HESADI, Q_odemetipi");

const QString Balances = QStringLiteral(
    "select * from Q_Kasiyer_bakiye where zaman BETWEEN :Bastar AND :BitTar "
    "and Tarih > :BasGun and Tarih < :BitGun "
    "order by HESADI, Q_odemetipi");

ReportQuery query(const char *name, const QString &statement) {
    return {QString::fromLatin1(name), statement, {}, true};
}

// The order of this list is the order of the choices on the screen. Expenses serves two reports
// under the same row set name.
QList<ReportDefinition> build() {
    return {
        {QStringLiteral("Genel İşlemler Raporu"), QStringLiteral("report38"),
         {query("genrapx", DeskSumsWithoutCredit), query("genrap1x", CreditSums),
          query("genrap32", AccountReceiptsAndPayments), query("kasayermas1", Expenses),
          query("fatdet", ClosedInvoices)}},
        {QStringLiteral("Kasalar Raporu"), QStringLiteral("Quontareport"),
         {query("kasarapors331", DeskSums)}},
        {QStringLiteral("KasaTahsilat Raporu"), QStringLiteral("kasiyertahsilat"),
         {query("kasayertah", Collections)}},
        {QStringLiteral("Kasa Masraf Raporu"), QStringLiteral("kasiyermasraf"),
         {query("kasayermas1", Expenses)}},
        {QStringLiteral("Kasa Bakiye Raporu"), QStringLiteral("kasiyerbakiye"),
         {query("kasibakiye3", Balances)}},
    };
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const QList<ReportDefinition> &cashReports() {
    static const QList<ReportDefinition> reports = build();
    return reports;
}

namespace statements {
// These return references to strings of this file, which are set up during static initialisation.
// Call them from running code, not from the initialiser of another file's global, which might run
// earlier.
const QString &accountCredits() { return CreditSums; }
const QString &accountReceiptsAndPayments() { return AccountReceiptsAndPayments; }
const QString &expenses() { return Expenses; }
} // namespace statements

} // namespace kavrano::cash
