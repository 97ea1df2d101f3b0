/*
 * Writes a report's tables as CSV: toCsv() binds the template to the data, walks each table of the
 * body through a CsvSink and returns the collected text as UTF-8. Only the outermost tables are
 * written, as the sink ignores whatever comes with a depth above 0.
 */
#include "reports/report_walk.h"

namespace kavrano::reports {

namespace {

QString quoted(const QString &field) {
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) &&
        !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r')))
        return field;
    // Quotes inside the field are doubled: 5" tabak becomes "5"" tabak".
    return QLatin1Char('"') + QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

class CsvSink : public TableSink {
public:
    QString text;

    void beginTable(const Table &t, int depth) override {
        if (depth > 0)
            return;
        QStringList captions;
        for (const Column &c : t.columns)
            captions << c.caption;
        line(captions);
    }
    void row(const Table &t, int depth, const OutRow &r) override {
        if (depth > 0)
            return;
        // With details hidden, the footer of the innermost group stands in for the detail rows;
        // outer footers are left out either way.
        const bool printed = t.hideDetails ? (r.kind == OutRow::Kind::Footer && r.innermost)
                                           : r.kind == OutRow::Kind::Detail;
        if (!printed)
            return;
        // One field per column, so a column without a cell stays empty and later ones keep their
        // place.
        QStringList fields(t.columns.size());
        // A cell with a value gives its raw form, not the printed text.
        for (const OutCell &c : r.cells)
            fields[c.column] = c.content.value ? rawValue(*c.content.value, c.format) : c.content.text;
        if (r.cells.isEmpty() && !r.lines.isEmpty() && !fields.isEmpty())
            fields[0] = r.lines.front().text;
        line(fields);
    }
    void endTable(const Table &, int) override {}

private:
    void line(const QStringList &fields) {
        QStringList out;
        for (const QString &f : fields)
            out << quoted(f);
        text += out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
};

} // namespace

QByteArray toCsv(const Template &report, const DataSets &data) {
    const BoundReport bound = bindReport(report, data);
    CsvSink sink;
    bool first = true;
    for (const Element &e : bound.model.body) {
        if (e.kind != Element::Kind::Table)
            continue;
        if (!first)
            sink.text += QStringLiteral("\r\n");
        first = false;
        walkTable(e.table.front(), data, sink, nullptr);
    }
    // The byte order mark makes spreadsheet programs read the file as UTF-8.
    return QByteArrayLiteral("\xEF\xBB\xBF") + sink.text.toUtf8();
}

} // namespace kavrano::reports
