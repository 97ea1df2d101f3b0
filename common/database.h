// Small helpers over Qt Sql that every action uses: bound statements that throw on failure,
// the transaction guard, keys of inserts, counters and the text form of date-times.
#pragma once

#include "common/sql_dialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <stdexcept>

namespace kavrano::db {

// A failed statement or connection; the text is the database's own message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, const QString &statement = QString())
        : std::runtime_error(message.toStdString()), statement_(statement) {}
    QString message() const { return QString::fromStdString(what()); }
    // The statement that failed, as the code wrote it: its values are bound, so none of them
    // is in it. Empty when no statement was run (a connection, a guard).
    QString statement() const { return statement_; }

private:
    QString statement_;
};

// The rows an action needs are held by another terminal for longer than a lock may be waited
// for (LockWait): the operator is told the table is busy and may try again.
class BusyError : public Error {
public:
    explicit BusyError(const QString &statement);
};

// How long a statement waits for rows another transaction holds, on both engines.
inline constexpr int LockWaitMilliseconds = 10000;

using Binds = QVariantMap; // named placeholder (without ':') -> value

// The result of a statement. Statements with values are prepared once per connection and kept
// (keyed by their text), so running one again only binds and executes. A Rows and its copies
// hold their prepared statement: while one is alive, the same text runs on a fresh statement
// instead, so a caller still reading never sees its rows replaced. It cannot be turned into a
// QSqlQuery, whose copies would not hold the statement. On PostgreSQL the whole result is
// fetched at once, so other statements may run while it is read, as on SQLite.
class Rows {
public:
    bool next() { return query_->next(); }
    QVariant value(int column) const { return query_->value(column); }
    QVariant value(const QString &column) const { return query_->value(column); }
    bool isNull(int column) const { return query_->isNull(column); }
    bool isNull(const QString &column) const { return query_->isNull(column); }
    int numRowsAffected() const { return query_->numRowsAffected(); }
    QSqlRecord record() const { return query_->record(); }

private:
    friend struct RowsOf; // the data layer's own way to make one
    Rows(std::shared_ptr<QSqlQuery> query, std::shared_ptr<void> hold)
        : query_(std::move(query)), hold_(std::move(hold)) {}
    std::shared_ptr<QSqlQuery> query_;
    std::shared_ptr<void> hold_;
};

// The engine's own message of an error, else the driver's.
QString errorText(const QSqlError &error);

// Prepares (or takes the prepared statement of the same text), binds and runs a statement;
// throws Error when any step fails. Numbers come back as text (high precision) so that
// decimals read exactly. Statements without values run directly (PostgreSQL cannot prepare DDL
// or BEGIN) and are not kept.
Rows exec(const QSqlDatabase &db, const QString &sql, const Binds &binds = {});

// The same for a statement with `?` placeholders, its values in their order: many values (a
// multi-row insert) bind faster by position than by name.
Rows execValues(const QSqlDatabase &db, const QString &sql, const QVariantList &values);

// ":<prefix>0, :<prefix>1, …" for a list of values (an IN list), each added to `binds`.
QString bindList(const QString &prefix, const QVariantList &values, Binds &binds);

// How many prepared statements the calling thread keeps for a connection (tests, benchmarks).
int preparedCount(const QSqlDatabase &db);

// How many statements this process has run: benchmarks report statements per action.
quint64 statementCount();

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const Binds &binds = {});

// Inserts one row of named columns; the table and column names come from code, the values
// are bound. A double is bound as its shortest text, so PostgreSQL's numeric keeps 14.4 as
// 14.4.
void insertRow(const QSqlDatabase &db, const QString &table, const Binds &row);

// Runs an INSERT ... RETURNING key and gives the new key.
qint64 insertReturningKey(const QSqlDatabase &db, const QString &insertSql,
                          const QString &keyColumn, const Binds &binds = {});

// Adds `count` to a counter column of a single-row table and gives the new value (the last of
// the `count` numbers taken), atomically with respect to other terminals. Table and column come
// from code, never from input.
qint64 nextCounter(const QSqlDatabase &db, const QString &table, const QString &column,
                   int count = 1);

// One transaction: all rows or none. Nested guards join the outer transaction; a nested guard
// that ends without commit (a step that refused or failed after writing) dooms it, so that the
// outer commit() throws Error and rolls back. A guard counts as committed only once the COMMIT
// succeeded. On SQLite the writer lock is taken at the start (BEGIN IMMEDIATE), so two
// terminals never deadlock on the upgrade from reader to writer.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QSqlDatabase db_;
    bool outer_ = false;
    bool done_ = false;
};

// Date-times are bound in the text form 'yyyy-MM-dd HH:mm:ss' on both engines; a date
// alone is midnight.
QString dateTimeText(const QDateTime &moment);
QString dateTimeText(const QDate &day);
QDateTime readDateTime(const QVariant &value);

// Opens a connection, applying the per-connection settings of its engine.
// For SQLite `database` is the file path; for PostgreSQL host may carry ":port".
struct ConnectionSpec {
    Engine engine = Engine::SQLite;
    QString host; // PostgreSQL only
    int port = 0; // 0 = the default port
    QString database;
    QString user;
    QString password;
    QString options; // driver connect options (PostgreSQL)
};
QSqlDatabase open(const ConnectionSpec &target, const QString &connectionName);
// A second connection to the database of an existing one, for work on another thread: call it
// on that thread, and remove the connection there when done.
QSqlDatabase openClone(const QString &otherConnection, const QString &connectionName);
// Describes where a connection points, without credentials, for messages.
QString describe(const ConnectionSpec &target);

} // namespace kavrano::db
