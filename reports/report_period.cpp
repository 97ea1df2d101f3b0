/*
 * Builds and checks the start and end of a report's period: it supplies a default, adjusts the end
 * time, refuses missing or reversed dates, and turns the period into a one-row data set of
 * finished text.
 */
#include "reports/report_catalogue.h"

namespace kavrano::reports {

namespace {

const QString Attention = QStringLiteral("D I K K A T");

Refusal message(const QString &text) {
    return {Attention, QString(), text, QString(), {QStringLiteral("Tamam")}};
}

QString shown(const QDate &date, const QTime &time) {
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
           time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QDateTime ReportPeriod::start() const { return QDateTime(startDate, startTime); }
QDateTime ReportPeriod::end() const { return QDateTime(endDate, endTime); }

// For a Monday the period runs from 07:00 that day to 05:59 on Tuesday, so it crosses midnight.
ReportPeriod defaultPeriod(const QDate &today) {
    return {today, QTime(7, 0), today.addDays(1), QTime(5, 59)};
}

ReportPeriod normalised(ReportPeriod period) {
    // Midnight as the end time would cut the end date off at its very beginning; 23:59 takes in
    // that day instead.
    if (period.endTime == QTime(0, 0))
        period.endTime = QTime(23, 59);
    return period;
}

std::optional<Refusal> periodRefusal(const std::optional<QDate> &start,
                                     const std::optional<QDate> &end) {
    // Missing dates are dealt with first, since the comparison further down dereferences both.
    if (!start || !start->isValid())
        return message(QStringLiteral("Lütfen Başlangıç Tarihini Boş Bırakmayınız"));
    if (!end || !end->isValid())
        return message(QStringLiteral("Lütfen Bitiş Tarihini Boş Bırakmayınız"));
    // Dates only: a same-day period whose end time is before its start time is simply empty.
    if (*end < *start)
        return message(QStringLiteral("Başlangıç Tarihi Bitiş Tarihinden Önce Olamaz"));
    return std::nullopt;
}

DataSet periodRow(const ReportPeriod &period) {
    DataSet set;
    set.columns = {QStringLiteral("dravotar1"), QStringLiteral("dravotar2")};
    set.rows.append(QVariantList{shown(period.startDate, period.startTime),
                                 shown(period.endDate, period.endTime)});
    return set;
}

} // namespace kavrano::reports
