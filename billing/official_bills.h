// The official bills printed on the hall's second printer (`which_portad`) next to the
// fiscal register: "M / A" on continuous form, "Resmi Adisyon" on page form, and the fiscal
// closing copy. Layouts are pure functions of given values; the readers gather those values
// and hand back the lines with where they go and what to mark once the device took them.
#pragma once

#include "billing/bill_data.h"
#include "common/decimal.h"
#include "common/refusal.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace kavrano::billing {

// Work files in the program folder, rewritten by each print.
inline constexpr char ContinuousFormFile[] = "ma.txt";
inline constexpr char PageFormFile[] = "mayaz.txt";
inline constexpr char FiscalClosingFile[] = "ba.txt";

// A printout ready for the device.
struct OfficialPrint {
    QString port;            // the hall's which_portad
    QString workFile;        // one of the work file names above
    QList<QByteArray> lines; // as the device receives them, each ending in CR LF
    // Written line by line with the page printer's pause and its "0x030" paper prompt; the
    // closing copy goes out whole.
    bool paced = true;
    QString failureText; // the paced write's message after repeated failures
    // Records what was printed; call only after the device took every line. Throws db::Error.
    std::function<void()> markPrinted;

    QByteArray bytes() const;
};

// Items not yet sent to the kitchen: the official bills are refused with
// pendingOrdersRefusal() of bill_printing.h.
bool hasPendingKitchenRows(const QSqlDatabase &db, const QString &hall, const QString &table);

// ---- Layouts -------------------------------------------------------------------------------

struct FormLine {
    QString product;  // ReceteAdi
    Decimal quantity; // adet
    Decimal amount;   // total
};

// One press of "M / A": the header once, then only what was not printed before, each part
// starting below the lines printed by earlier presses.
struct ContinuousForm {
    bool headerPrinted = false; // ma_baslik
    QString date;               // today, as the terminal shows it
    QString arrival;            // gelissaat
    QString hall;
    QString table;
    QString waiter;
    Decimal covers; // pax
    QString cashier;
    QString account; // HESADI of the table; empty = none
    int linesPrintedBefore = 0;
    QList<FormLine> newLines;
    int returnsPrintedBefore = 0;
    QList<FormLine> newReturns; // Q_master_detay_MA
    // The totals follow only once the table's bill is printed (adisyaz).
    bool billPrinted = false;
    Decimal total;
    Decimal subtotal;
    Decimal discountPercent; // indpercent
    Decimal discount;        // indtotal
    Decimal servicePercent;  // servpercent
};
QList<QByteArray> continuousFormLines(const ContinuousForm &form);

// "Resmi Adisyon" of the bill: 24 lines to a page, then the "0x030" paper prompt and a
// continuation header. Uses hall, table, tableCaption, waiter, cashier, date, time, covers,
// customer, lines and the charges of `bill`.
QList<QByteArray> pageFormLines(const BillData &bill);

// The fiscal closing copy: the payment-type text and the closing time.
QList<QByteArray> fiscalClosingLines(const QString &paymentText, const QString &time);

// ---- Printouts of a table ------------------------------------------------------------------

// "M / A" ("Mali Adisyon"): refused while kitchen rows are pending. markPrinted sets
// `ma_yaz` on the lines and returns printed and `ma_baslik` when the header was printed.
Outcome<OfficialPrint> continuousFormPrint(const QSqlDatabase &db, const QString &hall,
                                           const QString &table, const QString &cashier,
                                           const QDateTime &now);

// "Resmi Adisyon" ("A"): refused while kitchen rows are pending. A table without a bill
// number gets one first from `assignBillNumber` (which writes it to the table). markPrinted
// sets `adisyaz`.
Outcome<OfficialPrint> pageFormPrint(const QSqlDatabase &db, const QString &hall,
                                     const QString &table, const QString &cashier,
                                     const QDateTime &now,
                                     const std::function<qint64()> &assignBillNumber);

// `mali_yazhesapkapat`: the caller prints it when the hall's `hesapkapanis` is set.
// Nothing to mark.
OfficialPrint fiscalClosingPrint(const QSqlDatabase &db, const QString &hall,
                                 const QString &paymentText, const QDateTime &now);

} // namespace kavrano::billing
