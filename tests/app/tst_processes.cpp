// The program and kavranoctl as real processes: single copy per terminal, start-up
// failures, exit codes.
#include "app/single_instance.h"
#include "tests/fixtures/scratch_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrano;
using db::Engine;

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

QProcessEnvironment environment(const QString &terminal, const db::ConnectionSpec *server) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KAVRANO_TERMINAL"), terminal);
    if (server) {
        env.insert(QStringLiteral("KAVRANO_DB_USER"), server->user);
        env.insert(QStringLiteral("KAVRANO_DB_PASSWORD"), server->password);
    }
    return env;
}

Run run(const QString &program, const QStringList &args, const QString &dir,
        const QProcessEnvironment &env) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setWorkingDirectory(dir);
    process.setProcessEnvironment(env);
    process.start();
    if (!process.waitForFinished(60000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Starts the program and waits until it holds its terminal's lock.
bool startHolding(QProcess &process, const QString &dir, const QString &terminal) {
    process.setProgram(QStringLiteral(KAVRANO_BIN));
    process.setWorkingDirectory(dir);
    process.setProcessEnvironment(environment(terminal, nullptr));
    process.start();
    const QString lock = app::SingleInstance::lockPathFor(terminal);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        if (process.state() == QProcess::NotRunning)
            return false;
        if (QFile::exists(lock)) {
            QTest::qWait(300);
            return process.state() == QProcess::Running;
        }
        QTest::qWait(50);
    }
    return false;
}

} // namespace

class ProcessesTest : public QObject {
    Q_OBJECT
private slots:
    void secondCopyLeavesFirstRunning();
    void startFailures_data();
    void startFailures();
    void kavranoctlUsage_data();
    void kavranoctlUsage();
    void initAndDemo_data() { test::addEngineRows(); }
    void initAndDemo();
};

void ProcessesTest::secondCopyLeavesFirstRunning() {
    test::ScratchDatabase scratch(Engine::SQLite);
    scratch.writeConnectionFile();
    const QString terminal = QStringLiteral("guard-%1").arg(QCoreApplication::applicationPid());

    QProcess first;
    QVERIFY2(startHolding(first, scratch.dir(), terminal),
             first.readAllStandardError().constData());
    const Run second =
        run(QStringLiteral(KAVRANO_BIN), {}, scratch.dir(), environment(terminal, nullptr));
    QCOMPARE(second.code, 1);
    QVERIFY2(second.err.contains(QStringLiteral("zaten çalışıyor")), qPrintable(second.err));
    QCOMPARE(first.state(), QProcess::Running);

    // Another terminal on the same machine runs beside it.
    QProcess other;
    QVERIFY2(startHolding(other, scratch.dir(), terminal + QStringLiteral("-b")),
             other.readAllStandardError().constData());
    other.kill();
    other.waitForFinished();

    // A copy that died without cleaning up does not keep the terminal locked.
    first.kill();
    first.waitForFinished();
    QProcess third;
    QVERIFY2(startHolding(third, scratch.dir(), terminal),
             third.readAllStandardError().constData());
    third.kill();
    third.waitForFinished();
}

void ProcessesTest::startFailures_data() {
    QTest::addColumn<QByteArray>("ayar"); // empty = no file
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::newRow("no ayar.INI") << QByteArray() << 1 << "File ayar.INI  BULUNAMADI";
    QTest::newRow("one line") << QByteArray("127.0.0.1\r\n") << 1 << "File ayar.INI  BULUNAMADI";
    QTest::newRow("server down") << QByteArray("127.0.0.1:1\r\nkavrano\r\n") << 3
                                 << "PostgreSQL 127.0.0.1:1, database kavrano";
}

void ProcessesTest::startFailures() {
    QFETCH(QByteArray, ayar);
    QFETCH(int, code);
    QFETCH(QString, says);
    QTemporaryDir dir;
    if (!ayar.isEmpty()) {
        QFile file(dir.filePath(QStringLiteral("ayar.INI")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ayar);
    }
    db::ConnectionSpec login;
    login.user = QStringLiteral("kasa");
    login.password = QStringLiteral("topsecret-9");
    const QProcessEnvironment env = environment(QStringLiteral("fail-test"), &login);
    const Run result = run(QStringLiteral(KAVRANO_BIN), {}, dir.path(), env);
    QCOMPARE(result.code, code);
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
    QVERIFY(!result.err.contains(login.password));
    // kavranoctl reports the same start-up failures as failures.
    const Run ctl = run(QStringLiteral(KAVRANOCTL_BIN), {QStringLiteral("init")}, dir.path(), env);
    QCOMPARE(ctl.code, 3);
    QVERIFY2(ctl.err.contains(says), qPrintable(ctl.err));
    QVERIFY(!ctl.err.contains(login.password));
}

void ProcessesTest::kavranoctlUsage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("no verb") << QStringList() << 2;
    QTest::newRow("unknown verb") << QStringList{QStringLiteral("fly")} << 2;
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bogus"), QStringLiteral("init")} << 2;
    QTest::newRow("--dir without value") << QStringList{QStringLiteral("--dir")} << 2;
    QTest::newRow("init with arguments")
        << QStringList{QStringLiteral("init"), QStringLiteral("now")} << 2;
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
}

void ProcessesTest::kavranoctlUsage() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QTemporaryDir dir;
    const Run result = run(QStringLiteral(KAVRANOCTL_BIN), args, dir.path(),
                           environment(QStringLiteral("usage-test"), nullptr));
    QCOMPARE(result.code, code);
    QVERIFY(code != 2 || result.err.contains(QStringLiteral("usage:")));
}

void ProcessesTest::initAndDemo() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine, false);
    scratch.writeConnectionFile();
    const db::ConnectionSpec server = test::postgresServer();
    const QProcessEnvironment env = environment(QStringLiteral("demo-terminal"),
                                                engine == Engine::PostgreSQL ? &server : nullptr);
    const QString ctl = QStringLiteral(KAVRANOCTL_BIN);
    const QStringList dir{QStringLiteral("--dir"), scratch.dir()};

    Run r = run(ctl, dir + QStringList{QStringLiteral("init")}, QDir::tempPath(), env);
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("created")), qPrintable(r.out + r.err));
    r = run(ctl, dir + QStringList{QStringLiteral("init")}, QDir::tempPath(), env);
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("up to date")),
             qPrintable(r.out + r.err));
    r = run(ctl, dir + QStringList{QStringLiteral("demo")}, QDir::tempPath(), env);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QCOMPARE(db::scalar(scratch.db(), QStringLiteral("SELECT dpos FROM Q_admin_c "
                                                     "WHERE clnum = 'demo-terminal'"))
                 .toString(),
             QStringLiteral("SALON"));
    r = run(ctl, dir + QStringList{QStringLiteral("demo")}, QDir::tempPath(), env);
    QCOMPARE(r.code, 1);
    QVERIFY(!r.err.isEmpty());
    r = run(ctl, dir + QStringList{QStringLiteral("init")}, QDir::tempPath(), env);
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("up to date")),
             qPrintable(r.out + r.err));
}

QTEST_GUILESS_MAIN(ProcessesTest)
#include "tst_processes.moc"
