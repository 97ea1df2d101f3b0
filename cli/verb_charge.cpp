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
    if (parsed.positional.size() != 2 || percent == options.contains(QStringLiteral("amount")))
        throw UsageError{
            verb + QStringLiteral(" takes a hall, a table and either --percent P or --amount A")};
    // The range and the sign are the keypad's checks, with its texts; a text that is no
    // decimal at all is refused here.
    const QString option = percent ? QStringLiteral("percent") : QStringLiteral("amount");
    std::optional<Decimal> value = Decimal::fromString(options.value(option).trimmed());
    if (!value)
        value = figureArgument(QStringLiteral("--") + option, options.value(option),
                               Figure::Amount, QStringLiteral("Tutar"));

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
