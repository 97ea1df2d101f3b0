/*
 * Turns values into text, and reads a report template from XML into a TemplateModel. Reader walks
 * the XML once, forwards only: each element method reads its attributes and then consumes
 * everything up to its own end tag, which the loop in children() relies on. Data set names are
 * gathered in names_ on the way and become dataNames at the end. A fault stops the reading with a
 * TemplateError that names the source and the line. Template wraps the finished model as shared
 * and constant, so copies of a Template share one model.
 */
#include "reports/report_template.h"

#include "common/database.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace kavrano::reports {

// The format picks the conversion; only without one does the kind of the value decide. A value
// that does not fit its format is not an error: text is returned unchanged and other kinds give an
// empty string, so a text "yok" that yields no number still prints as "yok" under a money format.
QString formatValue(const Value &value, Format format) {
    if (value.isNull())
        return {};
    const QLocale locale;
    // Text goes through wallClock, so a date that arrives as text can still take a date format; a
    // number gives an invalid time.
    auto when = [&]() -> QDateTime {
        if (value.kind == Value::Kind::DateTime)
            return value.when;
        return value.kind == Value::Kind::Text ? wallClock(value.text) : QDateTime();
    };
    switch (format) {
    case Format::Money:
    case Format::Percent:
    case Format::Quantity:
    case Format::Integer: {
        const auto n = value.toNumber();
        if (!n)
            return value.kind == Value::Kind::Text ? value.text : QString();
        switch (format) {
        case Format::Money: return n->amountText(locale);
        case Format::Percent: return n->percentText(locale);
        case Format::Quantity: return n->format(u"#,##0.###", locale);
        default: return n->format(u"#,##0", locale);
        }
    }
    case Format::Date:
    case Format::DateTime:
    case Format::Time: {
        const QDateTime t = when();
        if (!t.isValid())
            return value.kind == Value::Kind::Text ? value.text : QString();
        return t.toString(format == Format::Date       ? QStringLiteral("dd.MM.yyyy")
                          : format == Format::DateTime ? QStringLiteral("dd.MM.yyyy HH:mm")
                                                       : QStringLiteral("HH:mm"));
    }
    case Format::None:
        break;
    }
    switch (value.kind) {
    case Value::Kind::Number: return value.number.plainText(locale);
    case Value::Kind::DateTime:
        // A time of exactly midnight is taken as a date without a time and prints the day alone;
        // 00:00:01 already prints date and time in full.
        return value.when.time() == QTime(0, 0) ? value.when.toString(QStringLiteral("dd.MM.yyyy"))
                                                : value.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    default: return value.text;
    }
}

// Follows formatValue case by case, but with the C locale for numbers that have a format, patterns
// without thousands separators, and dates written year first, an order in which text also sorts by
// time.
QString rawValue(const Value &value, Format format) {
    if (value.isNull())
        return {};
    const QLocale c = QLocale::c();
    switch (format) {
    case Format::Money:
    case Format::Percent:
    case Format::Quantity:
    case Format::Integer: {
        const auto n = value.toNumber();
        if (!n)
            return value.kind == Value::Kind::Text ? value.text : QString();
        const int places = format == Format::Quantity ? 3 : format == Format::Integer ? 0 : 2;
        // Money and percent are rounded to two places and written with two, so 1234.5 becomes
        // 1234.50, and an integer is rounded to none. A quantity is not rounded first; its pattern
        // leaves up to three decimals.
        return format == Format::Quantity ? n->format(u"0.###", c)
                                          : n->round(places).format(places ? u"0.00" : u"0", c);
    }
    case Format::Date:
    case Format::DateTime:
    case Format::Time: {
        const QDateTime t = value.kind == Value::Kind::DateTime ? value.when
                            : value.kind == Value::Kind::Text  ? wallClock(value.text)
                                                                : QDateTime();
        if (!t.isValid())
            return value.kind == Value::Kind::Text ? value.text : QString();
        return t.toString(format == Format::Date       ? QStringLiteral("yyyy-MM-dd")
                          : format == Format::DateTime ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                       : QStringLiteral("HH:mm"));
    }
    case Format::None:
        break;
    }
    switch (value.kind) {
    case Value::Kind::Number: return value.number.plainText();
    // Unlike in formatValue, midnight keeps its 00:00:00, so values of one column have the same
    // shape.
    case Value::Kind::DateTime: return value.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return value.text;
    }
}

namespace {

// Serves one document: the stream is not rewound, and names_ and sawRoot_ keep what a first read()
// left in them.
class Reader {
public:
    Reader(const QByteArray &xml, const QString &source) : xml_(xml), source_(source) {}

    std::shared_ptr<TemplateModel> read() {
        auto model = std::make_shared<TemplateModel>();
        model->source = source_;
        // Skips the declaration, comments and whatever else precedes the root. readReport consumes
        // the root to its end tag, so the loop is left at once.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement()) {
                if (xml_.name() != QLatin1String("report"))
                    fail(QStringLiteral("the root element must be <report>, not <%1>").arg(xml_.name()));
                readReport(*model);
                break;
            }
        }
        // Reads on past the root's end tag, because a fault after it, such as a second root
        // element, only shows once the stream is read to its end.
        while (!xml_.atEnd() && !xml_.hasError())
            xml_.readNext();
        if (xml_.hasError())
            fail(xml_.errorString());
        if (!sawRoot_)
            fail(QStringLiteral("no <report> element"));
        // Sets come in order of first mention, and names differing only in case count as one:
        // Kasa, stok, KASA gives Kasa, stok.
        for (const QString &name : std::as_const(names_))
            if (!model->dataNames.contains(name, Qt::CaseInsensitive))
                model->dataNames << name;
        return model;
    }

private:
    [[noreturn]] void fail(const QString &why) const { failAt(int(xml_.lineNumber()), why); }
    // Takes the line separately for faults found after the reader has moved on, such as a bad
    // expression in a text that spans lines. The message reads source:line: reason.
    [[noreturn]] void failAt(int line, const QString &why) const {
        throw TemplateError(QStringLiteral("%1:%2: %3").arg(source_).arg(line).arg(why));
    }

    // Refuses attributes outside the list, so a misspelt one is reported instead of being silently
    // ignored. Must run while the reader still stands on the start tag; names match in exact case.
    void allow(std::initializer_list<const char *> names) {
        for (const QXmlStreamAttribute &a : xml_.attributes()) {
            bool known = false;
            for (const char *n : names)
                known = known || a.name() == QLatin1String(n);
            if (!known)
                fail(QStringLiteral("<%1> has no attribute \"%2\"").arg(xml_.name(), a.name()));
        }
    }
    // The fallback replaces a missing attribute only; one that is present but empty comes back
    // empty.
    QString attr(const char *name, const QString &fallback = {}) const {
        const auto a = xml_.attributes();
        return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : fallback;
    }
    QString required(const char *name) {
        const QString v = attr(name);
        if (v.trimmed().isEmpty())
            fail(QStringLiteral("<%1> needs the attribute \"%2\"").arg(xml_.name(), QLatin1String(name)));
        return v;
    }
    double number(const char *name, double fallback) {
        const QString v = attr(name);
        if (v.isEmpty())
            return fallback;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || d < 0)
            fail(QStringLiteral("\"%1\" of <%2> is not a number of millimetres: \"%3\"")
                     .arg(QLatin1String(name), xml_.name(), v));
        return d;
    }
    int whole(const char *name, int fallback) {
        const QString v = attr(name);
        if (v.isEmpty())
            return fallback;
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok || n < 0)
            fail(QStringLiteral("\"%1\" of <%2> is not a whole number: \"%3\"")
                     .arg(QLatin1String(name), xml_.name(), v));
        return n;
    }
    template <typename T>
    T choice(const char *name, const QList<std::pair<const char *, T>> &choices, T fallback) {
        // Matches without regard to case after trimming and returns the paired value; a blank
        // attribute gives the fallback. When nothing matches, the error lists the permitted words.
        const QString v = attr(name).trimmed();
        if (v.isEmpty())
            return fallback;
        for (const auto &[text, value] : choices)
            if (v.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
                return value;
        QStringList known;
        for (const auto &c : choices)
            known << QLatin1String(c.first);
        fail(QStringLiteral("\"%1\" of <%2> is \"%3\"; it may be %4")
                 .arg(QLatin1String(name), xml_.name(), v, known.join(QStringLiteral(", "))));
    }
    TextStyle style() {
        return choice<TextStyle>("style", {{"normal", TextStyle::Normal}, {"bold", TextStyle::Bold},
                                           {"title", TextStyle::Title}, {"small", TextStyle::Small}},
                                 TextStyle::Normal);
    }
    // An empty optional means the attribute was not given. Cells keep that difference, while text
    // lines, fields and columns settle for a default at once.
    std::optional<Align> align() {
        if (attr("align").isEmpty())
            return std::nullopt;
        return choice<Align>("align", {{"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}},
                             Align::Left);
    }
    // Also optional, so that a cell's explicit "none" can be told from no format at all.
    std::optional<Format> format() {
        if (attr("format").isEmpty())
            return std::nullopt;
        return choice<Format>("format",
                              {{"money", Format::Money}, {"percent", Format::Percent},
                               {"quantity", Format::Quantity}, {"integer", Format::Integer},
                               {"date", Format::Date}, {"datetime", Format::DateTime},
                               {"time", Format::Time}, {"none", Format::None}},
                              Format::None);
    }
    // Walks the whole tree, since a reference to a set may sit deep inside the arguments. It makes
    // a set that only an expression mentions appear in dataNames as well.
    void collectSets(const Expr &e) {
        if (e.op == Expr::Op::SetField)
            names_ << e.setName;
        for (const Expr &a : e.args)
            collectSets(a);
    }
    // Turns a parse error into a TemplateError at the element's line, which the caller notes
    // before reading on.
    Expr expression(const QString &text, int line) {
        try {
            Expr e = parseExpression(text);
            collectSets(e);
            return e;
        } catch (const ExpressionError &e) {
            failAt(line, e.message());
        }
    }
    QList<TextPart> textParts(const QString &text, int line) {
        try {
            QList<TextPart> parts = parseTextTemplate(text);
            for (const TextPart &p : parts)
                if (p.expr)
                    collectSets(*p.expr);
            return parts;
        } catch (const ExpressionError &e) {
            failAt(line, e.message());
        }
    }
    QString dataName(const char *attribute = "data") {
        const QString name = required(attribute).trimmed();
        names_ << name;
        return name;
    }
    // The text of an element that holds only text.
    QString elementText() {
        const QString name = xml_.name().toString();
        QString text;
        // A comment can split the text into several tokens, so the pieces are appended until the
        // end tag. On broken XML atEnd() turns true and the partial text is returned; children(),
        // further up, then reports the reader's error.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isCharacters())
                text += xml_.text();
            else if (xml_.isStartElement())
                fail(QStringLiteral("<%1> cannot stand inside <%2>").arg(xml_.name(), name));
            else if (xml_.isEndElement())
                break;
        }
        return text.trimmed();
    }
    [[noreturn]] void unknown(const QString &parent) {
        fail(QStringLiteral("unknown element <%1> in <%2>").arg(xml_.name(), parent));
    }
    // Iterates the child elements of the current one; text between them must be blank.
    template <typename F>
    void children(F &&onChild) {
        const QString name = xml_.name().toString();
        while (!xml_.atEnd()) {
            xml_.readNext();
            // onChild must consume its element up to the end tag. Were it to stop earlier, the
            // child's end tag would be taken for the parent's and the rest of the parent would be
            // read at the wrong level.
            if (xml_.isStartElement())
                onChild(xml_.name().toString());
            else if (xml_.isEndElement())
                return;
            else if (xml_.isCharacters() && !xml_.isWhitespace())
                fail(QStringLiteral("text \"%1\" outside an element in <%2>")
                         .arg(xml_.text().trimmed(), name));
        }
        // The loop ran out without an end tag, so the document is cut short or malformed.
        if (xml_.hasError())
            fail(xml_.errorString());
    }
    // Also moves the reader past the end tag, so an empty element needs this call even though it
    // has no content to read.
    void noChildren() {
        children([&](const QString &) { fail(QStringLiteral("<%1> takes no elements").arg(xml_.name())); });
    }

    TextLine textLine() {
        allow({"style", "align", "format"});
        TextLine t;
        // Line and attributes are taken first; elementText moves the reader to the end tag, where
        // the attributes are gone.
        t.line = int(xml_.lineNumber());
        t.style = style();
        t.align = align().value_or(Align::Left);
        t.format = format().value_or(Format::None);
        t.parts = textParts(elementText(), t.line);
        return t;
    }
    QList<TextLine> textLines(const QString &parent) {
        QList<TextLine> lines;
        children([&](const QString &child) {
            if (child != QLatin1String("text"))
                unknown(parent);
            lines << textLine();
        });
        return lines;
    }
    Band band(const QString &parent) {
        allow({});
        Band b;
        // Tells a band that is written but empty from one that was left out.
        b.present = true;
        // Text lines and cells go into separate lists, so their order relative to each other is
        // not kept. Column names are not checked here, as a group's bands are read before the
        // table's columns; table() does it at the end.
        children([&](const QString &child) {
            if (child == QLatin1String("text")) {
                b.lines << textLine();
            } else if (child == QLatin1String("cell")) {
                allow({"column", "format", "align", "style"});
                Cell c;
                c.line = int(xml_.lineNumber());
                c.column = required("column").trimmed();
                c.format = format();
                c.align = align();
                c.style = style();
                c.parts = textParts(elementText(), c.line);
                b.cells << c;
            } else {
                unknown(parent);
            }
        });
        return b;
    }
    Field field() {
        allow({"x", "y", "width", "value", "format", "align", "style"});
        Field f;
        const int line = int(xml_.lineNumber());
        f.x = number("x", 0);
        f.y = number("y", 0);
        f.width = number("width", 0);
        f.value = expression(required("value"), line);
        f.format = format().value_or(Format::None);
        f.align = align().value_or(Align::Left);
        f.style = style();
        noChildren();
        return f;
    }

    void readReport(TemplateModel &m) {
        sawRoot_ = true;
        allow({"title", "page", "orientation", "margin"});
        m.title = attr("title");
        const QString page = attr("page", QStringLiteral("A4")).trimmed();
        QSizeF size;
        if (page.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
            size = {210, 297};
        else if (page.compare(QLatin1String("A5"), Qt::CaseInsensitive) == 0)
            size = {148, 210};
        else if (page.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
            size = {215.9, 279.4};
        else {
            // A custom size in millimetres, with a dot for decimals: "80x200" gives 80 wide and
            // 200 high. The pattern admits zero, so both sides are tested as well.
            static const QRegularExpression wxh(QStringLiteral("^(\\d+(?:\\.\\d+)?)[xX](\\d+(?:\\.\\d+)?)$"));
            const auto match = wxh.match(page);
            if (!match.hasMatch() || match.captured(1).toDouble() <= 0 || match.captured(2).toDouble() <= 0)
                fail(QStringLiteral("page \"%1\" is not A4, A5, Letter or WIDTHxHEIGHT").arg(page));
            size = {match.captured(1).toDouble(), match.captured(2).toDouble()};
        }
        const bool landscape = choice<bool>("orientation", {{"portrait", false}, {"landscape", true}}, false);
        // Turning swaps the sides of custom sizes too: A4 becomes 297 by 210, and 80x200 becomes
        // 200 by 80.
        m.pageSize = landscape ? size.transposed() : size;
        m.margin = number("margin", 10);
        // Tested on the turned page against its shorter side: on A5, 148 wide, a margin of 74 is
        // refused and 73 leaves 2 millimetres.
        if (2 * m.margin >= std::min(m.pageSize.width(), m.pageSize.height()))
            fail(QStringLiteral("the margin leaves no room on the page"));
        children([&](const QString &child) {
            const int line = int(xml_.lineNumber());
            if (child == QLatin1String("page-header")) {
                allow({});
                m.pageHeader = textLines(child);
            } else if (child == QLatin1String("page-footer")) {
                allow({});
                m.pageFooter = textLines(child);
            } else if (child == QLatin1String("title")) {
                allow({});
                m.titleLines = textLines(child);
            } else {
                // The other known elements go into the body, which keeps them in the order of the
                // document.
                Element e;
                e.line = line;
                if (child == QLatin1String("text")) {
                    e.kind = Element::Kind::Text;
                    e.text = textLine();
                } else if (child == QLatin1String("block")) {
                    allow({"data"});
                    e.kind = Element::Kind::Block;
                    e.data = dataName();
                    e.lines = textLines(child);
                } else if (child == QLatin1String("table")) {
                    e.kind = Element::Kind::Table;
                    e.table.push_back(table(false));
                } else if (child == QLatin1String("chart")) {
                    e.kind = Element::Kind::Chart;
                    e.chart.push_back(chart());
                } else if (child == QLatin1String("form")) {
                    e.kind = Element::Kind::Form;
                    e.form.push_back(form());
                } else if (child == QLatin1String("space")) {
                    allow({"height"});
                    e.kind = Element::Kind::Space;
                    e.height = number("height", 5);
                    noChildren();
                } else if (child == QLatin1String("page-break")) {
                    allow({});
                    e.kind = Element::Kind::PageBreak;
                    noChildren();
                } else {
                    unknown(QStringLiteral("report"));
                }
                m.body << e;
            }
        });
    }

    // Reads a table or, with isDetail, the detail inside one. Only the outer table may have
    // groups, a sort and a detail of its own, so nesting stops at one level and the recursion with
    // it.
    Table table(bool isDetail) {
        Table t;
        t.line = int(xml_.lineNumber());
        if (isDetail) {
            allow({"data", "link"});
            const QString link = required("link");
            // Exactly two non-blank sides are needed: "fisno = id" gives linkField fisno and
            // masterField id, while "a=b=c" splits into three and is refused.
            const QStringList sides = link.split(QLatin1Char('='));
            if (sides.size() != 2 || sides[0].trimmed().isEmpty() || sides[1].trimmed().isEmpty())
                fail(QStringLiteral("link \"%1\" is not FIELD=MASTERFIELD").arg(link));
            t.linkField = sides[0].trimmed();
            t.masterField = sides[1].trimmed();
        } else {
            allow({"data", "sort", "details"});
            t.hideDetails = choice<bool>("details", {{"show", false}, {"hide", true}}, false);
            const QString sort = attr("sort");
            for (const QString &piece : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                SortKey key;
                QString text = piece.trimmed();
                // White space is required before the word, so a field that is itself called desc
                // survives. In "tutar desc" the match is five characters long, and chop removes
                // them to leave "tutar".
                static const QRegularExpression desc(QStringLiteral("\\s+desc$"),
                                                     QRegularExpression::CaseInsensitiveOption);
                if (const auto match = desc.match(text); match.hasMatch()) {
                    key.descending = true;
                    text.chop(match.capturedLength());
                }
                key.expr = expression(text, t.line);
                if (key.expr.usesAggregate())
                    fail(QStringLiteral("sort \"%1\" holds an aggregate").arg(piece.trimmed()));
                t.sort << key;
            }
        }
        t.data = dataName();
        bool sawColumn = false;
        const QString self = isDetail ? QStringLiteral("detail") : QStringLiteral("table");
        children([&](const QString &child) {
            if (child == QLatin1String("group") && !isDetail) {
                if (sawColumn)
                    fail(QStringLiteral("<group> must come before the columns"));
                t.groups << group();
            } else if (child == QLatin1String("column")) {
                sawColumn = true;
                allow({"name", "caption", "width", "value", "format", "align"});
                Column c;
                const int line = int(xml_.lineNumber());
                c.name = attr("name").trimmed();
                c.caption = attr("caption");
                c.width = number("width", 0);
                if (!attr("value").trimmed().isEmpty())
                    c.value = expression(attr("value"), line);
                c.format = format().value_or(Format::None);
                c.align = align().value_or(Align::Left);
                noChildren();
                t.columns << c;
            } else if (child == QLatin1String("summary")) {
                t.summary = band(child);
            } else if (child == QLatin1String("detail") && !isDetail) {
                // detail is a list because a Table cannot hold a Table by value; this test keeps
                // it to one entry.
                if (!t.detail.empty())
                    fail(QStringLiteral("a table holds one <detail>"));
                t.detail.push_back(table(true));
            } else {
                unknown(self);
            }
        });
        // Runs only after the children, when the columns are all known. Names match without regard
        // to case, and a cell's column cannot be blank, so it never matches a column without a
        // name. The detail has already checked its own cells in its own call.
        auto checkCells = [&](const Band &b, int fallbackLine) {
            for (const Cell &c : b.cells) {
                bool found = false;
                for (const Column &col : t.columns)
                    found = found || col.name.compare(c.column, Qt::CaseInsensitive) == 0;
                if (!found)
                    failAt(c.line ? c.line : fallbackLine,
                           QStringLiteral("<cell> names the column \"%1\", which the table does not have")
                               .arg(c.column));
            }
        };
        for (const Group &g : std::as_const(t.groups)) {
            checkCells(g.header, t.line);
            checkCells(g.footer, t.line);
        }
        checkCells(t.summary, t.line);
        return t;
    }

    Group group() {
        allow({"by", "order", "page-break"});
        Group g;
        const int line = int(xml_.lineNumber());
        g.by = expression(required("by"), line);
        // Rows are put into groups by this value, so it has to exist for a single row before
        // totals can be formed.
        if (g.by.usesAggregate())
            fail(QStringLiteral("a group cannot be by an aggregate"));
        g.pageBreakAfter = choice<bool>("page-break", {{"after", true}, {"none", false}}, false);
        // "key desc" loses its last five characters and is then compared as "key"; "tutar desc"
        // leaves "tutar", which is neither keyword and is parsed as an expression. An aggregate is
        // not refused here, unlike in by.
        QString order = attr("order", QStringLiteral("key")).trimmed();
        static const QRegularExpression desc(QStringLiteral("\\s+desc$"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression asc(QStringLiteral("\\s+asc$"), QRegularExpression::CaseInsensitiveOption);
        if (const auto m = desc.match(order); m.hasMatch()) {
            g.order.descending = true;
            order.chop(m.capturedLength());
        } else if (const auto m2 = asc.match(order); m2.hasMatch()) {
            order.chop(m2.capturedLength());
        }
        if (order.compare(QLatin1String("key"), Qt::CaseInsensitive) == 0)
            g.order.kind = GroupOrder::Key;
        else if (order.compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
            g.order.kind = GroupOrder::Data;
        else {
            g.order.kind = GroupOrder::Expression;
            g.order.expr = expression(order, line);
        }
        children([&](const QString &child) {
            if (child == QLatin1String("header"))
                g.header = band(child);
            else if (child == QLatin1String("footer"))
                g.footer = band(child);
            else
                unknown(QStringLiteral("group"));
        });
        return g;
    }

    Chart chart() {
        allow({"type", "data", "category", "value", "title", "order", "limit", "format", "height"});
        Chart c;
        c.line = int(xml_.lineNumber());
        c.kind = choice<ChartKind>("type", {{"bar", ChartKind::Bar}, {"pie", ChartKind::Pie}}, ChartKind::Bar);
        c.data = dataName();
        c.category = expression(required("category"), c.line);
        c.value = expression(required("value"), c.line);
        c.title = attr("title");
        // Here "value desc" is one of the listed words and is matched whole, so a second blank
        // between its parts is refused.
        c.order = choice<Chart::Order>("order",
                                       {{"value desc", Chart::Order::ValueDesc}, {"value", Chart::Order::Value},
                                        {"category", Chart::Order::Category}, {"data", Chart::Order::Data}},
                                       Chart::Order::ValueDesc);
        c.limit = whole("limit", 0);
        c.format = format().value_or(Format::None);
        c.height = number("height", 80);
        noChildren();
        return c;
    }

    Form form() {
        allow({"data", "height"});
        Form f;
        f.line = int(xml_.lineNumber());
        f.data = dataName();
        // The fallback of 0 makes a missing height fail the same test as a height of 0.
        f.height = number("height", 0);
        if (f.height <= 0)
            fail(QStringLiteral("<form> needs a height"));
        children([&](const QString &child) {
            if (child == QLatin1String("field")) {
                f.fields << field();
            } else if (child == QLatin1String("repeat")) {
                allow({"data", "y", "step", "rows"});
                Repeat r;
                r.data = dataName();
                r.y = number("y", 0);
                r.step = number("step", 5);
                // The fallback of 0 fails the test below, so rows must be given, while a missing
                // step becomes 5.
                r.rows = whole("rows", 0);
                if (r.rows <= 0 || r.step <= 0)
                    fail(QStringLiteral("<repeat> needs rows and a step above 0"));
                // This nested loop consumes the repeat's own end tag, so the outer loop goes on
                // with the next child of the form.
                children([&](const QString &inner) {
                    if (inner != QLatin1String("field"))
                        unknown(QStringLiteral("repeat"));
                    r.fields << field();
                });
                f.repeats << r;
            } else {
                unknown(QStringLiteral("form"));
            }
        });
        return f;
    }

    QXmlStreamReader xml_;
    QString source_;
    QStringList names_;
    bool sawRoot_ = false;
};

} // namespace

Template::Template() = default;
Template::Template(std::shared_ptr<const TemplateModel> model) : model_(std::move(model)) {}
// A default-constructed Template has no model; it answers with one shared empty model, so title()
// and dataNames() need no test of their own.
const TemplateModel &Template::model() const {
    static const TemplateModel empty;
    return model_ ? *model_ : empty;
}
QString Template::title() const { return model().title; }
QStringList Template::dataNames() const { return model().dataNames; }

Template parseTemplate(const QByteArray &xml, const QString &source) {
    return Template(Reader(xml, source).read());
}

Template loadTemplate(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
    // The path becomes the source, so messages about the XML point to the file and line.
    return parseTemplate(file.readAll(), path);
}

} // namespace kavrano::reports
