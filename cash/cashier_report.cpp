/*
 * Defines the queries of the cashier report in three forms, a list, a screen report and a set of
 * figures for the receipt printer, and turns the last into printer bytes. For printing,
 * printCashierReport reads the hall's settings and the figures, cashierReportBytes lays them out
 * through Printout, and the result goes first to the work file and then to the printer. Queries
 * and layout meet only through the names of row sets and columns, so a rename must be made on both
 * sides.
 */
#include "cash/cashier_report.h"

#include "cash/cash_reports.h"

#include "billing/bill_layouts.h"
#include "common/decimal.h"
#include "common/hall_settings.h"
#include "common/turkish_text.h"

#include <QDir>
#include <QSaveFile>
#include <stdexcept>

namespace kavrano::cash {

namespace {

using reports::DataSet;
using reports::DataSets;
using reports::ReportDefinition;
using reports::ReportQuery;

// Views that expose the row's day next to zaman also filter it between :BasGun and :BitGun,
// so that the day's index finds the period's rows; the zaman filter still decides.

const QString DeskSumsForList = QStringLiteral(
    "SELECT Q_kasa_sorgu.HESADI, Q_kasa_sorgu.Q_odemetipi, SUM(Q_kasa_sorgu.Borc) AS Borc, "
    "SUM(Q_kasa_sorgu.Alacak) AS Alacak, Q_odemetipi.odemetipi "
    "FROM Q_kasa_sorgu CROSS JOIN Q_odemetipi "
    "WHERE (Q_odemetipi.FIS = :fis) and zaman BETWEEN :Bastar AND :BitTar "
    "and Q_kasa_sorgu.Tarih > :BasGun and Q_kasa_sorgu.Tarih < :BitGun "
    "GROUP BY Q_kasa_sorgu.HESADI, Q_kasa_sorgu.Q_odemetipi, Q_odemetipi.odemetipi "
    "HAVING (Q_odemetipi.odemetipi = Q_kasa_sorgu.Q_odemetipi) "
    "ORDER BY Q_kasa_sorgu.HESADI, Q_kasa_sorgu.Q_odemetipi");

// Sums of no rows are 0, not empty, on the printout and in the templates alike.
const QString CoversDiscountService = QStringLiteral(
    "SELECT coalesce(sum(kuver), 0) as kuver, coalesce(sum(pax), 0) as pax, "
    "coalesce(sum(ind), 0) as ind, coalesce(sum(servis), 0) as servis "
    "FROM Q_Ads where zaman BETWEEN :Bastar AND :BitTar "
    "and tarih > :BasGun and tarih < :BitGun");

// One row per payment type across the desks; DeskTypeSums below splits the same money by desk as
// well. The printout takes its totals from this one.
const QString TypeSums = QStringLiteral(
    "select Q_odemetipi, sum(Borc) as Borc, sum(Alacak) as Alacak from Q_kasa_sorgu "
    "where zaman BETWEEN :Bastar AND :BitTar and Tarih > :BasGun and Tarih < :BitGun "
    "group by Q_odemetipi "
    "order by Q_odemetipi");

const QString DeskTypeSums = QStringLiteral(
    "select Q_odemetipi, sum(Borc) as Borc, sum(Alacak) as Alacak, HESADI from Q_kasa_sorgu "
    "where zaman BETWEEN :Bastar AND :BitTar and Tarih > :BasGun and Tarih < :BitGun "
    "group by HESADI, Q_odemetipi "
    "order by HESADI, Q_odemetipi");

// The same sum as servis in CoversDiscountService, offered as a row set of its own; the printout
// reads it for the "Servis" line of the desk block.
const QString ServiceTotal = QStringLiteral(
    "select coalesce(sum(servis), 0) as servis from Q_Ads "
    "where zaman BETWEEN :Bastar AND :BitTar and tarih > :BasGun and tarih < :BitGun");

// Fiyat is part of the grouping, so a product sold at two prices gives two rows. Sales of 3 and 2
// pieces at 20 become one row with Adet 5 and Tutarx 100. Rows whose Tutar is 0 stay out.
const QString ProductsSold = QStringLiteral(
    "select StokKodu, StokAdi, Grup, sum(Adet) as Adet, sum(Maliyet) as Maliyet, "
    "sum(Fiyat * Adet) as Tutarx, Fiyat from Q_ITEMS_Move "
    "where zaman BETWEEN :Bastar AND :BitTar and tarih > :BasGun and tarih < :BitGun "
    "and Islem = 'Satış' and urun = :urun and Tutar <> 0 "
    "group by StokKodu, StokAdi, Grup, Fiyat order by Grup, StokAdi, Fiyat");

// By the moment of the return, not its day alone: the returns after midnight belong to the
// business day that began the evening before.
const QString Returns = QStringLiteral(
    "select garson, sum(ADET) as adet, URUN_ADI as urun_ADI, deta, sebep from Q_iadeler "
    "where zaman BETWEEN :Bastar AND :BitTar AND (sebep = 'Iade') "
    "group by garson, URUN_ADI, deta, sebep "
    "order by garson, URUN_ADI, deta");

const QString CancelledBills = QStringLiteral(
    "select * from Q_ads_iptal where zaman BETWEEN :Bastar AND :BitTar order by zaman, S_ID");

const QString UnpaidAndComplimentary = QStringLiteral(
    "select * from Q_Odenmez where zaman BETWEEN :Bastar AND :BitTar "
    "and tarih > :BasGun and tarih < :BitGun and urun = :urun order by adsno, S_ID");

// Compares with <> 0, so a negative ind is listed too. This set and TakingsPerHall belong to the
// screen report alone.
const QString DiscountedBills = QStringLiteral(
    "select * from Q_Ads where zaman BETWEEN :Bastar AND :BitTar "
    "and tarih > :BasGun and tarih < :BitGun and ind <> 0 order by kasiyer, islem");

const QString TakingsPerHall = QStringLiteral(
    "SELECT sum(tutar) as tutar, hall_name FROM Q_Ads where zaman BETWEEN :Bastar AND :BitTar "
    "and tarih > :BasGun and tarih < :BitGun "
    "group by hall_name order by hall_name");

// `binds` holds the values a statement needs beyond the period, such as :fis or :urun; without
// them the map stays empty.
ReportQuery query(const char *name, const QString &statement, QVariantMap binds = {}) {
    return {QString::fromLatin1(name), statement, std::move(binds), true};
}
// The value for :urun. A statement that names :urun has to be listed together with this map, as
// urunler and odenmezrapor are.
QVariantMap productFlag() {
    return {{QStringLiteral("urun"), true}};
}

// ---- The printed lines --------------------------------------------------------------

const QString Separator = QStringLiteral("-------------------   ----          ------");

// Puts the escape byte before `tail`. The tail is read as a C string, so it ends at its first zero
// byte.
QByteArray esc(const char *tail) {
    return QByteArray("\x1b") + QByteArray(tail);
}

// Collects the printout in memory, line by line, and gives the row sets a reader by name. It keeps
// references to the figures and the locale, so both must outlive it; within cashierReportBytes
// they do, being the caller's arguments.
class Printout {
public:
    Printout(const DataSets &figures, const QLocale &locale)
        : figures_(figures), locale_(locale) {}

    void text(const QString &line) { out_ += printerLine(line); }
    // Control bytes are appended as they are, without passing through printerLine as text does,
    // and bring their own line end.
    void control(const QByteArray &bytes) { out_ += bytes + "\r\n"; }
    void blank(int count = 1) {
        for (int i = 0; i < count; ++i)
            out_ += "\r\n";
    }
    QByteArray bytes() const { return out_; }

    // The rows of a row set with a reader of their fields; a set that is missing has none.
    struct Row {
        // Both members refer into the DataSet, so a Row is meant for use inside the callback that
        // receives it and not for keeping.
        const DataSet &set;
        const QVariantList &values;
        QVariant value(const char *field) const {
            // An unknown column or a row that is too short yields an invalid QVariant instead of
            // an error, so a misspelt field name shows up as an empty text and not as a failure.
            const int i = set.column(QString::fromLatin1(field));
            return i < 0 ? QVariant() : values.value(i);
        }
        QString text(const char *field) const { return withoutControls(value(field).toString()); }
        Decimal number(const char *field) const { return Decimal::fromVariantOr(value(field)); }
    };
    // Calls `f` for the rows in the order the query gave them. A set that is not found is passed
    // over silently, so a name that differs from the one in cashierFigures simply leaves its lines
    // off the paper.
    template <typename F> void each(const char *set, F &&f) const {
        const DataSet *rows = figures_.find(QString::fromLatin1(set));
        if (!rows)
            return;
        for (const QVariantList &values : rows->rows)
            f(Row{*rows, values});
    }
    // A one-row set's field; 0 when the set has no row.
    Decimal single(const char *set, const char *field) const {
        // Starts from a zero Decimal and is overwritten by each row, so if a set had several rows
        // the last would count.
        Decimal found;
        each(set, [&](const Row &row) { found = row.number(field); });
        return found;
    }

    QString fmt(Decimal d) const { return d.amountText(locale_); }
    QString plain(Decimal d) const { return d.plainText(locale_); }

private:
    const DataSets &figures_;
    const QLocale &locale_;
    QByteArray out_;
};

// "Name (n)": the first n characters, transliterated, padded to 21.
QString name(const QString &value, qsizetype n) {
    return billing::itemName(value, n, 21);
}
// Pads to the width that name() uses, so that labels and names share a column: "Servis" has 6
// characters and gets 15 blanks. A label longer than 21 would not be cut.
QString padded(const char *label) {
    return QString::fromLatin1(label).leftJustified(21, QLatin1Char(' '));
}
// The first figure is set with a fixed 3; `width` applies to the second alone, which is how the
// sections differ in their spacing.
QString pair(const QString &first, qsizetype width, const QString &second) {
    return billing::field(first, 3) + billing::field(second, width);
}
// A fixed day-first pattern with a 24-hour clock, independent of the locale that the amounts
// follow.
QString shown(const QDate &date, const QTime &time) {
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("   ") +
           time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// Binding :fis to false picks the payment types whose FIS is false; the others drop out of the
// join.
const ReportDefinition &cashierListReport() {
    static const ReportDefinition report{QStringLiteral("Kasiyer Raporu"),
                                         QStringLiteral("kasiyer"),
                                         {query("msms", DeskSumsForList,
                                                {{QStringLiteral("fis"), false}})}};
    return report;
}

// Unlike cashierFigures it carries the discounted bills and the takings per hall, and it has no
// tipler set.
const ReportDefinition &cashierScreenReport() {
    static const ReportDefinition report{
        QStringLiteral("Kasiyer Raporu"),
        QStringLiteral("112013"),
        {query("sertutlar", ServiceTotal), query("kisi", CoversDiscountService),
         query("kasa", DeskTypeSums), query("krediler", statements::accountCredits()),
         query("tah-ted", statements::accountReceiptsAndPayments()), query("masraf", statements::expenses()),
         query("urunler", ProductsSold, productFlag()), query("iades", Returns),
         query("odenmezrapor", UnpaidAndComplimentary, productFlag()),
         query("indra", DiscountedBills), query("adsiptal", CancelledBills),
         query("salonni", TakingsPerHall)},
        false};
    return report;
}

// The template name is empty, since these figures are laid out by cashierReportBytes. The kasa set
// is loaded as well, though the printout sums up by payment type and does not read it.
const ReportDefinition &cashierFigures() {
    static const ReportDefinition report{
        QStringLiteral("Kasiyer Raporu"),
        QString(),
        {query("kisi", CoversDiscountService), query("tipler", TypeSums),
         query("kasa", DeskTypeSums), query("sertutlar", ServiceTotal),
         query("krediler", statements::accountCredits()), query("tah-ted", statements::accountReceiptsAndPayments()),
         query("masraf", statements::expenses()), query("urunler", ProductsSold, productFlag()),
         query("iades", Returns), query("adsiptal", CancelledBills),
         query("odenmezrapor", UnpaidAndComplimentary, productFlag())}};
    return report;
}

Outcome<reports::ReportPeriod> checkedPeriod(const std::optional<QDate> &startDate,
                                             const QTime &startTime,
                                             const std::optional<QDate> &endDate,
                                             const QTime &endTime) {
    // This test must come first: the dates are dereferenced below, which is undefined for an empty
    // optional. A period that passes goes through normalised, where an end time of 00:00:00
    // becomes 23:59:00 of the same day.
    if (auto refusal = reports::periodRefusal(startDate, endDate))
        return Outcome<reports::ReportPeriod>::refused(std::move(*refusal));
    return Outcome<reports::ReportPeriod>::done(
        reports::normalised({*startDate, startTime, *endDate, endTime}));
}

// Works from its arguments alone, without the database or the printer, and the order of the calls
// is the order on paper. Missing or empty row sets leave their headings standing with no lines
// below.
QByteArray cashierReportBytes(const CashierHeader &header, const DataSets &figures,
                              const QLocale &locale) {
    Printout p(figures, locale);
    using Row = Printout::Row;

    // The second caption depends on the first: with caption1 empty neither is printed, and the
    // control lines before and after them are left out too.
    if (!header.caption1.isEmpty()) {
        p.control(esc("!\x18"));
        p.text(printerText(header.caption1));
        if (!header.caption2.isEmpty())
            p.text(printerText(header.caption2));
        p.control(esc("!\x0e"));
    }

    p.blank();
    p.text(QStringLiteral("Aktif Kasiyer : ") + printerText(header.cashier));
    p.text(QStringLiteral("Bas. Tarihi   : ") +
           shown(header.period.startDate, header.period.startTime));
    p.text(QStringLiteral("Bitis Tarihi  : ") +
           shown(header.period.endDate, header.period.endTime));
    p.text(QStringLiteral("Rapor Tarihi  : ") +
           shown(header.printedAt.date(), header.printedAt.time()));

    p.text(QStringLiteral("Kuver Tutar   : ") + p.plain(p.single("kisi", "kuver")));
    p.text(QStringLiteral("Kuver         : ") + p.plain(p.single("kisi", "pax")));
    p.text(QStringLiteral("Ind   Tutar   : ") + p.plain(p.single("kisi", "ind")));
    p.text(QStringLiteral("Servis Tutar  : ") + p.plain(p.single("kisi", "servis")));
    p.blank(3);

    p.text(QStringLiteral("KASA                 BORC          ALACAK"));
    p.text(QStringLiteral("-------------------   ----         ------"));
    const QString zero = QStringLiteral("0.00");
    Decimal allDebit;
    Decimal allCredit;
    // Prints each payment type with its balance and adds up the totals on the way. Types with Borc
    // 40, Alacak 100 and Borc 10, Alacak 30 show balances of 60 and 20; "Toplam" then gives 50 and
    // 130, and the last "Bakiye" 80.
    p.each("tipler", [&](const Row &row) {
        const Decimal debit = row.number("Borc");
        const Decimal credit = row.number("Alacak");
        allDebit += debit;
        allCredit += credit;
        p.text(name(row.text("Q_odemetipi"), 15) + pair(p.fmt(debit), 16, p.fmt(credit)));
        p.text(padded("Bakiye") + pair(zero, 16, p.fmt(credit - debit)));
        p.text(QStringLiteral(" "));
    });
    p.text(QStringLiteral(" "));

    // Shown for information: the service amount is not added to the totals on the next two lines.
    p.text(padded("Servis") + pair(zero, 16, p.fmt(p.single("sertutlar", "servis"))));
    p.text(padded("Toplam") + pair(p.fmt(allDebit), 16, p.fmt(allCredit)));
    p.text(padded("Bakiye") + pair(zero, 16, p.fmt(allCredit - allDebit)));

    p.blank(2);
    p.text(QStringLiteral("CARI-KREDI           BORC          ALACAK"));
    p.text(Separator);
    // The query groups by cashier and desk, so the same HESADI can appear on several lines.
    p.each("krediler", [&](const Row &row) {
        p.text(name(row.text("HESADI"), 15) +
               pair(p.plain(row.number("Borc")), 17, p.fmt(row.number("Alacak"))));
        p.text(Separator);
    });
    // Continues under the heading of the credits, with the account's name in place of the desk. An
    // account has one line per desk and payment type it used.
    p.each("tah-ted", [&](const Row &row) {
        p.text(name(row.text("cari"), 15) +
               pair(p.plain(row.number("Borc")), 17, p.fmt(row.number("Alacak"))));
        p.text(Separator);
    });

    p.blank();
    p.text(QStringLiteral("KASA---------------   ----          MASRAF"));
    // The expense itself is in Borc, so that column is printed last, under MASRAF, and Alacak
    // before it.
    p.each("masraf", [&](const Row &row) {
        p.text(row.text("Detay").left(12) + name(row.text("AADI"), 5) +
               pair(p.plain(row.number("Alacak")), 12, p.fmt(row.number("Borc"))));
        p.text(Separator);
    });

    p.blank();
    p.text(QStringLiteral("SATILAN-URUNLER       ADET          -TUTAR"));
    p.text(Separator);
    p.each("urunler", [&](const Row &row) {
        p.text(name(row.text("StokAdi"), 17) +
               pair(p.plain(row.number("Adet")), 18, p.fmt(row.number("Tutarx"))));
    });
    p.text(Separator);

    p.text(QStringLiteral("IADE-IPTAL       ****          -ADET"));
    // Two lines for a return: product, reason and count, then the text of deta, which takes up its
    // line even when empty.
    p.each("iades", [&](const Row &row) {
        p.text(name(row.text("urun_ADI"), 17) + QLatin1Char(' ') + row.text("sebep") +
               QLatin1Char(' ') + p.plain(row.number("adet")));
        p.text(row.text("deta"));
    });
    // Cancelled bills share the section of the returns and are told apart by the words
    // "Ads.Iptal"; the number is the row's total column.
    p.each("adsiptal", [&](const Row &row) {
        p.text(name(row.text("sebep"), 17) + QStringLiteral("  Ads.Iptal ") +
               p.plain(row.number("total")) + QLatin1Char(' '));
    });

    p.text(QStringLiteral("-ODENMEZ-IKR-------   ----          ------"));
    // Lists product and quantity without an amount.
    p.each("odenmezrapor", [&](const Row &row) {
        p.text(name(row.text("StokAdi"), 17) + p.plain(row.number("Adet")) + QLatin1Char(' '));
    });

    p.blank(2);
    p.control(esc("e"));
    p.control(esc("!"));
    p.control(esc(""));
    p.control(esc("i"));
    p.blank(2);
    return p.bytes();
}

// The steps are ordered so that a failure stops what follows: if reading throws, neither file nor
// printer is touched, and if the file cannot be written, nothing is printed.
CashierPrint printCashierReport(const QSqlDatabase &db, const CashierPrintRequest &request) {
    const HallSettings hall = readHallSettings(db, request.hall);
    const DataSets figures = reports::loadReportData(db, cashierFigures(), request.period);
    CashierHeader header{hall.caption1, hall.caption2, request.cashier, request.period,
                         request.now.isValid() ? request.now : QDateTime::currentDateTime()};
    CashierPrint print;
    print.printer = hall.billPort;
    // No locale is passed, so the amounts follow the program's default QLocale.
    print.bytes = cashierReportBytes(header, figures);

    // The work file keeps the last printout, as the printer received it.
    QSaveFile work(QDir(request.programDir).absoluteFilePath(QLatin1String(CashierReportFile)));
    // QSaveFile writes to a temporary file and replaces the real one at commit, so a failed or
    // short write leaves the previous genel.txt as it was.
    if (!work.open(QIODevice::WriteOnly) || work.write(print.bytes) != print.bytes.size() ||
        !work.commit())
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(work.fileName(), work.errorString()).toStdString());

    // The printer gets the same bytes as the file. Its result is returned to the caller along with
    // them, so the bytes are still at hand when printing fails.
    print.printed = PrinterPort::resolve(hall.billPort, request.programDir).print(print.bytes);
    return print;
}

} // namespace kavrano::cash
