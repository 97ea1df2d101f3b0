/*
 * Prints the bill of one table and reports the result as JSON. The table must be known before a
 * session is set up for it, and that session goes to the billing code, which prepares, prints and
 * marks the bill. What cannot be printed for a reason of the system's own ends as a refusal with
 * exit code 1, while a printer that fails ends with exit code 3.
 */
#include "billing/bill_printing.h"
#include "cli/cli_context.h"
#include "common/database.h"
#include "common/session.h"
#include "sales/table_view.h"

#include <QJsonObject>

namespace kavrano::cli {

// "Adisyon" of the main screen. A page printer gets the whole bill at once: no pauses
// between lines and no stop for a new sheet, as nobody stands at the printer to answer.
int runBill(Context &context, const QStringList &arguments) {
    if (arguments.size() != 2)
        throw UsageError{QStringLiteral("bill takes a hall and a table")};
    const QString hall = arguments.at(0);
    const QString table = arguments.at(1);
    const QSqlDatabase db = context.db();
    if (tableState(db, hall, table) == TableState::Unknown)
        return Context::refuse(unknownTableRefusal(table));

    Session session(db, context.terminal);
    session.setHall(hall);
    session.setTable(table);
    billing::BillOptions options;
    options.programDir = context.programDir;
    const Outcome<billing::BillRun> run = billing::printBillNow(session, options);
    if (!run.ok())
        return Context::refuse(*run.refusal);
    const billing::PreparedBill &bill = run.value->bill;
    // Nothing to print is a successful outcome of printBillNow, not a refusal, so it needs its own
    // test after run.ok().
    if (bill.step == billing::PreparedBill::Step::Nothing)
        return Context::refuse({QStringLiteral("D I K K A T"),
                                QStringLiteral("Yazdırılacak adisyon yok: %1").arg(table),
                                QString(),
                                QString(),
                                {QStringLiteral("Tamam")}});

    // Printed before the printer's result is tested, so that a failed print still tells the caller
    // the bill number, the printer and the work file, with "printed" false. Standard output
    // therefore holds JSON even when the exit code is 3.
    Context::printJson(QJsonDocument(QJsonObject{{QStringLiteral("hall"), hall},
                                                 {QStringLiteral("table"), table},
                                                 {QStringLiteral("Adsno"), bill.billNumber},
                                                 {QStringLiteral("which_prnt"), bill.layout},
                                                 {QStringLiteral("which_port"), bill.printer},
                                                 {QStringLiteral("workFile"), bill.workFile},
                                                 {QStringLiteral("printed"), run.value->printed.ok},
                                                 {QStringLiteral("adisyaz"), run.value->marked}}));
    if (!run.value->printed.ok) {
        Context::printError(run.value->printed.message);
        return Failure;
    }
    return Done;
}

} // namespace kavrano::cli
