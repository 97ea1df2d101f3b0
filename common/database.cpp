#include "common/database.h"

#include "common/sqlite_busy_wait.h"

#include <QCache>
#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <atomic>
#include <memory>
#include <unordered_map>

namespace kavrano::db {

QString errorText(const QSqlError &error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text();
    return text;
}

static std::atomic<quint64> statements{0};

quint64 statementCount() {
    return statements.load(std::memory_order_relaxed);
}

BusyError::BusyError(const QString &statement)
    : Error(QStringLiteral("Masa başka bir terminalde kullanılıyor; biraz sonra yeniden deneyin."),
            statement) {}

// A lock wait that ran out: PostgreSQL's lock_not_available (lock_timeout), SQLite's busy or
// locked database (busy timeout).
[[noreturn]] static void fail(const QSqlQuery &query, const QString &sql) {
    const QString code = query.lastError().nativeErrorCode();
    if (code == QLatin1String("55P03") || code == QLatin1String("5") || code == QLatin1String("6"))
        throw BusyError(sql);
    throw Error(errorText(query.lastError()), sql);
}

struct RowsOf {
    static Rows make(std::shared_ptr<QSqlQuery> query, std::shared_ptr<void> hold) {
        return Rows(std::move(query), std::move(hold));
    }
};

namespace {

// A kept statement: its query object, the placeholders it was prepared with, and whether a
// caller still holds its last result.
struct Prepared {
    std::shared_ptr<QSqlQuery> query;
    QStringList names;
    std::weak_ptr<void> held;
};

// Given to the caller with the result; when the last copy goes, the statement lets go of its
// rows (SQLite resets it, so it keeps no read snapshot open) and may run again.
struct Hold {
    explicit Hold(std::shared_ptr<QSqlQuery> held) : query(std::move(held)) {}
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
    ~Hold() { query->finish(); }
    std::shared_ptr<QSqlQuery> query;
};

// Statements differ only by code, so a connection keeps a few hundred at most; the least
// recently used go first.
constexpr int KeptPerConnection = 256;

struct ConnectionStatements {
    QPointer<QSqlDriver> driver; // null once the connection is gone: its statements go too
    QCache<QString, Prepared> kept{KeptPerConnection};
};

// A connection is used by the thread that opened it, so each thread keeps its own.
std::unordered_map<const QSqlDriver *, std::unique_ptr<ConnectionStatements>> &keptByConnection() {
    thread_local std::unordered_map<const QSqlDriver *, std::unique_ptr<ConnectionStatements>> map;
    return map;
}

ConnectionStatements &statementsOf(const QSqlDatabase &db) {
    QSqlDriver *driver = db.driver();
    auto &map = keptByConnection();
    const auto found = map.find(driver);
    if (found != map.end() && !found->second->driver.isNull())
        return *found->second;
    // A new connection (perhaps where a closed one's driver was): what closed ones kept goes.
    for (auto it = map.begin(); it != map.end();)
        it = it->second->driver.isNull() ? map.erase(it) : std::next(it);
    auto fresh = std::make_unique<ConnectionStatements>();
    fresh->driver = driver;
    return *map.insert_or_assign(driver, std::move(fresh)).first->second;
}

std::shared_ptr<QSqlQuery> newQuery(const QSqlDatabase &db) {
    auto query = std::make_shared<QSqlQuery>(db);
    query->setNumericalPrecisionPolicy(QSql::HighPrecision);
    // PostgreSQL: the whole result at once, so other statements may run while it is read (in
    // single-row mode the next statement would discard the rows not read yet).
    query->setForwardOnly(engineOf(db) == Engine::SQLite);
    return query;
}

// Runs a statement with values: on its kept statement when the text was prepared before with
// the same placeholders and no caller holds its last result, else on a fresh one (kept for
// next time unless a caller holds the kept one).
template <typename Bind>
Rows runPrepared(const QSqlDatabase &db, const QString &sql, const QStringList &names,
                 const Bind &bind) {
    ConnectionStatements &connection = statementsOf(db);
    Prepared *kept = connection.kept.object(sql);
    if (kept && kept->held.expired() && kept->names == names) {
        const std::shared_ptr<QSqlQuery> query = kept->query;
        bind(*query);
        if (!query->exec()) {
            // Prepared afresh next time: a statement that failed is not trusted again.
            connection.kept.remove(sql);
            fail(*query, sql);
        }
        auto hold = std::make_shared<Hold>(query);
        kept->held = hold;
        return RowsOf::make(query, std::move(hold));
    }
    auto query = newQuery(db);
    if (!query->prepare(sql))
        fail(*query, sql);
    bind(*query);
    if (!query->exec())
        fail(*query, sql);
    // The same text still held by a caller reading it runs once on its own, and is not kept.
    if (kept && !kept->held.expired())
        return RowsOf::make(std::move(query), nullptr);
    auto hold = std::make_shared<Hold>(query);
    connection.kept.insert(sql, new Prepared{query, names, hold});
    return RowsOf::make(std::move(query), std::move(hold));
}

} // namespace

Rows exec(const QSqlDatabase &db, const QString &sql, const Binds &binds) {
    statements.fetch_add(1, std::memory_order_relaxed);
    if (binds.isEmpty()) {
        auto query = newQuery(db);
        if (!query->exec(sql))
            fail(*query, sql);
        return RowsOf::make(std::move(query), nullptr);
    }
    return runPrepared(db, sql, binds.keys(), [&binds](QSqlQuery &query) {
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            query.bindValue(QLatin1Char(':') + it.key(), it.value());
    });
}

Rows execValues(const QSqlDatabase &db, const QString &sql, const QVariantList &values) {
    statements.fetch_add(1, std::memory_order_relaxed);
    return runPrepared(db, sql, {}, [&values](QSqlQuery &query) {
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(int(i), values.at(i));
    });
}

QString bindList(const QString &prefix, const QVariantList &values, Binds &binds) {
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString mark = prefix + QString::number(i);
        marks << QLatin1Char(':') + mark;
        binds.insert(mark, values.at(i));
    }
    return marks.join(QStringLiteral(", "));
}

int preparedCount(const QSqlDatabase &db) {
    return int(statementsOf(db).kept.size());
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const Binds &binds) {
    Rows query = exec(db, sql, binds);
    return query.next() ? query.value(0) : QVariant();
}

void insertRow(const QSqlDatabase &db, const QString &table, const Binds &row) {
    QStringList columns;
    QStringList marks;
    Binds binds;
    int n = 0;
    for (auto it = row.cbegin(); it != row.cend(); ++it, ++n) {
        const QString mark = QStringLiteral("v%1").arg(n);
        columns << identifier(it.key());
        marks << QLatin1Char(':') + mark;
        binds.insert(mark, it.value().metaType().id() == QMetaType::Double
                               ? QVariant(QString::number(it.value().toDouble(), 'g', 15))
                               : it.value());
    }
    exec(db,
         QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(identifier(table), columns.join(QStringLiteral(", ")),
                  marks.join(QStringLiteral(", "))),
         binds);
}

qint64 insertReturningKey(const QSqlDatabase &db, const QString &insertSql,
                          const QString &keyColumn, const Binds &binds) {
    const QString sql = insertSql + QStringLiteral(" RETURNING ") + identifier(keyColumn);
    const QVariant key = scalar(db, sql, binds);
    if (!key.isValid())
        throw Error(QStringLiteral("INSERT gave no key"), sql);
    return key.toLongLong();
}

qint64 nextCounter(const QSqlDatabase &db, const QString &table, const QString &column, int count) {
    const QString col = identifier(column);
    const QVariant value =
        scalar(db,
               QStringLiteral("UPDATE %1 SET %2 = coalesce(%2, 0) + :count RETURNING %2")
                   .arg(identifier(table), col),
               {{QStringLiteral("count"), count}});
    if (!value.isValid())
        throw Error(QStringLiteral("%1 has no row").arg(table));
    return value.toLongLong();
}

// The open guards of each connection name: how deep, and whether an inner one ended without
// commit. The outermost guard owns the transaction. A connection belongs to the thread that
// opened it, so the state is kept per thread.
namespace {
struct GuardState {
    int depth = 0;
    bool failed = false;
};
} // namespace

static QHash<QString, GuardState> &guardStates() {
    thread_local QHash<QString, GuardState> map;
    return map;
}

static Error notCommitted() {
    return Error(QStringLiteral("The transaction was rolled back: a step inside it did not "
                                "complete."));
}

Transaction::Transaction(const QSqlDatabase &db) : db_(db) {
    GuardState &state = guardStates()[db.connectionName()];
    outer_ = state.depth == 0;
    if (outer_) {
        state.failed = false;
        exec(db_, engineOf(db_) == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                                  : QStringLiteral("BEGIN"));
    }
    ++state.depth;
}

Transaction::~Transaction() {
    GuardState &state = guardStates()[db_.connectionName()];
    --state.depth;
    if (done_)
        return;
    if (outer_) {
        QSqlQuery rollback(db_);
        rollback.exec(QStringLiteral("ROLLBACK"));
        state.failed = false;
    } else {
        // A step that refused or failed after writing part of its rows: what it wrote must not
        // be committed by its caller.
        state.failed = true;
    }
}

void Transaction::commit() {
    if (done_)
        return;
    if (guardStates().value(db_.connectionName()).failed)
        throw notCommitted();
    if (outer_)
        exec(db_, QStringLiteral("COMMIT"));
    done_ = true;
}

QString dateTimeText(const QDateTime &moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString dateTimeText(const QDate &day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QDateTime readDateTime(const QVariant &value) {
    if (value.isNull() || !value.isValid())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    for (const char *format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                               "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime parsed = QDateTime::fromString(text, QLatin1String(format));
        if (parsed.isValid())
            return parsed;
    }
    return {};
}

namespace {

void applyConnectionSettings(const QSqlDatabase &db) {
    if (engineOf(db) == Engine::SQLite) {
        exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
        waitBrieflyForWriter(db);
    } else {
        // Notices ("view does not exist, skipping") are not for the operator's terminal.
        exec(db, QStringLiteral("SET client_min_messages TO warning"));
        exec(db, QStringLiteral("SET lock_timeout = %1").arg(LockWaitMilliseconds));
    }
}

} // namespace

QSqlDatabase open(const ConnectionSpec &target, const QString &connectionName) {
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    const bool pg = target.engine == Engine::PostgreSQL;
    QSqlDatabase db = QSqlDatabase::addDatabase(
        pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(target.database);
    if (pg) {
        if (!target.host.isEmpty())
            db.setHostName(target.host);
        if (target.port > 0)
            db.setPort(target.port);
        db.setUserName(target.user);
        db.setPassword(target.password);
        QString options = QStringLiteral("connect_timeout=10");
        if (!target.options.isEmpty())
            options += QLatin1Char(';') + target.options;
        db.setConnectOptions(options);
    } else {
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LockWaitMilliseconds));
    }
    if (!db.open())
        throw Error(errorText(db.lastError()));
    applyConnectionSettings(db);
    return db;
}

QSqlDatabase openClone(const QString &otherConnection, const QString &connectionName) {
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::cloneDatabase(otherConnection, connectionName);
    if (!db.open())
        throw Error(errorText(db.lastError()));
    applyConnectionSettings(db);
    return db;
}

QString describe(const ConnectionSpec &target) {
    if (target.engine == Engine::SQLite)
        return QStringLiteral("SQLite %1").arg(target.database);
    QString where = target.host.isEmpty() ? QStringLiteral("local socket") : target.host;
    if (target.port > 0)
        where += QLatin1Char(':') + QString::number(target.port);
    return QStringLiteral("PostgreSQL %1, database %2").arg(where, target.database);
}

} // namespace kavrano::db
