// The list pages of the settings screen: menus, payment types, departments, ... Each list is
// described once (table, key, columns with caption, kind and width); the pages, the reads,
// the saves and the deletes all work from that description, so a list behaves the same on
// the screen, in kavranoctl and in the tests.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace kavrano::admin {

enum class ListId {
    Menus,        // Q_Admin_Second: which group prints where, in which order
    MenuProducts, // the sold products' SIRA
    PrinterRoutes,
    PaymentTypes,
    Departments,
    HitProducts, // the sold products' ENHIT
    ExpensePlaces,
    ExchangeRates,
    TimedItems,
    ScaleBarcodes,
    UndiscountedProducts,
};

// Where a choice column takes its values from.
enum class Choices { None, Halls, Groups, Departments, SoldProducts };

struct ListColumn {
    enum Kind {
        Key,    // the table's identity, shown and never written
        Text,   // at most `width` characters
        Choice, // one of `choices`, at most `width` characters
        Number, // an exact figure
        Whole,  // an integer
        Flag,
        Date, // a day, kept as midnight
    };
    const char *name = nullptr; // the column of the table
    QString caption{};
    Kind kind = Text;
    int width = 0;
    bool readOnly = false; // shown, never written (product names on the product lists)
    bool required = false;
    Choices choices = Choices::None;
};

struct ListDefinition {
    ListId id{};
    const char *table = nullptr;
    const char *key = nullptr;
    QList<ListColumn> columns{};
    const char *condition = nullptr; // or a WHERE condition binding :on to true
    const char *order = nullptr;
    bool canInsert = true;
    bool canDelete = true;
    // The column whose value no two rows may share (names that are keys elsewhere), -1 none.
    int uniqueColumn = -1;
    QString duplicateText{}; // "%1": the name
    // Statements that find a row of another table naming a row by its unique column (:n):
    // while any does, the row is neither deleted nor renamed.
    QList<const char *> usedBy{};
    QString inUseDeleteText{}; // "%1": the name
    QString inUseRenameText{};
    // A save changes a pick-list of another page.
    bool feedsPickLists = false;
    // The whole statements of a list's own rows: every row's key and unique column (for the
    // duplicate check), and the delete of row :key.
    const char *names = nullptr;
    const char *remove = nullptr;

    int column(const char *name) const; // index in `columns`, -1 when none
};

const ListDefinition &listDefinition(ListId id);

// One row as the pages carry it: per column of the list, QString for keys, texts, choices
// and numbers (in the locale's form, as typed), bool or an invalid value (never set) for
// flags, QDate (invalid = none) for dates.
struct ListRow {
    qint64 key = 0; // 0 = not saved yet
    QVariantList cells;
};

QList<ListRow> readList(const QSqlDatabase &db, ListId id);
std::optional<ListRow> readListRow(const QSqlDatabase &db, ListId id, qint64 key);

// The values a choice column offers, in order.
QStringList listChoices(const QSqlDatabase &db, Choices source);

// Posts a row: checks every cell (numbers, widths, required cells, choices, a unique name,
// a rename of a name in use, and for printer routes the printer path), then inserts a new
// row or updates the written columns of a saved one, in one transaction. Gives the row as
// stored.
Outcome<ListRow> saveListRow(const QSqlDatabase &db, ListId id, const ListRow &row);
// Deletes a saved row, unless the list allows no deletes or its name is in use.
std::optional<Refusal> deleteListRow(const QSqlDatabase &db, ListId id, qint64 key);

// The sales price (SFIYAT) of a sold product, the first by key of that name.
std::optional<Decimal> soldProductPrice(const QSqlDatabase &db, const QString &name);

// The fixed-menu price rule of Q_CONSTANT: 0 off, -1 free, else the price.
Decimal readConstant(const QSqlDatabase &db);
// Saves the typed rule; text that is not a number is refused naming "CONSTANT".
Outcome<Decimal> saveConstant(const QSqlDatabase &db, const QString &text);

// The refusals' texts, for the pages and the tests.
namespace texts {
inline const QString Title = QStringLiteral("D I K K A T");
QString notANumber(const QString &caption, const QString &typed);
QString notWhole(const QString &caption, const QString &typed);
QString tooLong(const QString &caption, int width);
QString empty(const QString &caption);
QString unknownHall(const QString &hall);
QString unknownGroup(const QString &group);
QString unknownDepartment(const QString &department);
QString unknownProduct(const QString &product);
QString invalidPrinterPath(const QString &path, const QString &reason);
QString noInsert();
QString noDelete();
} // namespace texts

} // namespace kavrano::admin
