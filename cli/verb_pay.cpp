/*
 * Settles a table from the command line with one or more TYPE=AMOUNT payments. The payments are
 * parsed against the types the payment screen offers, settlingTable supplies the bill and the
 * session, and the account is taken from --customer or from the bill. All of this is gathered into
 * one settlement for payment::pay, whose result is printed as JSON. Usage errors and refusals
 * before that call end the verb with no payment attempted.
 */
#include "cli/cli_context.h"
#include "cli/settling_table.h"
#include "common/database.h"
#include "common/figure_range.h"
#include "common/session.h"
#include "payment/pay_flow.h"
#include "sales/table_view.h"
#include "voids/user_check.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace kavrano::cli {

namespace {

// "TYPE=AMOUNT" arguments, in the payment screen's order of the types.
QList<payment::PaymentEntry> entriesOf(const QStringList &arguments, const QStringList &types) {
    QMap<QString, Decimal> amounts;
    for (const QString &argument : arguments) {
        // The last '=' separates the two parts, so a type name may itself contain one: "A=B=5" is
        // type "A=B" with amount "5". The test below refuses both a missing '=' (-1) and one at
        // the very start (0).
        const qsizetype at = argument.lastIndexOf(QLatin1Char('='));
        const QString type = argument.left(at).trimmed();
        if (at <= 0)
            throw UsageError{QStringLiteral("%1: payments are TYPE=AMOUNT").arg(argument)};
        const std::optional<Decimal> amount =
            figureArgument(argument, argument.mid(at + 1), Figure::Amount, type);
        if (!types.contains(type))
            throw UsageError{
                QStringLiteral("unknown payment type %1 (the payment screen offers: %2)")
                    .arg(type, types.join(QStringLiteral(", ")))};
        if (amounts.contains(type))
            throw UsageError{QStringLiteral("payment type %1 given twice").arg(type)};
        amounts.insert(type, *amount);
    }
    // Walks the types and not the map, because QMap sorts by key and the screen's order would be
    // lost. Types that were not given are skipped.
    QList<payment::PaymentEntry> entries;
    for (const QString &type : types)
        if (amounts.contains(type))
            entries.append({type, amounts.value(type)});
    return entries;
}

} // namespace

int runPay(Context &context, const QStringList &arguments) {
    const VerbArguments parsed =
        parseVerbArguments(arguments, {QStringLiteral("--customer"), QStringLiteral("--auth"),
                                       QStringLiteral("--tax-number")});
    const QStringList &positional = parsed.positional;
    const QMap<QString, QString> &options = parsed.options;
    if (positional.size() < 3)
        throw UsageError{QStringLiteral("pay takes a hall, a table and TYPE=AMOUNT payments")};
    const QString hall = positional.at(0);
    const QString table = positional.at(1);
    const QSqlDatabase db = context.db();
    const QList<payment::PaymentEntry> entries =
        entriesOf(positional.mid(2), payment::paymentScreenTypes(db));

    const Outcome<SettlingTable> settling = settlingTable(context, parsed, hall, table);
    if (!settling.ok())
        return Context::refuse(*settling.refusal);
    // Both references point into settling, which therefore has to stay alive until the end of the
    // verb.
    const payment::TableBill &bill = settling.value->bill;
    const Session &session = *settling.value->session;

    // The bill's own account is used unless --customer names another, and a customer that is not
    // found is refused before anything is paid.
    QString accountField = bill.account;
    if (options.contains(QStringLiteral("customer"))) {
        const auto card = payment::findAccount(db, options.value(QStringLiteral("customer")));
        if (!card)
            return Context::refuse({QStringLiteral("D I K K A T"),
                                    QString(),
                                    QStringLiteral("Cari Seçiniz"),
                                    QString(),
                                    {QStringLiteral("Tamam")}});
        accountField = card->name;
    }
    const payment::Account account = payment::accountOf(db, accountField);

    payment::Settlement settlement;
    settlement.seen = bill.seen();
    // The clock is read once and the date derived from it, so the two cannot fall on different
    // days around midnight.
    settlement.now = QDateTime::currentDateTime();
    settlement.date = settlement.now.date();
    settlement.account = accountField;
    // The command line is the confirmation: the credit question counts as answered "Evet".
    payment::AnsweredQuestions answers;
    answers.fiscal.taxNumber = options.value(QStringLiteral("tax-number"));
    const Outcome<payment::Settled> settled = payment::pay(
        session, {payment::PayKind::Payment, settlement, entries, QString()}, answers);
    // Printed before the refusal is looked at, so these reports appear even when the payment is
    // refused.
    for (const QString &report : std::as_const(answers.reports))
        Context::printError(report);
    if (settled.refusal) {
        // A silent refusal is not passed to Context::refuse. It gets this fixed line on the error
        // output and the Refused exit code.
        if (payment::silent(*settled.refusal)) {
            Context::printError(QStringLiteral("KASA YAZDIRMA HATASI "));
            return Refused;
        }
        return Context::refuse(*settled.refusal);
    }

    // Zero amounts are passed to pay like the others but left out of the printed list: "X=0" and
    // "Y=5" print only Y.
    QJsonArray payments;
    for (const payment::PaymentEntry &e : entries)
        if (!e.amount.isZero())
            payments.append(QJsonObject{{QStringLiteral("odemetipi"), e.type},
                                        {QStringLiteral("tutar"), e.amount.plainText()}});
    Context::printJson(QJsonDocument(
        QJsonObject{{QStringLiteral("hall"), hall},
                    {QStringLiteral("table"), table},
                    {QStringLiteral("adisyon"), settled.value->billNumber.plainText()},
                    {QStringLiteral("cari"), account.named ? account.name : QString()},
                    {QStringLiteral("kind"), settled.value->kind},
                    {QStringLiteral("payments"), payments},
                    {QStringLiteral("tableRemoved"), settled.value->headerRemoved}}));
    return Done;
}

} // namespace kavrano::cli
