// What the layout, CSV and HTML share: the template bound to the row sets, tables walked into
// their printed rows (groups, details, footers, summary) and the slices of charts.
#pragma once

#include "reports/report_template.h"

namespace kavrano::reports {

// A copy of the template with every expression bound to its row set's columns.
struct BoundReport {
    TemplateModel model;
    const DataSets *data = nullptr;
};
BoundReport bindReport(const Template &report, const DataSets &data);

// The text of a line of text parts; `value` holds the single expression's value, when the
// text is nothing else (what CSV writes raw).
struct Filled {
    QString text;
    std::optional<Value> value;
};
Filled fill(const QList<TextPart> &parts, Format format, const EvalScope &scope);

struct OutCell {
    int column = 0;
    Filled content;
    Format format = Format::None;
    Align align = Align::Left;
    TextStyle style = TextStyle::Normal;
};

struct OutLine {
    QString text;
    TextStyle style = TextStyle::Normal;
    Align align = Align::Left;
};

struct OutRow {
    enum class Kind { Detail, Header, Footer, Summary } kind = Kind::Detail;
    int level = -1;         // the group's level, outermost 0
    bool innermost = false; // the innermost group's footer
    QList<OutCell> cells;   // one line of cells
    QList<OutLine> lines;   // then lines of text
};

class TableSink {
public:
    virtual ~TableSink() = default;
    virtual void beginTable(const Table &table, int depth) = 0;
    virtual void row(const Table &table, int depth, const OutRow &row) = 0;
    virtual void endTable(const Table &table, int depth) = 0;
    virtual void pageBreak() {}
};

// The scope of a single-row block: its fields read the set's first row, its aggregates cover
// every row.
class WholeSet {
public:
    explicit WholeSet(const DataSet *set);
    WholeSet(const WholeSet &) = delete; // the scope points into rows_
    WholeSet &operator=(const WholeSet &) = delete;
    const EvalScope &scope() const { return scope_; }

private:
    std::vector<int> rows_;
    EvalScope scope_;
};

// Walks a bound table; looks at `cancel` between rows.
void walkTable(const Table &table, const DataSets &data, TableSink &sink, CancelFlag cancel);

QList<ChartSlice> chartSlices(const Chart &chart, const DataSets &data, CancelFlag cancel);

inline void checkCancel(CancelFlag cancel) {
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw Cancelled();
}

} // namespace kavrano::reports
