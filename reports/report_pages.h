// A report laid out on pages: what every back end that draws pages (preview, print, PDF,
// plain text) reads. Positions and sizes are millimetres from the page's top left corner;
// the layout knows nothing of fonts, so a drawing back end clips a text to its box.
#pragma once

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kavrano::reports {

enum class TextStyle { Normal, Bold, Title, Small };
enum class Align { Left, Center, Right };

// The height of one line of each style, in millimetres: what the layout steps by.
double lineHeight(TextStyle style);

struct TextItem {
    QRectF box; // one line high
    QString text;
    TextStyle style = TextStyle::Normal;
    Align align = Align::Left;
};

struct RuleItem { // the rules under column captions and above totals
    QLineF line;
};

enum class ChartKind { Bar, Pie };

struct ChartSlice {
    QString label;
    double value = 0;
    QString valueText; // the value in the chart's format
};

struct ChartItem {
    QRectF box;
    ChartKind kind = ChartKind::Bar;
    QString title;
    QList<ChartSlice> slices;
};

struct Page {
    QList<TextItem> texts;
    QList<RuleItem> rules;
    QList<ChartItem> charts;
};

struct LaidOutReport {
    QString title;
    QSizeF pageSize; // millimetres, orientation applied
    double margin = 10;
    QList<Page> pages;
};

} // namespace kavrano::reports
