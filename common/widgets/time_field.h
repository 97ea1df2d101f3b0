// A time to set on a touch screen: the large field, ▲ and ▼ for the part last tapped (hours,
// minutes or seconds), and "123" to type the whole time on a keypad.
#pragma once

#include <QString>

class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QTimeEdit;
class QWidget;

namespace kavrano {

// The field and its buttons in one row; the buttons are named after the field.
QHBoxLayout *touchTimeRow(QTimeEdit *field, const QString &caption, QWidget *parent);

// One end of a report's period on row `row` of `grid`: its caption, the day and the time, as
// touch fields with the given object names.
void addPeriodRow(QGridLayout *grid, int row, const QString &caption, const char *labelName,
                  QDateEdit *day, const char *dayName, QTimeEdit *time, const char *timeName,
                  QWidget *parent);

} // namespace kavrano
