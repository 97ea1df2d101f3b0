// The bill and the closing receipt as the receipt printer receives them: windows-1254 text,
// CR LF after every line, control sequences as raw lines. Each layout is a pure function of
// BillData, so the printing action only reads rows, calls these and writes the result.
#pragma once

#include "billing/bill_data.h"

#include <QByteArray>
#include <QLocale>

namespace kavrano::billing {

// Work files, in the program folder, keeping the last print of each kind.
inline constexpr char ReferenceBillFile[] = "c350.txt";        // which_prnt 1
inline constexpr char EnglishBillFile[] = "c3501.txt";         // which_prnt 9
inline constexpr char ReceiptBillFile[] = "Quontaadisyon.txt"; // which_prnt 3, 5, 6, 7, 8
inline constexpr char ClosingReceiptFile[] = "cghsk.txt";

// Numbers follow `locale` (the terminal's by default): its decimal point and group separator
// in "#,##0.00" amounts and quantities, "#0.00" percentages, "#0.##" covers, "#,##0.##"
// foreign amounts, and in the plain figures (the service amount of layout 1, the quantities
// of layouts 7 and 8).

// The bill in the receipt layout `whichPrnt` (1, 3, 5, 6, 7, 8, 9). Empty for any other
// number: the page printers (2, 4) have their own routines.
QByteArray billBytes(int whichPrnt, const BillData &bill, const QLocale &locale = QLocale());
// The work file of that layout; nullptr where billBytes gives nothing.
const char *billWorkFile(int whichPrnt);

// Pieces of the receipts' lines, shared with the other receipts of the hall's printer.
// Printf's "%Ns": right-aligned, never cut.
QString field(const QString &text, qsizetype width);
// The product name as printed, cut to `cut` characters and padded to `width`.
QString itemName(const QString &product, qsizetype cut, qsizetype width);
// The column header: the captions padded to 31, then the amount caption as " %8s".
QString columnHeader(const QString &captions, const QString &amountCaption);

// The receipt printed when a table is settled, the same for every layout.
QByteArray closingReceiptBytes(const BillData &bill, const QLocale &locale = QLocale());

} // namespace kavrano::billing
