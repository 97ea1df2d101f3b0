#include "admin/settings_lists.h"
#include "cli/cli_context.h"

namespace kavrano::cli {

namespace {

// Posts a new row of a settings list as its page does: the same checks and texts.
int addListRow(Context &context, admin::ListId id, QVariantList cells) {
    const Outcome<admin::ListRow> saved =
        admin::saveListRow(context.db(), id, admin::ListRow{0, std::move(cells)});
    if (!saved.ok())
        return Context::refuse(*saved.refusal);
    return Done;
}

} // namespace

int runDepartmentAdd(Context &context, const QStringList &arguments) {
    if (arguments.size() != 1)
        throw UsageError{QStringLiteral("department-add takes a department name")};
    return addListRow(context, admin::ListId::Departments, {QString(), arguments.at(0)});
}

int runPaymentTypeAdd(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(arguments, {QStringLiteral("--order")});
    if (parsed.positional.size() != 1)
        throw UsageError{QStringLiteral("payment-type-add takes a payment type")};
    // Sıra, Ödeme Tipi, and the three switches left off.
    return addListRow(context, admin::ListId::PaymentTypes,
                      {parsed.options.value(QStringLiteral("order")), parsed.positional.at(0),
                       QVariant(), QVariant(), QVariant()});
}

} // namespace kavrano::cli
