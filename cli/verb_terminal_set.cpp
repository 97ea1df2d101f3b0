#include "cli/cli_context.h"

namespace kavrano::cli {

int runTerminalSet(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

} // namespace kavrano::cli
