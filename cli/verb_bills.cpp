#include "cli/cli_context.h"

namespace kavrano::cli {

int runBills(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

int runBillCopy(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

int runCancelBill(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

int runCorrectBill(Context &, const QStringList &) {
    throw UsageError{QStringLiteral("not built yet")};
}

} // namespace kavrano::cli
