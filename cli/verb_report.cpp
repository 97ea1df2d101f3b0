// report NAME --from --to --out FILE, and reports: the report centre from the command line.
#include "cli/cli_context.h"

namespace kavrano::cli {

int runReport(Context &, const QStringList &) { return Failure; }
int runReports(Context &, const QStringList &) { return Failure; }

} // namespace kavrano::cli
