// Halls and their tables: the hall settings row (Q_Admin) with its checks, renaming and
// deleting a hall, "Masa Ekle", and the free tables of "Masa Tanımları".
#pragma once

#include "common/refusal.h"

#include <QList>
#include <QLocale>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavrano::admin {

// What a hall setting holds, which decides its editor and its check.
enum class HallSettingKind {
    Name,       // hall_name: the key every other table uses
    Password,   // hall_pwd: written as a hash, never read out
    Flag,       // on or off
    Number,     // a figure of 0 or more
    Percent,    // a figure from 0 to 100
    Whole,      // a whole number (int columns)
    PriceLevel, // fiyattipi: 1 to 4
    Text,       // up to `width` characters
    Colour,     // RNK: the colour integer the table map reads
};

struct HallSetting {
    QString column;  // as Q_Admin spells it
    QString caption; // as the page shows it; the column name where the page has none
    HallSettingKind kind;
    int width = 0; // texts: the column's width
};

// Every setting of a hall as the page shows it, in its order, hall_name first. onodeme is not
// among them: no operation offers it.
const QList<HallSetting> &hallSettings();
// The setting of a column name, whatever its spelling case; nullptr when there is none.
const HallSetting *hallSetting(const QString &column);

// One Q_Admin row as the page edits it.
struct HallRecord {
    enum class Password { Keep, Set, Clear };

    qint64 key = 0;           // hall_id; 0 = a hall not saved yet
    QString storedName;       // hall_name as stored; empty for a new hall
    bool hasPassword = false; // a password is set (what it is is never read)
    Password password = Password::Keep;
    QString newPassword; // with Password::Set
    // Every other setting by column (lower case), as text: flags "1" or "0", figures as the
    // locale writes them, colours as the map reads them (the text of a colour integer).
    QMap<QString, QString> values;

    QString value(const QString &column) const { return values.value(column.toLower()); }
    void set(const QString &column, const QString &text) { values.insert(column.toLower(), text); }
    QString name() const { return value(QStringLiteral("hall_name")); }
};

// A hall not saved yet: every switch off, every figure 0, price level 1.
HallRecord newHallRecord(const QLocale &locale = QLocale());
// Every hall, first by key.
QList<HallRecord> readHallRecords(const QSqlDatabase &db, const QLocale &locale = QLocale());
std::optional<HallRecord> readHallRecord(const QSqlDatabase &db, qint64 key,
                                         const QLocale &locale = QLocale());

// "Kaydet": checks every setting (figures must be figures, texts fit their columns, the name
// is not empty and no other hall has it, whatever its case), then inserts a new hall or
// updates the row. A new name of an existing hall is written into its tables, printer routes,
// menus and the terminals' default hall in the same transaction, and refused while the hall
// has an open table. Gives the hall as stored.
Outcome<HallRecord> saveHall(const QSqlDatabase &db, const HallRecord &record,
                             const QLocale &locale = QLocale());
// The question "Sil" asks first (answer 0 = "Evet").
Refusal deleteHallQuestion(const QString &hall);
// Deletes a hall with its free tables, printer routes and menu rows; refused while it has an
// open table. A hall already gone is no refusal.
std::optional<Refusal> deleteHall(const QSqlDatabase &db, qint64 key);

// At most this many tables are added at once.
inline constexpr int MaxTablesAtOnce = 999;

// Adds the tables prefix+first .. prefix+last of a hall with sira first .. last, all or none:
// refused when the hall does not exist or one of the names is taken in it, also when another
// terminal adds the same tables at the same moment. Gives the names added.
Outcome<QStringList> addTables(const QSqlDatabase &db, const QString &hall, int first, int last,
                               const QString &prefix);
// "Masa Ekle": "Masa Sayısı" as typed (a whole number; 0 or less adds nothing), the tables
// X1 .. XN of the hall.
Outcome<QStringList> addNumberedTables(const QSqlDatabase &db, const QString &hall,
                                       const QString &count, const QLocale &locale = QLocale());
// What "Masa Ekle" shows when done.
QString tablesAddedText();

// A row of "Masa Tanımları": a free table.
struct TableDefinition {
    qint64 key = 0; // Q_ID
    QString hall;
    QString masa;
    QString masaadi;
    QString colour; // RNK as stored
    QString sira;   // as typed, a whole number; read as the locale writes it
};

// The free tables (subtotal 0 or none) of every hall, except the row "0", by hall and table.
QList<TableDefinition> readFreeTables(const QSqlDatabase &db, const QLocale &locale = QLocale());
// Renames and reorders a free table and sets its colour; refused when another terminal has
// opened it meanwhile or the hall has another table of the new name. Gives the row as stored.
Outcome<TableDefinition> saveTableDefinition(const QSqlDatabase &db, const TableDefinition &row,
                                             const QLocale &locale = QLocale());
// Deletes a table unless it is open; a table already gone is no refusal.
std::optional<Refusal> deleteFreeTable(const QSqlDatabase &db, qint64 key);

// The text of a colour as the map reads it: an integer as stored, or "#RRGGBB" written as that
// integer (red in the low byte); empty stays empty. nullopt when the text is neither.
std::optional<QString> storedColour(const QString &text);

} // namespace kavrano::admin
