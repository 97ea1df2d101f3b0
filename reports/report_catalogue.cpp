#include "reports/report_catalogue.h"

namespace kavrano::reports {
const QList<ReportDefinition> &reportCentre() { static const QList<ReportDefinition> none; return none; }
const ReportDefinition *findReport(const QString &) { return nullptr; }
QDateTime ReportPeriod::start() const { return QDateTime(startDate, startTime); }
QDateTime ReportPeriod::end() const { return QDateTime(endDate, endTime); }
ReportPeriod defaultPeriod(const QDate &today) { return {today, QTime(7, 0), today.addDays(1), QTime(5, 59)}; }
ReportPeriod normalised(ReportPeriod period) { return period; }
std::optional<Refusal> periodRefusal(const std::optional<QDate> &, const std::optional<QDate> &) { return std::nullopt; }
DataSet periodRow(const ReportPeriod &) { return {}; }
DataSets loadReportData(const QSqlDatabase &, const ReportDefinition &, const ReportPeriod &, CancelFlag) { return {}; }
void interruptStatement(const QSqlDatabase &) {}
QString templatePath(const QString &programDir, const QString &templateName) { return programDir + QStringLiteral("/reports/") + templateName + QStringLiteral(".kvr"); }
QStringList installTemplates(const QString &) { return {}; }
QStringList shippedTemplates() { return {}; }
} // namespace kavrano::reports
