/*
 * Lists closed bills, prints a copy of one, cancels one or corrects its payment type. The verbs
 * share one course: the arguments are checked before the connection is asked for, the work is left
 * to the voids functions, and the result is printed as JSON. Cancelling and correcting change
 * stored bills, so they first match the code to a user in a permitted role and then run in a
 * session that carries this user as authoriser.
 */
#include "cli/cli_context.h"
#include "common/session.h"
#include "voids/closed_bills.h"
#include "voids/user_check.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kavrano::cli {

namespace {

// Surrounding blanks are ignored, and a day that does not exist, such as 2023-02-30, is refused
// like any other text that is not a date. The message quotes the argument as it was typed.
QDate dateArgument(const QString &option, const QString &text) {
    const QDate day = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!day.isValid())
        throw UsageError{QStringLiteral("%1 takes a date YYYY-MM-DD, not %2").arg(option, text)};
    return day;
}

// One bill number, whole and above 0.
Decimal billArgument(const VerbArguments &parsed, const QString &verb) {
    if (parsed.positional.size() != 1)
        throw UsageError{QStringLiteral("%1 takes one bill number").arg(verb)};
    bool ok = false;
    // The conversion fails on an empty text, on "12.5" and on a number too large for 64 bits, and
    // leaves ok false. "0" and "-5" do convert, so they need the second test below.
    const qlonglong number = parsed.positional.first().trimmed().toLongLong(&ok);
    if (!ok || number <= 0)
        throw UsageError{QStringLiteral("%1 takes a bill number above 0, not %2")
                             .arg(verb, parsed.positional.first())};
    return Decimal(number);
}

// The user of --auth (or KAVRANO_AUTH) in one of `roles`, the first role first.
std::optional<MatchedUser> authorisedIn(const QSqlDatabase &db, const VerbArguments &parsed,
                                        const QStringList &roles) {
    const QString code = parsed.options.value(QStringLiteral("auth"));
    // The same code is tried against one role after the other and the first match is returned.
    // With Admin before Kasiyer, a code that fits both gives the Admin user.
    for (const QString &role : roles)
        if (auto user = findUser(db, code, UserCheck{Right::None, role, {}}))
            return user;
    return std::nullopt;
}

// The session a correction runs in: this terminal, authorised by `user`.
std::unique_ptr<Session> sessionOf(Context &context, const QSqlDatabase &db,
                                   const MatchedUser &user) {
    auto session = std::make_unique<Session>(db, context.terminal);
    // The cashier is the tool itself; the person whose code was given is recorded separately as
    // the authoriser.
    session->setCashier(QStringLiteral("kavranoctl"));
    session->setProgramDir(context.programDir);
    session->setAuthoriser(user.name);
    return session;
}

// Amounts and bill numbers go into the JSON as text, which keeps their decimal digits exact.
QString text(const Decimal &d) {
    return d.plainText();
}

} // namespace

// Both dates are required and there is no default period. No code is asked for, as the verb takes
// no --auth.
int runBills(Context &context, const QStringList &arguments) {
    const VerbArguments parsed =
        parseVerbArguments(arguments, {QStringLiteral("--from"), QStringLiteral("--to")});
    if (!parsed.positional.isEmpty() || !parsed.options.contains(QStringLiteral("from")) ||
        !parsed.options.contains(QStringLiteral("to")))
        throw UsageError{QStringLiteral("bills takes --from DATE --to DATE")};
    // Both dates are read before context.db() is called, so a mistyped date is reported without
    // opening the connection.
    const QDate first = dateArgument(QStringLiteral("--from"), parsed.options.value(QStringLiteral("from")));
    const QDate last = dateArgument(QStringLiteral("--to"), parsed.options.value(QStringLiteral("to")));
    QJsonArray list;
    // A period without bills leaves the array empty: the verb prints [] and exits with 0.
    for (const voids::ClosedBill &b : voids::closedBillsBetween(context.db(), first, last))
        list.append(QJsonObject{
            {QStringLiteral("ADS_NO"), b.key},
            {QStringLiteral("zaman"), b.moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {QStringLiteral("tarih"), b.date.toString(Qt::ISODate)},
            {QStringLiteral("saat"), b.time},
            {QStringLiteral("islem"), b.type},
            {QStringLiteral("adisyon"), text(b.billNumber)},
            {QStringLiteral("kasiyer"), b.cashier},
            {QStringLiteral("garson"), b.waiter},
            {QStringLiteral("cari"), b.account},
            {QStringLiteral("carikod"), b.accountCode},
            {QStringLiteral("detay"), b.detail},
            {QStringLiteral("tutar"), text(b.amount)},
            {QStringLiteral("ind"), text(b.discount)},
            {QStringLiteral("servis"), text(b.service)},
            {QStringLiteral("hall_name"), b.hall},
            {QStringLiteral("masa"), b.table},
            {QStringLiteral("kuver"), text(b.coverCharge)},
            {QStringLiteral("pax"), text(b.covers)}});
    Context::printJson(QJsonDocument(list));
    return Done;
}

// The hall is optional and goes on as an empty string when --hall is not given. As with the list,
// no code is asked for.
int runBillCopy(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(arguments, {QStringLiteral("--hall")});
    const Decimal number = billArgument(parsed, QStringLiteral("bill-copy"));
    const Outcome<PrintResult> printed = voids::adisyonYaz(
        context.db(), {number, parsed.options.value(QStringLiteral("hall")), context.programDir});
    // A refusal leaves no print result to read, so it is tested before printed.value is used.
    if (printed.refusal)
        return Context::refuse(*printed.refusal);
    // A printer failure ends here with its message and without JSON, which is why "printed" below
    // can be the constant true.
    if (!printed.value->ok) {
        Context::printError(printed.value->message);
        return Failure;
    }
    Context::printJson(QJsonDocument(QJsonObject{{QStringLiteral("adisyon"), text(number)},
                                                 {QStringLiteral("printed"), true}}));
    return Done;
}

// The order matters: a valid number, then a matching administrator, and then the session that
// cancelBill needs. A wrong code returns before a session exists.
int runCancelBill(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(arguments, {QStringLiteral("--auth")});
    const Decimal number = billArgument(parsed, QStringLiteral("cancel-bill"));
    const QSqlDatabase db = context.db();
    // Only an administrator's prompt opens the screen that cancels.
    const std::optional<MatchedUser> admin = authorisedIn(db, parsed, {QStringLiteral("Admin")});
    if (!admin)
        return Context::refuse(wrongCodeRefusal());
    const std::unique_ptr<Session> session = sessionOf(context, db, *admin);
    const Outcome<voids::Cancelled> cancelled = voids::cancelBill(*session, number);
    if (cancelled.refusal)
        return Context::refuse(*cancelled.refusal);
    // Refers into cancelled, which must stay alive until the JSON is built.
    const voids::Cancelled &c = *cancelled.value;
    // The bill's account, amount, hall and table come from the result of the cancellation, and
    // "deleted" gives the row count for each table, so the caller can see how far the cancellation
    // reached.
    Context::printJson(QJsonDocument(QJsonObject{
        {QStringLiteral("adisyon"), text(number)},
        {QStringLiteral("cari"), c.bill.account},
        {QStringLiteral("tutar"), text(c.bill.amount)},
        {QStringLiteral("hall_name"), c.bill.hall},
        {QStringLiteral("masa"), c.bill.table},
        {QStringLiteral("deleted"),
         QJsonObject{{QStringLiteral("Q_adisyon"), c.billRows},
                     {QStringLiteral("Q_Items_mov"), c.stockRows},
                     {QStringLiteral("Q_kasa_detay"), c.cashRows},
                     {QStringLiteral("Q_Customer_details"), c.accountRows}}}}));
    return Done;
}

// Needs the current payment type as well as the new one; both are handed to correctPaymentType
// along with the bill number.
int runCorrectBill(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(
        arguments, {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--auth")});
    const Decimal number = billArgument(parsed, QStringLiteral("correct-bill"));
    // Tested before the connection and the code, so an incomplete call is a usage error whoever
    // makes it.
    if (!parsed.options.contains(QStringLiteral("from")) ||
        !parsed.options.contains(QStringLiteral("to")))
        throw UsageError{QStringLiteral("correct-bill takes --from TYPE --to TYPE")};
    const QSqlDatabase db = context.db();
    // Both screen modes correct: an administrator's and a cashier's.
    const std::optional<MatchedUser> user =
        authorisedIn(db, parsed, {QStringLiteral("Admin"), QStringLiteral("Kasiyer")});
    if (!user)
        return Context::refuse(wrongCodeRefusal());
    const std::unique_ptr<Session> session = sessionOf(context, db, *user);
    const QString from = parsed.options.value(QStringLiteral("from"));
    const QString to = parsed.options.value(QStringLiteral("to"));
    const Outcome<voids::Corrected> corrected =
        voids::correctPaymentType(*session, {number, from, to});
    // The refusal is tested first because the reference below reads corrected.value, which a
    // refusal does not provide.
    if (corrected.refusal)
        return Context::refuse(*corrected.refusal);
    const voids::Corrected &c = *corrected.value;
    // "from" and "to" repeat the arguments as given, while "changed", the amount and the row
    // counts come from the correction itself.
    Context::printJson(QJsonDocument(QJsonObject{
        {QStringLiteral("adisyon"), text(number)},
        {QStringLiteral("from"), from},
        {QStringLiteral("to"), to},
        {QStringLiteral("changed"), c.changed},
        {QStringLiteral("tutar"), text(c.amount)},
        {QStringLiteral("updated"),
         QJsonObject{{QStringLiteral("Q_adisyon"), c.billRows},
                     {QStringLiteral("Q_kasa_detay"), c.cashRows},
                     {QStringLiteral("Q_Customer_details"), c.accountRows}}}}));
    return Done;
}

} // namespace kavrano::cli
