#include "cli/cli_context.h"
#include "reports/report_catalogue.h"
#include "schema/demo_restaurant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavrano::cli {

int runDemo(Context &context, const QStringList &arguments) {
    if (!arguments.isEmpty())
        throw UsageError{QStringLiteral("demo takes no arguments")};
    const auto outcome = schema::fillDemo(context.db(), context.terminal);
    if (!outcome.ok())
        return Context::refuse(*outcome.refusal);
    const QDir dir(context.programDir);
    for (const QString &file : outcome.value->printerFiles)
        dir.mkpath(QFileInfo(dir.absoluteFilePath(file)).path());
    Context::printLine(QStringLiteral("demo restaurant: %1 halls, %2 tables, %3 products")
                           .arg(outcome.value->halls)
                           .arg(outcome.value->tables)
                           .arg(outcome.value->products));
    // The hotel's room list, where the hotel software would write it; a real one stays.
    QFile rooms(dir.absoluteFilePath(QStringLiteral("mlist.txt")));
    if (!rooms.exists() && (!rooms.open(QIODevice::WriteOnly) ||
                            rooms.write(outcome.value->roomList.toUtf8()) < 0))
        // The demo stands without it; the room screen names the missing file.
        Context::printError(QStringLiteral("%1: %2").arg(rooms.fileName(), rooms.errorString()));
    // A fresh program folder gets the shipped report templates; edited ones stay.
    const QStringList templates = reports::installTemplates(context.programDir);
    if (!templates.isEmpty())
        Context::printLine(QStringLiteral("%1 report templates written").arg(templates.size()));
    return Done;
}

} // namespace kavrano::cli
