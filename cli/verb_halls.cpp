/*
 * Creates halls and tables from the command line. Both verbs turn their arguments into checked
 * values first, throw UsageError on a malformed one, and leave the saving to the admin functions,
 * whose refusals are passed on. A new hall starts from a default record that COLUMN=VALUE
 * arguments overwrite, and the saved record is printed back as JSON. The settings table drives
 * both directions: which columns are accepted and how each is written out.
 */
#include "admin/hall_setup.h"
#include "cli/cli_context.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace kavrano::cli {

namespace {

using admin::HallSettingKind;

// A whole number of at least 1, as the table names take it.
int tableNumber(const QString &text, const char *what) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1)
        throw UsageError{QStringLiteral("%1 takes a whole number of at least 1, not %2")
                             .arg(QLatin1String(what), text)};
    return n;
}

// The password itself is not written out; hall_pwd tells only whether there is one, which is why
// the loop skips the Password kind.
QJsonObject hallJson(const admin::HallRecord &hall) {
    QJsonObject out{{QStringLiteral("hall_id"), hall.key},
                    {QStringLiteral("hall_pwd"), hall.hasPassword}};
    for (const admin::HallSetting &s : admin::hallSettings()) {
        const QString value = hall.value(s.column);
        switch (s.kind) {
        case HallSettingKind::Password:
            break;
        case HallSettingKind::Flag:
            out.insert(s.column, value == QLatin1String("1"));
            break;
        case HallSettingKind::Number:
        case HallSettingKind::Percent:
        case HallSettingKind::Whole:
        case HallSettingKind::PriceLevel:
            // Read in the C locale, the same one hall-add uses for saving. Text that is no number,
            // empty included, becomes 0.
            out.insert(s.column, QLocale::c().toDouble(value));
            break;
        default:
            out.insert(s.column, value);
        }
    }
    return out;
}

} // namespace

int runHallAdd(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(arguments, {});
    if (parsed.positional.isEmpty())
        throw UsageError{QStringLiteral("hall-add takes a hall name")};
    // Figures as a script writes them, whatever the terminal's locale.
    const QLocale figures = QLocale::c();
    admin::HallRecord hall = admin::newHallRecord(figures);
    hall.set(QStringLiteral("hall_name"), parsed.positional.first());
    for (const QString &argument : parsed.positional.mid(1)) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // Splits at the first equals sign, so "a=b=c" is column a with the value "b=c". "=5" is
        // refused for its empty column, while "a=" sets an empty value.
        if (equals <= 0)
            throw UsageError{QStringLiteral("%1 is not COLUMN=VALUE").arg(argument)};
        const QString column = argument.left(equals);
        const admin::HallSetting *setting = admin::hallSetting(column);
        if (!setting)
            throw UsageError{QStringLiteral("unknown column %1").arg(column)};
        if (setting->kind == HallSettingKind::Name)
            throw UsageError{QStringLiteral("the hall's name is the HALL argument")};
        // A password would show in every process list; it is set on the settings screen.
        if (setting->kind == HallSettingKind::Password)
            throw UsageError{QStringLiteral("%1 cannot be set here: the hall password is set on "
                                            "the settings screen \"Ayarlar\"")
                                 .arg(column)};
        hall.set(setting->column, argument.mid(equals + 1));
    }
    const Outcome<admin::HallRecord> saved = admin::saveHall(context.db(), hall, figures);
    if (!saved.ok())
        return Context::refuse(*saved.refusal);
    Context::printJson(QJsonDocument(hallJson(*saved.value)));
    return Done;
}

int runTableAdd(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(arguments, {});
    if (parsed.positional.size() < 2 || parsed.positional.size() > 3)
        throw UsageError{QStringLiteral("table-add takes a hall, a first and a last number")};
    const QString hall = parsed.positional.at(0);
    const int first = tableNumber(parsed.positional.at(1), "FROM");
    // Without TO the range is the one table: "5" runs from 5 to 5.
    const int last =
        parsed.positional.size() == 3 ? tableNumber(parsed.positional.at(2), "TO") : first;
    if (last < first)
        throw UsageError{QStringLiteral("TO is below FROM")};
    const Outcome<QStringList> added = admin::addTables(context.db(), hall, first, last, QString());
    if (!added.ok())
        return Context::refuse(*added.refusal);
    // Lists the tables addTables() returned, not the range that was asked for.
    Context::printJson(QJsonDocument(
        QJsonObject{{QStringLiteral("hall"), hall},
                    {QStringLiteral("tables"), QJsonArray::fromStringList(*added.value)}}));
    return Done;
}

} // namespace kavrano::cli
