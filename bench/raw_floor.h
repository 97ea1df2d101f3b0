// The engine's own floor for a set of rows: the same rows inserted by the engine's client
// library (SQLite's C API; libpq in pipeline mode), in one transaction, one statement prepared
// per table and only bound and run per row: what the work costs with nothing of ours between.
#pragma once

#include "common/database.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace kavrano::bench {

struct RawRow {
    QString table;
    QVariantMap values; // column -> value
};

// Milliseconds to insert `rows` into the database `target` names. Throws std::runtime_error
// when the engine refuses (the benchmark stops: a floor that did not run is no floor).
double rawInsertMs(const db::ConnectionSpec &target, const QList<RawRow> &rows);

} // namespace kavrano::bench
