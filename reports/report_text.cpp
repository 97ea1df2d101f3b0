/*
 * Renders a laid-out report as plain text by mapping its millimetre positions onto a grid of
 * fixed-width characters. For each page the rules, texts and charts are gathered into one list,
 * sorted from top to bottom and turned into lines, with blank lines standing in for vertical
 * space. Rules, texts and chart rows are placed by one helper that writes a padded box into a
 * line, so several boxes can share a line.
 */
#include "reports/report_engine.h"

#include <algorithm>
#include <cmath>

namespace kavrano::reports {

namespace {

// An A4 portrait line of 190 mm is 100 characters.
constexpr double MmPerChar = 1.9;

int chars(double mm) { return int(std::lround(mm / MmPerChar)); }

// Grows the line as needed. Spaces inside the text do overwrite what is there; only the padding
// around it lets a neighbour show through. A box with no width or a negative column draws nothing.
void write(QString &line, int column, int width, QString text, Align align) {
    if (width <= 0 || column < 0)
        return;
    text = text.left(width);
    const int pad = width - int(text.size());
    // Centring puts the odd space on the right: 7 characters in a width of 10 leave a pad of 3, 1
    // before and 2 after.
    const int before = align == Align::Right ? pad : align == Align::Center ? pad / 2 : 0;
    const QString boxed = QString(before, QLatin1Char(' ')) + text + QString(pad - before, QLatin1Char(' '));
    if (line.size() < column + width)
        line += QString(column + width - line.size(), QLatin1Char(' '));
    // A blank part of a box leaves what a neighbour wrote there.
    for (int i = 0; i < width; ++i)
        if (boxed[i] != QLatin1Char(' ') || (i >= before && i < before + text.size()))
            line[column + i] = boxed[i];
}

QStringList chartLines(const ChartItem &chart, int column, int width) {
    QStringList lines;
    if (!chart.title.isEmpty())
        lines << QString(column, QLatin1Char(' ')) + chart.title;
    int labelWidth = 0, valueWidth = 0;
    double max = 0;
    for (const ChartSlice &s : chart.slices) {
        labelWidth = std::max(labelWidth, int(s.label.size()));
        valueWidth = std::max(valueWidth, int(s.valueText.size()));
        max = std::max(max, s.value);
    }
    labelWidth = std::min(labelWidth, width * 3 / 10);
    // The 2 is the blank column on either side of the bar. With a width of 100, labels of 12 and
    // values of 8, the bar gets 78.
    const int barWidth = std::max(1, width - labelWidth - valueWidth - 2);
    for (const ChartSlice &s : chart.slices) {
        QString line;
        write(line, column, labelWidth, s.label, Align::Left);
        // Bars scale to the largest value, so half of it fills 39 of 78 columns. A tiny positive
        // value still shows one mark; zero and negative values show none, and max > 0 guards the
        // division.
        const int bar = max > 0 && s.value > 0 ? std::max(1, int(std::lround(s.value / max * barWidth))) : 0;
        write(line, column + labelWidth + 1, barWidth, QString(bar, QLatin1Char('#')), Align::Left);
        write(line, column + labelWidth + 2 + barWidth, valueWidth, s.valueText, Align::Right);
        lines << line;
    }
    return lines;
}

} // namespace

QString toText(const LaidOutReport &report) {
    const int width = chars(report.pageSize.width() - 2 * report.margin);
    QStringList pages;
    for (const Page &page : report.pages) {
        // Everything that starts at the same height is one line; rules before texts there.
        struct Entry {
            double top;
            int kind; // 0 rule, 1 text, 2 chart
            qsizetype index;
        };
        QList<Entry> entries;
        for (qsizetype i = 0; i < page.rules.size(); ++i)
            entries << Entry{page.rules[i].line.y1(), 0, i};
        for (qsizetype i = 0; i < page.texts.size(); ++i)
            entries << Entry{page.texts[i].box.top(), 1, i};
        for (qsizetype i = 0; i < page.charts.size(); ++i)
            entries << Entry{page.charts[i].box.top(), 2, i};
        // Stable, so texts at one height keep their page order and the later one wins where boxes
        // overlap.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            if (std::abs(a.top - b.top) > 0.01)
                return a.top < b.top;
            return a.kind < b.kind;
        });
        QStringList lines;
        double bottom = report.margin;
        // Reads bottom by reference, so each branch below must update it after adding its lines.
        // An item that starts above bottom gets no blank lines.
        auto gap = [&](double top) {
            for (int n = int(std::lround((top - bottom) / lineHeight(TextStyle::Normal))); n > 0; --n)
                lines << QString();
        };
        for (qsizetype i = 0; i < entries.size();) {
            const Entry &e = entries[i];
            gap(e.top);
            if (e.kind == 0) {
                const QLineF &l = page.rules[e.index].line;
                QString line;
                const int from = chars(std::min(l.x1(), l.x2()) - report.margin);
                // The right end is held to the page width, and write cuts the dashes to the length
                // left.
                write(line, from, std::min(width, chars(std::max(l.x1(), l.x2()) - report.margin)) - from,
                      QString(width, QLatin1Char('-')), Align::Left);
                lines << line;
                bottom = e.top;
                ++i;
            } else if (e.kind == 2) {
                const ChartItem &c = page.charts[e.index];
                lines << chartLines(c, chars(c.box.left() - report.margin), chars(c.box.width()));
                bottom = c.box.bottom();
                ++i;
            } else {
                QString line;
                double lineBottom = e.top;
                for (; i < entries.size() && entries[i].kind == 1 && std::abs(entries[i].top - e.top) <= 0.01; ++i) {
                    const TextItem &t = page.texts[entries[i].index];
                    const int from = chars(t.box.left() - report.margin);
                    // The width is the difference of the two rounded edges, so boxes that touch in
                    // millimetres also touch in characters.
                    write(line, from, chars(t.box.right() - report.margin) - from, t.text, t.align);
                    lineBottom = std::max(lineBottom, t.box.bottom());
                }
                lines << line;
                bottom = lineBottom;
            }
        }
        QString text;
        for (const QString &l : lines) {
            QString trimmed = l;
            while (!trimmed.isEmpty() && trimmed.back() == QLatin1Char(' '))
                trimmed.chop(1);
            text += trimmed + QLatin1Char('\n');
        }
        pages << text;
    }
    // Each page's text ends in a newline, so the form feed starts a line of its own; none follows
    // the last page.
    return pages.join(QStringLiteral("\f\n"));
}

} // namespace kavrano::reports
