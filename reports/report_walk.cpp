/*
 * Binds a report template to its row sets, then turns tables and charts into printed output.
 * bindReport ties expressions to columns and throws TemplateError on a missing set or link field,
 * so the walking code looks sets up again without checking. walkTable hands the row numbers of a
 * set to Walker, which sorts them, splits them into groups level by level and pushes finished rows
 * into a TableSink, entering a detail table after its master row. chartSlices groups in the same
 * manner but returns a list. Rows travel as indices into DataSet::rows, and scopes view those
 * vectors, which must outlive the evaluation.
 */
#include "reports/report_walk.h"

#include <algorithm>
#include <numeric>

namespace kavrano::reports {

// Rows 0 to n-1 in set order: three rows give rows_ {0, 1, 2} and the current row 0. An empty set
// gets row -1, having no first row to read. Both views in the scope look into rows_, so it is
// filled before they are taken and must not be resized afterwards.
WholeSet::WholeSet(const DataSet *set) : rows_(size_t(set->rows.size())) {
    std::iota(rows_.begin(), rows_.end(), 0);
    scope_.set = set;
    scope_.row = rows_.empty() ? -1 : 0;
    scope_.rows = rows_;
    scope_.table = rows_;
}

namespace {

// Turns a missing row set into an error that names the template source and the set. The walker
// later uses the result of find() directly and relies on this check at binding time.
const DataSet &needSet(const DataSets &data, const QString &name, const QString &source) {
    const DataSet *set = data.find(name);
    if (!set)
        throw TemplateError(QStringLiteral("%1: row set \"%2\" does not exist").arg(source, name));
    return *set;
}

struct Binder {
    const DataSets &data;
    const QString &source;

    void expr(Expr &e, const DataSet *set, const QString &name, bool pageAllowed = false) {
        // Checked before binding, so that a page number in the wrong place is reported as such.
        // The permission travels from lines() through parts() as pageAllowed; bands and fields
        // leave it false.
        if (!pageAllowed && e.usesPage())
            throw TemplateError(QStringLiteral("%1: Page and Pages stand only in page headers and footers")
                                    .arg(source));
        bind(e, set, name, data, source);
    }
    void parts(QList<TextPart> &parts, const DataSet *set, const QString &name, bool pageAllowed = false) {
        for (TextPart &p : parts)
            if (p.expr)
                expr(*p.expr, set, name, pageAllowed);
    }
    void lines(QList<TextLine> &lines, const DataSet *set, const QString &name, bool pageAllowed = false) {
        for (TextLine &l : lines)
            parts(l.parts, set, name, pageAllowed);
    }
    void band(Band &b, const DataSet *set, const QString &name) {
        for (Cell &c : b.cells)
            parts(c.parts, set, name);
        lines(b.lines, set, name);
    }
    void fields(QList<Field> &fields, const DataSet *set, const QString &name) {
        for (Field &f : fields)
            expr(f.value, set, name);
    }
    // Binds one table, then its details by recursion with this table's set as their master. A
    // detail resolves its link on both sides: linkColumn in its own set, read by indexDetail, and
    // masterColumn in the master's set, read when level() looks up the rows under a master row. A
    // top-level table passes a null master and skips the link.
    void table(Table &t, const DataSet *master) {
        const DataSet *set = &needSet(data, t.data, source);
        for (SortKey &k : t.sort)
            expr(k.expr, set, t.data);
        for (Group &g : t.groups) {
            expr(g.by, set, t.data);
            if (g.order.expr)
                expr(*g.order.expr, set, t.data);
            band(g.header, set, t.data);
            band(g.footer, set, t.data);
        }
        for (Column &c : t.columns)
            if (c.value)
                expr(*c.value, set, t.data);
        band(t.summary, set, t.data);
        if (master) {
            t.linkColumn = set->column(t.linkField);
            if (t.linkColumn < 0)
                throw TemplateError(QStringLiteral("%1: field \"%2\" does not exist in row set \"%3\"")
                                        .arg(source, t.linkField, t.data));
            t.masterColumn = master->column(t.masterField);
            if (t.masterColumn < 0)
                throw TemplateError(QStringLiteral("%1: field \"%2\" of the link does not exist in the master row set")
                                        .arg(source, t.masterField));
        }
        for (Table &d : t.detail)
            table(d, set);
    }
};

} // namespace

// The result keeps a pointer to data, so the row sets must outlive it. Page texts and titles are
// bound with no set at all, and titles without page numbers either. Table, chart and form elements
// read the front of their list, which must hold an entry.
BoundReport bindReport(const Template &report, const DataSets &data) {
    BoundReport b;
    b.model = report.model();
    b.data = &data;
    TemplateModel &m = b.model;
    Binder binder{data, m.source};
    binder.lines(m.pageHeader, nullptr, {}, true);
    binder.lines(m.pageFooter, nullptr, {}, true);
    binder.lines(m.titleLines, nullptr, {});
    for (Element &e : m.body) {
        switch (e.kind) {
        case Element::Kind::Text: binder.parts(e.text.parts, nullptr, {}); break;
        case Element::Kind::Block:
            binder.lines(e.lines, &needSet(data, e.data, m.source), e.data);
            break;
        case Element::Kind::Table: binder.table(e.table.front(), nullptr); break;
        case Element::Kind::Chart: {
            Chart &c = e.chart.front();
            const DataSet *set = &needSet(data, c.data, m.source);
            binder.expr(c.category, set, c.data);
            binder.expr(c.value, set, c.data);
            break;
        }
        case Element::Kind::Form: {
            Form &f = e.form.front();
            binder.fields(f.fields, &needSet(data, f.data, m.source), f.data);
            for (Repeat &r : f.repeats)
                binder.fields(r.fields, &needSet(data, r.data, m.source), r.data);
            break;
        }
        case Element::Kind::Space:
        case Element::Kind::PageBreak: break;
        }
    }
    return b;
}

// A lone expression keeps its value beside the formatted text. Mixed parts give text alone: the
// expressions share the one format, literals pass through unchanged, and an empty list gives an
// empty text without a value.
Filled fill(const QList<TextPart> &parts, Format format, const EvalScope &scope) {
    Filled f;
    if (parts.size() == 1 && parts.front().expr) {
        f.value = evaluate(*parts.front().expr, scope);
        f.text = formatValue(*f.value, format);
        return f;
    }
    for (const TextPart &p : parts)
        f.text += p.expr ? formatValue(evaluate(*p.expr, scope), format) : p.literal;
    return f;
}

namespace {

int columnIndex(const Table &t, const QString &name) {
    for (int i = 0; i < t.columns.size(); ++i)
        if (t.columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Keys that link a detail to its master: a number held as text matches the number.
QString linkKey(const Value &v) {
    // Text "12" and the number 12 end in the same key; text that is no number keeps its own. Both
    // sides of a link must pass through here, the detail rows in indexDetail and the master value
    // in level(), or equal values would miss each other.
    if (v.kind == Value::Kind::Text)
        if (const auto n = v.toNumber())
            return Value::ofNumber(*n).key();
    return v.key();
}

class Walker {
public:
    Walker(const DataSets &data, TableSink &sink, CancelFlag cancel)
        : data_(data), sink_(sink), cancel_(cancel) {}

    // Takes the rows by value because they are reordered here. Sorting comes first: run.all refers
    // to this vector and the scopes and groups below view its contents, so it must not change from
    // then on. The sink receives beginTable, the rows, the summary if present and endTable, even
    // when there are no rows.
    void table(const Table &t, std::vector<int> rows, int depth) {
        const DataSet *set = data_.find(t.data);
        sortRows(t, set, rows);
        TableRun run{t, set, rows, depth, {}, {}};
        if (!t.detail.empty())
            indexDetail(run);
        sink_.beginTable(t, depth);
        level(run, 0, rows);
        if (t.summary.present) {
            EvalScope scope = scopeFor(run, rows, nullptr);
            OutRow out = band(run, t.summary, scope, OutRow::Kind::Summary, -1);
            sink_.row(t, depth, out);
        }
        sink_.endTable(t, depth);
    }

private:
    struct TableRun {
        const Table &table;
        const DataSet *set;
        const std::vector<int> &all;
        int depth;
        QHash<const Expr *, Decimal> totals;
        QHash<QString, std::vector<int>> detailRows; // by link key
    };

    // rows is what the scope covers: one group, or the whole table for the summary. The current
    // row is the first of them, so a group header reads the group's first row after sorting;
    // without rows it is -1. table stays the full row list of the run whatever the group.
    EvalScope scopeFor(TableRun &run, std::span<const int> rows, RunningSums *running) {
        EvalScope s;
        s.set = run.set;
        s.row = rows.empty() ? -1 : rows.front();
        s.rows = rows;
        s.table = run.all;
        s.running = running;
        s.totals = &run.totals;
        return s;
    }

    void sortRows(const Table &t, const DataSet *set, std::vector<int> &rows) {
        if (t.sort.isEmpty())
            return;
        const qsizetype n = t.sort.size();
        // Each key is evaluated once per row, not once per comparison. The keys lie in one flat
        // vector: with n = 2, key 1 of the row at position 3 is at 3 * 2 + 1 = 7. Positions are
        // sorted rather than row numbers because the keys are stored by position, and rows equal
        // in all keys keep their former order.
        std::vector<Value> keys(rows.size() * size_t(n));
        EvalScope s;
        s.set = set;
        for (size_t i = 0; i < rows.size(); ++i) {
            checkCancel(cancel_);
            s.row = rows[i];
            for (qsizetype k = 0; k < n; ++k)
                keys[i * size_t(n) + size_t(k)] = evaluate(t.sort.at(k).expr, s);
        }
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (qsizetype k = 0; k < n; ++k) {
                const int c = compareValues(keys[size_t(a) * size_t(n) + size_t(k)],
                                            keys[size_t(b) * size_t(n) + size_t(k)]);
                if (c != 0)
                    return t.sort.at(k).descending ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<int> sorted(rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            sorted[i] = rows[size_t(order[i])];
        rows = std::move(sorted);
    }

    // One pass over the whole detail set per run of the master table, so that finding the rows
    // under a master row is a single hash lookup. Rows are appended in set order, which the detail
    // keeps when it has no sort keys.
    void indexDetail(TableRun &run) {
        const Table &d = run.table.detail.front();
        const DataSet *set = data_.find(d.data);
        for (int r = 0; r < set->rows.size(); ++r) {
            checkCancel(cancel_);
            run.detailRows[linkKey(Value::fromVariant(set->rows.at(r).value(d.linkColumn)))].push_back(r);
        }
    }

    OutRow band(TableRun &run, const Band &b, const EvalScope &scope, OutRow::Kind kind, int lvl) {
        OutRow out;
        out.kind = kind;
        out.level = lvl;
        for (const Cell &c : b.cells) {
            const int col = columnIndex(run.table, c.column);
            const Column &column = run.table.columns.at(col);
            OutCell cell;
            cell.column = col;
            cell.format = c.format.value_or(column.format);
            cell.align = c.align.value_or(column.align);
            cell.style = c.style;
            cell.content = fill(c.parts, cell.format, scope);
            out.cells << cell;
        }
        for (const TextLine &l : b.lines)
            out.lines << OutLine{fill(l.parts, l.format, scope).text, l.style, l.align};
        return out;
    }

    // Splits the rows by this level's key and calls itself for each group, until the group levels
    // run out and the rows themselves are printed: with two groups, levels 0 and 1 split and level
    // 2 prints. hideDetails stops before the rows, so their detail tables are left out as well.
    void level(TableRun &run, int lvl, std::span<const int> rows) {
        const Table &t = run.table;
        if (lvl == t.groups.size()) {
            if (t.hideDetails)
                return;
            // Shared by the rows of this call and gone with it, so running sums start anew in each
            // innermost group.
            RunningSums running;
            for (int r : rows) {
                checkCancel(cancel_);
                EvalScope s = scopeFor(run, rows, &running);
                s.row = r;
                s.rowLevel = true;
                OutRow out;
                for (int c = 0; c < t.columns.size(); ++c) {
                    const Column &column = t.columns.at(c);
                    OutCell cell;
                    cell.column = c;
                    cell.format = column.format;
                    cell.align = column.align;
                    if (column.value) {
                        cell.content.value = evaluate(*column.value, s);
                        cell.content.text = formatValue(*cell.content.value, column.format);
                    }
                    out.cells << cell;
                }
                sink_.row(t, run.depth, out);
                if (!t.detail.empty()) {
                    const Table &d = t.detail.front();
                    const Value key = Value::fromVariant(run.set->rows.at(r).value(d.masterColumn));
                    const auto it = run.detailRows.constFind(linkKey(key));
                    // A master row without matches still walks the detail with an empty list, so
                    // the sink gets its beginTable and endTable.
                    table(d, it == run.detailRows.constEnd() ? std::vector<int>() : *it, run.depth + 1);
                }
            }
            return;
        }
        const Group &g = t.groups.at(lvl);
        // One pass: each row joins its group wherever it stands.
        QHash<QString, int> index;
        // Groups stand in order of first appearance: keys A, B, A in rows 0, 1, 2 give {0, 2} and
        // {1}. index holds a key's place in both vectors, which grow together. The inner calls
        // view these groups, so they must not grow after the loop.
        std::vector<std::vector<int>> groups;
        std::vector<Value> keys;
        EvalScope s;
        s.set = run.set;
        for (int r : rows) {
            checkCancel(cancel_);
            s.row = r;
            Value key = evaluate(g.by, s);
            const QString k = key.key();
            auto it = index.constFind(k);
            if (it == index.constEnd()) {
                it = index.insert(k, int(groups.size()));
                groups.emplace_back();
                keys.push_back(std::move(key));
            }
            groups[size_t(*it)].push_back(r);
        }
        // Sorts positions and leaves groups and keys aligned. An order expression is evaluated
        // over the rows of its group; with neither Key nor Expression the order of first
        // appearance stands.
        std::vector<int> order(groups.size());
        std::iota(order.begin(), order.end(), 0);
        if (g.order.kind == GroupOrder::Key) {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const int c = compareValues(keys[size_t(a)], keys[size_t(b)]);
                return g.order.descending ? c > 0 : c < 0;
            });
        } else if (g.order.kind == GroupOrder::Expression) {
            std::vector<Value> values(groups.size());
            for (size_t i = 0; i < groups.size(); ++i)
                values[i] = evaluate(*g.order.expr, scopeFor(run, groups[i], nullptr));
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const int c = compareValues(values[size_t(a)], values[size_t(b)]);
                return g.order.descending ? c > 0 : c < 0;
            });
        }
        RunningSums running; // runsum() of this level's headers and footers, within the parent
        const bool innermost = lvl == t.groups.size() - 1;
        for (size_t i = 0; i < order.size(); ++i) {
            const std::vector<int> &groupRows = groups[size_t(order[i])];
            if (g.header.present)
                sink_.row(t, run.depth,
                          band(run, g.header, scopeFor(run, groupRows, &running), OutRow::Kind::Header, lvl));
            level(run, lvl + 1, groupRows);
            if (g.footer.present) {
                OutRow out = band(run, g.footer, scopeFor(run, groupRows, &running), OutRow::Kind::Footer, lvl);
                out.innermost = innermost;
                sink_.row(t, run.depth, out);
            }
            // After the last group the table's summary follows on the same page.
            if (g.pageBreakAfter && i + 1 < order.size())
                sink_.pageBreak();
        }
    }

    const DataSets &data_;
    TableSink &sink_;
    CancelFlag cancel_;
};

} // namespace

void walkTable(const Table &table, const DataSets &data, TableSink &sink, CancelFlag cancel) {
    const DataSet *set = data.find(table.data);
    std::vector<int> rows(size_t(set->rows.size()));
    std::iota(rows.begin(), rows.end(), 0);
    Walker(data, sink, cancel).table(table, std::move(rows), 0);
}

// Groups the rows by category, evaluates the value over each group, sorts, then applies the limit.
// Sorting must come before the cut, since it decides which slices are merged into the rest.
QList<ChartSlice> chartSlices(const Chart &chart, const DataSets &data, CancelFlag cancel) {
    const DataSet *set = data.find(chart.data);
    std::vector<int> all(size_t(set->rows.size()));
    std::iota(all.begin(), all.end(), 0);
    QHash<QString, int> index;
    std::vector<std::vector<int>> groups;
    std::vector<Value> categories;
    EvalScope s;
    s.set = set;
    for (int r : all) {
        checkCancel(cancel);
        s.row = r;
        Value c = evaluate(chart.category, s);
        const QString k = c.key();
        auto it = index.constFind(k);
        if (it == index.constEnd()) {
            it = index.insert(k, int(groups.size()));
            groups.emplace_back();
            categories.push_back(std::move(c));
        }
        groups[size_t(*it)].push_back(r);
    }
    QHash<const Expr *, Decimal> totals;
    struct Slice {
        Value category;
        Decimal value;
    };
    std::vector<Slice> slices;
    for (size_t i = 0; i < groups.size(); ++i) {
        EvalScope g;
        g.set = set;
        g.row = groups[i].front();
        g.rows = groups[i];
        g.table = all;
        g.totals = &totals;
        slices.push_back({categories[i], evaluate(chart.value, g).numberOrZero()});
    }
    // The descending case swaps the arguments instead of negating the result, so the comparison
    // stays strict and equal slices keep their order of appearance.
    auto byValue = [](const Slice &a, const Slice &b) { return a.value < b.value; };
    switch (chart.order) {
    case Chart::Order::ValueDesc:
        std::stable_sort(slices.begin(), slices.end(), [&](const Slice &a, const Slice &b) { return byValue(b, a); });
        break;
    case Chart::Order::Value: std::stable_sort(slices.begin(), slices.end(), byValue); break;
    case Chart::Order::Category:
        std::stable_sort(slices.begin(), slices.end(), [](const Slice &a, const Slice &b) {
            return compareValues(a.category, b.category) < 0;
        });
        break;
    case Chart::Order::Data: break;
    }
    QList<ChartSlice> out;
    auto add = [&](const QString &label, Decimal value) {
        out << ChartSlice{label, value.toDouble(), formatValue(Value::ofNumber(value), chart.format)};
    };
    // A limit of 0 or less shows all slices. With limit 3 and five slices, the first three stay
    // and the last two add up in a fourth, "Diğer"; with three or fewer nothing is merged.
    const size_t shown = chart.limit > 0 ? std::min(slices.size(), size_t(chart.limit)) : slices.size();
    for (size_t i = 0; i < shown; ++i)
        add(formatValue(slices[i].category, Format::None), slices[i].value);
    if (shown < slices.size()) {
        Decimal rest;
        for (size_t i = shown; i < slices.size(); ++i)
            rest += slices[i].value;
        add(QStringLiteral("Diğer"), rest);
    }
    return out;
}

} // namespace kavrano::reports
