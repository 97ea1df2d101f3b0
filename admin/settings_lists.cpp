/*
 * Turns one description per list into everything done with it: the SELECT that reads it, the cell
 * checks, the INSERT or UPDATE that saves a row, and the delete. A save first converts the cells
 * without the database (writtenValues), then opens a transaction, compares the values with other
 * rows and tables (checkAgainstRows), writes, and reads the row back before committing. Written
 * values travel as binds named after their column's index, so the order of a description's columns
 * ties its parts together. Expected problems come back as refusals; an unknown list or a row that
 * cannot be read back throws.
 */
#include "admin/settings_lists.h"

#include "admin/printer_routes.h"
#include "common/database.h"
#include "common/turkish_text.h"

#include <QLocale>
#include <algorithm>
#include <limits>

namespace kavrano::admin {

namespace {

using C = ListColumn;

// The sold products: what the menu's product list and the favourites show.
constexpr char SoldProducts[] = "URUN = :on";

// Columns of the descriptions below.
ListColumn key(const char *name, const QString &caption) {
    // A Key column gets no place of its own in the SELECT and no bind in a save: readColumns and
    // writtenValues skip it, and rowOf fills its cell from the row's key.
    return {.name = name, .caption = caption, .kind = C::Key};
}
ListColumn text(const char *name, const QString &caption, int width, bool required = false) {
    // The kind stays at ListColumn's default, Text, so writtenValues trims the cell and holds it
    // to the width.
    return {.name = name, .caption = caption, .width = width, .required = required};
}
ListColumn shown(const char *name, const QString &caption, int width) {
    // With readOnly set, writtenValues makes no bind for the column, so it is left out of the
    // INSERT and UPDATE column lists whatever the cell holds.
    return {.name = name, .caption = caption, .width = width, .readOnly = true};
}
ListColumn choice(const char *name, const QString &caption, int width, Choices from) {
    // Choice columns made here are required, so an empty cell is refused in writtenValues, before
    // checkAgainstRows looks the value up in its source table.
    return {.name = name,
            .caption = caption,
            .kind = C::Choice,
            .width = width,
            .required = true,
            .choices = from};
}
ListColumn of(const char *name, const QString &caption, C::Kind kind, bool required = false) {
    // For the kinds without a width: numbers, flags and dates. Of these, writtenValues looks at
    // `required` for dates only, since an empty number becomes 0 and an unset flag false.
    return {.name = name, .caption = caption, .kind = kind, .required = required};
}

QList<ListDefinition> describeLists() {
    QList<ListDefinition> lists;
    // D_ID is not among the columns, so the pages get it only as ListRow::key. The list has no
    // unique column, so a save checks just the cells and the three choices.
    lists.append(
        {.id = ListId::Menus,
         .table = "Q_Admin_Second",
         .key = "D_ID",
         .columns = {choice("hall_name", QStringLiteral("Pos"), 50, Choices::Halls),
                     choice("GRUP", QStringLiteral("GRUP"), 30, Choices::Groups),
                     choice("DEPARTMENT", QStringLiteral("DEPARTMENT"), 20, Choices::Departments),
                     of("articel_id", QStringLiteral("Sıra"), C::Whole)},
         .order = "hall_name, D_ID",
         .remove = "DELETE FROM Q_Admin_Second WHERE D_ID = :key"});
    // Rows of the product table itself, so the list neither adds nor deletes and has no `remove`
    // statement. Only SIRA (index 2) is written: a save sets that one column from :c2 and leaves
    // GRUP and ADI as they are.
    lists.append({.id = ListId::MenuProducts,
                  .table = "Q_ITEMS",
                  .key = "URUN_ID",
                  .columns = {shown("GRUP", QStringLiteral("GRUP"), 30),
                              shown("ADI", QStringLiteral("Ürün Adı"), 100),
                              of("SIRA", QStringLiteral("SIRA"), C::Whole)},
                  .condition = SoldProducts,
                  .order = "SIRA, ADI, URUN_ID",
                  .canInsert = false,
                  .canDelete = false});
    // checkAgainstRows finds the path by the name PRNT_PATH; if the column is renamed here, the
    // name there must change with it.
    lists.append(
        {.id = ListId::PrinterRoutes,
         .table = "Q_Admin_Details",
         .key = "ADMIN_ID",
         .columns = {key("ADMIN_ID", QStringLiteral("ID")),
                     choice("hall_name", QStringLiteral("Salon Adı"), 50, Choices::Halls),
                     choice("DEPARTMENT", QStringLiteral("Departman"), 20, Choices::Departments),
                     text("PRNT_PATH", QStringLiteral("Printer Path"), 50, true),
                     text("BASLIK", QStringLiteral("Başlık"), 30)},
         .order = "ADMIN_ID",
         .remove = "DELETE FROM Q_Admin_Details WHERE ADMIN_ID = :key"});
    // uniqueColumn is an index into `columns`: 1 is odemetipi, after SIRA at 0. Putting a column
    // before it means raising the index too. The `names` statement must give the key first and the
    // name second, as the duplicate check reads them by position.
    lists.append({.id = ListId::PaymentTypes,
                  .table = "Q_odemetipi",
                  .key = "auto_no",
                  .columns = {of("SIRA", QStringLiteral("Sıra"), C::Whole),
                              text("odemetipi", QStringLiteral("Ödeme Tipi"), 50, true),
                              of("FIS", QStringLiteral("Yaz"), C::Flag),
                              of("POS", QStringLiteral("POS"), C::Flag),
                              of("bank", QStringLiteral("Devir"), C::Flag)},
                  .order = "auto_no",
                  .uniqueColumn = 1,
                  .duplicateText = QStringLiteral("Bu ödeme tipi zaten tanımlı: %1"),
                  // Closed bills, cash and account rows name their payment type: renamed or gone,
                  // the reports would no longer add them up under it.
                  .usedBy = {"SELECT 1 FROM Q_adisyon WHERE islem = :n LIMIT 1",
                             "SELECT 1 FROM Q_kasa_detay WHERE Q_odemetipi = :n LIMIT 1",
                             "SELECT 1 FROM Q_Customer_details WHERE Q_odemetipi = :n LIMIT 1"},
                  .inUseDeleteText = QStringLiteral(
                      "Bu ödeme tipi kayıtlı hareketlerde kullanılıyor, silinemez: %1"),
                  .inUseRenameText = QStringLiteral(
                      "Bu ödeme tipi kayıtlı hareketlerde kullanılıyor, adı değiştirilemez: %1"),
                  .feedsPickLists = true,
         .names = "SELECT auto_no, odemetipi FROM Q_odemetipi",
         .remove = "DELETE FROM Q_odemetipi WHERE auto_no = :key"});
    // The Key column counts in the indexes, so uniqueColumn 1 is DEPARTMENT although it is the
    // first column written.
    lists.append(
        {.id = ListId::Departments,
         .table = "Q_Department",
         .key = "DEPO_ID",
         .columns = {key("DEPO_ID", QStringLiteral("DEPO_ID")),
                     text("DEPARTMENT", QStringLiteral("DEPARTMENT"), 20, true)},
         .order = "DEPO_ID",
         .uniqueColumn = 1,
         .duplicateText = QStringLiteral("Bu departman zaten tanımlı: %1"),
         // Menus and printer routes name the department: renamed or gone, its tickets
         // would no longer find their printer.
         .usedBy = {"SELECT 1 FROM Q_Admin_Second WHERE DEPARTMENT = :n LIMIT 1",
                    "SELECT 1 FROM Q_Admin_Details WHERE DEPARTMENT = :n LIMIT 1"},
         .inUseDeleteText = QStringLiteral(
             "Bu departman menülerde veya sipariş yazıcılarında kullanılıyor, silinemez: %1"),
         .inUseRenameText =
             QStringLiteral("Bu departman menülerde veya sipariş yazıcılarında kullanılıyor, "
                            "adı değiştirilemez: %1"),
         .feedsPickLists = true,
         .names = "SELECT DEPO_ID, DEPARTMENT FROM Q_Department",
         .remove = "DELETE FROM Q_Department WHERE DEPO_ID = :key"});
    // The same rows of Q_ITEMS as the MenuProducts list, but a save here writes ENHIT alone, so
    // the two pages do not overwrite each other's column.
    lists.append({.id = ListId::HitProducts,
                  .table = "Q_ITEMS",
                  .key = "URUN_ID",
                  .columns = {shown("ADI", QStringLiteral("Ürün Adı"), 100),
                              of("ENHIT", QStringLiteral("Gözüksün"), C::Flag)},
                  .condition = SoldProducts,
                  .order = "ADI, URUN_ID",
                  .canInsert = false,
                  .canDelete = false});
    lists.append({.id = ListId::ExpensePlaces,
                  .table = "Q_masraflar",
                  .key = "M_ID",
                  .columns = {text("MASRAFYERI", QStringLiteral("MASRAFYERI"), 50, true)},
                  .order = "M_ID",
         .remove = "DELETE FROM Q_masraflar WHERE M_ID = :key"});
    // Built step by step because the spare columns follow in loops. Their order fixes the bind
    // names: auto_no is 0 and has no bind, kurdate is c1, tlsat c4, ex1 c5 and ex10 c14.
    QList<ListColumn> rates = {key("auto_no", QStringLiteral("auto_no")),
                               of("kurdate", QStringLiteral("Tarih"), C::Date, true),
                               text("kisa", QStringLiteral("Döviz Adı"), 10, true),
                               of("tlal", QStringLiteral("Alış Fiyatı"), C::Number),
                               of("tlsat", QStringLiteral("Satış Fiyatı"), C::Number)};
    for (const char *spare : {"ex1", "ex2", "ex3", "ex4"})
        rates << text(spare, QLatin1String(spare), 20);
    for (const char *spare : {"ex5", "ex6"})
        rates << text(spare, QLatin1String(spare), 50);
    for (const char *spare : {"ex7", "ex8", "ex9"})
        rates << of(spare, QLatin1String(spare), C::Number);
    // ex10 is a text like ex5 and ex6 and stands apart from the loops only to keep the columns in
    // numeric order after the figures ex7 to ex9.
    rates << text("ex10", QStringLiteral("ex10"), 50);
    lists.append({.id = ListId::ExchangeRates,
                  .table = "KUR",
                  .key = "auto_no",
                  .columns = rates,
                  .order = "auto_no",
         .remove = "DELETE FROM KUR WHERE auto_no = :key"});
    // Only the name is required. Figures left empty are stored as 0, not as NULL.
    lists.append({.id = ListId::TimedItems,
                  .table = "Q_oyun",
                  .key = "oyun_id",
                  .columns = {text("oyun", QStringLiteral("Oyun"), 50, true),
                              of("sure", QStringLiteral("Sure"), C::Number),
                              of("fiyat", QStringLiteral("Fiyat"), C::Number),
                              of("ekfiyat", QStringLiteral("Ekfiyat"), C::Number),
                              of("herbirsure", QStringLiteral("Herbirsure"), C::Number)},
                  .order = "oyun_id",
         .remove = "DELETE FROM Q_oyun WHERE oyun_id = :key"});
    // No column is required here: a row with every cell empty passes the checks and is stored with
    // zeros and a false flag.
    lists.append({.id = ListId::ScaleBarcodes,
                  .table = "Q_Terazi_par",
                  .key = "T_ID",
                  .columns = {of("Baslama", QStringLiteral("Baslama"), C::Whole),
                              of("stokkodu", QStringLiteral("Stokkodu"), C::Whole),
                              of("kilo", QStringLiteral("Kg"), C::Whole),
                              of("gram", QStringLiteral("Gram"), C::Whole),
                              of("barkodsayisi", QStringLiteral("barkodsayisi"), C::Number),
                              of("ikidbarcode", QStringLiteral("2 D Barcode"), C::Flag)},
                  .order = "T_ID",
         .remove = "DELETE FROM Q_Terazi_par WHERE T_ID = :key"});
    // ADI is both a choice and the unique column, so a save asks two things of it: that a sold
    // product has the name, and that no other row of this list does. With no `usedBy` statements,
    // the name of a saved row may be changed freely.
    lists.append({.id = ListId::UndiscountedProducts,
                  .table = "Q_ITEMS_IND",
                  .key = "U_ID",
                  .columns = {choice("ADI", QStringLiteral("Ürün Adı"), 100, Choices::SoldProducts),
                              of("SFIYAT", QStringLiteral("Satış Fiyatı"), C::Number)},
                  .order = "ADI, U_ID",
                  .uniqueColumn = 0,
                  .duplicateText = QStringLiteral("Bu ürün zaten listede: %1"),
         .names = "SELECT U_ID, ADI FROM Q_ITEMS_IND",
         .remove = "DELETE FROM Q_ITEMS_IND WHERE U_ID = :key"});
    return lists;
}

QString id(const char *name) {
    // The names passed in are literals of the descriptions and choice sources, never text typed by
    // a user. Typed values reach the statements as binds only.
    return db::identifier(QLatin1String(name));
}

db::Binds conditionBinds(const ListDefinition &definition) {
    // Gives :on exactly when selectSql puts the condition into the statement, so the binds and the
    // placeholders stay matched.
    if (!definition.condition)
        return {};
    return {{QStringLiteral("on"), true}};
}

// The columns a read gives after the key, in the list's order.
QStringList readColumns(const ListDefinition &definition) {
    // The key goes first because rowOf reads it at position 0. Key columns are left out so that it
    // is not selected twice: the departments give DEPO_ID, DEPARTMENT, though their list has
    // DEPO_ID as a column as well.
    QStringList columns{id(definition.key)};
    for (const ListColumn &c : definition.columns)
        if (c.kind != C::Key)
            columns << id(c.name);
    return columns;
}

QString selectSql(const ListDefinition &definition, bool oneRow) {
    // The list's condition applies to a single row too, so a key outside the list is not found.
    // For HitProducts the one-row form filters on URUN = :on AND URUN_ID = :key; saving a product
    // that is not sold therefore ends in the "not found" error of saveListRow, before the commit.
    QStringList where;
    if (definition.condition)
        where << QLatin1String(definition.condition);
    if (oneRow)
        where << QStringLiteral("%1 = :key").arg(id(definition.key));
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(readColumns(definition).join(QStringLiteral(", ")), id(definition.table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!oneRow)
        sql += QStringLiteral(" ORDER BY ") + QLatin1String(definition.order);
    return sql;
}

QString figureText(const QVariant &value) {
    // Written in the default locale, the form a user types and Decimal::fromLocaleText takes back.
    // A value that gives no figure becomes an empty cell, which a later save stores as 0.
    const std::optional<Decimal> figure = Decimal::fromVariant(value);
    return figure ? figure->plainText(QLocale()) : QString();
}

ListRow rowOf(const ListDefinition &definition, const db::Rows &q) {
    ListRow row;
    row.key = q.value(0).toLongLong();
    // Position in the result, kept apart from the position in `columns`: it moves only for columns
    // that were selected. In PrinterRoutes, ADMIN_ID takes a cell but no step, so hall_name is
    // cell 1 and also result value 1; in Menus, hall_name is cell 0 but result value 1.
    int at = 1;
    for (const ListColumn &c : definition.columns) {
        if (c.kind == C::Key) {
            row.cells << QString::number(row.key);
            continue;
        }
        const QVariant value = q.value(at++);
        switch (c.kind) {
        case C::Number:
        case C::Whole:
            row.cells << figureText(value);
            break;
        case C::Flag:
            // NULL stays an invalid value so that the page can tell "never set" from false. The
            // difference lasts until the row is saved, as writtenValues stores an unset flag as
            // false.
            row.cells << (value.isNull() ? QVariant() : QVariant(value.toBool()));
            break;
        case C::Date:
            row.cells << db::readDateTime(value).date();
            break;
        default:
            row.cells << value.toString();
        }
    }
    return row;
}

Refusal refusal(const QString &text) {
    return {texts::Title, QString(), text, QString(), {QStringLiteral("Tamam")}};
}

QString unknownChoice(Choices source, const QString &value) {
    // There is no default branch, so a compiler that warns about unhandled enum values points here
    // when a source is added to Choices.
    switch (source) {
    case Choices::Halls:
        return texts::unknownHall(value);
    case Choices::Groups:
        return texts::unknownGroup(value);
    case Choices::Departments:
        return texts::unknownDepartment(value);
    case Choices::SoldProducts:
        return texts::unknownProduct(value);
    case Choices::None:
        break;
    }
    return value;
}

// The cells turned into the values the table stores; a refusal names the column.
struct Written {
    // The index in the bind's name is the link back to the column: saveListRow takes it apart to
    // get the column's name, and writtenText puts it together to find a value. Key and read-only
    // columns have no entry.
    db::Binds binds; // :c<column index> -> value
    // When set, `binds` holds only the columns before the refused one and must not be written.
    std::optional<Refusal> refusal;
};

Written writtenValues(const ListDefinition &definition, const ListRow &row) {
    // Needs no database, so saveListRow runs it before opening its transaction. It stops at the
    // first bad cell in column order, so the user hears of one problem at a time.
    Written out;
    for (int i = 0; i < definition.columns.size(); ++i) {
        const ListColumn &c = definition.columns.at(i);
        if (c.kind == C::Key || c.readOnly)
            continue;
        // value(i) gives an invalid value when the row carries fewer cells than the list has
        // columns. Such a cell counts as empty: refused if it is a required text, choice or date,
        // otherwise stored as an empty text, 0, false or no date.
        const QVariant cell = row.cells.value(i);
        QVariant value;
        switch (c.kind) {
        case C::Text:
        case C::Choice: {
            // Trimmed before the checks, so a cell of spaces counts as empty and spaces at the
            // ends do not use up the width. The trimmed text is also what gets stored.
            const QString text = cell.toString().trimmed();
            if (c.required && text.isEmpty()) {
                out.refusal = refusal(texts::empty(c.caption));
                return out;
            }
            if (c.width > 0 && text.size() > c.width) {
                out.refusal = refusal(texts::tooLong(c.caption, c.width));
                return out;
            }
            value = text;
            break;
        }
        case C::Number:
        case C::Whole: {
            const QString typed = cell.toString().trimmed();
            // An empty figure is 0, as a new row's numbers are.
            const std::optional<Decimal> figure =
                typed.isEmpty() ? Decimal() : Decimal::fromLocaleText(typed);
            if (!figure) {
                out.refusal = refusal(texts::notANumber(c.caption, typed));
                return out;
            }
            if (c.kind == C::Whole) {
                // Whole means no fraction and within 32 bits: 2.5 truncates to 2 and is refused,
                // and so is 3000000000, being above 2147483647.
                if (figure->truncated() != *figure ||
                    *figure > Decimal(std::numeric_limits<qint32>::max()) ||
                    *figure < Decimal(std::numeric_limits<qint32>::min())) {
                    out.refusal = refusal(texts::notWhole(c.caption, typed));
                    return out;
                }
                // Nothing is lost in going through double: it holds each 32-bit integer exactly,
                // and the range was checked above.
                value = qint64(figure->toDouble());
            } else {
                value = figure->toVariant();
            }
            break;
        }
        case C::Flag:
            value = cell.isValid() && cell.toBool();
            break;
        case C::Date: {
            const QDate day = cell.toDate();
            if (c.required && !day.isValid()) {
                out.refusal = refusal(texts::empty(c.caption));
                return out;
            }
            // An optional date left empty is bound as a null value, not as an empty text.
            value = day.isValid() ? QVariant(db::dateTimeText(day)) : QVariant();
            break;
        }
        case C::Key:
            break;
        }
        out.binds.insert(QStringLiteral("c%1").arg(i), value);
    }
    return out;
}

QString writtenText(const Written &written, int columnIndex) {
    // A column without a bind gives an empty string, the same as an empty cell.
    return written.binds.value(QStringLiteral("c%1").arg(columnIndex)).toString();
}

// Names compared the way people read them: "nakit", "Nakit", "NAKIT" and "NAKİT" are one
// name, whichever keyboard typed the i.
QString nameKey(const QString &name) {
    return turkishFold(name.trimmed()).replace(QChar(u'ı'), QLatin1Char('i'));
}

bool inUse(const QSqlDatabase &db, const ListDefinition &definition, const QString &name) {
    // One row in any of the tables is enough. The name is compared by the database's own equality,
    // without the folding that the duplicate check uses.
    for (const char *statement : definition.usedBy)
        if (db::scalar(db, QString::fromLatin1(statement), {{QStringLiteral("n"), name}})
                .isValid())
            return true;
    return false;
}

// The stored value of the unique column of a saved row, locked for the action.
std::optional<QString> storedName(const QSqlDatabase &db, const ListDefinition &definition, qint64 key) {
    // Needs a list with a unique column, since `columns` is indexed with uniqueColumn. Both
    // callers ask only when `usedBy` has statements, and the lists that have them name a unique
    // column.
    const QVariant name = db::scalar(
        db,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :key")
                .arg(id(definition.columns.at(definition.uniqueColumn).name), id(definition.table), id(definition.key)) +
            db::lockClause(db),
        {{QStringLiteral("key"), key}});
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

// Where the values of a choice column come from: a column of a table, maybe only the rows
// whose flag column has the given value.
struct ChoiceSource {
    const char *table;
    const char *column;
    // Null means that every row of the table offers its value; `flag` is then unused.
    const char *flagColumn = nullptr;
    bool flag = false;
};

const ChoiceSource &choiceSource(Choices source) {
    // Static because the function returns references to them.
    static const ChoiceSource halls{"Q_Admin", "hall_name"};
    static const ChoiceSource groups{"Q_Grups", "GRUP", "STOK", false}; // not stock groups
    static const ChoiceSource departments{"Q_Department", "DEPARTMENT"};
    static const ChoiceSource products{"Q_ITEMS", "ADI", "URUN", true}; // the sold products
    switch (source) {
    case Choices::Groups:
        return groups;
    case Choices::Departments:
        return departments;
    case Choices::SoldProducts:
        return products;
    // Covers Halls, and also None, which does not get this far: listChoices returns early for it,
    // and isChoice is asked only for columns made by choice(), each with a real source.
    default:
        return halls;
    }
}

// " WHERE ..." over the flag and, when `valueBind` is given, the value.
QString choiceCondition(const ChoiceSource &from, const QString &valueBind) {
    // For groups with valueBind "v" this gives a WHERE on STOK = :flag AND GRUP = :v; for halls
    // without a value it gives an empty string. choiceBinds supplies :flag under the same test,
    // and the caller adds the value.
    QStringList where;
    if (from.flagColumn)
        where << QStringLiteral("%1 = :flag").arg(id(from.flagColumn));
    if (!valueBind.isEmpty())
        where << QStringLiteral("%1 = :%2").arg(id(from.column), valueBind);
    return where.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

db::Binds choiceBinds(const ChoiceSource &from) {
    if (!from.flagColumn)
        return {};
    return {{QStringLiteral("flag"), from.flag}};
}

bool isChoice(const QSqlDatabase &db, Choices source, const QString &value) {
    // Uses the same source and flag as listChoices, so a stock group or an unsold product is
    // refused here just as it is missing from the pick-list.
    const ChoiceSource &from = choiceSource(source);
    db::Binds binds = choiceBinds(from);
    binds.insert(QStringLiteral("v"), value);
    return db::scalar(db,
                      QStringLiteral("SELECT 1 FROM %1").arg(id(from.table)) +
                          choiceCondition(from, QStringLiteral("v")) + QStringLiteral(" LIMIT 1"),
                      binds)
        .isValid();
}

// Checks against the other rows and tables, inside the saving transaction.
std::optional<Refusal> checkAgainstRows(const QSqlDatabase &db, const ListDefinition &definition,
                                        const ListRow &row, const Written &written) {
    // Each choice is looked up on every save, changed or not. A saved row whose hall has since
    // been removed is refused until another hall is chosen, even if only its title was edited.
    for (int i = 0; i < definition.columns.size(); ++i) {
        const ListColumn &c = definition.columns.at(i);
        if (c.kind != C::Choice || c.readOnly)
            continue;
        const QString value = writtenText(written, i);
        if (!value.isEmpty() && !isChoice(db, c.choices, value))
            return refusal(unknownChoice(c.choices, value));
    }
    if (definition.id == ListId::PrinterRoutes)
        if (auto bad = checkPrinterPath(writtenText(written, definition.column("PRNT_PATH"))))
            return bad;
    if (definition.uniqueColumn < 0)
        return std::nullopt;
    const QString name = writtenText(written, definition.uniqueColumn);
    // Only a saved row can be renamed; a new one (key 0) has no old name that other tables could
    // hold.
    if (row.key != 0 && !definition.usedBy.isEmpty()) {
        const std::optional<QString> before = storedName(db, definition, row.key);
        // Compared exactly, not by nameKey: changing "Nakit" to "NAKIT" is also a rename, because
        // the other tables hold the old spelling as text. It is the old name that is looked for
        // and shown.
        if (before && *before != name && inUse(db, definition, *before))
            return refusal(definition.inUseRenameText.arg(*before));
    }
    // The names are read and compared here rather than in SQL because nameKey's folding exists
    // only in this code.
    db::Rows others = db::exec(db, QString::fromLatin1(definition.names));
    const QString folded = nameKey(name);
    // The row's own key is passed over, so a saved row may keep its name or change only its
    // spelling. A new row has key 0 and is compared with the stored rows.
    while (others.next())
        if (others.value(0).toLongLong() != row.key &&
            nameKey(others.value(1).toString()) == folded)
            return refusal(definition.duplicateText.arg(name));
    return std::nullopt;
}

} // namespace

int ListDefinition::column(const char *name) const {
    // Compares the characters, not the pointers, so a literal from another source file finds its
    // column.
    for (int i = 0; i < columns.size(); ++i)
        if (qstrcmp(columns.at(i).name, name) == 0)
            return i;
    return -1;
}

const ListDefinition &listDefinition(ListId list) {
    // Built on the first call and kept for the life of the program, so the returned references
    // stay valid and callers may hold them.
    static const QList<ListDefinition> lists = describeLists();
    for (const ListDefinition &definition : lists)
        if (definition.id == list)
            return definition;
    throw std::logic_error("unknown settings list");
}

QList<ListRow> readList(const QSqlDatabase &db, ListId list) {
    const ListDefinition &definition = listDefinition(list);
    db::Rows q = db::exec(db, selectSql(definition, false), conditionBinds(definition));
    QList<ListRow> rows;
    while (q.next())
        rows << rowOf(definition, q);
    return rows;
}

std::optional<ListRow> readListRow(const QSqlDatabase &db, ListId list, qint64 key) {
    const ListDefinition &definition = listDefinition(list);
    db::Binds binds = conditionBinds(definition);
    binds.insert(QStringLiteral("key"), key);
    db::Rows q = db::exec(db, selectSql(definition, true), binds);
    if (!q.next())
        return std::nullopt;
    return rowOf(definition, q);
}

QStringList listChoices(const QSqlDatabase &db, Choices source) {
    if (source == Choices::None)
        return {};
    const ChoiceSource &from = choiceSource(source);
    // DISTINCT because several rows may carry one value, such as two products of the same name;
    // the list offers it once.
    db::Rows q =
        db::exec(db,
                 QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(id(from.column), id(from.table)) +
                     choiceCondition(from, QString()),
                 choiceBinds(from));
    QStringList values;
    while (q.next())
        if (const QString value = q.value(0).toString(); !value.isEmpty())
            values << value;
    // The same order on both engines, and the one a Turkish reader expects.
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) {
        return turkishSortKey(a) < turkishSortKey(b);
    });
    return values;
}

Outcome<ListRow> saveListRow(const QSqlDatabase &db, ListId list, const ListRow &row) {
    const ListDefinition &definition = listDefinition(list);
    // Key 0 means a new row. The product lists refuse it here, before any cell is looked at.
    if (row.key == 0 && !definition.canInsert)
        return Outcome<ListRow>::refused(refusal(texts::noInsert()));
    const Written written = writtenValues(definition, row);
    if (written.refusal)
        return Outcome<ListRow>::refused(*written.refusal);

    // Opened before the checks against other rows, so that they and the write belong to one
    // transaction. The refusals below return without a commit.
    db::Transaction tx(db);
    // A name no two rows may share is checked with the list taken, so that two terminals
    // saving one name at once cannot both pass.
    if (definition.uniqueColumn >= 0)
        db::lockTable(db, QString::fromLatin1(definition.table));
    if (auto refused = checkAgainstRows(db, definition, row, written))
        return Outcome<ListRow>::refused(*refused);
    qint64 key = row.key;
    QStringList columns;
    QStringList placeholders;
    // Names and placeholders grow together, so they match whatever order the binds come in: "c3"
    // without its first letter is 3, giving column 3 and the placeholder :c3.
    for (auto it = written.binds.constBegin(); it != written.binds.constEnd(); ++it) {
        const int index = it.key().mid(1).toInt();
        columns << id(definition.columns.at(index).name);
        placeholders << QLatin1Char(':') + it.key();
    }
    if (key == 0) {
        key = db::insertReturningKey(db,
                                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(id(definition.table), columns.join(QStringLiteral(", ")),
                                              placeholders.join(QStringLiteral(", "))),
                                     QLatin1String(definition.key), written.binds);
    } else if (!columns.isEmpty()) {
        // Sets only the columns that have a bind. With none to write, the whole branch is skipped
        // and the row is just read back.
        QStringList sets;
        for (int i = 0; i < columns.size(); ++i)
            sets << columns.at(i) + QStringLiteral(" = ") + placeholders.at(i);
        db::Binds binds = written.binds;
        // Cannot clash with a column's bind, as those are named c and a number.
        binds.insert(QStringLiteral("key"), key);
        db::exec(db,
                 QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key")
                     .arg(id(definition.table), sets.join(QStringLiteral(", ")), id(definition.key)),
                 binds);
    }
    // Read inside the transaction, so the caller gets what the table now holds (trimmed texts, 0
    // for empty figures) and not what was typed. An UPDATE whose row is gone changes nothing; it
    // shows up here as a missing row and throws instead of reporting success.
    std::optional<ListRow> stored = readListRow(db, list, key);
    if (!stored)
        throw db::Error(QStringLiteral("%1 %2 not found").arg(QLatin1String(definition.table)).arg(key));
    tx.commit();
    return Outcome<ListRow>::done(*stored);
}

std::optional<Refusal> deleteListRow(const QSqlDatabase &db, ListId list, qint64 key) {
    const ListDefinition &definition = listDefinition(list);
    // The lists that allow no deletes have no `remove` statement either; testing both keeps a null
    // statement from being run.
    if (!definition.canDelete || !definition.remove)
        return refusal(texts::noDelete());
    db::Transaction tx(db);
    // The name is read from the table, not taken from the caller, whose copy may be out of date.
    // If the key no longer exists there is no name to check; the delete then matches nothing and
    // the call still reports success.
    if (!definition.usedBy.isEmpty())
        if (const std::optional<QString> name = storedName(db, definition, key);
            name && inUse(db, definition, *name))
            return refusal(definition.inUseDeleteText.arg(*name));
    db::exec(db, QString::fromLatin1(definition.remove), {{QStringLiteral("key"), key}});
    tx.commit();
    return std::nullopt;
}

std::optional<Decimal> soldProductPrice(const QSqlDatabase &db, const QString &name) {
    // Names need not be unique among products, so the order by key makes the answer the same each
    // time.
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT SFIYAT FROM Q_ITEMS WHERE URUN = :on AND ADI = :n "
                                         "ORDER BY URUN_ID LIMIT 1"),
                          {{QStringLiteral("on"), true}, {QStringLiteral("n"), name}});
    if (!q.next())
        return std::nullopt;
    // Once a row is found there is a figure in the result, even for a price that is NULL; nullopt
    // is kept for "no sold product of this name".
    return Decimal::fromVariantOr(q.value(0));
}

Decimal readConstant(const QSqlDatabase &db) {
    return Decimal::fromVariantOr(
        db::scalar(db, QStringLiteral("SELECT CONSTANT FROM Q_CONSTANT")));
}

Outcome<Decimal> saveConstant(const QSqlDatabase &db, const QString &text) {
    const QString typed = text.trimmed();
    // The text goes to the parser as typed, without the rule of the list cells that an empty
    // figure is 0.
    const std::optional<Decimal> value = Decimal::fromLocaleText(typed);
    if (!value)
        return Outcome<Decimal>::refused(
            refusal(texts::notANumber(QStringLiteral("CONSTANT"), typed)));
    db::Transaction tx(db);
    // There is no WHERE: the table is treated as holding a single setting, and readConstant reads
    // it without a key as well.
    db::exec(db, QStringLiteral("UPDATE Q_CONSTANT SET CONSTANT = :c"),
             {{QStringLiteral("c"), value->toVariant()}});
    const Decimal stored = readConstant(db);
    tx.commit();
    return Outcome<Decimal>::done(stored);
}

namespace texts {

QString notANumber(const QString &caption, const QString &typed) {
    // The two-argument form of arg fills both places in one pass, so typed text that contains "%1"
    // or "%2" is shown as it was typed.
    return QStringLiteral("%1 bir sayı olmalıdır: %2").arg(caption, typed);
}
QString notWhole(const QString &caption, const QString &typed) {
    return QStringLiteral("%1 bir tam sayı olmalıdır: %2").arg(caption, typed);
}
QString tooLong(const QString &caption, int width) {
    // Chained because the width is a number. The caption is filled in first, so a "%" followed by
    // a digit in a caption would be taken for a place; the lists' captions have none.
    return QStringLiteral("%1 en fazla %2 karakter olabilir.").arg(caption).arg(width);
}
QString empty(const QString &caption) {
    return QStringLiteral("%1 boş bırakılamaz.").arg(caption);
}
QString unknownHall(const QString &hall) {
    return QStringLiteral("Salon bulunamadı: %1").arg(hall);
}
QString unknownGroup(const QString &group) {
    return QStringLiteral("Grup bulunamadı: %1").arg(group);
}
QString unknownDepartment(const QString &department) {
    return QStringLiteral("Departman bulunamadı: %1").arg(department);
}
QString unknownProduct(const QString &product) {
    return QStringLiteral("Ürün bulunamadı: %1").arg(product);
}
QString invalidPrinterPath(const QString &path, const QString &reason) {
    return QStringLiteral("Yazıcı yolu geçersiz: %1 (%2)").arg(path, reason);
}
QString noInsert() {
    return QStringLiteral("Bu listeye satır eklenemez.");
}
QString noDelete() {
    return QStringLiteral("Bu listeden satır silinemez.");
}

} // namespace texts

} // namespace kavrano::admin
