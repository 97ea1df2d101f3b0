/*
 * Reads what an account was charged and credited, either as lists of structs or as report
 * definitions. The list functions run their SQL at once; the report functions only pair SQL with
 * bound values and mark whether the report's period has to be supplied as well. A report asked for
 * by name first resolves the name to an account and returns a refusal when there is none. Bills
 * are matched on the account's name but movements on its number, both under the placeholder :ca in
 * the period queries, so the bound value must suit the statement.
 */
#include "accounts/account_statements.h"

#include "accounts/messages.h"
#include "common/database.h"

namespace kavrano::accounts {

namespace {

using reports::ReportDefinition;
using reports::ReportQuery;

// The key orders movements of the same moment as they were written.
const QString Movements = QStringLiteral(
    "select * from Q_Customer_details where HESNO = :hesno order by Tarih, KAYIT_NO");

// The views name the month; ayno orders it.
const QString MonthTotals = QStringLiteral(
    "select * from Q_CUSTOMER_MONTHLY2 where HESNO = :hesno order by yil, ayno");

const QString OpenInvoices =
    QStringLiteral("select * from Q_invoice_open where HESNO = :hesno order by yil, ayno");

// Written once for both engines; @year is the engine's own year of a date.
const QString YearTotals = QStringLiteral(
    "select @year(Tarih) as yil, HESNO, HESADI, coalesce(sum(Borc), 0) as Borc, "
    "coalesce(sum(Alacak), 0) as Alacak, coalesce(sum(indirim), 0) as indirim, "
    "coalesce(sum(Borc), 0) - coalesce(sum(Alacak), 0) as Bakiye "
    "from Q_Customer_details "
    "where coalesce(Q_odemetipi, '') not in ('ODENMEZ', 'IKRAM') and HESNO = :hesno "
    "group by @year(Tarih), HESNO, HESADI "
    "order by yil, HESADI");

// The three account queries select number, name and group in this order, because accountList and
// firstAccount read them by position.
const QString AccountList =
    QStringLiteral("select HESNO, HESADI, Grup from Q_Customer order by HESADI, CARIHESAP_ID");
const QString AccountNamed = QStringLiteral(
    "select HESNO, HESADI, Grup from Q_Customer where HESADI = :name order by CARIHESAP_ID");
const QString AccountNumbered = QStringLiteral(
    "select HESNO, HESADI, Grup from Q_Customer where HESNO = :hesno order by CARIHESAP_ID");

// The account's card for the reports' headers: the first by key with that number.
const QString AccountCard = QStringLiteral(
    "select HESNO, HESADI, Grup, Telefon, Adres, Verda, Verno from Q_Customer "
    "where HESNO = :hesno order by CARIHESAP_ID limit 1");

// BETWEEN includes both ends. :Bastar and :BitTar are not among the values billsReport binds; the
// query is marked with overPeriod instead.
const QString Bills = QStringLiteral(
    "select * from Q_Ads where zaman BETWEEN :Bastar AND :BitTar and cari = :ca "
    "order by adisyon, ADS_NO");

// Only the products of the bills listed, not the whole movement table. A bill paid in two
// types is two rows: "ilk" names its first, under which its products are shown once.
const QString BillProducts = QStringLiteral(
    "select m.*, f.ilk from Q_Items_mov m join "
    "(select adisyon, min(ADS_NO) as ilk from Q_Ads where zaman BETWEEN :Bastar AND :BitTar "
    "and cari = :ca group by adisyon) f on f.adisyon = m.adsno "
    "where m.urun = :urun order by m.adsno, m.S_ID");

const QString PeriodMovements = QStringLiteral(
    "select * from Q_CUSTOMER_MOVE where zaman BETWEEN :Bastar AND :BitTar and HESNO = :ca "
    "order by zaman, KAYIT_NO");

// Strictly before the start, because PeriodMovements includes its first moment: a movement at
// exactly 00:00 of the first day would otherwise count twice. A sum without GROUP BY returns one
// row even when nothing matches, and coalesce turns its nulls into 0. Earlier debits of 300 and
// credits of 100 give a bakiye of 200.
const QString Opening = QStringLiteral(
    "select coalesce(sum(Borc), 0) as borc, coalesce(sum(Alacak), 0) as alacak, "
    "coalesce(sum(Borc), 0) - coalesce(sum(Alacak), 0) as bakiye "
    "from Q_CUSTOMER_MOVE where zaman < :Bastar and HESNO = :ca");

// Everything up to the period's end, its last moment included: the opening plus the period.
const QString Closing = QStringLiteral(
    "select coalesce(sum(Borc), 0) as borc, coalesce(sum(Alacak), 0) as alacak, "
    "coalesce(sum(Borc), 0) - coalesce(sum(Alacak), 0) as bakiye "
    "from Q_CUSTOMER_MOVE where zaman <= :BitTar and HESNO = :ca");

// Sums the movement table itself, without a date condition, whereas the opening and closing sums
// read Q_CUSTOMER_MOVE.
const QString AllTime = QStringLiteral(
    "select coalesce(sum(Borc), 0) as borc, coalesce(sum(Alacak), 0) as alacak "
    "from Q_Customer_details where HESNO = :ca");

// The false says that the binds given here are complete and that the report's period does not
// concern this query.
ReportQuery fixed(const char *name, const QString &statement, const QVariantMap &binds) {
    return {QString::fromLatin1(name), statement, binds, false};
}

// The true marks a statement that also needs :Bastar and :BitTar, taken from the period the report
// is prepared with.
ReportQuery overPeriod(const char *name, const QString &statement, const QVariantMap &binds) {
    return {QString::fromLatin1(name), statement, binds, true};
}

Decimal amount(const db::Rows &rows, const char *column) {
    return Decimal::fromVariantOr(rows.value(QLatin1String(column)));
}

// A value that yields no number and a plain 0 both become an empty text, so a movement without a
// bill shows a blank instead of "0".
QString billNumber(const QVariant &value) {
    const std::optional<Decimal> number = Decimal::fromVariant(value);
    return number && !number->isZero() ? number->plainText() : QString();
}

// Reads the columns shared by the month, open-invoice and year queries. Pass `month` as false for
// the year query, which selects neither Ay nor ayno; ay and ayNo then keep their defaults.
AccountTotals totals(const db::Rows &rows, bool month) {
    AccountTotals t;
    if (month) {
        t.ay = rows.value(QStringLiteral("Ay")).toString();
        t.ayNo = rows.value(QStringLiteral("ayno")).toInt();
    }
    t.yil = rows.value(QStringLiteral("yil")).toInt();
    t.hesno = rows.value(QStringLiteral("HESNO")).toString();
    t.hesadi = rows.value(QStringLiteral("HESADI")).toString();
    t.borc = amount(rows, "Borc");
    return t;
}

// `month` and `full` describe which columns the statement returns. Fields that are not read keep
// their defaults, and the order is that of the SQL.
QList<AccountTotals> sums(const QSqlDatabase &db, const QString &sql, const QString &hesno,
                          bool month, bool full) {
    QList<AccountTotals> out;
    db::Rows rows = db::exec(db, sql, {{"hesno", hesno}});
    while (rows.next()) {
        AccountTotals t = totals(rows, month);
        if (full) {
            t.alacak = amount(rows, "Alacak");
            t.indirim = amount(rows, "indirim");
            t.bakiye = amount(rows, "Bakiye");
        }
        out << t;
    }
    return out;
}

// Only the first row is read, so the statement's ORDER BY decides which of several matching
// accounts wins.
std::optional<AccountEntry> firstAccount(const QSqlDatabase &db, const QString &sql,
                                         const db::Binds &binds) {
    db::Rows rows = db::exec(db, sql, binds);
    if (!rows.next())
        return std::nullopt;
    return AccountEntry{rows.value(0).toString(), rows.value(1).toString(),
                        rows.value(2).toString()};
}

} // namespace

// Tarih is reduced to its date and Saat is taken as stored text. Saat plays no part in the order:
// movements with equal Tarih follow their key.
QList<AccountMovement> accountMovements(const QSqlDatabase &db, const QString &hesno) {
    QList<AccountMovement> out;
    db::Rows rows = db::exec(db, Movements, {{"hesno", hesno}});
    while (rows.next()) {
        AccountMovement m;
        m.key = rows.value(QStringLiteral("KAYIT_NO")).toLongLong();
        m.hesno = rows.value(QStringLiteral("HESNO")).toString();
        m.hesadi = rows.value(QStringLiteral("HESADI")).toString();
        m.tarih = db::readDateTime(rows.value(QStringLiteral("Tarih"))).date();
        m.saat = rows.value(QStringLiteral("Saat")).toString();
        m.ads = billNumber(rows.value(QStringLiteral("ads")));
        m.detay = rows.value(QStringLiteral("Detay")).toString();
        m.odemetipi = rows.value(QStringLiteral("Q_odemetipi")).toString();
        m.borc = amount(rows, "Borc");
        m.alacak = amount(rows, "Alacak");
        out << m;
    }
    return out;
}

QList<AccountTotals> monthTotals(const QSqlDatabase &db, const QString &hesno) {
    return sums(db, MonthTotals, hesno, true, true);
}

// Passing false for `full` leaves alacak, indirim and bakiye unread.
QList<AccountTotals> openInvoices(const QSqlDatabase &db, const QString &hesno) {
    return sums(db, OpenInvoices, hesno, true, false);
}

// YearTotals contains the @year macro and has to be expanded for the connection's engine before it
// can run. It groups by HESADI too, so a number whose movements carry two names in one year gives
// two rows for that year.
QList<AccountTotals> yearTotals(const QSqlDatabase &db, const QString &hesno) {
    return sums(db, db::expandMacros(db::engineOf(db), YearTotals), hesno, false, true);
}

QList<AccountEntry> accountList(const QSqlDatabase &db) {
    QList<AccountEntry> out;
    db::Rows rows = db::exec(db, AccountList);
    while (rows.next())
        out << AccountEntry{rows.value(0).toString(), rows.value(1).toString(),
                            rows.value(2).toString()};
    return out;
}

// An empty name is answered without a query, so a card with a blank name is not picked by
// accident.
std::optional<AccountEntry> accountByName(const QSqlDatabase &db, const QString &name) {
    if (name.isEmpty())
        return std::nullopt;
    return firstAccount(db, AccountNamed, {{"name", name}});
}

// The number has precedence: if "120" is one account's number and another's name, the account
// numbered 120 is returned.
std::optional<AccountEntry> findAccount(const QSqlDatabase &db, const QString &hesnoOrName) {
    if (hesnoOrName.isEmpty())
        return std::nullopt;
    if (auto byNumber = firstAccount(db, AccountNumbered, {{"hesno", hesnoOrName}}))
        return byNumber;
    return accountByName(db, hesnoOrName);
}

Refusal accountNotFound() {
    return message(QStringLiteral("D I K K A T"), QStringLiteral("Cari Hesap Bulunamadı"));
}

// Uses the same statement as accountMovements, so the report and the screen list the same rows in
// the same order, over the account's whole history.
ReportDefinition movementsReport(const QString &hesno) {
    const QVariantMap binds{{QStringLiteral("hesno"), hesno}};
    return {QStringLiteral("Borc/Bakiye Yaz"), QStringLiteral("carihesapdetay"),
            {fixed("carihesap", AccountCard, binds), fixed("cariislemdetay", Movements, binds)}};
}

// The bills are bound by name, the header card by number. In BillProducts, a bill whose two
// payments are rows 10 and 11 gets ilk = 10, and grouping by adisyon keeps the join from listing
// its products twice.
ReportDefinition billsReport(const AccountEntry &account) {
    const QVariantMap binds{{QStringLiteral("ca"), account.hesadi}};
    QVariantMap products = binds;
    // Added to a copy because only BillProducts has the placeholder :urun.
    products.insert(QStringLiteral("urun"), true); // the sold products, not recipe items
    return {QStringLiteral("Adisyon"), QStringLiteral("adisyondoksorgu"),
            {fixed("carihesap", AccountCard, {{QStringLiteral("hesno"), account.hesno}}),
             overPeriod("adisdok212a", Bills, binds),
             overPeriod("adisdok212b", BillProducts, products)}};
}

Outcome<ReportDefinition> billsReport(const QSqlDatabase &db, const QString &name) {
    const std::optional<AccountEntry> account = accountByName(db, name);
    if (!account)
        return Outcome<ReportDefinition>::refused(accountNotFound());
    return Outcome<ReportDefinition>::done(billsReport(*account));
}

// Here :ca is the account's number. The period is normalised first because the opening and closing
// queries are fixed: an end time of 00:00 must already be 23:59:00 when it is bound, or the
// closing sum would miss the last day that the period's movements include.
ReportDefinition statementReport(const AccountEntry &account,
                                 const reports::ReportPeriod &period) {
    const QVariantMap binds{{QStringLiteral("ca"), account.hesno}};
    // The opening and closing sums take one end of the period each, bound here.
    const reports::ReportPeriod run = reports::normalised(period);
    // Each copy gets just the one end its statement uses: Opening has only :Bastar and Closing
    // only :BitTar.
    QVariantMap before = binds;
    before.insert(QStringLiteral("Bastar"), db::dateTimeText(run.start()));
    QVariantMap upTo = binds;
    upTo.insert(QStringLiteral("BitTar"), db::dateTimeText(run.end()));
    return {QStringLiteral("Extre"),
            QStringLiteral("carihesapdetay8"),
            {fixed("carihesap", AccountCard, {{QStringLiteral("hesno"), account.hesno}}),
             fixed("devir", Opening, before), overPeriod("cariislemdetay2", PeriodMovements, binds),
             fixed("kapanis", Closing, upTo), fixed("hrestop", AllTime, binds)}};
}

Outcome<ReportDefinition> statementReport(const QSqlDatabase &db, const QString &name,
                                          const reports::ReportPeriod &period) {
    const std::optional<AccountEntry> account = accountByName(db, name);
    if (!account)
        return Outcome<ReportDefinition>::refused(accountNotFound());
    return Outcome<ReportDefinition>::done(statementReport(*account, period));
}

// Goes through the same normalisation as statementReport, so the period a screen shows and the
// sums bound into the report agree.
reports::ReportPeriod statementPeriod(const QDate &startDate, const QTime &startTime,
                                      const QDate &endDate, const QTime &endTime) {
    return reports::normalised({startDate, startTime, endDate, endTime});
}

// The end of 23:59 is the one statementPeriod puts in place of midnight, so a first report does
// not move the end time on the screen.
reports::ReportPeriod todayPeriod(const QDate &today) {
    return {today, QTime(0, 0), today, QTime(23, 59)};
}

} // namespace kavrano::accounts
