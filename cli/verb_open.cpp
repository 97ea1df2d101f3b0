/*
 * Opens a table for a waiter and prints the opened table as JSON. The arguments are checked in
 * full before the database is used, then the waiter code is turned into a user, and only that
 * user's name goes on to openTable.
 */
#include "cli/cli_context.h"
#include "sales/table_view.h"
#include "voids/user_check.h"

#include <QJsonObject>

namespace kavrano::cli {

int runOpen(Context &context, const QStringList &arguments) {
    const VerbArguments parsed =
        parseVerbArguments(arguments, {QStringLiteral("--waiter"), QStringLiteral("--covers")});
    const QStringList &positional = parsed.positional;
    const QString waiterCode = parsed.options.value(QStringLiteral("waiter"));
    // Stays empty when --covers is absent, which becomes 1 at the openTable call. A given value
    // must be a whole number of at least 1, so both "abc" and "0" are usage errors and do not fall
    // back to 1.
    std::optional<int> covers;
    if (parsed.options.contains(QStringLiteral("covers"))) {
        bool ok = false;
        const int n = parsed.options.value(QStringLiteral("covers")).toInt(&ok);
        if (!ok || n < 1)
            throw UsageError{QStringLiteral("--covers takes a whole number of at least 1")};
        covers = n;
    }
    if (positional.size() != 2 || waiterCode.isEmpty())
        throw UsageError{QStringLiteral("open takes a hall, a table and --waiter CODE")};
    const QString hall = positional.at(0);
    const QString table = positional.at(1);
    const QSqlDatabase db = context.db();

    // The waiter code is checked as the waiter prompt checks it: a cashier's code is refused.
    const std::optional<MatchedUser> waiter =
        findUser(db, waiterCode, UserCheck{Right::None, {}, QStringLiteral("Kasiyer")});
    if (!waiter)
        return Context::refuse(wrongCodeRefusal());

    const Outcome<OpenedTable> opened =
        openTable(db, hall, table, waiter->name, covers.value_or(1));
    if (!opened.ok())
        return Context::refuse(*opened.refusal);
    // The values come from what openTable returned, except the hall, which is echoed from the
    // arguments.
    Context::printJson(QJsonDocument(QJsonObject{
        {QStringLiteral("hall"), hall},
        {QStringLiteral("masa"), opened.value->table},
        {QStringLiteral("waiter"), opened.value->waiter},
        {QStringLiteral("pax"), opened.value->covers},
        {QStringLiteral("kuv_tut"), opened.value->coverAmount.plainText()},
    }));
    return Done;
}

} // namespace kavrano::cli
