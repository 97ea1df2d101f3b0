// The parsed form of a template file (docs/report-templates.md). Expressions are parsed here
// and bound to the row sets by the layout, which works on a copy.
#pragma once

#include "reports/report_engine.h"
#include "reports/report_expression.h"

#include <QSizeF>
#include <vector>

namespace kavrano::reports {

enum class Format { None, Money, Percent, Quantity, Integer, Date, DateTime, Time };

// A value as the format prints it; NULL prints as nothing.
QString formatValue(const Value &value, Format format);
// The value for CSV: no thousands separators, '.' as the decimal point, ISO dates.
QString rawValue(const Value &value, Format format);

struct TextLine {
    QList<TextPart> parts;
    TextStyle style = TextStyle::Normal;
    Align align = Align::Left;
    Format format = Format::None;
    int line = 0; // in the file, for errors
};

struct Cell {
    QString column;
    QList<TextPart> parts;
    std::optional<Format> format; // the column's unless given
    std::optional<Align> align;
    TextStyle style = TextStyle::Normal;
    int line = 0;
};

// A group header or footer, or a table's summary: a line of cells and/or lines of text.
struct Band {
    QList<Cell> cells;
    QList<TextLine> lines;
    bool present = false;
    bool isEmpty() const { return cells.isEmpty() && lines.isEmpty(); }
};

struct Column {
    QString name;
    QString caption;
    double width = 0; // 0: a share of what the other columns leave
    std::optional<Expr> value;
    Format format = Format::None;
    Align align = Align::Left;
};

struct GroupOrder {
    enum Kind { Key, Data, Expression } kind = Key;
    bool descending = false;
    std::optional<Expr> expr;
};

struct Group {
    Expr by;
    GroupOrder order;
    bool pageBreakAfter = false;
    Band header;
    Band footer;
};

struct SortKey {
    Expr expr;
    bool descending = false;
};

struct Table {
    QString data;
    QList<SortKey> sort;
    bool hideDetails = false;
    QList<Group> groups;
    QList<Column> columns;
    Band summary;
    std::vector<Table> detail; // at most one: <detail data link>
    QString linkField;         // in the detail's row set
    QString masterField;       // in the master's row set
    int linkColumn = -1, masterColumn = -1; // set when bound
    int line = 0;
};

struct Chart {
    ChartKind kind = ChartKind::Bar;
    QString data;
    Expr category;
    Expr value;
    QString title;
    enum class Order { ValueDesc, Value, Category, Data } order = Order::ValueDesc;
    int limit = 0; // 0: all
    Format format = Format::None;
    double height = 80;
    int line = 0;
};

struct Field {
    double x = 0, y = 0, width = 0; // width 0: to the form's right edge
    Expr value;
    Format format = Format::None;
    Align align = Align::Left;
    TextStyle style = TextStyle::Normal;
};

struct Repeat {
    QString data;
    double y = 0, step = 5;
    int rows = 1;
    QList<Field> fields;
};

struct Form {
    QString data;
    double height = 0;
    QList<Field> fields;
    QList<Repeat> repeats;
    int line = 0;
};

struct Element {
    enum class Kind { Text, Block, Table, Chart, Form, Space, PageBreak } kind = Kind::Text;
    TextLine text;              // Text
    QString data;               // Block
    QList<TextLine> lines;      // Block
    std::vector<Table> table;   // Table (one)
    std::vector<Chart> chart;   // Chart (one)
    std::vector<Form> form;     // Form (one)
    double height = 0;          // Space
    int line = 0;
};

struct TemplateModel {
    QString source;
    QString title;
    QSizeF pageSize{210, 297}; // orientation applied
    double margin = 10;
    QList<TextLine> pageHeader;
    QList<TextLine> pageFooter;
    QList<TextLine> titleLines;
    QList<Element> body;
    QStringList dataNames;
};

} // namespace kavrano::reports
