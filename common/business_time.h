// Days, times of day and periods as the house counts them: the business day starts at
// 07:00, so the small hours belong to the evening before. Times of day are stored as text.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <optional>

namespace kavrano {

// When a business day starts.
inline QTime businessDayStart() {
    return QTime(7, 0);
}
// The proposed end of a report period, on the day after.
inline QTime businessDayEnd() {
    return QTime(5, 59);
}

// A date alone is midnight at its start.
QDateTime atMidnight(QDate day);

// The business day a moment belongs to: before 07:00 it is the previous day.
QDate businessDay(const QDateTime &moment);

struct Period {
    QDateTime start;
    QDateTime end;
    bool contains(const QDateTime &moment) const { return moment >= start && moment <= end; }
};

// The period a report proposes for a business day: the day at 07:00:00 to the next day at
// `end` (05:59:00 unless a screen proposes another end).
Period businessDayPeriod(QDate day, QTime end = businessDayEnd());

// The time of day as the system writes it, "HH:mm:ss" on a 24-hour clock.
QString timeText(QTime time);
// Reads "H:mm:ss", "HH:mm:ss" or "HH:mm"; nullopt for anything else.
std::optional<QTime> readTimeText(QStringView text);

// The time from `since` to `now` as "HH:mm:ss", counted forward across midnight
// (23:50:00 to 00:10:00 is "00:20:00").
QString elapsedText(QTime since, QTime now);
// The same from a stored time text; nullopt when the text is not a time.
std::optional<QString> elapsedText(QStringView since, QTime now);

} // namespace kavrano
