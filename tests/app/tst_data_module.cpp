// The data module: `data` from ayar.INI, and `ibmdata` from the first row of Q_IBM_ENT.
#include "app/data_module.h"
#include "tests/fixtures/scratch_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrano;
using db::Engine;

// Checks that the data module opens the main database named in ayar.INI, then finds the second one
// through Q_IBM_ENT or falls back to an embedded file when that table is empty. The first test
// runs once per engine; the second expects the constructor itself to throw.
class DataModuleTest : public QObject {
    Q_OBJECT
private slots:
    void connectsBothDatabases_data() { test::addEngineRows(); }
    void connectsBothDatabases();
    void missingConnectionFile();
};

void DataModuleTest::connectsBothDatabases() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    scratch.writeConnectionFile();
    // Set only while the constructor runs, since ayar.INI holds no user name.
    if (engine == Engine::PostgreSQL)
        qputenv("KAVRANO_DB_USER", test::postgresServer().user.toUtf8());
    app::dravo_data_frm module(scratch.dir());
    qunsetenv("KAVRANO_DB_USER");
    QCOMPARE(db::engineOf(module.data()), engine);
    QCOMPARE(db::scalar(module.data(), QStringLiteral("SELECT count(*) FROM Q_SETUP")).toInt(), 1);

    // No register server named: the embedded substitute beside the program.
    QSqlDatabase ibm = module.connectIbmdata();
    // SQLite is expected here in the PostgreSQL row too: the substitute does not follow the main
    // engine.
    QCOMPARE(db::engineOf(ibm), Engine::SQLite);
    QVERIFY(QFile::exists(scratch.dir() + QStringLiteral("/Genius3.db")));

    // The server comes from the first row by key.
    db::exec(module.data(),
             QStringLiteral("INSERT INTO Q_IBM_ENT (FK_IP_NUM, FK_DATABASE) VALUES (:a, 'G3')"),
             {{QStringLiteral("a"), QStringLiteral("127.0.0.1:1")}});
    // A decoy with an empty address: were this row used instead of the first, the embedded file
    // could open and no error would be thrown.
    db::exec(module.data(),
             QStringLiteral("INSERT INTO Q_IBM_ENT (FK_IP_NUM, FK_DATABASE) VALUES ('', 'G3')"));
    try {
        module.connectIbmdata();
        QFAIL("connected to a closed port");
    } catch (const db::Error &e) {
        QVERIFY(!e.message().isEmpty());
    }
    // Closing must also remove the name from Qt's process-wide connection list, so the next engine
    // row finds it free.
    module.close();
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("data")));
}

// Start-up failures reach every boundary that catches std::exception, with the operator's text.
void DataModuleTest::missingConnectionFile() {
    QTemporaryDir empty;
    try {
        app::dravo_data_frm module(empty.path());
        QFAIL("started without ayar.INI");
    } catch (const std::exception &e) {
        // Caught by its base class first, then cast, to prove that a plain std::exception handler
        // receives it.
        const auto *startup = dynamic_cast<const app::StartupError *>(&e);
        QVERIFY(startup);
        QCOMPARE(startup->kind, app::StartupError::MissingConnectionFile);
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("File ayar.INI  BULUNAMADI"));
        QCOMPARE(startup->message, QString::fromUtf8(e.what()));
    }
}

QTEST_GUILESS_MAIN(DataModuleTest)
#include "tst_data_module.moc"
