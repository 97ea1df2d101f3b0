#include "cli/cli_context.h"

namespace kavrano::cli {

int runSplit(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

} // namespace kavrano::cli
