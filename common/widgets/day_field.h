// A day to pick on a touch screen: a large field with a calendar that drops down.
#pragma once

class QDateEdit;

namespace kavrano {

void makeTouchDayField(QDateEdit *field);

} // namespace kavrano
