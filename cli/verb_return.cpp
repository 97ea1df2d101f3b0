#include "cli/cli_context.h"

namespace kavrano::cli {

int runReturn(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

int runComp(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

} // namespace kavrano::cli
