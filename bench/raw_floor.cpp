#include "bench/raw_floor.h"

#include <QElapsedTimer>
#include <QHash>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace kavrano::bench {

namespace {

// One prepared insert per table and column list, in the order the rows come.
struct Shape {
    QString table;
    QStringList columns;
    QString key() const { return table + QLatin1Char('|') + columns.join(QLatin1Char(',')); }
};

QString insertSql(const Shape &shape, bool dollarMarks) {
    QStringList marks;
    for (int i = 0; i < shape.columns.size(); ++i)
        marks << (dollarMarks ? QStringLiteral("$%1").arg(i + 1) : QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(shape.table, shape.columns.join(QStringLiteral(", ")),
             marks.join(QStringLiteral(", ")));
}

QByteArray textOf(const QVariant &v) {
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? "true" : "false";
    return v.toString().toUtf8();
}

double sqliteInsert(const QString &file, const QList<RawRow> &rows) {
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(raw);
        throw std::runtime_error("sqlite3_open_v2 failed");
    }
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    sqlite3_busy_timeout(db.get(), 10000);
    // The durability the program's own connections run with, so both floors flush alike.
    sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    const auto check = [&](int rc, int expected) {
        if (rc != expected)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
    };
    QElapsedTimer timer;
    timer.start();
    check(sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    QHash<QString, sqlite3_stmt *> prepared;
    for (const RawRow &row : rows) {
        const Shape shape{row.table, row.values.keys()};
        sqlite3_stmt *&statement = prepared[shape.key()];
        if (!statement)
            check(sqlite3_prepare_v2(db.get(), insertSql(shape, false).toUtf8().constData(), -1,
                                     &statement, nullptr),
                  SQLITE_OK);
        int i = 1;
        for (const QVariant &v : row.values) {
            switch (v.isNull() ? QMetaType::UnknownType : v.metaType().id()) {
            case QMetaType::UnknownType:
                sqlite3_bind_null(statement, i);
                break;
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::LongLong:
                sqlite3_bind_int64(statement, i, v.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(statement, i, v.toDouble());
                break;
            default: {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(statement, i, text.constData(), int(text.size()),
                                  SQLITE_TRANSIENT);
            }
            }
            ++i;
        }
        check(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_reset(statement);
    }
    for (sqlite3_stmt *statement : std::as_const(prepared))
        sqlite3_finalize(statement);
    check(sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    return double(timer.nsecsElapsed()) / 1e6;
}

double postgresInsert(const db::ConnectionSpec &target, const QList<RawRow> &rows) {
    QStringList info{QStringLiteral("dbname='%1'").arg(target.database)};
    if (!target.host.isEmpty())
        info << QStringLiteral("host='%1'").arg(target.host);
    if (target.port > 0)
        info << QStringLiteral("port=%1").arg(target.port);
    if (!target.user.isEmpty())
        info << QStringLiteral("user='%1'").arg(target.user);
    if (!target.password.isEmpty())
        info << QStringLiteral("password='%1'").arg(target.password);
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(
        PQconnectdb(info.join(QLatin1Char(' ')).toUtf8().constData()), PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn.get()));
    // One pipeline: every statement sent without waiting for the one before, the whole
    // transaction one round trip.
    QElapsedTimer timer;
    timer.start();
    if (PQenterPipelineMode(conn.get()) != 1)
        throw std::runtime_error(PQerrorMessage(conn.get()));
    const auto sent = [&](int ok) {
        if (ok != 1)
            throw std::runtime_error(PQerrorMessage(conn.get()));
    };
    sent(PQsendQueryParams(conn.get(), "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0));
    QHash<QString, QByteArray> prepared; // shape -> statement name
    for (const RawRow &row : rows) {
        const Shape shape{row.table, row.values.keys()};
        QByteArray &name = prepared[shape.key()];
        if (name.isEmpty()) {
            name = "floor" + QByteArray::number(prepared.size());
            sent(PQsendPrepare(conn.get(), name.constData(),
                               insertSql(shape, true).toUtf8().constData(),
                               int(shape.columns.size()), nullptr));
        }
        std::vector<QByteArray> texts;
        std::vector<const char *> values;
        texts.reserve(size_t(row.values.size()));
        for (const QVariant &v : row.values) {
            texts.push_back(textOf(v));
            values.push_back(v.isNull() ? nullptr : texts.back().constData());
        }
        sent(PQsendQueryPrepared(conn.get(), name.constData(), int(values.size()), values.data(),
                                 nullptr, nullptr, 0));
    }
    sent(PQsendQueryParams(conn.get(), "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0));
    sent(PQpipelineSync(conn.get()));
    // Each statement's result, then the sync; the first error is the floor's failure.
    std::string error;
    for (;;) {
        PGresult *result = PQgetResult(conn.get());
        if (!result) { // the end of one statement's results, or a lost connection
            if (PQstatus(conn.get()) != CONNECTION_OK)
                throw std::runtime_error(PQerrorMessage(conn.get()));
            continue;
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            break;
        }
        if (status != PGRES_COMMAND_OK && error.empty())
            error = PQresultErrorMessage(result);
        PQclear(result);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!error.empty())
        throw std::runtime_error(error);
    return ms;
}

} // namespace

double rawInsertMs(const db::ConnectionSpec &target, const QList<RawRow> &rows) {
    return target.engine == db::Engine::SQLite ? sqliteInsert(target.database, rows)
                                               : postgresInsert(target, rows);
}

} // namespace kavrano::bench
