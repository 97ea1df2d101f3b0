#include "cli/cli_context.h"

namespace kavrano::cli {

int runPrinterRoute(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

} // namespace kavrano::cli
