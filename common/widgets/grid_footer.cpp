/*
 * Builds a second table view that shows the totals model under a grid and follows the grid's
 * column widths and sideways scrolling through signal connections.
 */
#include "common/widgets/grid_footer.h"

#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace kavrano {

QTableView *gridFooter(QTableView *grid, QAbstractItemModel *model, QWidget *parent) {
    auto *footer = new QTableView(parent);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setModel(model);
    footer->horizontalHeader()->hide();
    footer->verticalHeader()->hide();
    footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer->setFocusPolicy(Qt::NoFocus);
    QFont bold = footer->font();
    bold.setBold(true);
    footer->setFont(bold);
    footer->setFixedHeight(footer->verticalHeader()->defaultSectionSize() +
                           2 * footer->frameWidth());
    // Only widths that change after this call reach the footer, so it should exist before the
    // grid's columns get their sizes.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionResized, footer,
                     [footer](int column, int, int width) { footer->setColumnWidth(column, width); });
    // The footer's own bar is hidden by its policy but still moves the contents when its value is
    // set.
    QObject::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged,
                     footer->horizontalScrollBar(), &QScrollBar::setValue);
    return footer;
}

} // namespace kavrano
