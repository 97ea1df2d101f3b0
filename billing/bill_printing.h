// "Adisyon": the table gets its bill number, the audit entry, and its bill on the hall's
// printer; the table counts as billed (adisyaz) only once the printer took every line.
//
// The action is split so that no database transaction is open while a printer is written:
//   prepareBill      checks, number, audit, the bill's bytes and work file (one transaction)
//   printBill        the bytes to the hall's printer, at once (receipt printers, kavranoctl);
//                    a page printer on the screen goes through PacedPrint instead
//   markBillPrinted  adisyaz = 1, unless the table changed while it printed
// printBillNow runs the three in a row.
#pragma once

#include "billing/bill_data.h"
#include "common/printer_port.h"
#include "common/refusal.h"
#include "common/session.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace kavrano::billing {

// ---- Reading a bill -------------------------------------------------------------------

// The hall's printer: layout (which_prnt; 0 when none is chosen) and device (which_port).
struct HallPrinter {
    int layout = 0;
    QString port;
};
HallPrinter readHallPrinter(const QSqlDatabase &db, const QString &hall);

struct BillSource {
    QString hall;
    QString table;
    QString terminal; // Q_admin_c.clnum
    QString cashier;
    // The main screen's account field; nullopt reads the table's HESADI.
    std::optional<QString> account;
    QDateTime now; // invalid = the current time
    // The payment screen's transfer note.
    bool transferNote = false;
    QString registerTable;
    QString paymentText; // the closing receipt's "Odeme Tipi:..." text
};

// Everything a layout prints. Lines are grouped by product name and unit price in the order
// of each group's first line; today's rates of 0 are left out.
BillData readBillData(const QSqlDatabase &db, const BillSource &source);

// The closing receipt of a settlement on the hall's receipt printer (work file "cghsk.txt"),
// and, with `fiscalCopy`, the fiscal closing copy on its second printer ("ba.txt"). It is
// prepared from the bill before the table is cleared, and printed after the posting.
struct ClosingPrint {
    QString receiptPort;
    QByteArray receipt;
    QString copyPort; // empty: no fiscal closing copy
    QByteArray copy;
};
// Reads the bill and writes the work files.
ClosingPrint prepareClosingReceipt(const QSqlDatabase &db, const BillSource &source,
                                   const QString &programDir, bool fiscalCopy);
// The receipt, then the copy; a failure names the printer, and the copy is not tried.
PrintResult printClosingReceipt(const ClosingPrint &print, const QString &programDir);

// ---- Bill numbers ---------------------------------------------------------------------

// Takes the next bill number (one above the highest in Q_adisyon) and reserves it with a
// Q_adisyon row holding only the number. Runs in the caller's transaction; two terminals
// taking numbers at the same moment take turns, so each gets its own.
qint64 takeBillNumber(const QSqlDatabase &db);

// The table's bill number, taken when it has none; every line of the table gets it (Adsno).
// Throws db::Error; 0 when the table does not exist.
qint64 ensureBillNumber(const QSqlDatabase &db, const QString &hall, const QString &table);

// ---- The "Adisyon" action -------------------------------------------------------------

// The receipt printers' layouts (every which_prnt but the page printers 2 and 4) and their
// work files: those of bill_layouts.h, unless a caller brings its own.
struct ReceiptLayouts {
    std::function<QByteArray(int whichPrnt, const BillData &)> bytes;
    std::function<QString(int whichPrnt)> workFile;
};
ReceiptLayouts defaultReceiptLayouts();

struct BillOptions {
    QString programDir;             // work files and relative printer paths
    bool discard = false;           // "Yazdırma": mark the bill printed, print nothing
    std::optional<QString> account; // as BillSource::account
    QDateTime now;                  // invalid = the current time
    ReceiptLayouts receipts = defaultReceiptLayouts();
};

// What the table looked like when its bill was made; markBillPrinted compares it.
struct BillSnapshot {
    QString subtotal;
    qint64 lines = 0;
    qint64 lastLine = 0;
    bool operator==(const BillSnapshot &) const = default;
};

struct PreparedBill {
    enum class Step {
        Nothing, // no table, no lines, or a subtotal below 0: the button does nothing
        Marked,  // "Yazdırma": numbered and marked printed; nothing to print
        Print    // to be printed, then marked
    };
    Step step = Step::Nothing;
    QString hall;
    QString table;
    qint64 billNumber = 0;       // what the bill-number field shows
    int layout = 0;              // which_prnt
    QString printer;             // which_port as configured
    QString workFile;            // the layout's work file, written in the program folder
    QByteArray bytes;            // everything the printer gets
    QList<QByteArray> pageLines; // page printers: the same bytes line by line; else empty
    BillSnapshot printedState;

    bool paged() const { return !pageLines.isEmpty(); }
};

// Steps 1 to 8 of the button and the layout's own checks. Refusals are returned; the bill
// number and audit entry written before a layout refuses (pending kitchen rows, unknown
// layout) stay. Runs the time charge first. Throws db::Error.
Outcome<PreparedBill> prepareBill(const Session &session, const BillOptions &options);

// Sends the whole bill to the hall's printer at once: no pauses and no paper prompt.
// Blocks for at most the port's timeouts.
PrintResult printBill(const PreparedBill &bill, const QString &programDir);

// adisyaz = 1 for a bill the printer took. False (nothing written) when the table's lines or
// amount due changed since the bill was made: that paper is out of date.
bool markBillPrinted(const QSqlDatabase &db, const PreparedBill &bill);

// The operator's message for a failed print, naming the printer.
Refusal printFailureRefusal(const PreparedBill &bill, const PrintResult &result);

// The whole action without pauses or paper prompts (kavranoctl, tests).
struct BillRun {
    PreparedBill bill;
    PrintResult printed = PrintResult::done(); // the printer's answer; done when not printed
    bool marked = false;                       // adisyaz set by this run
};
Outcome<BillRun> printBillNow(const Session &session, const BillOptions &options);

// The texts the action refuses with.
Refusal negativeLineRefusal();
Refusal noPrinterRefusal();
Refusal unknownLayoutRefusal();
Refusal pendingOrdersRefusal();

} // namespace kavrano::billing
