// A time to set on a touch screen: the large field, ▲ and ▼ for the part last tapped (hours,
// minutes or seconds), and "123" to type the whole time on a keypad.
#pragma once

#include <QString>

class QHBoxLayout;
class QTimeEdit;
class QWidget;

namespace kavrano {

// The field and its buttons in one row; the buttons are named after the field.
QHBoxLayout *touchTimeRow(QTimeEdit *field, const QString &caption, QWidget *parent);

} // namespace kavrano
