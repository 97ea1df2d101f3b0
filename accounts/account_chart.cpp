/*
 * Draws three amounts per account, either as three pies or as grouped bars, with a legend
 * underneath. setPoints sorts the points and setKind picks the form; both only store their value
 * and ask for a repaint, and paintEvent works out the whole layout afresh from the widget's size.
 * The series number 0 to 2 links name, colour and value throughout. An account's place in the
 * sorted list fixes its colour, so pies and legend agree.
 */
#include "accounts/account_chart.h"

#include "common/turkish_text.h"
#include "common/widgets/theme.h"

#include "accounts/account_choice.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace kavrano::accounts {

namespace {

// The order is shared with seriesColor and valueOf: 0 is Alacak, 1 is Bakiye and 2 is Borc. The
// drawing loops count to 3 on their own, so a further series means changing those as well.
const char *const SeriesNames[] = {"Alacak", "Bakiye", "Borc"};
QColor seriesColor(int series) {
    return series == 0 ? theme::colour::pay() : series == 1 ? theme::colour::send()
                                                              : theme::colour::danger();
}

Decimal valueOf(const AccountChart::Point &p, int series) {
    return series == 0 ? p.alacak : series == 1 ? p.bakiye : p.borc;
}

// Neighbouring accounts get clearly different colours; accounts of one group stay near.
QColor accountColor(int index, int count) {
    // Even steps round the colour circle, with odd places pushed on by half a step. Four accounts
    // get the hues 0, 135, 180 and 315. The remainder keeps the hue inside the 0 to 359 that
    // fromHsv accepts.
    const int hue =
        count > 0 ? (index * 360 / count + (index % 2) * 180 / std::max(count, 1)) % 360 : 0;
    return QColor::fromHsv(hue, 170, 220);
}

} // namespace

AccountChart::AccountChart(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("grafik"));
    setMinimumSize(400, 300);
    // Qt fills the widget with the palette's Window colour before paintEvent runs, so the painting
    // code never clears the background itself.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, theme::colour::surface());
    setPalette(p);
}

// paintBars relies on this order: it starts a new group label whenever the group changes, so the
// accounts of a group must be neighbours. points() returns the sorted list, not the order passed
// in.
void AccountChart::setPoints(QList<Point> points) {
    std::stable_sort(points.begin(), points.end(), [](const Point &a, const Point &b) {
        const int g = turkishSortKey(a.group).compare(turkishSortKey(b.group));
        return g != 0 ? g < 0 : turkishSortKey(a.name) < turkishSortKey(b.name);
    });
    points_ = std::move(points);
    update();
}

void AccountChart::setKind(Kind kind) {
    kind_ = kind;
    update();
}

void AccountChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect all = rect().adjusted(8, 8, -8, -8);
    // Also protects the painting below, where paintBars divides by the number of points.
    if (points_.isEmpty())
        return;
    // Pies list the accounts four to a row, rounded up: 10 accounts need 3 rows, or 72 pixels. The
    // cap of a third of the height keeps room for the pies when there are many. Bars need one row
    // for the three series.
    const int legendHeight =
        kind_ == Kind::Pie ? std::min(all.height() / 3, 24 * int((points_.size() + 3) / 4)) : 28;
    const QRect chart = all.adjusted(0, 0, 0, -legendHeight - 8);
    const QRect legend(all.left(), chart.bottom() + 8, all.width(), legendHeight);
    if (kind_ == Kind::Pie)
        paintPies(painter, chart);
    else
        paintBars(painter, chart);
    paintLegend(painter, legend, kind_ == Kind::Pie);
}

void AccountChart::paintPies(QPainter &painter, const QRect &area) {
    const int width = area.width() / 3;
    for (int s = 0; s < 3; ++s) {
        const QRect cell(area.left() + s * width, area.top(), width, area.height());
        painter.setPen(theme::colour::text());
        painter.drawText(cell.adjusted(0, 0, 0, -(cell.height() - 24)), Qt::AlignCenter,
                         QString::fromLatin1(SeriesNames[s]));
        // Leaves 32 pixels of height for the title and a margin of 16. A cell of 128 by 180 gives
        // a side of 112, and a tiny cell gives 0 instead of a negative size.
        const int side = std::max(0, std::min(cell.width(), cell.height() - 32) - 16);
        const QRect pie(cell.center().x() - side / 2, cell.top() + 28, side, side);
        // A pie shows shares: accounts at or below 0 have none.
        double total = 0;
        for (const Point &p : points_)
            total += std::max(0.0, valueOf(p, s).toDouble());
        if (total <= 0) {
            painter.setPen(theme::colour::muted());
            painter.drawEllipse(pie);
            continue;
        }
        // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 90 degrees with negative spans makes the slices run clockwise from the top.
        int start = 90 * 16;
        for (int i = 0; i < points_.size(); ++i) {
            const double v = std::max(0.0, valueOf(points_.at(i), s).toDouble());
            if (v <= 0)
                continue;
            // A quarter share gives 1440, which is 90 degrees. Each slice is rounded on its own,
            // so the sum can miss the full 5760 by a few sixteenths.
            const int span = int(std::lround(v / total * 360 * 16));
            painter.setPen(theme::colour::surface());
            // The colour uses the place in the full list, skipped accounts included, so it matches
            // the legend and the other two pies.
            painter.setBrush(accountColor(i, int(points_.size())));
            painter.drawPie(pie, start, -span);
            start -= span;
        }
    }
}

void AccountChart::paintBars(QPainter &painter, const QRect &area) {
    // Both start at 0, so the zero line lies inside the scale even when the values all have one
    // sign.
    double high = 0, low = 0;
    for (const Point &p : points_)
        for (int s = 0; s < 3; ++s) {
            high = std::max(high, valueOf(p, s).toDouble());
            low = std::min(low, valueOf(p, s).toDouble());
        }
    // With nothing but zeros the scale would be empty and yOf would divide by 0.
    if (high - low <= 0)
        high = 1;
    const QRect plot = area.adjusted(8, 8, -8, -40);
    // For a scale from -100 to 300 on a height of 200, the value 0 lies 50 pixels above the
    // bottom.
    const auto yOf = [&](double v) {
        return plot.bottom() - int((v - low) / (high - low) * plot.height());
    };
    const int zero = yOf(0);
    painter.setPen(theme::colour::text());
    painter.drawLine(plot.left(), zero, plot.right(), zero);
    // Ten accounts on 600 pixels get slots of 60 and bars of 18, with 6 pixels left as the gap.
    const int slot = std::max(1, plot.width() / int(points_.size()));
    const int bar = std::max(1, (slot - 6) / 3);
    QString group;
    for (int i = 0; i < points_.size(); ++i) {
        const Point &p = points_.at(i);
        const int x = plot.left() + i * slot + 3;
        for (int s = 0; s < 3; ++s) {
            const int y = yOf(valueOf(p, s).toDouble());
            // Taking the smaller and larger y lets negative values hang below the zero line. The
            // corners are inclusive, so a value of 0 still shows as a line one pixel high.
            painter.fillRect(QRect(QPoint(x + s * bar, std::min(y, zero)),
                                   QPoint(x + (s + 1) * bar - 1, std::max(y, zero))),
                             seriesColor(s));
        }
        painter.setPen(theme::colour::text());
        painter.drawText(QRect(x, plot.bottom() + 2, slot - 2, 18), Qt::AlignHCenter | Qt::AlignTop,
                         painter.fontMetrics().elidedText(p.name, Qt::ElideRight, slot - 2));
        if (p.group != group) {
            group = p.group;
            painter.setPen(Qt::darkGray);
            painter.drawLine(x - 3, plot.top(), x - 3, plot.bottom() + 38);
            painter.drawText(QRect(x, plot.bottom() + 20, plot.right() - x, 18),
                             Qt::AlignLeft | Qt::AlignTop, group);
        }
    }
}

void AccountChart::paintLegend(QPainter &painter, const QRect &area, bool byAccount) {
    const int count = byAccount ? int(points_.size()) : 3;
    const int columns = byAccount ? 4 : 3;
    const int cellWidth = area.width() / columns;
    for (int i = 0; i < count; ++i) {
        const int x = area.left() + (i % columns) * cellWidth;
        const int y = area.top() + (i / columns) * 24;
        // Stops at the first row that does not fit, so accounts beyond the capped height have no
        // entry. The 1 is there because QRect's bottom is the last row inside the rectangle.
        if (y + 20 > area.bottom() + 1)
            break;
        const QColor color = byAccount ? accountColor(i, count) : seriesColor(i);
        const QString label = byAccount
                                  ? points_.at(i).group + QStringLiteral(" / ") + points_.at(i).name
                                  : QString::fromLatin1(SeriesNames[i]);
        painter.fillRect(QRect(x, y + 4, 14, 14), color);
        painter.setPen(theme::colour::text());
        painter.drawText(QRect(x + 20, y, cellWidth - 24, 22), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(label, Qt::ElideRight, cellWidth - 24));
    }
}

} // namespace kavrano::accounts
