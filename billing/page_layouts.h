// The bill on the two page printers with a fixed form length: `starsp298` (which_prnt 2) and
// `epsonyazici` (which_prnt 4). Their lines are kept apart, not joined, because the device
// takes them one at a time, and a marker line asks for a new sheet when the items overflow
// the first page.
#pragma once

#include "billing/bill_data.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

namespace kavrano::billing {

inline constexpr int StarPageLayout = 2;  // starsp298
inline constexpr int EpsonPageLayout = 4; // epsonyazici

inline constexpr char StarPageWorkFile[] = "vads.txt";
inline constexpr char EpsonPageWorkFile[] = "epson.txt";

// The line after which the operator puts in a new sheet.
inline constexpr char PaperMarker[] = "0x030";

bool isPageLayout(int whichPrnt);

// Each line as the device gets it: windows-1254, ending in CR LF. Amounts follow `locale`.
QList<QByteArray> starsp298(const BillData &bill, const QLocale &locale = QLocale());
QList<QByteArray> epsonyazici(const BillData &bill, const QLocale &locale = QLocale());

// By which_prnt (2 or 4; any other gives no lines).
QList<QByteArray> pageBillLines(int whichPrnt, const BillData &bill,
                                const QLocale &locale = QLocale());
QString pageWorkFile(int whichPrnt);
// What the operator is told when the page printer cannot be written.
QString pagePrintErrorText(int whichPrnt);
// What the operator is told at the marker.
QString paperPrompt();

bool isPaperMarker(const QByteArray &line);
QByteArray joinedLines(const QList<QByteArray> &lines);

} // namespace kavrano::billing
