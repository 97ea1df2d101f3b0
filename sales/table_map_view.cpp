#include "sales/table_map_view.h"

#include <QGridLayout>
#include <QPainter>
#include <QToolButton>

namespace kavrano {

QColor storedColor(int value) {
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// The state images: drawn here, so no picture files are needed.
static QIcon stateIcon(int image) {
    static QHash<int, QIcon> icons;
    if (image < 0)
        return {};
    if (icons.contains(image))
        return icons.value(image);
    QPixmap picture(28, 28);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    switch (image) {
    case ImageOpen: // a plate: the table is eating
        p.setBrush(QColor(0x2e, 0x9e, 0x4f));
        p.drawEllipse(3, 3, 22, 22);
        break;
    case ImageBilled: // a receipt
        p.setBrush(QColor(0x1f, 0x6f, 0xd1));
        p.drawRect(7, 2, 14, 24);
        p.drawLine(10, 9, 18, 9);
        p.drawLine(10, 14, 18, 14);
        p.drawLine(10, 19, 18, 19);
        break;
    case ImageUnsent: // an exclamation: items wait for the kitchen
        p.setBrush(QColor(0xf0, 0xa0, 0x30));
        p.drawPolygon(QPolygon({QPoint(14, 2), QPoint(26, 25), QPoint(2, 25)}));
        p.drawLine(14, 9, 14, 17);
        p.drawPoint(14, 21);
        break;
    case ImageNewTable: // a plus
        p.setBrush(QColor(0x55, 0x55, 0x55));
        p.drawRect(11, 3, 6, 22);
        p.drawRect(3, 11, 22, 6);
        break;
    case ImageBlocked: // no entry
        p.setBrush(QColor(0xc6, 0x28, 0x28));
        p.drawEllipse(3, 3, 22, 22);
        p.setBrush(Qt::white);
        p.drawRect(7, 12, 14, 4);
        break;
    default:
        break;
    }
    icons.insert(image, QIcon(picture));
    return icons.value(image);
}

TableMapView::TableMapView(QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    setObjectName(QStringLiteral("grid"));
    grid_->setSpacing(4);
    grid_->setContentsMargins(4, 4, 4, 4);
    grid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TableMapView::showMap(const TableMap &map) {
    const int columns = map.columns > 0 ? map.columns : 6;
    while (cells_.size() < map.cells.size()) {
        auto *cell = new QToolButton(this);
        cell->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        cell->setIconSize(QSize(28, 28));
        cell->setFocusPolicy(Qt::NoFocus);
        cell->setAutoFillBackground(true);
        connect(cell, &QToolButton::clicked, this, [this, cell] {
            const QString masa = cell->property("masa").toString();
            if (masa.isEmpty())
                emit newTableClicked();
            else
                emit tableClicked(masa);
        });
        cells_ << cell;
    }
    const QSize size(map.cellWidth > 20 ? map.cellWidth : 120,
                     map.cellHeight > 20 ? map.cellHeight : 90);
    for (qsizetype i = 0; i < cells_.size(); ++i) {
        QToolButton *cell = cells_.at(i);
        if (i >= map.cells.size()) {
            cell->hide();
            continue;
        }
        const MapCell &c = map.cells.at(i);
        const int row = int(i / columns);
        const int column = int(i % columns);
        if (grid_->itemAtPosition(row, column) == nullptr ||
            grid_->itemAtPosition(row, column)->widget() != cell) {
            grid_->removeWidget(cell);
            grid_->addWidget(cell, row, column);
        }
        cell->setProperty("masa", c.masa);
        cell->setObjectName(c.masa.isEmpty() ? QStringLiteral("cell_new")
                                             : QStringLiteral("cell_") + c.masa);
        // Only what changed is set again: every setter repaints, and the map refreshes
        // every two seconds on every terminal.
        if (cell->size() != size || cell->minimumSize() != size)
            cell->setFixedSize(size);
        if (cell->text() != c.text())
            cell->setText(c.text());
        if (cell->property("image").toInt() != c.image || cell->icon().isNull() != (c.image < 0)) {
            cell->setIcon(stateIcon(c.image));
            cell->setProperty("image", c.image);
        }
        QFont font = cell->font();
        const int points = c.free ? map.freeFontSize : map.fontSize;
        font.setPointSize(points > 0 ? points : 11);
        font.setBold(c.free);
        if (cell->font() != font)
            cell->setFont(font);
        const QString background =
            c.color ? storedColor(*c.color).name() : QStringLiteral("#f4f1ea");
        const QString style =
            QStringLiteral("QToolButton { background: %1; color: black; border: 1px solid #8a8578;"
                           " border-radius: 6px; }")
                .arg(background);
        if (cell->styleSheet() != style)
            cell->setStyleSheet(style);
        cell->show();
    }
}

QToolButton *TableMapView::cellOf(const QString &masa) const {
    for (QToolButton *cell : cells_)
        if (cell->isVisible() && cell->property("masa").toString() == masa && !masa.isEmpty())
            return cell;
    return nullptr;
}

int TableMapView::cellCount() const {
    int n = 0;
    for (QToolButton *cell : cells_)
        n += cell->isVisibleTo(this) ? 1 : 0;
    return n;
}

} // namespace kavrano
