#include "cli/cli_context.h"
#include "sales/new_table.h"
#include "voids/user_check.h"

namespace kavrano::cli {

// "Yeni Masa" and then the table opened for the waiter, as the screen does it. The code is
// checked before the table is made, so a wrong code leaves no table behind.
int runNewTable(Context &context, const QStringList &arguments) {
    const VerbArguments parsed =
        parseVerbArguments(arguments, {QStringLiteral("--waiter"), QStringLiteral("--covers")});
    const QString waiterCode = parsed.options.value(QStringLiteral("waiter"));
    if (parsed.positional.size() != 2 || waiterCode.isEmpty())
        throw UsageError{QStringLiteral("newtable takes a hall, a name and --waiter CODE")};
    if (parsed.options.contains(QStringLiteral("covers")) &&
        parsed.options.value(QStringLiteral("covers")).toInt() < 1)
        throw UsageError{QStringLiteral("--covers takes a whole number of at least 1")};
    const QString hall = parsed.positional.at(0);
    const QSqlDatabase db = context.db();

    if (const auto refusal = sales::newTableRefusal(db, hall))
        return Context::refuse(*refusal);
    if (!findUser(db, waiterCode, UserCheck{Right::None, {}, QStringLiteral("Kasiyer")}))
        return Context::refuse(wrongCodeRefusal());
    const Outcome<QString> made = sales::createTable(db, hall, parsed.positional.at(1));
    if (!made.ok())
        return Context::refuse(*made.refusal);

    QStringList open{hall, *made.value, QStringLiteral("--waiter"), waiterCode};
    if (parsed.options.contains(QStringLiteral("covers")))
        open << QStringLiteral("--covers") << parsed.options.value(QStringLiteral("covers"));
    return runOpen(context, open);
}

} // namespace kavrano::cli
