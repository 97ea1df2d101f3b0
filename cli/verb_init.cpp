/*
 * Prepares a program folder and its database for use, in steps that rely on the ones before them.
 * The connection file gives the target database and the site config its login; then the database
 * is created if it is missing, the schema is created or upgraded in it, and the report templates
 * are installed. The schema step prints its outcome each time, while the other steps print a line
 * only when they changed something.
 */
#include "app/connection_file.h"
#include "app/site_config.h"
#include "cli/cli_context.h"
#include "reports/report_catalogue.h"
#include "schema/schema_builder.h"

#include <QDir>

namespace kavrano::cli {

int runInit(Context &context, const QStringList &arguments) {
    if (!arguments.isEmpty())
        throw UsageError{QStringLiteral("init takes no arguments")};
    const auto file = app::readConnectionFile(
        QDir(context.programDir).absoluteFilePath(QLatin1String(app::connectionFileName)));
    if (!file)
        throw app::StartupError{app::StartupError::MissingConnectionFile,
                                app::missingConnectionFileMessage()};
    db::ConnectionSpec target = app::dataConnectionSpec(*file, context.programDir);
    // A name that is not plain has to pass this existence check first. createDatabaseIfMissing
    // below still runs for both kinds of name.
    if (!schema::isPlainDatabaseName(file->database))
        app::checkDatabaseExists(target, file->database); // says why, in the start-up form
    if (app::ensureCodeKey(context.programDir))
        Context::printLine(
            QStringLiteral("code key added to %1").arg(QLatin1String(app::siteConfigFileName)));
    // Read only after ensureCodeKey, which may just have added a key to this same file.
    const app::SiteConfig site = app::readSiteConfig(context.programDir);
    target.user = site.data.user;
    target.password = site.data.password;
    if (schema::createDatabaseIfMissing(target))
        Context::printLine(QStringLiteral("database %1 created").arg(target.database));

    // The verb's first use of context.db(), placed after the creation above so that there is a
    // database to connect to.
    const schema::InitResult result = schema::initialize(context.db());
    switch (result.outcome) {
    case schema::InitResult::Created:
        Context::printLine(QStringLiteral("schema version %1 created").arg(result.toVersion));
        break;
    case schema::InitResult::Upgraded:
        Context::printLine(QStringLiteral("schema upgraded from version %1 to %2")
                               .arg(result.fromVersion)
                               .arg(result.toVersion));
        for (const QString &change : result.changes)
            Context::printLine(QStringLiteral("  ") + change);
        break;
    case schema::InitResult::UpToDate:
        Context::printLine(QStringLiteral("schema version %1 is up to date").arg(result.toVersion));
        break;
    }
    // A fresh program folder gets the shipped report templates; edited ones stay.
    const QStringList templates = reports::installTemplates(context.programDir);
    if (!templates.isEmpty())
        Context::printLine(QStringLiteral("%1 report templates written").arg(templates.size()));
    return Done;
}

} // namespace kavrano::cli
