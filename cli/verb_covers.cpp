/*
 * Sets a table's cover count, then hands the same hall and table to runShow() so the answer is the
 * bill after the change; a refusal ends it before that.
 */
#include "billing/bill_totals.h"
#include "cli/cli_context.h"

namespace kavrano::cli {

int runCovers(Context &context, const QStringList &arguments) {
    const std::optional<Decimal> typed =
        arguments.size() == 3 ? Decimal::fromString(arguments.at(2)) : std::nullopt;
    // Text that is no decimal passes this test and is left to figureArgument() below; "0" and
    // "2.5" throw here, the latter because truncating gives 2.
    if (arguments.size() != 3 || (typed && (*typed < Decimal(1) || typed->truncated() != *typed)))
        throw UsageError{QStringLiteral("covers takes a hall, a table and a whole number of at "
                                        "least 1")};
    // As the prompt takes it: a whole number of at least 1.
    const Decimal covers = figureArgument(QStringLiteral("covers"), arguments.at(2),
                                          Figure::Covers, QStringLiteral("Kuver"));
    const QString hall = arguments.at(0);
    const QString table = arguments.at(1);
    const billing::ChargeResult result = billing::setCoverCount(context.db(), hall, table, covers);
    if (const std::optional<Refusal> refusal = billing::refusalOf(result, table))
        return Context::refuse(*refusal);
    return runShow(context, {hall, table});
}

} // namespace kavrano::cli
