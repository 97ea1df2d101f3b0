/*
 * Turns the expression text of a template into a tree and computes its value at a row or over a
 * range of rows. parseExpression() and parseTextTemplate() build Expr trees through a
 * recursive-descent parser that reads one token ahead. bind() must then resolve names to column
 * indexes against the data in use before evaluate() walks the tree. Cells become Values on the
 * way, so numbers, texts and date-times from either database go through the same comparison and
 * arithmetic rules. State that outlives one evaluation, the running sums and percent totals,
 * belongs to the caller's EvalScope and is keyed by the address of the Expr node.
 */
#include "reports/report_expression.h"

#include "common/database.h"
#include "reports/report_engine.h"

#include <QCollator>
#include <QSet>

namespace kavrano::reports {

Value Value::fromVariant(const QVariant &value) {
    Value v;
    // Tested before the type because a null variant can still carry one: a null integer would
    // otherwise pass through toLongLong() and become the number 0.
    if (value.isNull() || !value.isValid())
        return v;
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // A double that Decimal cannot take leaves the Value Null instead of raising an error.
        if (const auto d = Decimal::fromDouble(value.toDouble())) {
            v.kind = Kind::Number;
            v.number = *d;
        }
        return v;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        v.kind = Kind::Number;
        v.number = Decimal(value.toLongLong());
        return v;
    case QMetaType::Bool:
        // True is 1 and false is 0, so summing a boolean column counts its true rows.
        v.kind = Kind::Number;
        v.number = Decimal(value.toBool() ? 1 : 0);
        return v;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        v.kind = Kind::DateTime;
        v.when = wallClock(value);
        return v;
    default:
        // Numeric text stays Text here. toNumber() reads it later where a number is wanted, so the
        // original spelling is kept for printing.
        v.kind = Kind::Text;
        v.text = value.toString();
        return v;
    }
}

namespace {

// Digits at [from, from + n) of `t`, or -1.
int digits(const QString &t, qsizetype from, qsizetype n) {
    // The caller must make sure that from + n lies within the text. For "2024-05-17", from 5 and n
    // 2, out goes 0, 0, 5.
    int out = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        out = out * 10 + (c - u'0');
    }
    return out;
}

} // namespace

QDateTime wallClock(const QString &text) {
    // Lengths 10, 16 and 19 are a date, a date with minutes and one with seconds. Lengths 17 and
    // 18 would cut the seconds short, so they go to the general reader below. The length test also
    // keeps the at() calls within the text.
    const QString t = text.trimmed();
    // The engine's own form first, without Qt's format parser.
    if ((t.size() == 10 || t.size() == 16 || t.size() >= 19) && t.at(4) == u'-' && t.at(7) == u'-') {
        const QDate day(digits(t, 0, 4), digits(t, 5, 2), digits(t, 8, 2));
        if (day.isValid()) {
            if (t.size() == 10)
                return QDateTime(day, QTime(0, 0), Qt::UTC);
            if (t.at(10) == u' ' || t.at(10) == u'T') {
                // "2024-05-17 13:45" gets 0 seconds. From 19 characters on the seconds are read
                // and whatever follows them is ignored.
                const QTime time(digits(t, 11, 2), digits(t, 14, 2),
                                 t.size() >= 19 ? digits(t, 17, 2) : 0);
                if (time.isValid())
                    return QDateTime(day, time, Qt::UTC);
            }
        }
    }
    const QDateTime read = db::readDateTime(t); // any other form the database may give
    return read.isValid() ? QDateTime(read.date(), read.time(), Qt::UTC) : QDateTime();
}

QDateTime wallClock(const QVariant &value) {
    if (value.metaType().id() == QMetaType::QString)
        return wallClock(value.toString());
    // The date and time are relabelled as UTC, not converted: a local 14:30 becomes 14:30 UTC.
    // That makes moments from both databases comparable and keeps the printed hour as stored. An
    // invalid result is passed on unchanged.
    const QDateTime read = db::readDateTime(value);
    if (!read.isValid() || read.timeSpec() == Qt::UTC)
        return read;
    return QDateTime(read.date(), read.time(), Qt::UTC);
}

// Null and date-times have no number, and neither does text that Decimal cannot parse. Callers
// that use numberOrZero() therefore see all of these as 0.
std::optional<Decimal> Value::toNumber() const {
    if (kind == Kind::Number)
        return number;
    if (kind == Kind::Text)
        return Decimal::fromString(text);
    return std::nullopt;
}

QString Value::key() const {
    // The leading letter keeps kinds apart: the text "5" gives "t5", which no number's key can
    // equal. Null is a bare "0", and no other key starts with that character.
    switch (kind) {
    case Kind::Null: return QStringLiteral("0");
    case Kind::Number: return QLatin1Char('n') + number.exactText();
    case Kind::DateTime: return QLatin1Char('d') + when.toString(Qt::ISODateWithMs);
    case Kind::Text: return QLatin1Char('t') + text;
    }
    return {};
}

int compareValues(const Value &a, const Value &b) {
    // Gives -1 when just a is Null, 1 when just b is, and 0 when both are.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (a.kind == Value::Kind::DateTime && b.kind == Value::Kind::DateTime)
        return a.when < b.when ? -1 : (b.when < a.when ? 1 : 0);
    // One Number is enough to try a numeric comparison, so the number 9 sorts before the text
    // "10". Two texts skip this and are collated, even when both hold digits.
    if (a.kind == Value::Kind::Number || b.kind == Value::Kind::Number) {
        const auto x = a.toNumber(), y = b.toNumber();
        if (x && y)
            return *x < *y ? -1 : (*y < *x ? 1 : 0);
    }
    // A value that is not Text is compared by its key() here, for example a date-time against a
    // text.
    const QString x = a.kind == Value::Kind::Text ? a.text : a.key();
    const QString y = b.kind == Value::Kind::Text ? b.text : b.key();
    // Texts sort as the terminal's language sorts them (Ç after C in Turkish).
    thread_local QCollator collator;
    // Building a collator for each comparison would be costly in a sort, so each thread keeps one
    // and replaces it when the default locale's name changes.
    thread_local QString collatorLocale;
    if (const QLocale locale; collatorLocale != locale.name()) {
        collator = QCollator(locale);
        collatorLocale = locale.name();
    }
    const int c = collator.compare(x, y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Searches the whole tree, so an aggregate buried in arithmetic is found too. call() relies on
// this to refuse sum(1 + count()).
bool Expr::usesAggregate() const {
    if (op == Op::Aggregate)
        return true;
    for (const Expr &a : args)
        if (a.usesAggregate())
            return true;
    return false;
}

bool Expr::usesPage() const {
    if (op == Op::Page || op == Op::Pages)
        return true;
    for (const Expr &a : args)
        if (a.usesPage())
            return true;
    return false;
}

namespace {

// For Text the quotes are already removed, so kind alone tells the literal 'masa' from the name
// masa.
struct Token {
    enum Kind { End, Number, Text, Name, Symbol } kind = End;
    QString text;
};

// Each grammar level calls the next tighter one: comparison, additive, term, unary, primary.
// Throughout, tok_ is the first token not yet consumed, and a method leaves it just after what it
// parsed. For 1 + 2 * 3, additive() takes 1, sees the plus and calls term(), which takes 2 * 3
// whole, giving Add(1, Mul(2, 3)).
class Parser {
public:
    explicit Parser(const QString &source) : s_(source) { next(); }

    Expr parseAll() {
        Expr e = comparison();
        // Leftover input is an error. Without this check "a b" would quietly parse as the field a.
        if (tok_.kind != Token::End)
            fail(QStringLiteral("unexpected '%1'").arg(tok_.text));
        return e;
    }

private:
    [[noreturn]] void fail(const QString &why) const {
        throw ExpressionError(QStringLiteral("%1 in expression \"%2\"").arg(why, s_));
    }

    void next() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
        // Reset first, so that running out of input leaves an End token behind.
        tok_ = {};
        if (pos_ >= s_.size())
            return;
        const QChar c = s_[pos_];
        // A dot starts a number only when a digit follows. In "masa.ad" the dot is therefore a
        // symbol, which primary() needs to recognise a field of another row set.
        if (c.isDigit() || (c == QLatin1Char('.') && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit())) {
            const qsizetype start = pos_;
            // Takes any run of digits and dots, so "1.2.3" is one token. Whether it is a number is
            // decided by Decimal::fromString() in primary().
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.')))
                ++pos_;
            tok_ = {Token::Number, s_.mid(start, pos_ - start)};
        } else if (c == QLatin1Char('\'')) {
            QString text;
            ++pos_;
            for (;;) {
                if (pos_ >= s_.size())
                    fail(QStringLiteral("unclosed text"));
                if (s_[pos_] == QLatin1Char('\'')) {
                    // Two quotes inside a text stand for one.
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text += s_[pos_++];
            }
            tok_ = {Token::Text, text};
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == QLatin1Char('_')))
                ++pos_;
            tok_ = {Token::Name, s_.mid(start, pos_ - start)};
        } else {
            // Two-character operators are tried first. Otherwise "<=" would be read as "<"
            // followed by a stray "=".
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="),
                                                QStringLiteral(">=")};
            const QString two = s_.mid(pos_, 2);
            if (twoChar.contains(two)) {
                tok_ = {Token::Symbol, two};
                pos_ += 2;
            } else if (QStringLiteral("+-*/()=<>,.").contains(c)) {
                tok_ = {Token::Symbol, QString(c)};
                ++pos_;
            } else {
                fail(QStringLiteral("unexpected '%1'").arg(c));
            }
        }
    }

    bool isSymbol(const char *sym) const {
        return tok_.kind == Token::Symbol && tok_.text == QLatin1String(sym);
    }
    // Consumes the symbol when it is there. The error wording depends on whether the input ended
    // or something else stood in its place.
    void expect(const char *sym) {
        if (!isSymbol(sym))
            fail(tok_.kind == Token::End ? QStringLiteral("missing '%1'").arg(QLatin1String(sym))
                                         : QStringLiteral("'%1' expected before '%2'")
                                               .arg(QLatin1String(sym), tok_.text));
        next();
    }

    static Expr binary(Expr::Op op, Expr a, Expr b) {
        Expr e;
        e.op = op;
        e.args.push_back(std::move(a));
        e.args.push_back(std::move(b));
        return e;
    }

    // Takes at most one comparison. In a < b < c the second sign is left over and reported by the
    // caller, so a chain needs parentheses: (a < b) < c.
    Expr comparison() {
        Expr left = additive();
        static const QList<std::pair<const char *, Expr::Op>> ops = {
            {"=", Expr::Op::Eq}, {"<>", Expr::Op::Ne}, {"<", Expr::Op::Lt},
            {">", Expr::Op::Gt}, {"<=", Expr::Op::Le}, {">=", Expr::Op::Ge}};
        for (const auto &[sym, op] : ops)
            if (isSymbol(sym)) {
                next();
                return binary(op, std::move(left), additive());
            }
        return left;
    }

    // The loop wraps what was read so far as the left operand, which makes the operators group
    // from the left: 10 - 3 - 2 becomes Sub(Sub(10, 3), 2), that is 5.
    Expr additive() {
        Expr left = term();
        while (isSymbol("+") || isSymbol("-")) {
            // The operator must be noted before next() overwrites tok_.
            const auto op = isSymbol("+") ? Expr::Op::Add : Expr::Op::Sub;
            next();
            left = binary(op, std::move(left), term());
        }
        return left;
    }

    // Groups from the left as additive() does: 12 / 2 * 3 is Mul(Div(12, 2), 3), that is 18.
    Expr term() {
        Expr left = unary();
        while (isSymbol("*") || isSymbol("/")) {
            const auto op = isSymbol("*") ? Expr::Op::Mul : Expr::Op::Div;
            next();
            left = binary(op, std::move(left), unary());
        }
        return left;
    }

    // A sign binds tighter than multiplication and may repeat, so -2 * 3 is Mul(Neg(2), 3). A
    // leading plus leaves no node in the tree and so does not turn a text into a number.
    Expr unary() {
        if (isSymbol("-")) {
            next();
            Expr e;
            e.op = Expr::Op::Neg;
            e.args.push_back(unary());
            return e;
        }
        if (isSymbol("+")) {
            next();
            return unary();
        }
        return primary();
    }

    Expr primary() {
        Expr e;
        if (tok_.kind == Token::Number) {
            const auto d = Decimal::fromString(tok_.text);
            if (!d)
                fail(QStringLiteral("bad number '%1'").arg(tok_.text));
            e.op = Expr::Op::Number;
            e.number = *d;
            next();
            return e;
        }
        if (tok_.kind == Token::Text) {
            e.op = Expr::Op::Text;
            e.text = tok_.text;
            next();
            return e;
        }
        if (isSymbol("(")) {
            next();
            // Starting again at the loosest level lets parentheses hold anything, comparisons
            // included.
            e = comparison();
            expect(")");
            return e;
        }
        if (tok_.kind != Token::Name)
            fail(tok_.kind == Token::End ? QStringLiteral("unexpected end")
                                         : QStringLiteral("unexpected '%1'").arg(tok_.text));
        // What a name means depends on the token after it: "(" makes it a function, "." a row set,
        // anything else a page number or a field.
        const QString name = tok_.text;
        next();
        if (isSymbol("("))
            return call(name);
        if (isSymbol(".")) {
            next();
            if (tok_.kind != Token::Name)
                fail(QStringLiteral("field name expected after '%1.'").arg(name));
            e.op = Expr::Op::SetField;
            e.setName = name;
            e.text = tok_.text;
            next();
            return e;
        }
        // Tested after the dot, so Page.x still reads a row set called Page, while a bare Page or
        // Pages in any case is not looked up as a field.
        if (name.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0) {
            e.op = Expr::Op::Page;
            return e;
        }
        if (name.compare(QLatin1String("Pages"), Qt::CaseInsensitive) == 0) {
            e.op = Expr::Op::Pages;
            return e;
        }
        e.op = Expr::Op::Field;
        e.text = name;
        return e;
    }

    // The arguments are parsed before the name is looked at, so a syntax error inside them is
    // reported ahead of an unknown function or a wrong count.
    Expr call(const QString &name) {
        next(); // (
        std::vector<Expr> args;
        if (!isSymbol(")")) {
            args.push_back(comparison());
            while (isSymbol(",")) {
                next();
                args.push_back(comparison());
            }
        }
        expect(")");
        Expr e;
        const QString lower = name.toLower();
        if (lower == QLatin1String("if")) {
            if (args.size() != 3)
                fail(QStringLiteral("if() takes a condition and two values"));
            e.op = Expr::Op::If;
            e.args = std::move(args);
            return e;
        }
        if (lower == QLatin1String("date") || lower == QLatin1String("hour")) {
            if (args.size() != 1)
                fail(QStringLiteral("%1() takes one value").arg(lower));
            e.op = lower == QLatin1String("date") ? Expr::Op::Day : Expr::Op::Hour;
            e.args = std::move(args);
            return e;
        }
        static const QHash<QString, Aggregate> aggregates = {
            {QStringLiteral("sum"), Aggregate::Sum},         {QStringLiteral("count"), Aggregate::Count},
            {QStringLiteral("distinct"), Aggregate::Distinct}, {QStringLiteral("avg"), Aggregate::Avg},
            {QStringLiteral("min"), Aggregate::Min},         {QStringLiteral("max"), Aggregate::Max},
            {QStringLiteral("runsum"), Aggregate::RunSum},   {QStringLiteral("percent"), Aggregate::Percent}};
        const auto it = aggregates.constFind(lower);
        if (it == aggregates.constEnd())
            fail(QStringLiteral("unknown function '%1'").arg(name));
        // This count is what lets aggregate() use its argument without a check: count() has none,
        // the others exactly one.
        const qsizetype wanted = *it == Aggregate::Count ? 0 : 1;
        if (args.size() != size_t(wanted))
            fail(wanted ? QStringLiteral("%1() takes one value").arg(lower)
                        : QStringLiteral("count() takes no value"));
        // An aggregate's argument is evaluated row by row, where a nested range has no meaning.
        // sum(tutar) / count() passes, since neither stands inside the other.
        for (const Expr &a : args)
            if (a.usesAggregate())
                fail(QStringLiteral("an aggregate inside %1()").arg(lower));
        e.op = Expr::Op::Aggregate;
        e.aggregate = *it;
        e.args = std::move(args);
        return e;
    }

    QString s_;
    qsizetype pos_ = 0;
    Token tok_;
};

} // namespace

Expr parseExpression(const QString &text) {
    // Caught here for a clearer message than the parser's "unexpected end".
    if (text.trimmed().isEmpty())
        throw ExpressionError(QStringLiteral("empty expression"));
    return Parser(text).parseAll();
}

// Splits the text into parts in reading order, each holding either a literal or an expression.
// "Masa [masa] TL" gives "Masa ", the field masa and " TL". A "]" outside brackets is plain text.
QList<TextPart> parseTextTemplate(const QString &text) {
    QList<TextPart> parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // The closing bracket is the first one outside a quoted text.
        qsizetype j = i + 1;
        // A doubled quote flips this twice and leaves it as it was, so 'a'']' is still seen as one
        // quoted text and its bracket does not end the expression.
        bool quoted = false;
        while (j < text.size() && (quoted || text[j] != QLatin1Char(']'))) {
            if (text[j] == QLatin1Char('\''))
                quoted = !quoted;
            ++j;
        }
        if (j >= text.size())
            throw ExpressionError(QStringLiteral("unclosed '[' in \"%1\"").arg(text));
        // The literal collected so far goes in before the expression to keep the order, and no
        // empty part is added between adjacent expressions.
        if (!literal.isEmpty())
            parts.append({literal, std::nullopt});
        literal.clear();
        parts.append({QString(), parseExpression(text.mid(i + 1, j - i - 1))});
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts.append({literal, std::nullopt});
    return parts;
}

// Must run before evaluate(), and again whenever the data changes, since it overwrites the earlier
// column and set. A plain field stores just its column index, so the scope it is evaluated in must
// use the same row set as `current`.
void bind(Expr &expr, const DataSet *current, const QString &currentName, const DataSets &data,
          const QString &source) {
    for (Expr &a : expr.args)
        bind(a, current, currentName, data, source);
    if (expr.op == Expr::Op::Field) {
        if (!current)
            throw TemplateError(QStringLiteral("%1: field \"%2\" stands outside any row set")
                                    .arg(source, expr.text));
        expr.column = current->column(expr.text);
        if (expr.column < 0)
            throw TemplateError(QStringLiteral("%1: field \"%2\" does not exist in row set \"%3\"")
                                    .arg(source, expr.text, currentName));
    } else if (expr.op == Expr::Op::SetField) {
        // Points into `data`, which must therefore outlive the evaluation and stay unchanged
        // during it.
        expr.set = data.find(expr.setName);
        if (!expr.set)
            throw TemplateError(QStringLiteral("%1: row set \"%2\" does not exist (in \"%2.%3\")")
                                    .arg(source, expr.setName, expr.text));
        expr.column = expr.set->column(expr.text);
        if (expr.column < 0)
            throw TemplateError(QStringLiteral("%1: field \"%2\" does not exist in row set \"%3\"")
                                    .arg(source, expr.text, expr.setName));
    }
}

namespace {

// Gives Null for no row set, for row -1, for a row past the end and for a row shorter than its
// columns. This is how a field of another, empty row set comes out Null. The column must already
// be bound.
Value cellOf(const DataSet *set, int row, int column) {
    if (!set || row < 0 || row >= set->rows.size())
        return {};
    const QVariantList &r = set->rows.at(row);
    return column < r.size() ? Value::fromVariant(r.at(column)) : Value();
}

// A number of the expression at one row; a plain field skips building a Value.
Decimal numberAt(const Expr &e, const EvalScope &scope, int row) {
    // The shortcut indexes directly, without the range tests of cellOf(), so callers must pass row
    // numbers of the scope's own set.
    if (e.op == Expr::Op::Field && scope.set && row >= 0) {
        const QVariant &v = scope.set->rows.at(row).at(e.column);
        switch (v.metaType().id()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return Decimal(v.toLongLong());
        case QMetaType::Double:
            return Decimal::fromDouble(v.toDouble()).value_or(Decimal());
        default:
            return Decimal::fromVariantOr(v);
        }
    }
    // Other expressions go through evaluate() on a copy of the scope that differs only in its row;
    // whatever is not a number counts as 0.
    EvalScope one = scope;
    one.row = row;
    return evaluate(e, one).numberOrZero();
}

Decimal sumOver(const Expr &e, const EvalScope &scope, std::span<const int> rows) {
    Decimal total;
    for (int r : rows)
        total += numberAt(e, scope, r);
    return total;
}

Value aggregate(const Expr &e, const EvalScope &scope) {
    // Null for count() alone; call() has made sure of that.
    const Expr *arg = e.args.empty() ? nullptr : &e.args.front();
    switch (e.aggregate) {
    case Aggregate::Count:
        return Value::ofNumber(Decimal(qint64(scope.rows.size())));
    case Aggregate::Sum:
        return Value::ofNumber(sumOver(*arg, scope, scope.rows));
    case Aggregate::Avg: {
        // An empty range has no average, so the result is Null rather than a division by zero.
        // Otherwise the divisor is the number of rows, whether or not each one has a value.
        if (scope.rows.empty())
            return {};
        return Value::ofNumber(sumOver(*arg, scope, scope.rows) / Decimal(qint64(scope.rows.size())));
    }
    // Counts different key() values and skips Null: 3, 3, Null, 5 gives 2. The number 5 and the
    // text "5" count as two.
    case Aggregate::Distinct: {
        QSet<QString> seen;
        EvalScope one = scope;
        const std::span<const int> rows = scope.rows;
        for (int r : rows) {
            one.row = r;
            const Value v = evaluate(*arg, one);
            if (!v.isNull())
                seen.insert(v.key());
        }
        return Value::ofNumber(Decimal(qint64(seen.size())));
    }
    // Nulls are skipped, so a range without values gives Null. Among equal values the first is
    // kept, because only a strictly better one replaces it.
    case Aggregate::Min:
    case Aggregate::Max: {
        Value best;
        EvalScope one = scope;
        const std::span<const int> rows = scope.rows;
        for (int r : rows) {
            one.row = r;
            Value v = evaluate(*arg, one);
            if (v.isNull())
                continue;
            const int c = best.isNull() ? 0 : compareValues(v, best);
            if (best.isNull() || (e.aggregate == Aggregate::Min ? c < 0 : c > 0))
                best = std::move(v);
        }
        return best;
    }
    // On detail rows 10, 20, 5 this gives 10, 30, 35; outside them a whole range is added at once.
    // Each evaluation adds to the sum, so an expression must be evaluated once per row. The sum is
    // found by the node's address, so the tree must not be moved or copied between rows.
    case Aggregate::RunSum: {
        const Decimal here = scope.rowLevel ? numberAt(*arg, scope, scope.row)
                                            : sumOver(*arg, scope, scope.rows);
        if (!scope.running)
            return Value::ofNumber(here);
        Decimal &run = (*scope.running)[&e];
        run += here;
        return Value::ofNumber(run);
    }
    // The row's or range's share of the whole table: 25 of 200 gives 25 * 100 / 200 = 12.5. The
    // total is computed on first use and then kept under the expression alone, so `totals` must
    // not be carried over to another table.
    case Aggregate::Percent: {
        Decimal total;
        if (scope.totals && scope.totals->contains(&e)) {
            total = scope.totals->value(&e);
        } else {
            total = sumOver(*arg, scope, scope.table);
            if (scope.totals)
                scope.totals->insert(&e, total);
        }
        const Decimal here = scope.rowLevel ? numberAt(*arg, scope, scope.row)
                                            : sumOver(*arg, scope, scope.rows);
        // With a zero total the share is 0, unlike plain division, which gives Null.
        if (total.isZero())
            return Value::ofNumber(Decimal());
        return Value::ofNumber(here * Decimal(100) / total);
    }
    }
    return {};
}

// Numeric text is judged as a number, so '0' is false while any other text that is not empty is
// true. Null is false.
bool truth(const Value &v) {
    if (v.isNull())
        return false;
    if (const auto n = v.toNumber())
        return !n->isZero();
    return v.kind == Value::Kind::DateTime ? v.when.isValid() : !v.text.isEmpty();
}

} // namespace

Value evaluate(const Expr &e, const EvalScope &scope) {
    switch (e.op) {
    case Expr::Op::Number: return Value::ofNumber(e.number);
    case Expr::Op::Text: return Value::ofText(e.text);
    case Expr::Op::Field: return cellOf(scope.set, scope.row, e.column);
    // A field of another row set is read from its first row, whatever the current row is.
    case Expr::Op::SetField: return cellOf(e.set, 0, e.column);
    case Expr::Op::Page: return Value::ofNumber(Decimal(scope.page));
    case Expr::Op::Pages: return Value::ofNumber(Decimal(scope.pages));
    case Expr::Op::Neg: {
        const Value v = evaluate(e.args[0], scope);
        // Null stays Null here, while the binary operators below take it as 0.
        return v.isNull() ? v : Value::ofNumber(-v.numberOrZero());
    }
    // Texts that read as numbers are added: '2' + '3' is 5. One text that does not is enough to
    // join both sides: 'Masa ' + 5 is "Masa 5".
    case Expr::Op::Add: {
        const Value a = evaluate(e.args[0], scope), b = evaluate(e.args[1], scope);
        const auto x = a.toNumber(), y = b.toNumber();
        // Texts join: 'Masa ' + masa.
        if ((a.kind == Value::Kind::Text && !x) || (b.kind == Value::Kind::Text && !y))
            return Value::ofText((a.kind == Value::Kind::Text ? a.text : a.number.plainText()) +
                                 (b.kind == Value::Kind::Text ? b.text : b.number.plainText()));
        return Value::ofNumber(a.numberOrZero() + b.numberOrZero());
    }
    case Expr::Op::Sub:
        return Value::ofNumber(evaluate(e.args[0], scope).numberOrZero() -
                               evaluate(e.args[1], scope).numberOrZero());
    case Expr::Op::Mul:
        return Value::ofNumber(evaluate(e.args[0], scope).numberOrZero() *
                               evaluate(e.args[1], scope).numberOrZero());
    case Expr::Op::Div: {
        // A Null or non-numeric divisor also counts as zero and so gives Null.
        const Decimal d = evaluate(e.args[1], scope).numberOrZero();
        // A share of nothing is empty rather than an error that ends the report.
        if (d.isZero())
            return {};
        return Value::ofNumber(evaluate(e.args[0], scope).numberOrZero() / d);
    }
    case Expr::Op::Eq:
    case Expr::Op::Ne:
    case Expr::Op::Lt:
    case Expr::Op::Gt:
    case Expr::Op::Le:
    case Expr::Op::Ge: {
        const Value a = evaluate(e.args[0], scope), b = evaluate(e.args[1], scope);
        int c;
        // NULL compares as 0 or as an empty text, as it prints.
        if (a.isNull() && b.isNull())
            c = 0;
        else if (a.isNull() || b.isNull()) {
            // Substitutes 0 or an empty text to suit the other side, since compareValues() puts
            // Null before everything. Thus Null = 0 and Null > -1 both hold here, though sorting
            // places Null ahead of -1.
            const Value &other = a.isNull() ? b : a;
            const Value blank = other.toNumber() ? Value::ofNumber(Decimal()) : Value::ofText({});
            c = a.isNull() ? compareValues(blank, b) : compareValues(a, blank);
        } else
            c = compareValues(a, b);
        bool r = false;
        switch (e.op) {
        case Expr::Op::Eq: r = c == 0; break;
        case Expr::Op::Ne: r = c != 0; break;
        case Expr::Op::Lt: r = c < 0; break;
        case Expr::Op::Gt: r = c > 0; break;
        case Expr::Op::Le: r = c <= 0; break;
        default: r = c >= 0; break;
        }
        // The result is a number, so comparisons can be summed: sum(masa = 5) counts the matching
        // rows.
        return Value::ofNumber(Decimal(r ? 1 : 0));
    }
    case Expr::Op::If:
        // Only the chosen branch is evaluated, so a runsum() in the other one does not advance.
        return truth(evaluate(e.args[0], scope)) ? evaluate(e.args[1], scope)
                                                 : evaluate(e.args[2], scope);
    case Expr::Op::Day:
    case Expr::Op::Hour: {
        const Value v = evaluate(e.args[0], scope);
        // Texts are parsed because a database may hand its dates over as text. Numbers and Null
        // have no date and lead to Null.
        const QDateTime t = v.kind == Value::Kind::DateTime ? v.when
                            : v.kind == Value::Kind::Text   ? wallClock(v.text)
                                                            : QDateTime();
        if (!t.isValid())
            return {};
        // 14:37 becomes the text "14:00", so grouping by it puts all rows of that hour together.
        if (e.op == Expr::Op::Hour) // "HH:00" sorts as the hours do
            return Value::ofText(t.toString(QStringLiteral("HH:00")));
        Value day;
        day.kind = Value::Kind::DateTime;
        day.when = QDateTime(t.date(), QTime(0, 0));
        return day;
    }
    case Expr::Op::Aggregate: return aggregate(e, scope);
    }
    return {};
}

} // namespace kavrano::reports
