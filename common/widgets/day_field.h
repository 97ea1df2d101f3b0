// A day or a time to pick on a touch screen: large fields, with a calendar that drops down for
// a day.
#pragma once

class QAbstractSpinBox;
class QDateEdit;
class QTimeEdit;

namespace kavrano {

void makeTouchDayField(QDateEdit *field);
// HH:mm:ss without the spin arrows: a screen puts touch buttons beside it.
void makeTouchTimeField(QTimeEdit *field);

} // namespace kavrano
