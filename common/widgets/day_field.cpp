#include "common/widgets/day_field.h"

#include <QDateEdit>
#include <QFont>
#include <QTimeEdit>

namespace kavrano {

namespace {

// Large and bold, and wide enough for `widest` and `room` more pixels.
void makeLarge(QAbstractSpinBox *field, const QString &widest, int room) {
    field->setMinimumHeight(56);
    QFont big = field->font();
    big.setPointSize(14);
    big.setBold(true);
    field->setFont(big);
    field->ensurePolished();
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(widest) + room);
}

} // namespace

void makeTouchDayField(QDateEdit *field) {
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The day whole, and room for the drop-down arrow.
    makeLarge(field, QStringLiteral("00.00.0000"), 80);
}

void makeTouchTimeField(QTimeEdit *field) {
    field->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setWrapping(true);
    makeLarge(field, QStringLiteral("00:00:00"), 40);
}

} // namespace kavrano
