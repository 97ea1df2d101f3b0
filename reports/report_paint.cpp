/*
 * Draws laid-out pages with QPainter and writes report files. PageMapper turns the layout's
 * millimetres into device pixels and sizes the fonts to match, so the same drawing code serves
 * devices of different resolution. paintReport sets up the device and has paintPage draw each
 * page: rules first, then charts, then texts. writeReportFile chooses the format by the file's
 * suffix, and all output goes through QSaveFile, so a failed write leaves an existing file as it
 * was.
 */
#include "reports/report_paint.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kavrano::reports {

namespace {

// Colours that stay apart on a colour printer and in grey: Tableau's ten, slightly muted.
const QColor palette[] = {QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b),
                          QColor(0xe1, 0x57, 0x59), QColor(0x76, 0xb7, 0xb2),
                          QColor(0x59, 0xa1, 0x4f), QColor(0xed, 0xc9, 0x48),
                          QColor(0xb0, 0x7a, 0xa1), QColor(0xff, 0x9d, 0xa7),
                          QColor(0x9c, 0x75, 0x5f), QColor(0xba, 0xb0, 0xac)};
constexpr int paletteSize = int(std::size(palette));
const QColor ink(Qt::black);
const QColor gridInk(0xc8, 0xc8, 0xc8);
const QColor axisInk(0x40, 0x40, 0x40);

constexpr double pointInMm = 25.4 / 72;
constexpr double ruleWidthMm = 0.25;

// Sizes on paper at full scale: 9 points are 9 * 25.4 / 72 = 3.2 mm and go into a line of 5 mm, 14
// points are 4.9 mm for a title line of 7 mm.
double nominalPoints(TextStyle style) {
    switch (style) {
    case TextStyle::Title:
        return 14;
    case TextStyle::Small:
        return 7;
    case TextStyle::Bold:
    case TextStyle::Normal:
        break;
    }
    return 9;
}

// Millimetres of the page to pixels of the device, and fonts sized in millimetres.
class PageMapper {
public:
    // The painter must already be active, since the scale is taken from its device.
    PageMapper(QPainter &painter, const LaidOutReport &report) : painter_(painter) {
        QPaintDevice *device = painter.device();
        // Without a usable page size an upright A4 sheet is assumed, which also keeps the
        // divisions below from dividing by zero.
        const QSizeF page = report.pageSize.isValid() && !report.pageSize.isEmpty()
                                ? report.pageSize
                                : QSizeF(210, 297);
        // The whole device is the page; a device of another shape keeps the page's proportions.
        scale_ = std::min(device->width() / page.width(), device->height() / page.height());
        dpiY_ = device->logicalDpiY() > 0 ? device->logicalDpiY() : 72;
    }

    double px(double mm) const { return mm * scale_; }
    QPointF px(QPointF mm) const { return mm * scale_; }
    QRectF px(const QRectF &mm) const {
        return {mm.x() * scale_, mm.y() * scale_, mm.width() * scale_, mm.height() * scale_};
    }

    // A font of `points` nominal size, made smaller when its line would not fit `heightMm`.
    QFont font(double points, bool bold, double heightMm) const {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setStyleHint(QFont::SansSerif);
        f.setBold(bold);
        // At 300 dpi and true scale 1 mm is 11.8 px: 9 points become 3.175 mm, then 37.5 px, then
        // 37.5 * 72 / 300 = 9 device points again. A preview at half that scale gets 4.5.
        f.setPointSizeF(toPoints(points * pointInMm));
        if (heightMm > 0) {
            // Text height grows about in step with the point size, so one correction is enough: a
            // height of 60 px in a room of 50 px scales the size by 50 / 60.
            const double height = QFontMetricsF(f, painter_.device()).height();
            const double room = px(heightMm);
            if (height > room)
                f.setPointSizeF(f.pointSizeF() * room / height);
        }
        return f;
    }
    QFont font(TextStyle style, double heightMm) const {
        return font(nominalPoints(style), style == TextStyle::Bold || style == TextStyle::Title,
                    heightMm);
    }
    QFontMetricsF metrics(const QFont &f) const { return QFontMetricsF(f, painter_.device()); }

private:
    // Point sizes are in the device's points; the page may be drawn smaller or larger than life.
    double toPoints(double mm) const { return px(mm) * 72.0 / dpiY_; }

    QPainter &painter_;
    double scale_ = 1;
    double dpiY_ = 72;
};

// Gives the horizontal part only; drawLine adds the vertical centring.
Qt::Alignment qtAlign(Align align) {
    switch (align) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

// One line of text in `box` (pixels), elided when wider.
void drawLine(QPainter &painter, const PageMapper &map, const QFont &font, const QRectF &box,
              const QString &text, Qt::Alignment align) {
    if (text.isEmpty() || box.width() <= 0)
        return;
    painter.setFont(font);
    const QString shown = map.metrics(font).elidedText(text, Qt::ElideRight, box.width());
    // TextDontClip lets letters reach out of a low box instead of being cut; the width is already
    // kept by the eliding. The painter's current pen is used, so callers set it beforehand.
    painter.drawText(box, int(align | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine),
                     shown);
}

void drawText(QPainter &painter, const PageMapper &map, const TextItem &item) {
    const QRectF box = map.px(item.box);
    drawLine(painter, map, map.font(item.style, item.box.height()), box, item.text,
             qtAlign(item.align));
}

// The sign comes before the figure, which has one decimal in the notation of the default locale:
// %12.5 or %12,5.
QString percentText(double share) {
    return QStringLiteral("%") + QLocale().toString(share, 'f', 1);
}

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about `parts`.
double niceStep(double span, int parts) {
    if (span <= 0)
        return 1;
    // A span of 130 in 5 parts gives raw = 26 and power = 10, so 10 and 20 are too small and the
    // step is 50. With raw = 9.4 even 5 is too small, and the last line returns 10.
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power)
            return m * power;
    return 10 * power;
}

QString tickText(double value, double step) {
    // Just enough decimals to tell neighbouring ticks apart: a step of 0.2 needs ceil(0.7) = 1, a
    // step of 0.05 needs ceil(1.3) = 2.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step)));
    return QLocale().toString(value, 'f', decimals);
}

// Bars lie flat so that product names of any length read along them: names on the left,
// the value at the end of each bar, the scale under the bars.
void drawBarChart(QPainter &painter, const PageMapper &map, const ChartItem &chart,
                  const QRectF &areaMm) {
    const QList<ChartSlice> &slices = chart.slices;
    if (slices.isEmpty())
        return;
    const double labelLine = lineHeight(TextStyle::Small);
    const QFont scaleFont = map.font(TextStyle::Small, labelLine);
    const double scaleHeight = labelLine + 1;
    // Each slice gets an equal part of the height left above the scale; with many slices the label
    // font shrinks along with it, to 90 percent of the row.
    const double rowRoom = (areaMm.height() - scaleHeight) / double(slices.size());
    const QFont labelFont = map.font(nominalPoints(TextStyle::Normal), false,
                                     std::min(lineHeight(TextStyle::Normal), rowRoom * 0.9));
    const QFontMetricsF labels = map.metrics(labelFont);

    // Starting both at 0 keeps zero on the axis, also when all values lie on one side of it.
    double low = 0, high = 0;
    double widestName = 0, widestValue = 0;
    for (const ChartSlice &s : slices) {
        low = std::min(low, s.value);
        high = std::max(high, s.value);
        widestName = std::max(widestName, labels.horizontalAdvance(s.label));
        widestValue = std::max(widestValue, labels.horizontalAdvance(s.valueText));
    }
    const double gap = map.px(1.5);
    const QRectF area = map.px(areaMm);
    // Names may take at most 35 percent of the width; drawLine elides the longer ones.
    const double nameWidth = std::min(widestName + gap, area.width() * 0.35);
    // Value labels sit beyond the bar's end, on either side of zero.
    const double valueRoom = widestValue + gap;
    QRectF plot(area.left() + nameWidth, area.top(), area.width() - nameWidth,
                area.height() - map.px(scaleHeight));
    // Room for the figures is always left on the right, but on the left only if some bar goes
    // below zero.
    plot.adjust(low < 0 ? valueRoom : 0, 0, -valueRoom, 0);
    if (plot.width() <= 0 || plot.height() <= 0)
        return;

    const double step = niceStep(high - low, 5);
    // The ends are moved out to whole steps: values from -30 to 120 give a step of 50 and an axis
    // from -50 to 150. With nothing but zeros both ends would fall together, so the axis is made
    // at least one step long, which keeps the division in xOf off zero.
    const double axisLow = std::floor(low / step) * step;
    const double axisHigh = std::max(std::ceil(high / step) * step, axisLow + step);
    auto xOf = [&](double v) {
        return plot.left() + (v - axisLow) / (axisHigh - axisLow) * plot.width();
    };

    // The scale: light lines across the plot, figures below.
    painter.setFont(scaleFont);
    const QFontMetricsF scaleMetrics = map.metrics(scaleFont);
    // v is summed up in floating point; the half step of tolerance keeps the last tick from being
    // lost to rounding.
    for (double v = axisLow; v <= axisHigh + step / 2; v += step) {
        const double x = xOf(v);
        painter.setPen(QPen(gridInk, map.px(0.15)));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(QPen(axisInk, map.px(0.2)));
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + map.px(0.8)));
        const QString text = tickText(v, step);
        const double w = scaleMetrics.horizontalAdvance(text) + 2;
        painter.setPen(ink);
        painter.drawText(QRectF(x - w / 2, plot.bottom() + map.px(1), w, map.px(labelLine)),
                         int(Qt::AlignCenter | Qt::TextDontClip), text);
    }

    const double row = plot.height() / double(slices.size());
    const double barHeight = std::min(row * 0.65, map.px(9)); // a few bars stay bars, not blocks
    // Bars start at zero rather than at the plot's edge. For a negative value the end lies left of
    // zero, so min and max below put the corners in order.
    const double zero = xOf(0);
    for (int i = 0; i < slices.size(); ++i) {
        const ChartSlice &s = slices[i];
        const double top = plot.top() + i * row;
        const double end = xOf(s.value);
        const QRectF bar(QPointF(std::min(zero, end), top + (row - barHeight) / 2),
                         QPointF(std::max(zero, end), top + (row + barHeight) / 2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette[0]);
        painter.drawRect(bar);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(ink);
        drawLine(painter, map, labelFont, QRectF(area.left(), top, nameWidth - gap, row), s.label,
                 Qt::AlignRight);
        const QRectF valueBox = s.value < 0
                                    ? QRectF(bar.left() - valueRoom, top, valueRoom - gap / 2, row)
                                    : QRectF(bar.right() + gap / 2, top, valueRoom, row);
        drawLine(painter, map, labelFont, valueBox, s.valueText,
                 s.value < 0 ? Qt::AlignRight : Qt::AlignLeft);
    }
    // The axis the bars grow from.
    painter.setPen(QPen(axisInk, map.px(0.3)));
    painter.drawLine(QPointF(zero, plot.top()), QPointF(zero, plot.bottom()));
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
}

// The pie on the left, the legend (colour, name, value, share) on the right; shares large
// enough to hold their figure carry it on the slice too.
void drawPieChart(QPainter &painter, const PageMapper &map, const ChartItem &chart,
                  const QRectF &areaMm) {
    const QList<ChartSlice> &slices = chart.slices;
    if (slices.isEmpty())
        return;
    // Negative values count as nothing, so shares are parts of the positive sum: 30, 10 and -5
    // give 75 and 25 percent, and the last has no share.
    double total = 0;
    for (const ChartSlice &s : slices)
        total += std::max(0.0, s.value);
    auto hasShare = [total](const ChartSlice &s) { return s.value > 0 && total > 0; };
    auto shareText = [total](const ChartSlice &s) { return percentText(100 * s.value / total); };

    const QRectF area = map.px(areaMm);
    double diameter = std::min(area.height(), area.width() * 0.45);
    // Legend rows are 5 mm high, or less when the slices would not fit the height otherwise: 20
    // slices in 60 mm get 3 mm each.
    const double rowMm =
        std::min(lineHeight(TextStyle::Normal), areaMm.height() / double(slices.size()));
    const QFont legendFont = map.font(nominalPoints(TextStyle::Normal), false, rowMm * 0.95);
    const QFont sliceFont = map.font(TextStyle::Bold, lineHeight(TextStyle::Small));
    const QFontMetricsF sliceMetrics = map.metrics(sliceFont);

    // The legend is as wide as its longest line; pie and legend stand together in the middle.
    const double rowPx = map.px(rowMm);
    const QFontMetricsF legend = map.metrics(legendFont);
    double nameWidth = 0, valueWidth = 0, shareWidth = 0;
    for (const ChartSlice &s : slices) {
        nameWidth = std::max(nameWidth, legend.horizontalAdvance(s.label));
        valueWidth = std::max(valueWidth, legend.horizontalAdvance(s.valueText));
        if (hasShare(s))
            shareWidth = std::max(shareWidth, legend.horizontalAdvance(shareText(s)));
    }
    const double gap = map.px(3);
    const double pieGap = map.px(8);
    const double swatch = std::min(rowPx * 0.6, map.px(3.5));
    const double swatchGap = map.px(1.5);
    // The width of everything beside the pie except the names. It reads valueWidth at the time of
    // the call, so the call for fixedWidth, after the values may have been given up, can return
    // less than the earlier ones.
    auto legendFixed = [&] {
        return pieGap + swatch + swatchGap + (valueWidth > 0 ? 2 : 1) * gap + valueWidth +
               shareWidth;
    };
    // In a narrow box the pie gives way to the names, down to a third of the width; narrower
    // still, the values go and the names and shares stay.
    diameter = std::max(std::min(diameter, area.width() - legendFixed() - nameWidth),
                        std::min(diameter, area.width() / 3));
    // The values stay only if the names keep their full width, or at least 20 mm, beside them.
    const bool showValues =
        area.width() - diameter - legendFixed() >= std::min(nameWidth, map.px(20));
    if (!showValues)
        valueWidth = 0;
    const double fixedWidth = diameter + legendFixed();
    // Names get what is left and are elided if need be; a surplus is split evenly between the two
    // sides by left.
    nameWidth = std::max(0.0, std::min(nameWidth, area.width() - fixedWidth));
    const double left = area.left() + std::max(0.0, (area.width() - fixedWidth - nameWidth) / 2);
    const QRectF pie(left, area.top() + (area.height() - diameter) / 2, diameter, diameter);

    // Slices clockwise from twelve o'clock, as a reader expects; Qt's angles run the other way.
    if (total > 0) {
        // Qt counts angles from three o'clock, so 90 is the top and negative spans run clockwise.
        // A first slice of a quarter spans -90 and ends at 0, on the right.
        double start = 90;
        for (int i = 0; i < slices.size(); ++i) {
            if (!hasShare(slices[i]))
                continue;
            const double span = -360.0 * slices[i].value / total;
            painter.setPen(QPen(Qt::white, map.px(0.3)));
            // The colour follows the slice's index, not the number of slices drawn so far, so the
            // legend below arrives at the same one. Beyond the palette's size the colours repeat.
            painter.setBrush(palette[i % paletteSize]);
            // A slice that fills the pie is drawn as an ellipse, because drawPie would add a line
            // from the centre to the edge. The angles of drawPie are in sixteenths of a degree.
            if (std::abs(span) >= 359.99)
                painter.drawEllipse(pie);
            else
                painter.drawPie(pie, int(std::lround(start * 16)), int(std::lround(span * 16)));
            start += span;
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(ink);
        painter.setFont(sliceFont);
        // The figures come in a second pass, so that no slice is painted over one already written;
        // start has to begin at the top again.
        start = 90;
        for (const ChartSlice &s : slices) {
            if (!hasShare(s))
                continue;
            const double span = -360.0 * s.value / total;
            const bool whole = std::abs(span) >= 359.99;
            const double middle = (start + span / 2) * M_PI / 180;
            start += span;
            // The figure sits at 64 percent of the radius, or in the centre when one slice fills
            // the pie.
            const double r = whole ? 0 : diameter / 2 * 0.64;
            const QString text = shareText(s);
            const double w = sliceMetrics.horizontalAdvance(text);
            const double h = sliceMetrics.height();
            // Only where the slice is wide enough at that radius to hold the figure.
            const double arc = std::abs(span) * M_PI / 180 * r;
            // The arc at that radius must exceed the figure's width by a tenth, and the remaining
            // 36 percent of the radius must be at least as high as the figure. With a radius of
            // 100 px a slice of 36 degrees has an arc of 0.628 * 64 = 40 px, enough for a figure
            // 36 px wide.
            if (!whole && (arc < w * 1.1 || diameter / 2 * 0.36 < h))
                continue;
            // The device's y grows downwards, hence the minus before the sine.
            const QPointF at = pie.center() + QPointF(std::cos(middle) * r, -std::sin(middle) * r);
            painter.drawText(QRectF(at.x() - w, at.y() - h / 2, 2 * w, h),
                             int(Qt::AlignCenter | Qt::TextDontClip), text);
        }
    }

    const double swatchLeft = pie.right() + pieGap;
    const double nameLeft = swatchLeft + swatch + swatchGap;
    const double valueLeft = nameLeft + nameWidth + gap;
    const double shareLeft = showValues ? valueLeft + valueWidth + gap : valueLeft;
    const double top = area.top() + (area.height() - rowPx * double(slices.size())) / 2;
    for (int i = 0; i < slices.size(); ++i) {
        const ChartSlice &s = slices[i];
        const double y = top + i * rowPx;
        // A slice without a share has no part of the pie, so its legend row shows no colour.
        if (hasShare(s)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette[i % paletteSize]);
            painter.drawRect(QRectF(swatchLeft, y + (rowPx - swatch) / 2, swatch, swatch));
            painter.setBrush(Qt::NoBrush);
        }
        painter.setPen(ink);
        drawLine(painter, map, legendFont, QRectF(nameLeft, y, nameWidth, rowPx), s.label,
                 Qt::AlignLeft);
        if (showValues)
            drawLine(painter, map, legendFont, QRectF(valueLeft, y, valueWidth, rowPx), s.valueText,
                     Qt::AlignRight);
        if (hasShare(s))
            drawLine(painter, map, legendFont, QRectF(shareLeft, y, shareWidth, rowPx),
                     shareText(s), Qt::AlignRight);
    }
}

void drawChart(QPainter &painter, const PageMapper &map, const ChartItem &chart) {
    QRectF area = chart.box;
    if (!chart.title.isEmpty()) {
        const double titleLine = lineHeight(TextStyle::Bold);
        QRectF titleBox(area.left(), area.top(), area.width(), titleLine);
        painter.setPen(ink);
        drawLine(painter, map, map.font(TextStyle::Bold, titleLine), map.px(titleBox), chart.title,
                 Qt::AlignHCenter);
        // The title's line of 5 mm takes 7.5 mm from the top, the extra half as a gap; setTop
        // leaves the bottom edge where it is.
        area.setTop(area.top() + titleLine * 1.5);
    }
    area.adjust(0, 0, 0, -1);
    if (area.height() <= 0 || area.width() <= 0)
        return;
    // save and restore keep the antialiasing and the chart's last pen, brush and font from
    // reaching what is drawn after it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (chart.kind == ChartKind::Pie)
        drawPieChart(painter, map, chart, area);
    else
        drawBarChart(painter, map, chart, area);
    painter.restore();
}

std::runtime_error writeFailure(const QString &path, const QString &reason) {
    return std::runtime_error(
        QStringLiteral("Dosya yazılamadı: %1: %2").arg(path, reason).toStdString());
}

// QSaveFile collects the bytes in a temporary file and replaces the target only in commit, which
// is reached only if every byte was accepted.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw writeFailure(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw writeFailure(path, file.errorString());
}

} // namespace

QPageLayout pageLayout(const LaidOutReport &report) {
    QSizeF size = report.pageSize.isEmpty() ? QSizeF(210, 297) : report.pageSize;
    // QPageLayout wants the size upright and the orientation apart: 297 x 210 becomes 210 x 297
    // with Landscape. The margins are zero because positions in the layout already count from the
    // paper's corner.
    const bool landscape = size.width() > size.height();
    if (landscape)
        size.transpose();
    return QPageLayout(QPageSize(size, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

void paintPage(QPainter &painter, const LaidOutReport &report, int index) {
    // An index out of range draws nothing.
    if (index < 0 || index >= report.pages.size())
        return;
    const Page &page = report.pages[index];
    const PageMapper map(painter, report);
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QPen(ink, map.px(ruleWidthMm)));
    for (const RuleItem &rule : page.rules)
        painter.drawLine(QLineF(map.px(rule.line.p1()), map.px(rule.line.p2())));
    for (const ChartItem &chart : page.charts)
        drawChart(painter, map, chart);
    painter.setPen(ink);
    for (const TextItem &text : page.texts)
        drawText(painter, map, text);
    painter.restore();
}

void paintReport(QPagedPaintDevice &device, const LaidOutReport &report) {
    // The layout has to be set before the painter begins, so that the first page already has the
    // right size.
    device.setPageLayout(pageLayout(report));
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("Sayfalar çizilemedi: çizim aygıtı açılamadı");
    for (int i = 0; i < report.pages.size(); ++i) {
        // begin opens the first page itself, so newPage is called only from the second on;
        // otherwise the document would start with a blank page.
        if (i > 0 && !device.newPage())
            throw std::runtime_error("Sayfalar çizilemedi: yeni sayfa açılamadı");
        paintPage(painter, report, i);
    }
    if (!painter.end())
        throw std::runtime_error("Sayfalar çizilemedi");
}

void writePdf(const LaidOutReport &report, const QString &path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw writeFailure(path, file.errorString());
    // pdf writes into file, so it lives only inside this block and is gone before commit. After an
    // exception file is destroyed without commit, which drops what was written.
    try {
        QPdfWriter pdf(&file);
        pdf.setResolution(300);
        pdf.setTitle(report.title);
        pdf.setCreator(QStringLiteral("Kavrano"));
        paintReport(pdf, report);
    } catch (const std::runtime_error &e) {
        throw writeFailure(path, QString::fromUtf8(e.what()));
    }
    // Nothing reaches the path unless every page was written.
    if (!file.commit())
        throw writeFailure(path, file.errorString());
}

void writeReportFile(const Template &report, const DataSets &data, const QString &path,
                     CancelFlag cancel) {
    // Only the last suffix counts, in upper or lower case: Rapor.PDF is written as PDF. PDF and
    // plain text need the pages of layOut, and cancel is passed to that step alone; CSV and HTML
    // are made from the template and the data directly. An unknown suffix throws before any file
    // is opened.
    const QString kind = QFileInfo(path).suffix().toLower();
    if (kind == QLatin1String("pdf"))
        writePdf(layOut(report, data, cancel), path);
    else if (kind == QLatin1String("csv"))
        writeBytes(path, toCsv(report, data));
    else if (kind == QLatin1String("html") || kind == QLatin1String("htm"))
        writeBytes(path, toHtml(report, data).toUtf8());
    else if (kind == QLatin1String("txt"))
        writeBytes(path, toText(layOut(report, data, cancel)).toUtf8());
    else
        throw std::invalid_argument(
            QStringLiteral(
                "Bu dosya türü yazılamaz: %1 (.pdf, .csv, .html, .htm ya da .txt olmalı)")
                .arg(path)
                .toStdString());
}

} // namespace kavrano::reports
