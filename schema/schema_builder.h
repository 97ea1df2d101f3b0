// Creates the schema in an empty database and upgrades an older one in place.
#pragma once

#include "common/database.h"
#include "schema/schema_source.h"

#include <QSqlDatabase>

namespace kavrano::schema {

// Raised by every schema change; kept in the table kavrano_schema.
inline constexpr int currentVersion = 1;

QString createTableSql(const Table &table, db::Engine engine);
QString createIndexSql(const Index &index, db::Engine engine);
QString createViewSql(const View &view, db::Engine engine);

struct InitResult {
    enum Outcome { Created, Upgraded, UpToDate } outcome = UpToDate;
    int fromVersion = 0; // 0 = no schema (or one made before versions were kept)
    int toVersion = currentVersion;
    QStringList changes; // what an upgrade did, one line each
};

// Creates or upgrades the schema of `source` in one transaction. Rows of existing tables
// are kept; columns the source adds are added, narrow text columns widened. A database
// that already holds this schema is left untouched.
InitResult initialize(const QSqlDatabase &db, const Source &source = builtIn());

// The stored schema version, 0 when the database has none.
int storedVersion(const QSqlDatabase &db);

} // namespace kavrano::schema

namespace kavrano::schema {

// Whether `name` may name a database on either engine: letters, digits and _, not starting
// with a digit. A SQLite file so named stays in the program folder.
bool isPlainDatabaseName(const QString &name);

// Creates the database of `target` when it is missing: the SQLite file (owner-only, see
// privateFileMode), or the PostgreSQL database when the login may create databases. Gives
// true when it created one. The name must be a plain identifier.
bool createDatabaseIfMissing(const db::ConnectionSpec &target);

} // namespace kavrano::schema
