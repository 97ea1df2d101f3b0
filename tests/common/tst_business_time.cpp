// The business day from 07:00, report periods and time-of-day texts.
#include "common/business_time.h"
#include "common/database.h"

#include <QTest>

using namespace kavrano;

// Text that does not fit the pattern exactly comes back as an invalid QDateTime rather than an
// error, so a mistyped row shows up only where validity is checked.
static QDateTime at(const char *text) {
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Qt Test runs the private slots in order; a slot with a _data partner runs once for each row the
// partner adds, and the column names there must match the QFETCH names.
class BusinessTimeTest : public QObject {
    Q_OBJECT
private slots:
    void businessDay_data();
    void businessDay();
    void period_data();
    void period();
    void dateAloneIsMidnight();
    void timeText_data();
    void timeText();
    void readTimeText_data();
    void readTimeText();
    void elapsed_data();
    void elapsed();
};

void BusinessTimeTest::businessDay_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QDate>("expected");
    // Together with the next row this pins the boundary to the second: 06:59:59 still counts as
    // March 9, while 07:00:00 already belongs to March 10.
    QTest::newRow("just before 07:00") << at("2024-03-10 06:59:59") << QDate(2024, 3, 9);
    QTest::newRow("07:00 sharp") << at("2024-03-10 07:00:00") << QDate(2024, 3, 10);
    QTest::newRow("midnight") << at("2024-03-10 00:00:00") << QDate(2024, 3, 9);
    QTest::newRow("last second of the day") << at("2024-03-10 23:59:59") << QDate(2024, 3, 10);
    // Stepping back must be calendar arithmetic: 03:00 on March 1 lands on February 29 in a leap
    // year, and in the next row 05:00 on January 1 lands in the old year.
    QTest::newRow("leap day") << at("2024-03-01 03:00:00") << QDate(2024, 2, 29);
    QTest::newRow("new year's night") << at("2025-01-01 05:00:00") << QDate(2024, 12, 31);
}

void BusinessTimeTest::businessDay() {
    QFETCH(QDateTime, moment);
    QFETCH(QDate, expected);
    QVERIFY(moment.isValid());
    // The qualifier is needed because the slot has the same name as the function under test and
    // would hide it here.
    QCOMPARE(kavrano::businessDay(moment), expected);
}

void BusinessTimeTest::period_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("finish");
    // The period stops before the business day does: 06:30 on March 11 still counts as March 10
    // for businessDay(), yet lies after this 05:59:00 end.
    QTest::newRow("report default")
        << QDate(2024, 3, 10) << businessDayEnd() << "2024-03-10 07:00:00"
        << "2024-03-11 05:59:00";
    QTest::newRow("year end") << QDate(2024, 12, 31) << businessDayEnd() << "2024-12-31 07:00:00"
                              << "2025-01-01 05:59:00";
    // The end is a time on the following calendar day, so 05:00 for March 10 means 05:00 on March
    // 11.
    QTest::newRow("earlier end") << QDate(2024, 3, 10) << QTime(5, 0) << "2024-03-10 07:00:00"
                                 << "2024-03-11 05:00:00";
}

void BusinessTimeTest::period() {
    QFETCH(QDate, day);
    QFETCH(QTime, end);
    QFETCH(QString, start);
    QFETCH(QString, finish);
    const Period p = businessDayPeriod(day, end);
    QCOMPARE(db::dateTimeText(p.start), start);
    QCOMPARE(db::dateTimeText(p.end), finish);
    // Both ends belong to the period; one second outside either of them does not.
    QVERIFY(p.contains(p.start));
    QVERIFY(p.contains(p.end));
    // 02:30 on the next day lies inside only while a row's end is not earlier than that; a row
    // ending at 02:00 would fail here.
    QVERIFY(p.contains(QDateTime(day.addDays(1), QTime(2, 30))));
    QVERIFY(!p.contains(p.start.addSecs(-1)));
    QVERIFY(!p.contains(p.end.addSecs(1)));
}

void BusinessTimeTest::dateAloneIsMidnight() {
    const QDateTime midnight = atMidnight(QDate(2024, 3, 10));
    QCOMPARE(db::dateTimeText(midnight), QStringLiteral("2024-03-10 00:00:00"));
    // A bare date read as midnight falls before 07:00 and so belongs to the previous business day:
    // March 10 gives March 9.
    QCOMPARE(kavrano::businessDay(midnight), QDate(2024, 3, 9));
}

void BusinessTimeTest::timeText_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("morning") << QTime(7, 5, 3) << "07:05:03";
    // Cut off, not rounded: rounding 23:59:59.999 up would wrap to 00:00:00.
    QTest::newRow("milliseconds dropped") << QTime(23, 59, 59, 999) << "23:59:59";
    QTest::newRow("midnight") << QTime(0, 0) << "00:00:00";
    QTest::newRow("afternoon") << QTime(13, 0, 0) << "13:00:00";
}

void BusinessTimeTest::timeText() {
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    QCOMPARE(kavrano::timeText(time), expected);
}

void BusinessTimeTest::readTimeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("expected"); // invalid: not a time
    QTest::newRow("full") << "07:05:03" << QTime(7, 5, 3);
    QTest::newRow("one hour digit") << "7:05:03" << QTime(7, 5, 3);
    QTest::newRow("no seconds") << "23:59" << QTime(23, 59);
    QTest::newRow("blanks") << " 12:00:00 " << QTime(12, 0);
    QTest::newRow("hour 25") << "25:00:00" << QTime();
    QTest::newRow("minute 60") << "12:60:00" << QTime();
    QTest::newRow("letters") << "abc" << QTime();
    QTest::newRow("empty") << "" << QTime();
}

void BusinessTimeTest::readTimeText() {
    QFETCH(QString, text);
    QFETCH(QTime, expected);
    const std::optional<QTime> time = kavrano::readTimeText(text);
    // An invalid expected time stands for "no value", so refusal and success are checked by the
    // same line; the value itself is compared only when there is one.
    QCOMPARE(time.has_value(), expected.isValid());
    if (time)
        QCOMPARE(*time, expected);
}

void BusinessTimeTest::elapsed_data() {
    QTest::addColumn<QString>("since");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("expected"); // empty: not a time
    QTest::newRow("minutes") << "12:00:00" << QTime(12, 25, 30) << "00:25:30";
    QTest::newRow("over an hour") << "10:00:00" << QTime(11, 15, 0) << "01:15:00";
    // Neither side carries a date, so a now earlier than since is taken as the next day: 23:50 to
    // 00:10 gives 20 minutes. Equal times give zero, not 24 hours.
    QTest::newRow("across midnight") << "23:50:00" << QTime(0, 10, 0) << "00:20:00";
    QTest::newRow("same moment") << "12:00:00" << QTime(12, 0, 0) << "00:00:00";
    QTest::newRow("not a time") << "xx" << QTime(12, 0, 0) << "";
}

void BusinessTimeTest::elapsed() {
    QFETCH(QString, since);
    QFETCH(QTime, now);
    QFETCH(QString, expected);
    const std::optional<QString> text = elapsedText(since, now);
    // A missing result is folded into an empty string to compare it with the table's empty text.
    QCOMPARE(text.value_or(QString()), expected);
}

QTEST_GUILESS_MAIN(BusinessTimeTest)
#include "tst_business_time.moc"
