#include "cli/cli_context.h"

namespace kavrano::cli {

int runHallAdd(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

int runTableAdd(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

} // namespace kavrano::cli
