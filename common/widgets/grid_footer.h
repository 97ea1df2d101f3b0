// The footer of a grid: one bold row of sums and counts under it, its columns kept as wide as
// the grid's and scrolled with them.
#pragma once

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace kavrano {

// A footer over `model` (one row, the grid's columns) that follows `grid`.
QTableView *gridFooter(QTableView *grid, QAbstractItemModel *model, QWidget *parent);

} // namespace kavrano
