// The schema as one source for both engines: tables, indexes and views read from the
// files `tables.schema` and `views.sql`, compiled into the program.
#pragma once

#include "common/sql_dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kavrano::schema {

struct Column {
    QString name;
    db::ColumnType type = db::ColumnType::Varchar;
    int width = 0;
    bool nullMarker = false; // number without the 0 default: NULL means something
};

struct Table {
    QString name;
    QList<Column> columns;
    bool singleRow = false; // created with its one row; a second cannot be added
    const Column *column(const QString &name) const;
    QString keyColumn() const; // the identity column, or empty
};

struct Index {
    QString name;
    QString table;
    QStringList columns;
    bool unique = false;
    QString where; // partial index condition, portable SQL
};

struct View {
    QString name;
    QString select; // portable SQL with the macros of db::expandMacros
};

struct Source {
    QList<Table> tables;
    QList<Index> indexes;
    QList<View> views;
    const Table *table(const QString &name) const; // case-insensitive
};

// Parses the schema text; throws std::invalid_argument naming the line of a fault.
Source parseTables(const QString &text, Source into = {});
Source parseViews(const QString &text, Source into = {});

// The schema compiled into the program.
const Source &builtIn();

} // namespace kavrano::schema
