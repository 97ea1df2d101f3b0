#include "sales/table_map_view.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace kavrano {

QColor storedColor(int value) {
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// The state images: drawn here, so no picture files are needed.
static void drawStateImage(QPainter &p, int image, const QRectF &box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.center() - QPointF(14, 14));
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    switch (image) {
    case ImageOpen: // a plate: the table is eating
        p.setBrush(QColor(0x2e, 0x9e, 0x4f));
        p.drawEllipse(QRectF(3, 3, 22, 22));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(9, 9, 10, 10));
        break;
    case ImageBilled: // a receipt
        p.setBrush(QColor(0x1f, 0x6f, 0xd1));
        p.drawRect(QRectF(7, 2, 14, 24));
        p.setPen(QPen(Qt::white, 1.5));
        for (int y : {9, 14, 19})
            p.drawLine(10, y, 18, y);
        break;
    case ImageUnsent: // a warning: items wait for the kitchen
        p.setBrush(QColor(0xf0, 0xa0, 0x30));
        p.drawPolygon(QPolygonF({QPointF(14, 2), QPointF(26, 25), QPointF(2, 25)}));
        p.drawLine(14, 9, 14, 17);
        p.drawPoint(14, 21);
        break;
    case ImageNewTable: // a plus
        p.setBrush(QColor(0x55, 0x55, 0x55));
        p.drawRoundedRect(QRectF(11, 3, 6, 22), 2, 2);
        p.drawRoundedRect(QRectF(3, 11, 22, 6), 2, 2);
        break;
    case ImageBlocked: // no entry
        p.setBrush(QColor(0xc6, 0x28, 0x28));
        p.drawEllipse(QRectF(3, 3, 22, 22));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 12, 14, 4));
        break;
    default:
        break;
    }
    p.restore();
}

MapCellButton::MapCellButton(QWidget *parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

bool MapCellButton::setCell(const MapCell &cell, const QSize &size, int fontSize,
                            int freeFontSize) {
    const int points = cell.free ? freeFontSize : fontSize;
    const int wanted = points > 0 ? points : 11;
    const bool changed = cell.lines != cell_.lines || cell.image != cell_.image ||
                         cell.color != cell_.color || cell.free != cell_.free ||
                         cell.masa != cell_.masa || size != size_ || wanted != points_;
    if (!changed)
        return false;
    cell_ = cell;
    points_ = wanted;
    setObjectName(cell.masa.isEmpty() ? QStringLiteral("cell_new")
                                      : QStringLiteral("cell_") + cell.masa);
    setText(cell.text());
    if (size != size_) {
        size_ = size;
        setFixedSize(size);
    }
    update();
    return true;
}

void MapCellButton::mouseDoubleClickEvent(QMouseEvent *event) {
    QAbstractButton::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void MapCellButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor background = cell_.color ? storedColor(*cell_.color) : QColor(0xf4, 0xf1, 0xea);
    QPainterPath path;
    path.addRoundedRect(frame, 8, 8);
    p.fillPath(path, isDown() ? background.darker(115) : background);
    p.setPen(QPen(QColor(0x8a, 0x85, 0x78), 1));
    p.drawPath(path);

    // Text above, the state image centred below it.
    const bool image = cell_.image >= 0;
    const QRectF textBox = frame.adjusted(4, 4, -4, image ? -34 : -4);
    QFont font = this->font();
    font.setPointSize(points_);
    font.setBold(cell_.free);
    p.setFont(font);
    // Dark text on light colours, light on dark ones, whatever colour a site picks.
    p.setPen(background.lightness() < 110 ? Qt::white : Qt::black);
    // The number's trailing blanks belong to the cell text, not to its centring.
    QStringList shown;
    for (const QString &line : cell_.lines)
        shown << line.trimmed();
    p.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, shown.join(QLatin1Char('\n')));
    if (image)
        drawStateImage(p, cell_.image,
                       QRectF(frame.left(), frame.bottom() - 32, frame.width(), 30));
}

TableMapView::TableMapView(QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    setObjectName(QStringLiteral("grid"));
    grid_->setSpacing(6);
    grid_->setContentsMargins(6, 6, 6, 6);
    grid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TableMapView::showMap(const TableMap &map) {
    const int columns = map.columns > 0 ? map.columns : 6;
    while (cells_.size() < map.cells.size()) {
        auto *cell = new MapCellButton(this);
        connect(cell, &MapCellButton::clicked, this, [this, cell] {
            if (cell->cell().masa.isEmpty())
                emit newTableClicked();
            else
                emit tableClicked(cell->cell().masa);
        });
        connect(cell, &MapCellButton::doubleClicked, this, [this, cell] {
            if (!cell->cell().masa.isEmpty())
                emit tableDoubleClicked(cell->cell().masa);
        });
        cells_ << cell;
    }
    const QSize size(map.cellWidth > 40 ? map.cellWidth : 130,
                     map.cellHeight > 40 ? map.cellHeight : 110);
    for (qsizetype i = 0; i < cells_.size(); ++i) {
        MapCellButton *cell = cells_.at(i);
        if (i >= map.cells.size()) {
            cell->hide();
            continue;
        }
        const int row = int(i / columns);
        const int column = int(i % columns);
        QLayoutItem *at = grid_->itemAtPosition(row, column);
        if (at == nullptr || at->widget() != cell) {
            grid_->removeWidget(cell);
            grid_->addWidget(cell, row, column);
        }
        cell->setCell(map.cells.at(i), size, map.fontSize, map.freeFontSize);
        cell->show();
    }
}

MapCellButton *TableMapView::cellOf(const QString &masa) const {
    if (masa.isEmpty())
        return nullptr;
    for (MapCellButton *cell : cells_)
        if (!cell->isHidden() && cell->cell().masa == masa)
            return cell;
    return nullptr;
}

int TableMapView::cellCount() const {
    int n = 0;
    for (MapCellButton *cell : cells_)
        n += cell->isHidden() ? 0 : 1;
    return n;
}

} // namespace kavrano
