/*
 * Turns a stored integer colour into a QColor, lets the operator pick another and draws one as an
 * icon; where the stored text is no integer, the picker opens on white.
 */
#include "admin/colour_choice.h"

#include "common/widgets/theme.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace kavrano::admin {

std::optional<QColor> colourOf(const QString &stored) {
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    // 255 gives red, 65280 (255 << 8) green and 16711680 (255 << 16) blue; bits above the low 24
    // are dropped.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

namespace {

QString storedText(const QColor &colour) {
    return QString::number(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

} // namespace

std::optional<QString> pickColour(const QString &stored, QWidget *parent) {
    QColorDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("renkSecimi"));
    dialog.setWindowTitle(QStringLiteral("Renk"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(colourOf(stored).value_or(Qt::white));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return storedText(dialog.selectedColor());
}

QIcon swatch(const std::optional<QColor> &colour) {
    QPixmap picture(28, 28);
    picture.fill(Qt::transparent);
    // Without a colour the picture stays transparent but keeps its 28 by 28 size.
    if (colour) {
        QPainter p(&picture);
        p.setPen(theme::colour::border());
        p.setBrush(*colour);
        p.drawRoundedRect(QRectF(1, 1, 26, 26), 5, 5);
    }
    return QIcon(picture);
}

} // namespace kavrano::admin
