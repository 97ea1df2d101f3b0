#include "common/widgets/shake.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace kavrano {

void shake(QWidget *field) {
    if (field->findChild<QPropertyAnimation *>(QStringLiteral("shake")))
        return; // one shake at a time, so the field comes back to its place
    auto *animation = new QPropertyAnimation(field, "pos", field);
    animation->setObjectName(QStringLiteral("shake"));
    const QPoint at = field->pos();
    animation->setDuration(400);
    const int offsets[] = {0, 12, -12, 9, -9, 5, -5, 0};
    for (int i = 0; i < 8; ++i)
        animation->setKeyValueAt(i / 7.0, at + QPoint(offsets[i], 0));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace kavrano
