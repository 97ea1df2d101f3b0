/*
 * Sets the printer path for a hall and department pair, with an optional title, and prints nothing
 * on success.
 */
#include "admin/printer_routes.h"
#include "cli/cli_context.h"

namespace kavrano::cli {

int runPrinterRoute(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(arguments, {QStringLiteral("--title")});
    if (parsed.positional.size() != 3)
        throw UsageError{QStringLiteral("printer-route takes a hall, a department and a printer "
                                        "path")};
    // Keeps an absent --title (nullopt) apart from one given as an empty string, so
    // setPrinterRoute can tell the two cases from each other.
    const std::optional<QString> title =
        parsed.options.contains(QStringLiteral("title"))
            ? std::optional<QString>(parsed.options.value(QStringLiteral("title")))
            : std::nullopt;
    const Outcome<qint64> route =
        admin::setPrinterRoute(context.db(), parsed.positional.at(0), parsed.positional.at(1),
                               parsed.positional.at(2), title);
    if (!route.ok())
        return Context::refuse(*route.refusal);
    return Done;
}

} // namespace kavrano::cli
