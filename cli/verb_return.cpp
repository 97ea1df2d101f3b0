/*
 * Returns a line of a table, or makes it complimentary, by preparing the answers a cashier would
 * give on screen. Both verbs build a session for the hall and table, match the --auth code to a
 * user where one is needed, and hold an AuthorisedAction on that session while the action runs. A
 * return may then send the table to the printers, cancel the table and send it again. The results
 * are printed as JSON with the table header read afresh, so its totals are those after the change.
 */
#include "cli/cli_context.h"
#include "common/session.h"
#include "sales/kitchen_dispatch.h"
#include "sales/table_header.h"
#include "voids/authorisation.h"
#include "voids/complimentary.h"
#include "voids/returns.h"
#include "voids/user_check.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kavrano::cli {

namespace {

Refusal message(const QString &text) {
    return {QStringLiteral("D I K K A T"), QString(), text, QString(), {QStringLiteral("Tamam")}};
}

// Options without a value, taken out before the others are parsed.
bool takeFlag(QStringList &arguments, const QString &flag) {
    // Removes every copy of the flag, so a repeated flag counts once and none is left for
    // parseVerbArguments to meet.
    return arguments.removeAll(flag) > 0;
}

// Also checks that a hall and a table were given, so callers may read positional 0 and 1 without a
// test of their own. A missing --line reads as an empty string and fails the conversion like a
// malformed one.
qint64 lineArgument(const VerbArguments &parsed, const QString &verb) {
    bool ok = false;
    const qint64 line = parsed.options.value(QStringLiteral("line")).toLongLong(&ok);
    if (parsed.positional.size() != 2 || !ok)
        throw UsageError{QStringLiteral("%1 takes a hall, a table and --line QD_ID").arg(verb)};
    return line;
}

std::unique_ptr<Session> verbSession(Context &context, const QString &hall, const QString &table) {
    auto session = std::make_unique<Session>(context.db(), context.terminal);
    session->setHall(hall);
    session->setTable(table);
    session->setProgramDir(context.programDir);
    // The command line has no logged-in cashier.
    session->setCashier(QStringLiteral("kavranoctl"));
    return session;
}

QJsonObject headerObject(const sales::TableHeader &h) {
    return {{QStringLiteral("waiter"), h.waiter},
            {QStringLiteral("total"), h.total.plainText()},
            {QStringLiteral("subtotal"), h.subtotal.plainText()},
            {QStringLiteral("adisyaz"), h.printed},
            {QStringLiteral("Adsno"), h.billNumber.plainText()}};
}

// The send action after a return; its printer failures end the verb with exit 3.
struct Sent {
    // Both lists grow over up to two sends, one after the return and one after the cancel.
    QStringList printed;
    QStringList failures;
};

// Adds to sent and does not replace it. A refusal is recorded as one more failure instead of
// ending the verb, because the return has already been made by then.
void send(const QSqlDatabase &db, Context &context, const QString &hall, const QString &table,
          const QString &waiter, Sent &sent) {
    sales::DispatchOptions options;
    options.abiyerPrinter = sales::foodCopyPrinter(db, context.terminal);
    const sales::DispatchResult result =
        sales::dispatchTable(db, hall, table, waiter, context.programDir, options);
    sent.printed += result.printed;
    if (result.refusal)
        sent.failures << result.refusal->text();
    for (const sales::DispatchFailure &failure : result.failures)
        sent.failures << failure.message;
}

} // namespace

int runReturn(Context &context, const QStringList &arguments) {
    QStringList rest = arguments;
    const bool waste = takeFlag(rest, QStringLiteral("--waste"));
    const bool keepTable = takeFlag(rest, QStringLiteral("--keep-table"));
    const VerbArguments parsed =
        parseVerbArguments(rest, {QStringLiteral("--line"), QStringLiteral("--qty"),
                                  QStringLiteral("--note"), QStringLiteral("--auth")});
    const qint64 lineId = lineArgument(parsed, QStringLiteral("return"));
    const QMap<QString, QString> &options = parsed.options;
    const QString hall = parsed.positional.at(0);
    const QString table = parsed.positional.at(1);
    std::unique_ptr<Session> session = verbSession(context, hall, table);
    const QSqlDatabase db = session->db();
    if (!sales::readTableHeader(db, hall, table).found)
        return Context::refuse(sales::unknownTable(table));

    // The answers the screen would get, checked as its prompt and dialogs check them.
    Decimal lineQuantity;
    // If no line has this id, the quantity keeps its default value and the verb goes on; the id
    // itself is passed to voids::iade below.
    for (const sales::TableLine &line : sales::readTableLines(db, hall, table))
        if (line.id == lineId)
            lineQuantity = line.quantity;
    const int mode = voids::returnPromptMode(db, hall, lineQuantity);
    voids::AnsweredReturn answers;
    // Starts as a return of one with no user named, which is what remains when the prompt mode is
    // 0 and no --auth is given.
    voids::ReturnEntry entry{Decimal(1), QString()};
    // Declared outside the block below so that the authorisation lasts through the return and the
    // cancel, and not just to the closing brace.
    std::optional<AuthorisedAction> authorised;
    // The code is required when the mode is prompt::Return. In other modes it is optional, but a
    // wrong one is still refused.
    if (mode == prompt::Return || options.contains(QStringLiteral("auth"))) {
        UserCheck check;
        check.right = Right::Return;
        const std::optional<MatchedUser> user =
            findUser(db, options.value(QStringLiteral("auth")), check);
        if (!user)
            return Context::refuse(wrongCodeRefusal());
        entry.user = user->name;
        authorised.emplace(*session, user->name);
    }
    // Any mode other than 0 stands for a prompt that asks for the quantity, so --qty has to supply
    // it.
    if (mode != 0) {
        if (!options.contains(QStringLiteral("qty")))
            throw UsageError{QStringLiteral("return takes --qty Q for a line of more than one, "
                                            "and where the hall asks for the return right")};
        entry.quantity =
            figureArgument(QStringLiteral("--qty"), options.value(QStringLiteral("qty")),
                           Figure::Quantity, QStringLiteral("Miktar"));
    } else if (options.contains(QStringLiteral("qty")) &&
               Decimal::fromString(options.value(QStringLiteral("qty"))) != Decimal(1)) {
        // Reached only in mode 0, where no quantity is asked: --qty 1 is accepted as harmless,
        // while --qty 2 ends here.
        throw UsageError{QStringLiteral("--qty: a line of one is returned whole")};
    }
    answers.entry = entry;
    // Options this terminal would not ask about are refused, not ignored, and that happens before
    // voids::iade changes the table.
    const voids::ReturnAsks asks = voids::returnAsks(db, context.terminal);
    if (waste && !asks.waste)
        return Context::refuse(message(QStringLiteral("Bu terminalde iade zayi işlenmez (zayi)")));
    if (options.contains(QStringLiteral("note")) && !asks.note)
        return Context::refuse(
            message(QStringLiteral("Bu terminalde iade notu girilmez (iadenot)")));
    answers.wasteAnswer = waste;
    answers.noteText = options.value(QStringLiteral("note"));
    // Cancelling is the default answer; --keep-table turns it into a no, and also skips the cancel
    // step further down.
    answers.cancelAnswer = !keepTable;

    const voids::ReturnResult result = voids::iade(*session, lineId, answers);
    if (!result.done)
        return Context::refuse(*result.refusal);
    const voids::ReturnDone &done = *result.done;
    // The ticket names the table's waiter, whom a cancel takes off the header.
    const QString waiter = sales::readTableHeader(db, hall, table).waiter;
    Sent sent;
    if (done.autoPrint)
        send(db, context, hall, table, waiter, sent);
    bool cancelled = false;
    QString cancelRefused;
    // Needs both an offer from the return and no --keep-table. A refused cancel does not undo the
    // return, so its text is kept and printed after the result.
    if (done.offerCancel && !keepTable) {
        const voids::CancelResult cancel = voids::cancelAfterReturn(*session, answers);
        cancelled = cancel.cancelled;
        if (cancel.refusal)
            cancelRefused = cancel.refusal->text();
        // Sends again after a cancel, with the waiter name saved earlier, since the header no
        // longer holds it.
        if (cancelled)
            send(db, context, hall, table, waiter, sent);
    }

    // Printed even when a printer failed, because the return itself stands and the caller needs
    // its figures.
    Context::printJson(QJsonDocument(QJsonObject{
        {QStringLiteral("line"), lineId},
        {QStringLiteral("returned"), done.quantity.plainText()},
        {QStringLiteral("value"), done.value.plainText()},
        {QStringLiteral("lineRemoved"), done.lineRemoved},
        {QStringLiteral("wasted"), done.wasted},
        {QStringLiteral("tableCancelled"), cancelled},
        {QStringLiteral("printed"), QJsonArray::fromStringList(sent.printed)},
        {QStringLiteral("table"), headerObject(sales::readTableHeader(db, hall, table))}}));
    if (!cancelRefused.isEmpty())
        Context::printError(cancelRefused);
    for (const QString &failure : std::as_const(sent.failures))
        Context::printError(failure);
    // Only send failures change the exit code. A refused cancel is reported on the error output
    // but still ends as Done.
    return sent.failures.isEmpty() ? Done : Failure;
}

// Makes one line complimentary. Unlike a return it has no quantity option, runs no dispatch and
// offers no cancel.
int runComp(Context &context, const QStringList &arguments) {
    const VerbArguments parsed =
        parseVerbArguments(arguments, {QStringLiteral("--line"), QStringLiteral("--auth")});
    const qint64 lineId = lineArgument(parsed, QStringLiteral("comp"));
    const QString hall = parsed.positional.at(0);
    const QString table = parsed.positional.at(1);
    std::unique_ptr<Session> session = verbSession(context, hall, table);
    const QSqlDatabase db = session->db();
    // "Ürün Ikram" always asks for the right.
    UserCheck check;
    check.right = Right::Complimentary;
    const std::optional<MatchedUser> user =
        findUser(db, parsed.options.value(QStringLiteral("auth")), check);
    if (!user)
        return Context::refuse(wrongCodeRefusal());
    // A named object on purpose: a temporary would be destroyed at the end of its own statement,
    // before urunIkram runs.
    const AuthorisedAction authorised(*session, user->name);
    const Outcome<voids::ComplimentaryDone> done = voids::urunIkram(*session, lineId);
    if (!done.ok())
        return Context::refuse(*done.refusal);
    Context::printJson(QJsonDocument(QJsonObject{
        {QStringLiteral("line"), lineId},
        {QStringLiteral("name"), done.value->name},
        {QStringLiteral("amount"), done.value->amount.plainText()},
        {QStringLiteral("table"), headerObject(sales::readTableHeader(db, hall, table))}}));
    return Done;
}

} // namespace kavrano::cli
