// Everything that differs between the embedded SQLite database and a PostgreSQL server.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kavrano::db {

enum class Engine { SQLite, PostgreSQL };

Engine engineOf(const QSqlDatabase &db);
QString engineName(Engine engine);

// Column types of the schema source, as the schema writes them.
enum class ColumnType {
    Identity, // key that the database assigns
    BigInt,
    Int,
    SmallInt,
    Float, // money and quantities: exact decimals on both engines
    Bit,
    DateTime,
    Varchar, // width applies
    Text,
    Blob,
};

// The SQL type and constraints of one column, for CREATE TABLE and ALTER TABLE ... ADD.
// `nullMarker` keeps a number column without its 0 default, where NULL means something.
QString columnDefinition(Engine engine, const QString &name, ColumnType type, int width,
                         bool nullMarker);

// Writes a name so that it reaches the same object on both engines whatever its spelling
// case: unquoted, except the reserved words, which are quoted in lower case.
QString identifier(const QString &name);

// What a SELECT ends with to lock the rows it reads until the transaction ends: " FOR UPDATE"
// on PostgreSQL; nothing on SQLite, whose writer transaction (BEGIN IMMEDIATE) already holds
// the whole database.
QString lockClause(const QSqlDatabase &db);
// Takes `table` for the transaction so that no other transaction adds, changes or deletes its
// rows until it ends, while reads go on: the lock behind a check for a row that is not there
// yet (a name no two rows may share). PostgreSQL locks the table; SQLite's writer transaction
// already holds the whole database. `table` is a fixed name of the program, never input.
void lockTable(const QSqlDatabase &db, const QString &table);

// Expands the portable macros of view and query text:
//   @moment(date, time)  the date column's day at the time-of-day text ('hh:mm:ss')
//   @day(x)              the date of a date-time, as a date-time at midnight
//   @year(x) @month(x)   calendar year and month number (integers)
//   @weekday(x)          day of the week, 0 = Sunday .. 6 = Saturday (integer)
//   @monthname(x)        Turkish month name; @dayname(x) Turkish weekday name
//   @timetext(x)         the time of day of a date-time as 'hh:mm:ss'
//   @true @false         flag literals
QString expandMacros(Engine engine, const QString &text);

} // namespace kavrano::db
