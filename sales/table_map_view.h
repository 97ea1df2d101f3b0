// Draws a TableMap as a grid of touch cells. Cells are kept and reused between refreshes,
// and a refresh every two seconds only repaints the cells that changed.
#pragma once

#include "sales/table_map.h"

#include <QAbstractButton>
#include <QWidget>

class QGridLayout;

namespace kavrano {

// One table of the map: its text lines, and its state image centred below them.
class MapCellButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MapCellButton(QWidget *parent = nullptr);
    // Gives true when anything shown changed.
    bool setCell(const MapCell &cell, const QSize &size, int fontSize, int freeFontSize);
    const MapCell &cell() const { return cell_; }
    QSize sizeHint() const override { return size_; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    MapCell cell_;
    QSize size_{120, 110};
    int points_ = 11;
};

class TableMapView : public QWidget {
    Q_OBJECT
public:
    explicit TableMapView(QWidget *parent = nullptr);
    void showMap(const TableMap &map);
    // The cell of a table, for tests and for the screen's own use; nullptr when none.
    MapCellButton *cellOf(const QString &masa) const;
    int cellCount() const;

signals:
    void tableClicked(const QString &masa);
    void tableDoubleClicked(const QString &masa);
    void newTableClicked();

private:
    QGridLayout *grid_;
    QList<MapCellButton *> cells_;
};

// A stored colour integer (0x00BBGGRR, as the settings screen keeps it) as a colour.
QColor storedColor(int value);

} // namespace kavrano
