#include "cli/cli_context.h"

namespace kavrano::cli {

int runUserAdd(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

int runUserRights(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

} // namespace kavrano::cli
