// Kitchen dispatch of one table: one order ticket per department on the printer its hall
// routes it to, one cancellation ticket per department with returns, and the terminal's food
// copy. A queue row is deleted only after the ticket that carried it reached its printer, so
// an unreachable printer loses nothing: the next dispatch prints what is still owed, once.
#pragma once

#include "common/refusal.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kavrano::sales {

// A queue row claimed longer ago than this belongs to a terminal that died while printing:
// longer than a printer port can take (connect, write and close timeouts), so a live claim is
// never taken.
constexpr int ClaimTimeoutSeconds = 60;

struct DispatchOptions {
    bool discard = false;  // "Yazdırma": forget the queue and mark the lines sent, no ticket
    QString abiyerPrinter; // the terminal's food-copy printer; empty = none
    QDateTime now;         // null = the current time
};

struct DispatchFailure {
    QString department; // empty for the food copy
    QString printer;    // the route's path
    QString message;    // the port's message, naming the printer
};

// One part of what the operator is told after a send.
struct TicketReport {
    QString text;
    bool printed = true;
};

struct DispatchResult {
    QStringList printed; // departments whose order or cancellation ticket printed
    bool foodCopyPrinted = false;
    QList<DispatchFailure> failures;
    // The table is unknown or being settled: nothing was sent.
    std::optional<Refusal> refusal;

    bool ok() const { return failures.isEmpty() && !refusal; }
    // The operator's message for the refusal or the failures, naming the table; one dialog.
    Refusal failureMessage(const QString &table) const;
    // Where each ticket went: "MUTFAK ✓" per department that printed, then each failure with
    // its printer's message. Empty when there was nothing to send or the send was refused.
    QList<TicketReport> report() const;
};

// The terminal's food-copy printer (abiyer); empty when it has none.
QString foodCopyPrinter(const QSqlDatabase &db, const QString &terminal);

// Throws db::Error when the database fails; printer failures are reported in the result.
// `waiterName` is the table's waiter for the cancellation ticket and the food copy; empty
// reads it from the table's header.
DispatchResult dispatchTable(const QSqlDatabase &db, const QString &hall, const QString &table,
                             const QString &waiterName, const QString &programDir,
                             const DispatchOptions &options);

} // namespace kavrano::sales
