#include "cli/cli_context.h"

namespace kavrano::cli {

int runTransfer(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

int runMove(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

} // namespace kavrano::cli
