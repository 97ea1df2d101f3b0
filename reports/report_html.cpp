/*
 * Renders a report as one web page with its styles inline, not cut into pages. toHtml binds the
 * template to the data, writes the head and then goes through the body elements in order,
 * appending the markup of each to a single string. For tables, walkTable drives an HtmlSink, which
 * turns the calls into rows and keeps a stack of column counts so that a detail table can span its
 * master. Text from the template or the data passes through esc before it enters the markup.
 */
#include "reports/report_walk.h"

#include <numeric>

namespace kavrano::reports {

namespace {

QString esc(const QString &text) { return text.toHtmlEscaped(); }

const char *alignCss(Align a) {
    return a == Align::Right ? "right" : a == Align::Center ? "center" : "left";
}

// These names are also selectors in the style sheet of toHtml, except normal, which has no rule
// and keeps the body's font.
QString styleClass(TextStyle s) {
    switch (s) {
    case TextStyle::Bold: return QStringLiteral("bold");
    case TextStyle::Title: return QStringLiteral("title");
    case TextStyle::Small: return QStringLiteral("small");
    default: return QStringLiteral("normal");
    }
}

// All three values go into one arg call, which replaces them in a single pass: a text such as "up
// %1" is not searched again for placeholders.
QString para(const QString &text, TextStyle style, Align align) {
    return QStringLiteral("<p class=\"%1\" style=\"text-align:%2\">%3</p>\n")
        .arg(styleClass(style), QLatin1String(alignCss(align)), esc(text));
}

class HtmlSink : public TableSink {
public:
    QString html;

    // A detail table lives in a single cell of its master's body, so at depth > 0 a row and a cell
    // are opened first, and endTable closes them. The colspan is read before this table's own
    // count is pushed, while the last entry of spans_ is still the master's.
    void beginTable(const Table &t, int depth) override {
        if (depth > 0)
            html += QStringLiteral("<tr class=\"detail\"><td colspan=\"%1\">").arg(spans_.last());
        html += QStringLiteral("<table class=\"data\"><thead><tr>");
        for (const Column &c : t.columns)
            html += QStringLiteral("<th style=\"text-align:%1\">%2</th>")
                        .arg(QLatin1String(alignCss(c.align)), esc(c.caption));
        html += QStringLiteral("</tr></thead><tbody>\n");
        spans_ << int(std::max<qsizetype>(1, t.columns.size()));
    }
    void row(const Table &t, int, const OutRow &r) override {
        // Indexed by the number behind OutRow::Kind, so the order here must follow that enum.
        static const char *classes[] = {"row", "group-header", "group-footer", "summary"};
        const QString cls = QLatin1String(classes[int(r.kind)]);
        if (!r.cells.isEmpty()) {
            // Columns the row does not fill still get an empty cell with the column's own
            // alignment, or the later cells would slide left. With four columns and cells for 0
            // and 3, two empty ones stand between them. c.column must be a valid index into
            // t.columns.
            QStringList cells(t.columns.size());
            QList<Align> aligns;
            for (const Column &c : t.columns)
                aligns << c.align;
            for (const OutCell &c : r.cells) {
                cells[c.column] = esc(c.content.text);
                aligns[c.column] = c.align;
            }
            html += QStringLiteral("<tr class=\"%1\">").arg(cls);
            for (int i = 0; i < cells.size(); ++i)
                html += QStringLiteral("<td style=\"text-align:%1\">%2</td>")
                            .arg(QLatin1String(alignCss(aligns[i])), cells[i]);
            html += QStringLiteral("</tr>\n");
        }
        for (const OutLine &l : r.lines)
            html += QStringLiteral("<tr class=\"%1\"><td colspan=\"%2\" class=\"%3\" style=\"text-align:%4\">%5</td></tr>\n")
                        .arg(cls)
                        .arg(spans_.last())
                        .arg(styleClass(l.style), QLatin1String(alignCss(l.align)), esc(l.text));
    }
    void endTable(const Table &, int depth) override {
        html += QStringLiteral("</tbody></table>");
        // The count pushed by beginTable goes away here, so the master's is on top again for the
        // rows that follow.
        spans_.removeLast();
        html += depth > 0 ? QStringLiteral("</td></tr>\n") : QStringLiteral("\n");
    }
    void pageBreak() override {}

private:
    QList<int> spans_;
};

// Draws bars for either chart kind, as chart.kind is not read. Widths are relative to the largest
// value, not to the sum: 40 and 25 give 100 and int(62.5 + 0.5) = 63 percent. Zero and negative
// values get a bar of no width but keep their label and figure.
QString chartHtml(const Chart &chart, const QList<ChartSlice> &slices) {
    double max = 0;
    for (const ChartSlice &s : slices)
        max = std::max(max, s.value);
    QString html = QStringLiteral("<table class=\"chart\">");
    if (!chart.title.isEmpty())
        html += QStringLiteral("<caption>%1</caption>").arg(esc(chart.title));
    for (const ChartSlice &s : slices) {
        const int percent = max > 0 && s.value > 0 ? int(s.value / max * 100 + 0.5) : 0;
        html += QStringLiteral("<tr><td>%1</td><td class=\"bar\"><div style=\"width:%2%\"></div></td>"
                               "<td style=\"text-align:right\">%3</td></tr>")
                    .arg(esc(s.label))
                    .arg(percent)
                    .arg(esc(s.valueText));
    }
    return html + QStringLiteral("</table>\n");
}

QString formHtml(const Form &f, const DataSets &data) {
    const DataSet *set = data.find(f.data);
    // Indexes 0 to n - 1: the fixed fields see the whole set as their rows, with the first row as
    // the current one, or -1 when the set is empty.
    std::vector<int> all(size_t(set->rows.size()));
    std::iota(all.begin(), all.end(), 0);
    QString html = QStringLiteral("<div class=\"form\" style=\"height:%1mm\">").arg(f.height);
    // Fields are placed absolutely within the form's box, which the .form rule makes their
    // reference. The escaped text is the last value inserted, so a percent sign in it is not taken
    // for a placeholder.
    auto field = [&](const Field &fd, const EvalScope &s, double top) {
        html += QStringLiteral("<div class=\"%1\" style=\"left:%2mm;top:%3mm;%4text-align:%5\">%6</div>")
                    .arg(styleClass(fd.style))
                    .arg(fd.x)
                    .arg(top + fd.y)
                    .arg(fd.width > 0 ? QStringLiteral("width:%1mm;").arg(fd.width) : QString())
                    .arg(QLatin1String(alignCss(fd.align)))
                    .arg(esc(formatValue(evaluate(fd.value, s), fd.format)));
    };
    EvalScope s;
    s.set = set;
    s.row = all.empty() ? -1 : 0;
    s.rows = all;
    s.table = all;
    for (const Field &fd : f.fields)
        field(fd, s, 0);
    // The web page is not cut into forms: every repeated row follows the previous one.
    for (const Repeat &r : f.repeats) {
        const DataSet *rs = data.find(r.data);
        EvalScope rsScope;
        rsScope.set = rs;
        // Row i stands i * r.step below r.y: with y 20 and step 6 the third row is at 32 mm. The
        // count comes from the data, not from r.rows.
        for (int i = 0; i < rs->rows.size(); ++i) {
            rsScope.row = i;
            for (const Field &fd : r.fields)
                field(fd, rsScope, r.y + i * r.step);
        }
    }
    return html + QStringLiteral("</div>\n");
}

} // namespace

QString toHtml(const Template &report, const DataSets &data) {
    const BoundReport bound = bindReport(report, data);
    const TemplateModel &m = bound.model;
    // %1 is the only placeholder in this text: the percent sign in "width:100%;" has no digit
    // after it, so arg leaves it alone.
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\"><title>%1</title>\n"
                       "<style>body{font-family:sans-serif;font-size:10pt}"
                       "table.data{border-collapse:collapse;width:100%;margin:2mm 0}"
                       "th{border-bottom:1px solid #000;padding:1mm 2mm}td{padding:0.5mm 2mm}"
                       "tr.group-header td,tr.group-footer td,.bold{font-weight:bold}"
                       "tr.summary td{border-top:1px solid #000;font-weight:bold}"
                       "tr.detail>td{padding-left:10mm}.title{font-size:14pt;font-weight:bold}"
                       ".small{font-size:8pt}p{margin:1mm 0}table.chart{margin:3mm 0}"
                       "table.chart td.bar{width:60mm}table.chart td.bar div{background:#444;height:3mm}"
                       ".form{position:relative}.form div{position:absolute;white-space:nowrap}"
                       ".page-break{page-break-after:always}</style></head><body>\n")
                       .arg(esc(m.title));
    if (!m.title.isEmpty())
        html += QStringLiteral("<h1>%1</h1>\n").arg(esc(m.title));
    // Header lines once (the period); page numbers mean nothing on one web page.
    for (const TextLine &l : m.pageHeader) {
        // One part that refers to the page is enough to drop the whole line; parts without an
        // expression do not count.
        bool paged = false;
        for (const TextPart &p : l.parts)
            paged = paged || (p.expr && p.expr->usesPage());
        if (!paged)
            html += para(fill(l.parts, l.format, EvalScope{}).text, l.style, l.align);
    }
    for (const TextLine &l : m.titleLines)
        html += para(fill(l.parts, l.format, EvalScope{}).text, l.style, l.align);
    for (const Element &e : m.body) {
        switch (e.kind) {
        case Element::Kind::Text:
            html += para(fill(e.text.parts, e.text.format, EvalScope{}).text, e.text.style, e.text.align);
            break;
        case Element::Kind::Block: {
            const WholeSet whole(data.find(e.data));
            const EvalScope &s = whole.scope();
            for (const TextLine &l : e.lines)
                html += para(fill(l.parts, l.format, s).text, l.style, l.align);
            break;
        }
        case Element::Kind::Table: {
            HtmlSink sink;
            walkTable(e.table.front(), data, sink, nullptr);
            html += sink.html;
            break;
        }
        case Element::Kind::Chart:
            html += chartHtml(e.chart.front(), chartSlices(e.chart.front(), data, nullptr));
            break;
        case Element::Kind::Form: html += formHtml(e.form.front(), data); break;
        case Element::Kind::Space: html += QStringLiteral("<div style=\"height:%1mm\"></div>\n").arg(e.height); break;
        case Element::Kind::PageBreak: html += QStringLiteral("<div class=\"page-break\"></div>\n"); break;
        }
    }
    return html + QStringLiteral("</body></html>\n");
}

} // namespace kavrano::reports
