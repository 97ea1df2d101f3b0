// The reports of the report centre: for each choice its caption, template and the row sets it
// is given, with their statements. The period row "xxx" goes with every report.
#pragma once

#include "common/refusal.h"
#include "reports/report_data.h"
#include "reports/report_engine.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QVariantMap>
#include <optional>

namespace kavrano::reports {

struct ReportQuery {
    QString name;        // the row set's registered name ("kuverr")
    QString statement;   // whole statement; :Bastar and :BitTar when usesPeriod, and
                         // :BasGun/:BitGun (the days around them) where it pre-filters a date
    QVariantMap binds;   // further values (":xx" of the complimentary reports)
    bool usesPeriod = true;
};

struct ReportDefinition {
    QString caption;      // the choice on the screen ("Kuver Raporu")
    QString templateName; // base name of the template file ("kuver")
    QList<ReportQuery> queries;
    // An end time of 00:00:00 read as 23:59:00; a report that keeps it as midnight at the
    // start of the end day says so here.
    bool wholeEndDay = true;
};

// The report centre's choices, in screen order.
const QList<ReportDefinition> &reportCentre();
// The definition whose template is `templateName` (case-insensitive); nullptr when none.
const ReportDefinition *findReport(const QString &templateName);

// A business day runs from 07:00 to 05:59 of the next day.
struct ReportPeriod {
    QDate startDate;
    QTime startTime;
    QDate endDate;
    QTime endTime;
    QDateTime start() const;
    QDateTime end() const;
};

// What the screen shows when it opens: today 07:00:00 to tomorrow 05:59:00.
ReportPeriod defaultPeriod(const QDate &today);
// An end time of 00:00:00 covers the whole end day: it becomes 23:59:00.
ReportPeriod normalised(ReportPeriod period);
// The refusals of an empty or reversed period, with the screen's own texts.
std::optional<Refusal> periodRefusal(const std::optional<QDate> &start,
                                     const std::optional<QDate> &end);

// The one-row set "xxx" templates print the period from (dravotar1, dravotar2).
DataSet periodRow(const ReportPeriod &period);

// Runs the report's statements over the period, on `db` (the caller's thread owns it), and
// returns its row sets with "xxx". Between fetched rows it looks at `cancel`, and throws
// Cancelled when it is set; interruptStatement() stops a statement that is still running.
// With `fieldsOf`, each row set keeps only the columns that template reads: a year of
// movements through a view of forty columns would not fit in memory otherwise.
DataSets loadReportData(const QSqlDatabase &db, const ReportDefinition &report,
                        const ReportPeriod &period, CancelFlag cancel = nullptr,
                        const Template *fieldsOf = nullptr);
// Asks the engine to give up the statement running on `db` now (from any thread).
void interruptStatement(const QSqlDatabase &db);

// The template's file: programDir/reports/NAME.kvr.
QString templatePath(const QString &programDir, const QString &templateName);
// Writes each shipped template that is missing from programDir/reports; never overwrites.
// Returns the paths it wrote.
QStringList installTemplates(const QString &programDir);
// The base names of the templates the program ships.
QStringList shippedTemplates();

} // namespace kavrano::reports
