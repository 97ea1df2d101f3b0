/*
 * Prints one hall's table map as JSON, laid out with the column count set for this terminal and
 * built for the current time of day. A hall that is not found ends in a refusal instead of an
 * empty map.
 */
#include "cli/cli_context.h"
#include "sales/main_screen_data.h"
#include "sales/table_map.h"

#include <QTime>

namespace kavrano::cli {

int runMap(Context &context, const QStringList &arguments) {
    if (arguments.size() != 1)
        throw UsageError{QStringLiteral("map takes one hall name")};
    const QString hall = arguments.first();
    const QSqlDatabase db = context.db();
    const int columns = readTerminalSettings(db, context.terminal).columns;
    // An unknown hall comes back as a map with hallFound unset, so the flag must be tested before
    // the map is printed.
    const TableMap map = buildTableMap(db, hall, columns, QTime::currentTime());
    if (!map.hallFound)
        return Context::refuse({QStringLiteral("D I K K A T"),
                                QString(),
                                QStringLiteral("Salon bulunamadı: %1").arg(hall),
                                QString(),
                                {QStringLiteral("Tamam")}});
    Context::printJson(QJsonDocument(toJson(map)));
    return Done;
}

} // namespace kavrano::cli
