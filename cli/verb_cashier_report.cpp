// cashier-report: the end-of-shift report of a period.
#include "cli/cli_context.h"

namespace kavrano::cli {

int runCashierReport(Context &, const QStringList &) { return Failure; }

} // namespace kavrano::cli
