// report NAME --from --to --out FILE, and reports: the report centre from the command line.
#include "cli/cli_context.h"
#include "reports/report_catalogue.h"
#include "reports/report_paint.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace kavrano::cli {

using namespace kavrano::reports;

// Checks all of its arguments, the period and the template before it first asks for the database,
// so a mistyped call costs no query. The output file is written last, from the template and the
// loaded data sets.
int runReport(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(
        arguments, {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--out")});
    // Tested one at a time so that the message can name the missing option. With several missing,
    // the first in this order is named.
    for (const char *option : {"from", "to", "out"})
        if (!parsed.options.contains(QLatin1String(option)))
            throw UsageError{QStringLiteral("report needs --%1").arg(QLatin1String(option))};
    if (parsed.positional.size() != 1)
        throw UsageError{QStringLiteral("report takes one report name")};
    const QString name = parsed.positional.first();
    const ReportDefinition *definition = findReport(name);
    if (!definition)
        throw UsageError{
            QStringLiteral("unknown report %1; kavranoctl reports lists them").arg(name)};
    const QDateTime from = momentArgument(QStringLiteral("--from"), parsed.options.value(QStringLiteral("from")));
    const QDateTime to = momentArgument(QStringLiteral("--to"), parsed.options.value(QStringLiteral("to")));
    const QFileInfo out = outputFileArgument(parsed, ReportFileKinds);

    // The screen's period rules: the same refusals, and an end at midnight covers the end day.
    if (const auto refusal = periodRefusal(from.date(), to.date()))
        return Context::refuse(*refusal);
    // The checks above see the dates alone; the times join here, and the statements run with the
    // normalised period and not with the raw arguments.
    const ReportPeriod period =
        normalised(ReportPeriod{from.date(), from.time(), to.date(), to.time()});
    // The template first: a missing file is told before the statements run.
    const Template report =
        loadTemplate(templatePath(context.programDir, definition->templateName));
    // The loaded template is handed over along with the definition, so it has to be read before
    // the data for this reason as well.
    const DataSets data = loadReportData(context.db(), *definition, period, nullptr, &report);
    writeReportFile(report, data, out.absoluteFilePath());
    Context::printLine(out.absoluteFilePath());
    return Done;
}

// Lists the report centre either as a JSON array or as one line per report, with the template
// name, a tab and the caption.
int runReports(Context &, const QStringList &arguments) {
    // Compares the whole argument list, so --json given twice or next to another word is a usage
    // error.
    const bool json = arguments == QStringList{QStringLiteral("--json")};
    if (!arguments.isEmpty() && !json)
        throw UsageError{QStringLiteral("reports takes nothing but --json")};
    QJsonArray list;
    for (const ReportDefinition &definition : reportCentre()) {
        // In JSON mode the entries are collected and printed once after the loop, which keeps the
        // output a single document. In text mode each line is printed as it is reached.
        if (json)
            list.append(QJsonObject{{QStringLiteral("name"), definition.templateName},
                                    {QStringLiteral("caption"), definition.caption}});
        else
            Context::printLine(definition.templateName + QLatin1Char('\t') + definition.caption);
    }
    if (json)
        Context::printJson(QJsonDocument(list));
    return Done;
}

} // namespace kavrano::cli
