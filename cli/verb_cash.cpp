// cash-in, cash-out, expense, cash-edit, cash-delete: the cash desk's entries.
#include "cli/cli_context.h"

namespace kavrano::cli {

int runCashIn(Context &, const QStringList &) { return Failure; }
int runCashOut(Context &, const QStringList &) { return Failure; }
int runExpense(Context &, const QStringList &) { return Failure; }
int runCashEdit(Context &, const QStringList &) { return Failure; }
int runCashDelete(Context &, const QStringList &) { return Failure; }

} // namespace kavrano::cli
