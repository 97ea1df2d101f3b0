// Draws a TableMap as a grid of touch cells that grow with the screen. Cells are kept and
// reused between refreshes, and a refresh every two seconds only repaints the cells that
// changed.
#pragma once

#include "sales/table_map.h"

#include <QAbstractButton>
#include <QWidget>

class QGridLayout;

namespace kavrano {

// One table of the map: its number large, its other lines, the minutes since its last order,
// and its state image; tinted by state unless the table has a colour of its own.
class MapCellButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MapCellButton(QWidget *parent = nullptr);
    // Gives true when anything shown changed.
    bool setCell(const MapCell &cell, int fontSize);
    const MapCell &cell() const { return cell_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QColor background() const;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    MapCell cell_;
    int points_ = 11;
    bool selected_ = false;
};

class TableMapView : public QWidget {
    Q_OBJECT
public:
    explicit TableMapView(QWidget *parent = nullptr);
    void showMap(const TableMap &map);
    // The table the screen acts on, outlined; empty for none.
    void setSelected(const QString &masa);
    // The cell of a table, for tests and for the screen's own use; nullptr when none.
    MapCellButton *cellOf(const QString &masa) const;
    int cellCount() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

signals:
    void tableClicked(const QString &masa);
    void tableDoubleClicked(const QString &masa);
    void newTableClicked();

private:
    // Cells share the width; their height follows it, shrinking to fit the rows on screen
    // down to a touch size, below which the map scrolls.
    void sizeCells();

    QGridLayout *grid_;
    QList<MapCellButton *> cells_;
    QString selected_;
    int columns_ = 6;
    int rows_ = 0;
    QSize hallCell_; // the hall's own cell size: the least a cell gets where there is room
};

// A stored colour integer (0x00BBGGRR, as the settings screen keeps it) as a colour.
QColor storedColor(int value);

} // namespace kavrano
