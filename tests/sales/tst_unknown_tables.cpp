// Every kavranoctl verb that names a table refuses a hall or a table that does not exist, with
// the same message and exit code, and none of them creates a table on the way.
#include "common/database.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"

#include <QProcess>
#include <QTest>

using namespace kavrano;
using db::Engine;

// Runs the kavranoctl program as a child process against a scratch database filled with demo data,
// once for each pairing of engine and verb. refused_data() builds the rows, and refused() takes
// each row through a wrong hall and then a wrong table, comparing the exit code and error text.
// Row counts read from the same database around the runs show whether a refused call wrote
// something.
class UnknownTablesTest : public QObject {
    Q_OBJECT
private slots:
    void refused_data();
    void refused();
};

void UnknownTablesTest::refused_data() {
    test::addEngineColumn();
    QTest::addColumn<QStringList>("verb"); // the arguments after HALL TABLE
    QTest::addColumn<QString>("verbName");
    // "add" stands here twice, once by product and once by barcode, so the arguments go into the
    // row name to keep the two rows apart.
    const QList<std::pair<const char *, QStringList>> verbs = {
        {"add", {"--waiter", "2222", "--product", "4001"}},
        {"add", {"--waiter", "2222", "--barcode", "1"}},
        {"remove", {"--sil", "1", "--qty", "1"}},
        {"send", {}},
        {"discount", {"--percent", "10"}},
        {"service", {"--amount", "5"}},
        {"covers", {"2"}},
        {"bill", {}},
        {"pay", {"NAKIT=10"}},
        {"show", {}},
        {"open", {"--waiter", "2222"}},
    };
    for (Engine engine : test::engines())
        for (const auto &[verb, arguments] : verbs)
            QTest::addRow("%s: %s %s", qPrintable(db::engineName(engine)), verb,
                          qPrintable(arguments.join(QLatin1Char(' '))))
                << engine << arguments << QString::fromLatin1(verb);
}

void UnknownTablesTest::refused() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, verb);
    QFETCH(QString, verbName);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    QVERIFY(schema::fillDemo(db, QStringLiteral("TERM")).ok());
    scratch.writeConnectionFile();
    // The demo data decides how many tables there are, so the check at the end compares with this
    // number and not with a fixed one.
    const int tables = db::scalar(db, QStringLiteral("SELECT count(*) FROM Q_master_table")).toInt();

    for (const auto &[hall, table] : {std::pair{QStringLiteral("NOHALL"), QStringLiteral("1")},
                                      std::pair{QStringLiteral("SALON"), QStringLiteral("999")}}) {
        QProcess process;
        process.setProcessEnvironment(test::programEnvironment(engine));
        process.start(QStringLiteral(KAVRANOCTL_BIN),
                      QStringList{QStringLiteral("--dir"), scratch.dir(),
                                  QStringLiteral("--terminal"), QStringLiteral("TERM"), verbName,
                                  hall, table} +
                          verb);
        // False on a timeout or a program that did not start; an exit code means something only
        // after a finished run.
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed();
        QVERIFY2(process.exitCode() == 1, qPrintable(hall + QLatin1Char(' ') + err));
        // The message names the table even when the hall is the wrong part: NOHALL with table 1
        // gives "Masa bulunamadı: 1".
        QCOMPARE(err, QStringLiteral("Masa bulunamadı: %1").arg(table));
    }
    QCOMPARE(db::scalar(db, QStringLiteral("SELECT count(*) FROM Q_master_table")).toInt(), tables);
    QCOMPARE(db::scalar(db, QStringLiteral("SELECT count(*) FROM Q_master_delete")).toInt(), 0);
}

QTEST_GUILESS_MAIN(UnknownTablesTest)
#include "tst_unknown_tables.moc"
