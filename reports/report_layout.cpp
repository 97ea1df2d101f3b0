/*
 * Lays a bound report out on pages of fixed size, in millimetres and without measuring any text.
 * Text lines and table rows are built as a Line at y = 0, and Pager moves them to the cursor,
 * opening a new page when they do not fit. Lines that may not end a page wait in kept_ until an
 * ordinary line comes, and open tables stay in active_ so that a new page can repeat their
 * captions. Page headers and footers are filled in last, by finish, because the number of pages is
 * known only then.
 */
#include "reports/report_walk.h"

#include <numeric>

namespace kavrano::reports {

double lineHeight(TextStyle style) {
    switch (style) {
    case TextStyle::Title: return 7;
    case TextStyle::Small: return 4;
    default: return 5;
    }
}

namespace {

constexpr double DetailIndent = 10; // a detail table stands this far right of its master
constexpr double BandGap = 2;       // between the page header or footer and the body

// One line of the body, positioned at y = 0; placed as a whole.
struct Line {
    QList<TextItem> texts;
    QList<RuleItem> rules;
    double height = 0;
};

// Works on copies of the items, so the line itself stays at y = 0 and can be placed again; newPage
// relies on this to draw the same captions on page after page.
void shift(Line &line, double dy, Page &page) {
    for (TextItem t : std::as_const(line.texts)) {
        t.box.translate(0, dy);
        page.texts << t;
    }
    for (RuleItem r : std::as_const(line.rules)) {
        r.line.translate(0, dy);
        page.rules << r;
    }
}

struct Geometry {
    double left = 0, width = 0;
    QList<double> x, w;
};

// Columns without a width share equally what the fixed ones leave: with 190 mm and widths 30, 0,
// 40, 0 the rest is 120 and each open column gets 60. If all are fixed, the last one is stretched
// to the right edge, but not made narrower than its own width.
Geometry columns(const Table &t, double left, double width) {
    Geometry g{left, width, {}, {}};
    double fixed = 0;
    int shares = 0;
    for (const Column &c : t.columns) {
        fixed += c.width;
        shares += c.width <= 0 ? 1 : 0;
    }
    const double rest = std::max(0.0, width - fixed);
    double x = left;
    for (int i = 0; i < t.columns.size(); ++i) {
        double w = t.columns.at(i).width;
        if (w <= 0)
            w = rest / shares;
        else if (shares == 0 && i == t.columns.size() - 1)
            w = std::max(w, left + width - x); // the last column takes what is left
        g.x << x;
        g.w << w;
        x += w;
    }
    return g;
}

// Keeps the cursor y_ on the last page, between top_ and bottom_. The body must be fed in reading
// order and finish called once at the end, since each call adds the headers and footers to the
// pages.
class Pager : public TableSink {
public:
    Pager(const TemplateModel &m, const DataSets &data, CancelFlag cancel)
        : m_(m), data_(data), cancel_(cancel) {
        double header = 0, footer = 0;
        for (const TextLine &l : m.pageHeader)
            header += lineHeight(l.style);
        for (const TextLine &l : m.pageFooter)
            footer += lineHeight(l.style);
        // On a page 297 mm high with margin 10 and one normal line each in header and footer, the
        // body runs from 10 + 5 + 2 = 17 to 297 - 10 - 5 - 2 = 280.
        top_ = m.margin + header + (header > 0 ? BandGap : 0);
        bottom_ = m.pageSize.height() - m.margin - footer - (footer > 0 ? BandGap : 0);
        left_ = m.margin;
        width_ = m.pageSize.width() - 2 * m.margin;
        out_.title = m.title;
        out_.pageSize = m.pageSize;
        out_.margin = m.margin;
        newPage();
    }

    LaidOutReport finish() {
        // Lines still waiting must be placed before the pages are counted, as they may open one
        // more.
        flushKept();
        const int pages = int(out_.pages.size());
        for (int p = 0; p < pages; ++p) {
            EvalScope s;
            s.page = p + 1;
            s.pages = pages;
            double y = m_.margin;
            for (const TextLine &l : m_.pageHeader) {
                out_.pages[p].texts << text(l, s, y);
                y += lineHeight(l.style);
            }
            double footer = 0;
            for (const TextLine &l : m_.pageFooter)
                footer += lineHeight(l.style);
            y = m_.pageSize.height() - m_.margin - footer;
            for (const TextLine &l : m_.pageFooter) {
                out_.pages[p].texts << text(l, s, y);
                y += lineHeight(l.style);
            }
        }
        return out_;
    }

    TextItem text(const TextLine &l, const EvalScope &s, double y, double left = -1, double width = -1) {
        return TextItem{QRectF(left < 0 ? left_ : left, y, width < 0 ? width_ : width, lineHeight(l.style)),
                        fill(l.parts, l.format, s).text, l.style, l.align};
    }
    Line textLine(const TextLine &l, const EvalScope &s) {
        Line line;
        line.texts << text(l, s, 0);
        line.height = lineHeight(l.style);
        return line;
    }

    // Places a line; `keep`: it must not be the last of a page (captions, group headers).
    void place(Line line, bool keep = false) {
        if (keep) {
            kept_ << line;
            return;
        }
        // What has to stand together is measured first: captions not yet drawn, the waiting lines
        // and this one. At y_ = 280 with bottom_ = 287 a line of 5 alone would fit, but with a
        // kept header of 5 the need is 10 and both move on.
        double need = line.height;
        for (const Line &k : std::as_const(kept_))
            need += k.height;
        for (const Active &a : std::as_const(active_))
            if (!a.shown)
                need += a.captions.height;
        // The 1e-9 keeps a rounding error in the sums from pushing out a line that fits exactly. A
        // fresh page is not followed by another, so a break asked for twice leaves no blank page,
        // and a line higher than the body is placed anyway.
        if (breakPending_ || (y_ + need > bottom_ + 1e-9)) {
            breakPending_ = false;
            if (!fresh_)
                newPage();
        }
        // newPage marks the captions it draws as shown, so after a break this loop does not draw
        // them twice.
        for (Active &a : active_)
            if (!a.shown) {
                put(a.captions);
                a.shown = true;
            }
        for (Line &k : kept_)
            put(k);
        kept_.clear();
        put(line);
        fresh_ = false;
    }
    void flushKept() {
        if (kept_.isEmpty())
            return;
        // The last kept line is placed as an ordinary one and takes the others along with it.
        Line last = kept_.takeLast();
        place(last);
    }

    void requestBreak() { breakPending_ = true; }
    void space(double h) {
        flushKept();
        // Space that does not fit is dropped and becomes a break, so it does not reappear at the
        // top of the next page.
        if (y_ + h > bottom_) {
            requestBreak();
        } else {
            y_ += h;
            fresh_ = false;
        }
    }

    // Room for a block of height h at the cursor, on a new page when it does not fit here.
    double reserve(double h, bool forceNewPage = false) {
        flushKept();
        // A block that comes first on a page stays there whatever its height, as moving it to
        // another page would gain no room.
        if (!fresh_ && (forceNewPage || breakPending_ || y_ + h > bottom_ + 1e-9))
            newPage();
        breakPending_ = false;
        const double at = y_;
        y_ += h;
        fresh_ = false;
        return at;
    }
    Page &page() { return out_.pages.last(); }
    double left() const { return left_; }
    double width() const { return width_; }
    double bodyHeight() const { return bottom_ - top_; }

    // A cell's box keeps a gap to its neighbours, so that a right-aligned number never runs
    // into the text of the next column.
    static QRectF cellBox(const Geometry &g, int column, double height) {
        constexpr double Gap = 1.0; // on each side of an inner edge
        const double before = column > 0 ? Gap : 0;
        const double after = column + 1 < g.x.size() ? Gap : 0;
        return QRectF(g.x[column] + before, 0, std::max(0.0, g.w[column] - before - after), height);
    }

    // TableSink
    void beginTable(const Table &t, int depth) override {
        checkCancel(cancel_);
        const double indent = depth * DetailIndent;
        Active a;
        a.geometry = columns(t, left_ + indent, width_ - indent);
        a.captions.height = lineHeight(TextStyle::Bold);
        for (int i = 0; i < t.columns.size(); ++i)
            a.captions.texts << TextItem{cellBox(a.geometry, i, a.captions.height),
                                         t.columns.at(i).caption, TextStyle::Bold, t.columns.at(i).align};
        a.captions.rules << RuleItem{QLineF(left_ + indent, a.captions.height, left_ + width_, a.captions.height)};
        active_ << a;
    }
    void row(const Table &, int, const OutRow &r) override {
        const Geometry &g = active_.last().geometry;
        const bool keep = r.kind == OutRow::Kind::Header;
        bool first = true;
        if (!r.cells.isEmpty()) {
            Line line;
            for (const OutCell &c : r.cells) {
                // Detail cells are set in the normal style whatever the cell asks for; other rows
                // take the cell's own. The highest cell gives the line its height.
                const TextStyle style = r.kind == OutRow::Kind::Detail ? TextStyle::Normal : c.style;
                line.height = std::max(line.height, lineHeight(style));
                line.texts << TextItem{cellBox(g, c.column, lineHeight(style)),
                                       c.content.text, style, c.align};
            }
            if (r.kind == OutRow::Kind::Summary)
                line.rules << RuleItem{QLineF(g.left, 0, g.left + g.width, 0)};
            first = false;
            place(line, keep);
        }
        for (const OutLine &l : r.lines) {
            Line line;
            line.height = lineHeight(l.style);
            line.texts << TextItem{QRectF(g.left, 0, g.width, line.height), l.text, l.style, l.align};
            // The rule stands above the first line of the summary only: above its cells or,
            // without cells, above its first text line.
            if (first && r.kind == OutRow::Kind::Summary)
                line.rules << RuleItem{QLineF(g.left, 0, g.left + g.width, 0)};
            first = false;
            place(line, keep);
        }
    }
    void endTable(const Table &, int) override {
        // Waiting lines are placed while the table is still in active_, so that its captions come
        // out with them.
        flushKept();
        if (!active_.last().shown) // a table without rows still shows what it would hold
            place(Line{});
        active_.removeLast();
    }
    void pageBreak() override {
        flushKept();
        requestBreak();
    }

private:
    // A table between beginTable and endTable; a nested one follows its master in active_. shown
    // turns true once the captions have been drawn, and from then on newPage alone repeats them.
    struct Active {
        Geometry geometry;
        Line captions;
        bool shown = false;
    };

    void put(Line &line) {
        shift(line, y_, page());
        y_ += line.height;
    }
    void newPage() {
        out_.pages << Page{};
        y_ = top_;
        fresh_ = true;
        for (Active &a : active_) {
            a.shown = true;
            put(a.captions);
        }
    }

    const TemplateModel &m_;
    const DataSets &data_;
    CancelFlag cancel_;
    LaidOutReport out_;
    double top_ = 0, bottom_ = 0, left_ = 0, width_ = 0, y_ = 0;
    bool fresh_ = true, breakPending_ = false;
    QList<Line> kept_;
    QList<Active> active_;
};

void layForm(Pager &pager, const Form &f, const DataSets &data) {
    const DataSet *set = data.find(f.data);
    // Rounded up, and the longest repeat decides: 25 rows at 10 per form make (25 + 9) / 10 = 3
    // instances. Without rows the form is still printed once. r.rows must not be zero, since it
    // divides here.
    qsizetype instances = 1;
    for (const Repeat &r : f.repeats) {
        const qsizetype n = data.find(r.data)->rows.size();
        instances = std::max(instances, (n + r.rows - 1) / r.rows);
    }
    std::vector<int> all(size_t(set->rows.size()));
    std::iota(all.begin(), all.end(), 0);
    auto place = [&](const Field &field, const EvalScope &s, double top) {
        const double width = field.width > 0 ? field.width : pager.width() - field.x;
        pager.page().texts << TextItem{QRectF(pager.left() + field.x, top + field.y, width, lineHeight(field.style)),
                                       formatValue(evaluate(field.value, s), field.format), field.style,
                                       field.align};
    };
    for (qsizetype k = 0; k < instances; ++k) {
        // Each further instance begins a new page, even if two would fit on one. The fixed fields
        // are printed again with the first row of their set, while the repeats go on: at 10 rows
        // per form, instance 1 starts at row 10.
        const double top = pager.reserve(f.height, k > 0);
        EvalScope s;
        s.set = set;
        s.row = set->rows.isEmpty() ? -1 : 0;
        s.rows = all;
        s.table = all;
        for (const Field &field : f.fields)
            place(field, s, top);
        for (const Repeat &r : f.repeats) {
            const DataSet *rs = data.find(r.data);
            std::vector<int> rowsOf(size_t(rs->rows.size()));
            std::iota(rowsOf.begin(), rowsOf.end(), 0);
            for (int i = 0; i < r.rows; ++i) {
                const qsizetype row = k * r.rows + i;
                if (row >= rs->rows.size())
                    break;
                EvalScope rsScope;
                rsScope.set = rs;
                rsScope.row = int(row);
                rsScope.rows = rowsOf;
                rsScope.table = rowsOf;
                for (const Field &field : r.fields)
                    place(field, rsScope, top + r.y + i * r.step);
            }
        }
    }
}

} // namespace

LaidOutReport layOut(const Template &report, const DataSets &data, CancelFlag cancel) {
    const BoundReport bound = bindReport(report, data);
    const TemplateModel &m = bound.model;
    // The pager refers to bound.model, so bound must live until finish has returned.
    Pager pager(m, data, cancel);
    for (const TextLine &l : m.titleLines)
        pager.place(pager.textLine(l, EvalScope{}));
    for (const Element &e : m.body) {
        checkCancel(cancel);
        switch (e.kind) {
        case Element::Kind::Text: pager.place(pager.textLine(e.text, EvalScope{})); break;
        case Element::Kind::Block: {
            const WholeSet whole(data.find(e.data));
            const EvalScope &s = whole.scope();
            for (const TextLine &l : e.lines)
                pager.place(pager.textLine(l, s));
            break;
        }
        case Element::Kind::Table: walkTable(e.table.front(), data, pager, cancel); break;
        case Element::Kind::Chart: {
            const Chart &c = e.chart.front();
            ChartItem item;
            item.kind = c.kind;
            item.title = c.title;
            item.slices = chartSlices(c, data, cancel);
            // A chart higher than the body is cut down to it. reserve may open a page, so the item
            // is added to page() only after that call.
            const double h = std::min(c.height, pager.bodyHeight());
            item.box = QRectF(pager.left(), pager.reserve(h), pager.width(), h);
            pager.page().charts << item;
            break;
        }
        case Element::Kind::Form: layForm(pager, e.form.front(), data); break;
        case Element::Kind::Space: pager.space(e.height); break;
        case Element::Kind::PageBreak: pager.pageBreak(); break;
        }
    }
    return pager.finish();
}

} // namespace kavrano::reports
