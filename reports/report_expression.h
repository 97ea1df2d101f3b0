// Expressions of report templates: fields, numbers, texts, arithmetic, comparisons, if(),
// date() and hour(), and aggregates over a range of rows. Parsed once with the template; bound to the columns of the
// row sets at each layout, so evaluating a row is an index lookup.
#pragma once

#include "common/decimal.h"
#include "reports/report_data.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace kavrano::reports {

// A syntax error in one expression; the template parser adds the path and the line.
class ExpressionError : public std::runtime_error {
public:
    explicit ExpressionError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct Value {
    enum class Kind { Null, Number, Text, DateTime };
    Kind kind = Kind::Null;
    Decimal number;
    QString text;
    QDateTime when;

    static Value fromVariant(const QVariant &value);
    static Value ofNumber(Decimal d) { Value v; v.kind = Kind::Number; v.number = d; return v; }
    static Value ofText(QString t) { Value v; v.kind = Kind::Text; v.text = std::move(t); return v; }
    bool isNull() const { return kind == Kind::Null; }
    // The value as a number: numbers, and texts that hold one (PostgreSQL numeric); else none.
    std::optional<Decimal> toNumber() const;
    Decimal numberOrZero() const { return toNumber().value_or(Decimal()); }
    // The key groups and distinct() compare by.
    QString key() const;
};

// A date-time of the database as its wall-clock time, held without a time zone: reports
// print and compare moments as stored, and local-time conversions cost a zone lookup each.
// Reads 'yyyy-MM-dd[ HH:mm[:ss]]' text (SQLite), QDateTime and QDate (PostgreSQL).
QDateTime wallClock(const QVariant &value);
QDateTime wallClock(const QString &text);

// Orders values: numbers by size, date-times by time, everything else as text; NULL first.
int compareValues(const Value &a, const Value &b);

enum class Aggregate { Sum, Count, Distinct, Avg, Min, Max, RunSum, Percent };

struct Expr {
    enum class Op {
        Number, Text, Field, SetField, Page, Pages, Neg, Add, Sub, Mul, Div,
        Eq, Ne, Lt, Gt, Le, Ge, If, Day, Hour, Aggregate
    };
    Op op = Op::Number;
    Decimal number;
    QString text;    // a text literal, or the field's name
    QString setName; // SetField: the other row set
    Aggregate aggregate = Aggregate::Sum;
    std::vector<Expr> args;

    // Set by bind():
    int column = -1;
    const DataSet *set = nullptr; // SetField: the other row set

    bool usesAggregate() const;
    bool usesPage() const;
};

Expr parseExpression(const QString &text);

// A text with expressions in brackets: "Masa [masa] ([sum(tutar)] TL)".
struct TextPart {
    QString literal;
    std::optional<Expr> expr;
};
QList<TextPart> parseTextTemplate(const QString &text);

// Binds field names to the columns of `current` (the row set of the surrounding element, or
// none) and of the other sets; throws TemplateError naming the field and `source`.
void bind(Expr &expr, const DataSet *current, const QString &currentName, const DataSets &data,
          const QString &source);

// Running sums of runsum(): one entry per expression, reset where its range starts again.
using RunningSums = QHash<const Expr *, Decimal>;

struct EvalScope {
    const DataSet *set = nullptr;
    int row = -1;                // the current row; -1 none
    std::span<const int> rows;   // the rows aggregates cover
    std::span<const int> table;  // the rows percent() takes its total from
    bool rowLevel = false;       // a detail row: percent() and runsum() take the row's own value
    RunningSums *running = nullptr;
    QHash<const Expr *, Decimal> *totals = nullptr; // percent()'s totals, once per table
    int page = 0;
    int pages = 0;
};

Value evaluate(const Expr &expr, const EvalScope &scope);

} // namespace kavrano::reports
