// Draws a TableMap as a grid of touch cells. Cells are kept and reused between refreshes,
// so a refresh every two seconds only changes what changed.
#pragma once

#include "sales/table_map.h"

#include <QWidget>

class QGridLayout;
class QToolButton;

namespace kavrano {

class TableMapView : public QWidget {
    Q_OBJECT
public:
    explicit TableMapView(QWidget *parent = nullptr);
    void showMap(const TableMap &map);
    // The cell of a table, for tests and for the screen's own use; nullptr when none.
    QToolButton *cellOf(const QString &masa) const;
    int cellCount() const;

signals:
    void tableClicked(const QString &masa);
    void newTableClicked();

private:
    QGridLayout *grid_;
    QList<QToolButton *> cells_;
};

// A stored colour integer (0x00BBGGRR, as the settings screen keeps it) as a colour.
QColor storedColor(int value);

} // namespace kavrano
