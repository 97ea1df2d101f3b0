// The transaction guard: a nested step that did not complete can never be committed by its
// caller, and a guard counts as committed only once the database has accepted the COMMIT.
#include "common/database.h"
#include "tests/fixtures/scratch_database.h"

#include <QTest>

using namespace kavrano;
using db::Engine;

namespace {

int rowCount(const QSqlDatabase &db) {
    return db::scalar(db, QStringLiteral("SELECT count(*) FROM tx_child")).toInt();
}

// A parent that does not exist is not reported here, because the foreign key is checked only at
// COMMIT.
void insertChild(const QSqlDatabase &db, int id, int parent) {
    db::exec(db, QStringLiteral("INSERT INTO tx_child (id, parent) VALUES (:id, :p)"),
             {{QStringLiteral("id"), id}, {QStringLiteral("p"), parent}});
}

// The connection takes a new transaction and commits it: nothing of a failed one lingers.
void verifyUsableAfterwards(const QSqlDatabase &db, int before) {
    db::Transaction tx(db);
    // Id 99 keeps clear of the ids 1 and 2 used by the tests, and parent 1 comes from
    // createTables(), so only a leftover of the earlier transaction could make this fail.
    insertChild(db, 99, 1);
    tx.commit();
    QCOMPARE(rowCount(db), before + 1);
}

} // namespace

class DatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void nestedStep_data();
    void nestedStep();
    void failedCommitRollsBack_data() { test::addEngineRows(); }
    void failedCommitRollsBack();
    void errorNamesStatement_data();
    void errorNamesStatement();
    void lockWaitIsBusy_data() { test::addEngineRows(); }
    void lockWaitIsBusy();

private:
    // Kept out of the slots section, or Qt Test would take it for a test function.
    static void createTables(const QSqlDatabase &db);
};

void DatabaseTest::createTables(const QSqlDatabase &db) {
    if (db::engineOf(db) == Engine::SQLite)
        db::exec(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    db::exec(db, QStringLiteral("CREATE TABLE tx_parent (id integer PRIMARY KEY)"));
    // The deferred check is what lets a COMMIT itself fail after every single statement has
    // succeeded.
    db::exec(db, QStringLiteral("CREATE TABLE tx_child (id integer PRIMARY KEY, parent integer "
                                "REFERENCES tx_parent (id) DEFERRABLE INITIALLY DEFERRED)"));
    // Written before any test opens its guard, so this parent survives their rollbacks.
    db::exec(db, QStringLiteral("INSERT INTO tx_parent (id) VALUES (1)"));
}

// The ways an inner step can end; nestedStep() runs each of them on each engine, passed through
// the table as an int.
enum class Inner { Commits, EndsWithoutCommit, ThrowsAndIsCaught };

void DatabaseTest::nestedStep_data() {
    test::addEngineColumn();
    QTest::addColumn<int>("inner");
    for (Engine engine : test::engines()) {
        const QByteArray name = db::engineName(engine).toUtf8();
        QTest::newRow(name + " inner commits") << engine << int(Inner::Commits);
        QTest::newRow(name + " inner refuses after writing")
            << engine << int(Inner::EndsWithoutCommit);
        QTest::newRow(name + " inner fails, caller catches")
            << engine << int(Inner::ThrowsAndIsCaught);
    }
}

void DatabaseTest::nestedStep() {
    QFETCH(Engine, engine);
    QFETCH(int, inner);
    test::ScratchDatabase scratch(engine, false);
    const QSqlDatabase db = scratch.db();
    createTables(db);

    // Opens a second guard on the same connection while the caller's is still open. Row 2 is
    // written before the outcome is chosen, so an incomplete step always has something that must
    // not survive.
    const auto innerStep = [&]() -> bool {
        db::Transaction tx(db);
        insertChild(db, 2, 1);
        if (inner == int(Inner::EndsWithoutCommit))
            return false; // a refusal, after part of the step was written
        // The missing table makes exec() throw, and the guard is left by the exception. PostgreSQL
        // then refuses further statements in the transaction by itself; SQLite would carry on, so
        // there the refusal has to come from the guard.
        if (inner == int(Inner::ThrowsAndIsCaught))
            db::exec(db, QStringLiteral("INSERT INTO no_such_table (id) VALUES (1)"));
        tx.commit();
        return true;
    };
    // Declared outside the block so that the outer guard is already destroyed when the rows are
    // counted.
    bool committed = false;
    {
        db::Transaction tx(db);
        insertChild(db, 1, 1);
        try {
            // The result is dropped on purpose: the caller does not notice the refusal, and its
            // own commit still has to fail.
            innerStep();
        } catch (const db::Error &) {
            // The caller goes on as if the step had only been left out.
        }
        try {
            tx.commit();
            // Reached only if commit() did not throw.
            committed = true;
        } catch (const db::Error &e) {
            QVERIFY(!e.message().isEmpty());
        }
    }
    QCOMPARE(committed, inner == int(Inner::Commits));
    // All or nothing: rows 1 and 2 after a full commit, otherwise none, so the caller's own valid
    // row 1 goes as well.
    QCOMPARE(rowCount(db), committed ? 2 : 0);
    verifyUsableAfterwards(db, rowCount(db));
}

void DatabaseTest::failedCommitRollsBack() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine, false);
    const QSqlDatabase db = scratch.db();
    createTables(db);
    {
        db::Transaction tx(db);
        insertChild(db, 1, 1);
        insertChild(db, 2, 7); // no such parent: refused only at COMMIT
        QVERIFY_THROWS_EXCEPTION(db::Error, tx.commit());
    }
    // Row 1 had a valid parent, yet it must vanish together with the orphan.
    QCOMPARE(rowCount(db), 0);
    verifyUsableAfterwards(db, 0);
}

void DatabaseTest::errorNamesStatement_data() {
    test::addEngineColumn();
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("bound");
    for (Engine engine : test::engines()) {
        const QByteArray name = db::engineName(engine).toUtf8();
        // Id 1 is bound below and createTables() has already inserted it, so the statement fails
        // on the primary key, after its values were bound.
        QTest::newRow(name + " bound values")
            << engine << QStringLiteral("INSERT INTO tx_parent (id) VALUES (:id)") << true;
        QTest::newRow(name + " no values")
            << engine << QStringLiteral("SELECT id FROM tx_nowhere") << false;
    }
}

// The failing statement travels with the error, on both of exec's paths.
void DatabaseTest::errorNamesStatement() {
    QFETCH(Engine, engine);
    QFETCH(QString, sql);
    QFETCH(bool, bound);
    test::ScratchDatabase scratch(engine, false);
    const QSqlDatabase db = scratch.db();
    createTables(db);
    try {
        db::exec(db, sql, bound ? db::Binds{{QStringLiteral("id"), 1}} : db::Binds{});
        QFAIL("the statement ran");
    } catch (const db::Error &e) {
        // The error carries the text as it was passed in, with the placeholder :id and not the
        // bound value.
        QCOMPARE(e.statement(), sql);
        QVERIFY(!e.message().isEmpty());
    }
}

// A row another connection holds past the lock wait gives BusyError, not the driver's text; the
// wait itself is shortened here, after checking the connection's own.
void DatabaseTest::lockWaitIsBusy() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine, false);
    const QSqlDatabase holder = scratch.db();
    createTables(holder);
    // A lock conflict needs two connections to the same database; within one there would be
    // nothing to wait for.
    const QSqlDatabase waiter = scratch.openAnother(QStringLiteral("waiter"));
    if (engine == Engine::PostgreSQL) {
        QCOMPARE(db::scalar(waiter, QStringLiteral("SHOW lock_timeout")).toString(),
                 QStringLiteral("10s"));
        // A bare number is in milliseconds, as is SQLite's busy_timeout below, so the test waits
        // about 0.2 seconds instead of the full time.
        db::exec(waiter, QStringLiteral("SET lock_timeout = 200"));
    } else {
        db::exec(waiter, QStringLiteral("PRAGMA busy_timeout = 200"));
    }
    // Lives until the end of the function, so the lock is still held throughout the waiter's
    // attempt.
    db::Transaction held(holder);
    db::exec(holder, QStringLiteral("SELECT id FROM tx_parent WHERE id = 1") +
                         db::lockClause(holder));
    bool busy = false;
    try {
        // The guard is opened inside the try, so a BusyError counts whether it comes from starting
        // the transaction or from the locking SELECT.
        db::Transaction tx(waiter);
        db::exec(waiter, QStringLiteral("SELECT id FROM tx_parent WHERE id = 1") +
                             db::lockClause(waiter));
        tx.commit();
    } catch (const db::BusyError &e) {
        // Only the beginning of the message is fixed. A BusyError with another text leaves busy
        // false and fails the test, just as getting the lock would.
        busy = e.message().startsWith(QStringLiteral("Masa başka bir terminalde kullanılıyor"));
    }
    QVERIFY(busy);
}

QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_database.moc"
