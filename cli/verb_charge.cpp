#include "billing/bill_totals.h"
#include "cli/cli_context.h"

namespace kavrano::cli {

namespace {

// "discount" and "service" differ only in the charge they enter.
int runCharge(Context &context, const QStringList &arguments, const QString &verb,
              billing::Charge percentCharge, billing::Charge amountCharge) {
    const VerbArguments parsed =
        parseVerbArguments(arguments, {QStringLiteral("--percent"), QStringLiteral("--amount"),
                                       QStringLiteral("--auth")});
    const QMap<QString, QString> &options = parsed.options;
    const bool percent = options.contains(QStringLiteral("percent"));
    const std::optional<Decimal> value = Decimal::fromString(
        options.value(percent ? QStringLiteral("percent") : QStringLiteral("amount")));
    if (parsed.positional.size() != 2 || percent == options.contains(QStringLiteral("amount")) ||
        !value)
        throw UsageError{
            verb + QStringLiteral(" takes a hall, a table and either --percent P or --amount A")};

    // The command line has no logged-in cashier; --auth stands for the prompt's user.
    Session session(context.db(), context.terminal);
    session.setHall(parsed.positional.at(0));
    session.setTable(parsed.positional.at(1));
    session.setCashier(QStringLiteral("kavranoctl"));
    std::optional<QString> code;
    if (options.contains(QStringLiteral("auth")))
        code = options.value(QStringLiteral("auth"));
    const Outcome<billing::BillTotals> entered =
        billing::enterCharge(session, percent ? percentCharge : amountCharge, *value, code);
    if (entered.refusal)
        return Context::refuse(*entered.refusal);
    return runShow(context, {session.hall(), session.table()});
}

} // namespace

int runDiscount(Context &context, const QStringList &arguments) {
    return runCharge(context, arguments, QStringLiteral("discount"),
                     billing::Charge::DiscountPercent, billing::Charge::DiscountAmount);
}

int runService(Context &context, const QStringList &arguments) {
    return runCharge(context, arguments, QStringLiteral("service"), billing::Charge::ServicePercent,
                     billing::Charge::ServiceAmount);
}

} // namespace kavrano::cli
