// handover, handover-delete: money moved from one cash desk to another.
#include "cli/cli_context.h"

namespace kavrano::cli {

int runHandover(Context &, const QStringList &) { return Failure; }
int runHandoverDelete(Context &, const QStringList &) { return Failure; }

} // namespace kavrano::cli
