/*
 * Takes a quantity off an item of a table that has not been sent yet, and prints what was removed
 * and what remains as JSON. The caller names the item by its batch number only; the verb looks up
 * the item's code among the table's unsent items and passes both to removeUnsent. The table header
 * is read first, so an unknown table gets its own refusal and not the one for a missing item.
 */
#include "cli/cli_context.h"
#include "common/database.h"
#include "sales/order_entry.h"
#include "sales/table_header.h"
#include "voids/user_check.h"

#include <QJsonObject>

namespace kavrano::cli {

int runRemove(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(
        arguments, {QStringLiteral("--sil"), QStringLiteral("--qty"), QStringLiteral("--auth")});
    const QStringList &positional = parsed.positional;
    const QMap<QString, QString> &options = parsed.options;
    bool batchOk = false;
    // A missing --sil reads as an empty string, which fails the conversion, so batchOk covers both
    // an absent and a malformed number.
    const qint64 batch = options.value(QStringLiteral("sil")).toLongLong(&batchOk);
    if (positional.size() != 2 || !batchOk || !options.contains(QStringLiteral("qty")))
        throw UsageError{
            QStringLiteral("remove takes a hall, a table, --sil N and --qty Q above 0")};
    const Decimal quantity = figureArgument(
        QStringLiteral("--qty"), options.value(QStringLiteral("qty")), Figure::Quantity,
        QStringLiteral("Miktar"));
    const QString hall = positional.at(0);
    const QString table = positional.at(1);
    const QSqlDatabase db = context.db();

    // A code is not required here, but one that is given must match a user or the verb stops
    // before it changes anything.
    if (options.contains(QStringLiteral("auth")) &&
        !findUser(db, options.value(QStringLiteral("auth")), UserCheck{}))
        return Context::refuse(wrongCodeRefusal());

    if (!sales::readTableHeader(db, hall, table).found)
        return Context::refuse(sales::unknownTable(table));
    // Stays empty when no unsent item has this batch, which is refused below in the same words as
    // removing too many.
    QString code;
    for (const sales::UnsentItem &item : sales::unsentItems(db, hall, table))
        if (item.batch == batch)
            code = item.code;
    if (code.isEmpty())
        return Context::refuse(sales::tooManyToRemove());
    // The terminal's kritik switch, taken from its row with the lowest ID_MS. A terminal without a
    // row counts as off, provided the scalar comes back as a null QVariant, since toBool() on that
    // is false.
    const bool counted = db::scalar(db,
                                    QStringLiteral("SELECT kritik FROM Q_admin_c WHERE clnum = "
                                                   ":t ORDER BY ID_MS LIMIT 1"),
                                    {{QStringLiteral("t"), context.terminal}})
                             .toBool();
    const Outcome<sales::RemoveResult> outcome =
        sales::removeUnsent(db, hall, table, batch, code, quantity, counted);
    if (outcome.refusal)
        return Context::refuse(*outcome.refusal);
    Context::printJson(QJsonDocument(QJsonObject{
        {QStringLiteral("sil"), batch},
        {QStringLiteral("removed"), outcome.value->removedAmount.plainText()},
        {QStringLiteral("adet"), outcome.value->remaining.plainText()},
        {QStringLiteral("wholeItem"), outcome.value->wholeItem},
    }));
    return Done;
}

} // namespace kavrano::cli
