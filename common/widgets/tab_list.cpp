/*
 * Gives a wrapping list of tabs equal item widths and a height that fits its rows. fit works out
 * how many items go side by side, sizes them and fixes the list's height; resizeEvent calls it
 * when the width changes, and callers do after changing the items.
 */
#include "common/widgets/tab_list.h"

#include "common/widgets/theme.h"

#include <QResizeEvent>

namespace kavrano {

TabList::TabList(int maxRows, int minWidth, int itemHeight, QWidget *parent)
    : QListWidget(parent), maxRows_(maxRows), minWidth_(minWidth), itemHeight_(itemHeight) {
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setSpacing(3);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFrameShape(QFrame::NoFrame);
    setProperty("role", QStringLiteral("tabs"));
}

int TabList::rowsShown() const {
    const int width = qMax(1, viewport()->width());
    const int perRow = qMax(1, width / (minWidth_ + 2 * spacing()));
    // Rounded up: 7 items at 3 in a row need 3 rows. An empty list still takes one, by the bound
    // below.
    const int rows = (count() + perRow - 1) / perRow;
    return qBound(1, rows, maxRows_);
}

void TabList::fit() {
    const int width = viewport()->width();
    // For 8 items, a width of 500, minWidth_ 100 and spacing 3: 500 / 106 puts 4 in a row, each
    // 498 / 4 - 7 = 117 wide.
    const int perRow = qMax(1, qMin(count(), width / (minWidth_ + 2 * spacing())));
    // Whole columns, so the last item never spills over the edge.
    const int itemWidth = qMax(minWidth_, (width - 2) / perRow - 2 * spacing() - 1);
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(itemWidth, itemHeight_));
    const int rows = (count() + perRow - 1) / perRow;
    setVerticalScrollBarPolicy(rows > maxRows_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFixedHeight(rowsShown() * (itemHeight_ + 2 * spacing()) + 2 * frameWidth() + 2);
    doItemsLayout();
}

QSize TabList::sizeHint() const {
    return {minWidth_ * 2, rowsShown() * (itemHeight_ + 2 * spacing()) + 2 * frameWidth()};
}

QSize TabList::minimumSizeHint() const {
    return {minWidth_, itemHeight_ + 2 * spacing() + 2 * frameWidth()};
}

void TabList::resizeEvent(QResizeEvent *event) {
    QListWidget::resizeEvent(event);
    // fit changes the height itself, so a change of height alone must not call it again.
    if (event->size().width() != event->oldSize().width())
        fit();
}

} // namespace kavrano
