#include "common/widgets/day_field.h"

#include <QDateEdit>
#include <QFont>

namespace kavrano {

void makeTouchDayField(QDateEdit *field) {
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    field->setMinimumHeight(56);
    QFont big = field->font();
    big.setPointSize(14);
    big.setBold(true);
    field->setFont(big);
    field->ensurePolished();
    // The day whole, and room for the drop-down arrow.
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) +
                           80);
}

} // namespace kavrano
