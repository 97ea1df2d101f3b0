// "Kasiyer Raporu": the end-of-shift summary of a period. "Listele" and "Ekran" are reports
// of the report engine; "Yazıcı" prints the same figures as text on the hall's receipt
// printer, through the work file "genel.txt".
#pragma once

#include "common/printer_port.h"
#include "common/refusal.h"
#include "reports/report_catalogue.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>

namespace kavrano::cash {

inline constexpr char CashierReportFile[] = "genel.txt";

// "Listele": money per desk and payment type, for the payment types that are not receipts
// (FIS false); row set "msms", template "kasiyer".
const reports::ReportDefinition &cashierListReport();
// "Ekran": the whole report, template "112013", with the twelve row sets sertutlar, kisi,
// kasa, krediler, tah-ted, masraf, urunler, iades, odenmezrapor, indra, adsiptal, salonni.
// It keeps an end time of 00:00:00 as midnight at the start of the end day.
const reports::ReportDefinition &cashierScreenReport();
// What "Yazıcı" prints and kavranoctl shows: kisi, tipler (sums per payment type), kasa,
// sertutlar, krediler, tah-ted, masraf, urunler, iades, adsiptal, odenmezrapor.
const reports::ReportDefinition &cashierFigures();

// The period of "Listele" and "Yazıcı": an end time of 00:00:00 is read as 23:59:00.
// Returns the refusal of an empty or reversed period instead.
Outcome<reports::ReportPeriod> checkedPeriod(const std::optional<QDate> &startDate,
                                             const QTime &startTime,
                                             const std::optional<QDate> &endDate,
                                             const QTime &endTime);

struct CashierHeader {
    QString caption1; // the hall's captions, printed large when caption1 is set
    QString caption2;
    QString cashier;  // "Aktif Kasiyer"
    reports::ReportPeriod period;
    QDateTime printedAt; // "Rapor Tarihi"
};

// The printed report, as the printer receives it: windows-1254, CR LF after every line,
// control sequences as lines of their own. Amounts follow `locale`.
QByteArray cashierReportBytes(const CashierHeader &header, const reports::DataSets &figures,
                              const QLocale &locale = QLocale());

struct CashierPrintRequest {
    QString hall;    // the main screen's POS: captions and printer (which_port)
    QString cashier; // the operator
    reports::ReportPeriod period; // as checkedPeriod gives it
    QString programDir;
    QDateTime now; // invalid: the current time
};

struct CashierPrint {
    QString printer; // which_port as configured
    QByteArray bytes;
    PrintResult printed;
};

// "Yazıcı": reads the figures, writes genel.txt into the program folder and sends it to the
// hall's receipt printer once the reading is done. A printer that fails is told in
// `printed`, naming it. Throws db::Error, and std::runtime_error when genel.txt cannot be
// written.
CashierPrint printCashierReport(const QSqlDatabase &db, const CashierPrintRequest &request);

} // namespace kavrano::cash
