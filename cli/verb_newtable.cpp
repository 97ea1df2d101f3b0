#include "cli/cli_context.h"

namespace kavrano::cli {

int runNewTable(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

} // namespace kavrano::cli
