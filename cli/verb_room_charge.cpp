#include "cli/cli_context.h"
#include "common/session.h"
#include "payment/room_charge.h"
#include "sales/table_view.h"
#include "voids/user_check.h"

#include <QDateTime>
#include <QJsonObject>

namespace kavrano::cli {

int runRoomCharge(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(arguments, {QStringLiteral("--auth")});
    const QStringList &positional = parsed.positional;
    if (positional.size() != 3)
        throw UsageError{QStringLiteral("room-charge takes a hall, a table and a room")};
    const QString hall = positional.at(0);
    const QString table = positional.at(1);
    const QString room = positional.at(2);
    const QSqlDatabase db = context.db();

    // The operator, as for "pay": the user of --auth, who also passes the terminal's prompt.
    const payment::TerminalPayment terminal = payment::readTerminalPayment(db, context.terminal);
    QString cashier = QStringLiteral("kavranoctl");
    if (parsed.options.contains(QStringLiteral("auth"))) {
        const auto user = authorisedUser(db, parsed, UserCheck{Right::Payment, {}, {}});
        if (!user)
            return Context::refuse(wrongCodeRefusal());
        cashier = user->name;
    } else if (terminal.askPayment) {
        return Context::refuse(wrongCodeRefusal());
    }

    Session session(db, context.terminal);
    session.setHall(hall);
    session.setTable(table);
    session.setCashier(cashier);
    session.setProgramDir(context.programDir);

    const payment::TableBill bill = payment::readTableBill(db, hall, table);
    if (!bill.found)
        return Context::refuse(unknownTableRefusal(table));
    const payment::OpeningCheck opening =
        payment::checkOpening(bill, payment::Opener::PaymentScreen, readHallSettings(db, hall));
    if (opening.refusal)
        return Context::refuse(*opening.refusal);
    if (!opening.proceed || bill.lines.isEmpty())
        return Context::refuse(payment::nothingToPay());

    payment::Settlement settlement;
    settlement.seen = bill.seen();
    settlement.now = QDateTime::currentDateTime();
    settlement.date = settlement.now.date();
    // The command line is the confirmation: the question counts as answered "Evet".
    payment::AnsweredQuestions answers;
    const Outcome<payment::Settled> settled =
        payment::roomCharge(session, settlement, room, answers);
    for (const QString &report : std::as_const(answers.reports))
        Context::printError(report);
    if (settled.refusal)
        return Context::refuse(*settled.refusal);

    Context::printJson(QJsonDocument(
        QJsonObject{{QStringLiteral("hall"), hall},
                    {QStringLiteral("table"), table},
                    {QStringLiteral("adisyon"), settled.value->billNumber.plainText()},
                    {QStringLiteral("room"), payment::roomOf(room)},
                    {QStringLiteral("tutar"), bill.subtotal.plainText()},
                    {QStringLiteral("kind"), settled.value->kind},
                    {QStringLiteral("tableRemoved"), settled.value->headerRemoved}}));
    return Done;
}

} // namespace kavrano::cli
