// Which fields of a row set a template reads: a report over a year of movements keeps a handful
// of the view's columns instead of all of them.
#include "reports/report_template.h"

#include <QSet>

namespace kavrano::reports {

namespace {

// Walks the parts of a template and gathers, in lower case, the fields that belong to one row set.
// The inSet flag passed down says whether the surrounding element draws on that set, which decides
// who owns a bare field name. It reads names, not bound columns, so it works before bind().
class FieldCollector {
public:
    explicit FieldCollector(const QString &set) : set_(set.toLower()) {}

    void expr(const Expr &e, bool inSet) {
        if (e.op == Expr::Op::Field && inSet)
            fields_.insert(e.text.toLower());
        else if (e.op == Expr::Op::SetField && e.setName.toLower() == set_)
            fields_.insert(e.text.toLower());
        for (const Expr &a : e.args)
            expr(a, inSet);
    }
    void parts(const QList<TextPart> &parts, bool inSet) {
        for (const TextPart &p : parts)
            if (p.expr)
                expr(*p.expr, inSet);
    }
    void lines(const QList<TextLine> &lines, bool inSet) {
        for (const TextLine &l : lines)
            parts(l.parts, inSet);
    }
    void band(const Band &b, bool inSet) {
        for (const Cell &c : b.cells)
            parts(c.parts, inSet);
        lines(b.lines, inSet);
    }
    // The two link fields are plain names outside any expression, so they are added by hand:
    // linkField belongs to this table's own set, masterField to the enclosing table's. Leaving
    // either out would drop a column needed to match detail rows to their master.
    void table(const Table &t, const QString &masterSet) {
        const bool inSet = is(t.data);
        if (inSet && !t.linkField.isEmpty())
            fields_.insert(t.linkField.toLower());
        if (is(masterSet) && !t.masterField.isEmpty())
            fields_.insert(t.masterField.toLower());
        for (const SortKey &k : t.sort)
            expr(k.expr, inSet);
        for (const Group &g : t.groups) {
            expr(g.by, inSet);
            if (g.order.expr)
                expr(*g.order.expr, inSet);
            band(g.header, inSet);
            band(g.footer, inSet);
        }
        for (const Column &c : t.columns)
            if (c.value)
                expr(*c.value, inSet);
        band(t.summary, inSet);
        // This table's set becomes the master of its detail tables, to any depth.
        for (const Table &d : t.detail)
            table(d, t.data);
    }
    void fields(const QList<Field> &list, bool inSet) {
        for (const Field &f : list)
            expr(f.value, inSet);
    }
    void element(const Element &e) {
        switch (e.kind) {
        // Free text has no row set of its own, so only qualified fields count.
        case Element::Kind::Text: parts(e.text.parts, false); break;
        case Element::Kind::Block: lines(e.lines, is(e.data)); break;
        case Element::Kind::Table:
            for (const Table &t : e.table)
                table(t, QString());
            break;
        case Element::Kind::Chart:
            for (const Chart &c : e.chart) {
                expr(c.category, is(c.data));
                expr(c.value, is(c.data));
            }
            break;
        case Element::Kind::Form:
            for (const Form &f : e.form) {
                fields(f.fields, is(f.data));
                for (const Repeat &r : f.repeats)
                    fields(r.fields, is(r.data));
            }
            break;
        case Element::Kind::Space:
        case Element::Kind::PageBreak: break;
        }
    }

    QStringList result() const {
        QStringList out(fields_.cbegin(), fields_.cend());
        // QSet has no stable order; sorting makes the result repeatable.
        out.sort();
        return out;
    }

private:
    bool is(const QString &name) const { return !name.isEmpty() && name.toLower() == set_; }

    QString set_;
    QSet<QString> fields_;
};

} // namespace

// Any new place in the model that can hold an expression must be walked here too. Otherwise its
// column may be missing from the reduced rows and bind() would then throw.
QStringList Template::fieldsOf(const QString &set) const {
    FieldCollector collect(set);
    const TemplateModel &m = model();
    collect.lines(m.pageHeader, false);
    collect.lines(m.pageFooter, false);
    collect.lines(m.titleLines, false);
    for (const Element &e : m.body)
        collect.element(e);
    return collect.result();
}

} // namespace kavrano::reports
