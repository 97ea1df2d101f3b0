/*
 * Decides whether a table may be settled from the command line and, if so, hands back a session
 * together with the bill. The operator is checked first, then the bill is read and put through the
 * payment screen's opening check; a step that fails returns its refusal and the later steps do not
 * run.
 */
#include "cli/settling_table.h"

#include "sales/table_view.h"
#include "voids/user_check.h"

namespace kavrano::cli {

Outcome<SettlingTable> settlingTable(Context &context, const VerbArguments &parsed,
                                     const QString &hall, const QString &table) {
    const QSqlDatabase db = context.db();
    QString cashier = QStringLiteral("kavranoctl");
    const payment::TerminalPayment terminal = payment::readTerminalPayment(db, context.terminal);
    if (parsed.options.contains(QStringLiteral("auth"))) {
        const auto user = authorisedUser(db, parsed, UserCheck{Right::Payment, {}, {}});
        // A code that is given must match even on a terminal that does not ask for one.
        if (!user)
            return Outcome<SettlingTable>::refused(wrongCodeRefusal());
        cashier = user->name;
    } else if (terminal.askPayment) {
        return Outcome<SettlingTable>::refused(wrongCodeRefusal());
    }
    SettlingTable settling;
    settling.session = std::make_unique<Session>(db, context.terminal);
    settling.session->setHall(hall);
    settling.session->setTable(table);
    settling.session->setCashier(cashier);
    settling.session->setProgramDir(context.programDir);

    settling.bill = payment::readTableBill(db, hall, table);
    if (!settling.bill.found)
        return Outcome<SettlingTable>::refused(unknownTableRefusal(table));
    const payment::OpeningCheck opening = payment::checkOpening(
        settling.bill, payment::Opener::PaymentScreen, readHallSettings(db, hall));
    // A refusal with its own text goes out before the general one for an opening that does not
    // proceed or a bill without lines.
    if (opening.refusal)
        return Outcome<SettlingTable>::refused(*opening.refusal);
    if (!opening.proceed || settling.bill.lines.isEmpty())
        return Outcome<SettlingTable>::refused(payment::nothingToPay());
    // The session is held by unique_ptr, so the result can be moved but not copied.
    return Outcome<SettlingTable>::done(std::move(settling));
}

} // namespace kavrano::cli
