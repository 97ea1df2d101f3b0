// The program and kavranoctl as real processes: single copy per terminal, start-up
// failures, exit codes.
#include "app/single_instance.h"
#include "tests/fixtures/scratch_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace kavrano;
using db::Engine;

namespace {

// What a finished process left behind. Standard output and standard error are kept apart because
// the tests expect results in one and failures in the other.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Builds on the environment of the test itself and overrides only what matters here. A null
// `server` adds no login, which is how the SQLite cases call it; any such variables already set in
// the surrounding shell are then passed on unchanged.
QProcessEnvironment environment(const QString &terminal, const db::ConnectionSpec *server) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without it Qt warns on standard error, where a start-up failure must be the only line.
    static const QTemporaryDir runtime;
    // The directory is static because the child processes use it after this function has returned;
    // a local one would be deleted on return. All children share it.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KAVRANO_TERMINAL"), terminal);
    if (server) {
        env.insert(QStringLiteral("KAVRANO_DB_USER"), server->user);
        env.insert(QStringLiteral("KAVRANO_DB_PASSWORD"), server->password);
    }
    return env;
}

// Runs a program to its end and collects all it said. It blocks for up to a minute, so it suits
// only processes that exit by themselves; one that should stay up goes through `startHolding`.
Run run(const QString &program, const QStringList &args, const QString &dir,
        const QProcessEnvironment &env, const QByteArray &input = {}) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setWorkingDirectory(dir);
    process.setProcessEnvironment(env);
    process.start();
    process.write(input);
    // Closing the channel gives the child an end of file once `input` has been delivered.
    // Otherwise a program reading standard input would wait until the time limit, even when there
    // is nothing to send.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        process.kill();
    // A crash is reported as -1, a value no test expects, so it cannot pass for an ordinary exit
    // code.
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
    // The path is derived from the terminal name with the program's own function, so the test
    // looks at the same file the program locks.
    const QString lock = app::SingleInstance::lockPathFor(terminal);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        // A program that exits early, for example because its terminal is taken, ends the wait at
        // once instead of using up the 20 seconds.
        if (process.state() == QProcess::NotRunning)
            return false;
        // The file alone proves little: a killed copy may have left it behind. So the process gets
        // another 300 ms and must still be running, time enough for a copy that is refused to
        // exit.
        if (QFile::exists(lock)) {
            QTest::qWait(300);
            return process.state() == QProcess::Running;
        }
        // `qWait` also runs the event loop, which lets `QProcess` notice that the child has ended;
        // a plain sleep would leave `state()` stale.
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
    void missingDatabaseIsNotCreated_data();
    void missingDatabaseIsNotCreated();
    void kavranoctlUsage_data();
    void kavranoctlUsage();
    void initAndDemo_data() { test::addEngineRows(); }
    void initAndDemo();
    void parallelInit_data() { test::addEngineRows(); }
    void parallelInit();
    void codesOutOfTheProcessList_data();
    void codesOutOfTheProcessList();
};

void ProcessesTest::secondCopyLeavesFirstRunning() {
    test::ScratchDatabase scratch(Engine::SQLite);
    scratch.writeConnectionFile();
    // The process id in the name keeps two test runs on one machine from competing for the same
    // lock.
    const QString terminal = QStringLiteral("guard-%1").arg(QCoreApplication::applicationPid());

    QProcess first;
    QVERIFY2(startHolding(first, scratch.dir(), terminal),
             first.readAllStandardError().constData());
    // The refused copy has to exit by itself, so it is run to completion, while `first` is only
    // looked at afterwards to see that it survived.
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
    // `kill` gives the program no chance to tidy up, which is the point of this step. Waiting for
    // its end matters too: were it still alive, the third copy would rightly be refused.
    first.waitForFinished();
    QProcess third;
    QVERIFY2(startHolding(third, scratch.dir(), terminal),
             third.readAllStandardError().constData());
    third.kill();
    third.waitForFinished();
}

// A missing or too short connection file ends with 1, a server that cannot be reached with 3. The
// file with a single line must give the same message as no file at all.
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
    // Every row gets a login with a recognisable password, so that both programs can be checked
    // for not repeating it in their errors.
    db::ConnectionSpec login;
    login.user = QStringLiteral("kasa");
    login.password = QStringLiteral("topsecret-9");
    const QProcessEnvironment env = environment(QStringLiteral("fail-test"), &login);
    const Run result = run(QStringLiteral(KAVRANO_BIN), {}, dir.path(), env);
    QCOMPARE(result.code, code);
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
    QVERIFY(!result.err.contains(login.password));
    // One line, without the driver's advice that follows it.
    QVERIFY2(!result.err.trimmed().contains(QLatin1Char('\n')), qPrintable(result.err));
    // kavranoctl reports the same start-up failures as failures.
    const Run ctl = run(QStringLiteral(KAVRANOCTL_BIN), {QStringLiteral("init")}, dir.path(), env);
    // Here the codes differ on purpose: `kavranoctl` answers 3 in all three rows, also in the two
    // where the program itself ends with 1.
    QCOMPARE(ctl.code, 3);
    QVERIFY2(ctl.err.contains(says), qPrintable(ctl.err));
    QVERIFY(!ctl.err.contains(login.password));
    QVERIFY2(!ctl.err.trimmed().contains(QLatin1Char('\n')), qPrintable(ctl.err));
}

// Only init creates a database: a mistyped name fails like an unreachable server, and a name
// that is not plain never reaches the file system.
void ProcessesTest::missingDatabaseIsNotCreated_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("initCreates");
    QTest::newRow("mistyped") << "typo" << true;
    QTest::newRow("outside the folder") << "../escape" << false;
    QTest::newRow("absolute") << "/tmp/kv" << false;
}

// The order of runs is the test. First the program and `map`, which may only fail, then a look for
// stray files, and only then `init`, which may create the database if the name is plain.
void ProcessesTest::missingDatabaseIsNotCreated() {
    QFETCH(QString, name);
    QFETCH(bool, initCreates);
    QTemporaryDir parent;
    // The program gets a subfolder so that "../escape" would land in `parent`, still inside the
    // temporary directory, where `created` can see it.
    QVERIFY(QDir(parent.path()).mkdir(QStringLiteral("prog")));
    const QString dir = parent.filePath(QStringLiteral("prog"));
    {
        // The first line is left empty, so no server is named and the second line is the database
        // name. The inner block closes the file, and so flushes it, before any process reads it.
        QFile file(dir + QStringLiteral("/ayar.INI"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\r\n" + name.toUtf8() + "\r\n");
    }
    // Looks in the three places a file could turn up: the program's folder, its parent, and the
    // path spelled by the name itself, for the absolute row. The pattern `*.db*` also catches
    // companion files whose names continue after ".db".
    const auto created = [&] {
        QStringList found = QDir(dir).entryList({QStringLiteral("*.db*")}, QDir::Files);
        found += QDir(parent.path()).entryList({QStringLiteral("*.db*")}, QDir::Files);
        if (QFile::exists(name + QStringLiteral(".db")))
            found << name;
        return found;
    };
    const QProcessEnvironment env = environment(QStringLiteral("typo-test"), nullptr);
    const Run program = run(QStringLiteral(KAVRANO_BIN), {}, dir, env);
    QCOMPARE(program.code, 3);
    QVERIFY2(program.err.contains(name), qPrintable(program.err));
    QVERIFY2(!program.err.trimmed().contains(QLatin1Char('\n')), qPrintable(program.err));
    const Run map = run(QStringLiteral(KAVRANOCTL_BIN),
                        {QStringLiteral("map"), QStringLiteral("SALON")}, dir, env);
    QCOMPARE(map.code, 3);
    QVERIFY2(map.err.contains(name), qPrintable(map.err));
    QVERIFY2(!map.err.trimmed().contains(QLatin1Char('\n')), qPrintable(map.err));
    QCOMPARE(created(), QStringList());

    const Run init = run(QStringLiteral(KAVRANOCTL_BIN), {QStringLiteral("init")}, dir, env);
    QCOMPARE(init.code, initCreates ? 0 : 3);
    if (!initCreates) {
        QCOMPARE(created(), QStringList());
        return;
    }
    // Created for its owner only.
    const QFileInfo database(dir + QLatin1Char('/') + name + QStringLiteral(".db"));
    QVERIFY(database.isFile());
    // Qt reports the current user's rights in separate bits beside the owner's. They are masked
    // out, and what remains must be exactly read and write for the owner, with nothing for group
    // or others.
    QCOMPARE(database.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    const Run again = run(QStringLiteral(KAVRANOCTL_BIN),
                          {QStringLiteral("map"), QStringLiteral("SALON")}, dir, env);
    // Connected: the empty database has no such hall.
    QVERIFY2(again.code == 1 && again.err.contains(QStringLiteral("Salon bulunamadı")),
             qPrintable(again.err));
}

// A mistake in the command line is 2, distinct from the 1 and 3 of commands that were understood
// but failed. Asking for help is a success.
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
    // The directory has no connection file, with which a correct `init` would end with 3. Getting
    // 2 for "init now" therefore shows that arguments are checked before the configuration is
    // read.
    const Run result = run(QStringLiteral(KAVRANOCTL_BIN), args, dir.path(),
                           environment(QStringLiteral("usage-test"), nullptr));
    QCOMPARE(result.code, code);
    // The usage text is required on standard error only for code 2; the help row is judged by its
    // exit code alone.
    QVERIFY(code != 2 || result.err.contains(QStringLiteral("usage:")));
}

void ProcessesTest::initAndDemo() {
    QFETCH(Engine, engine);
    // The first `init` below must report "created", so the fixture may not have set up the tables
    // already.
    test::ScratchDatabase scratch(engine, false);
    scratch.writeConnectionFile();
    const db::ConnectionSpec server = test::postgresServer();
    const QProcessEnvironment env = environment(QStringLiteral("demo-terminal"),
                                                engine == Engine::PostgreSQL ? &server : nullptr);
    const QString ctl = QStringLiteral(KAVRANOCTL_BIN);
    // The commands run from the system's temporary folder, so they find the connection file only
    // if `--dir` is honoured.
    const QStringList dir{QStringLiteral("--dir"), scratch.dir()};

    Run r = run(ctl, dir + QStringList{QStringLiteral("init")}, QDir::tempPath(), env);
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("created")), qPrintable(r.out + r.err));
    // `init` can be repeated: the second run finds nothing to do and still succeeds.
    r = run(ctl, dir + QStringList{QStringLiteral("init")}, QDir::tempPath(), env);
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("up to date")),
             qPrintable(r.out + r.err));
    r = run(ctl, dir + QStringList{QStringLiteral("demo")}, QDir::tempPath(), env);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // The name is the one put in `KAVRANO_TERMINAL` above, so this shows that the demo set up the
    // terminal it was run for.
    QCOMPARE(db::scalar(scratch.db(), QStringLiteral("SELECT dpos FROM Q_admin_c "
                                                     "WHERE clnum = 'demo-terminal'"))
                 .toString(),
             QStringLiteral("SALON"));
    // Filling a database twice is refused with 1 and a reason, and the `init` after it shows that
    // the refusal left the tables as they were.
    r = run(ctl, dir + QStringList{QStringLiteral("demo")}, QDir::tempPath(), env);
    QCOMPARE(r.code, 1);
    QVERIFY(!r.err.isEmpty());
    r = run(ctl, dir + QStringList{QStringLiteral("init")}, QDir::tempPath(), env);
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("up to date")),
             qPrintable(r.out + r.err));
}

// Four terminals set up at once, the database not there yet: one creates it, none fails.
void ProcessesTest::parallelInit() {
    QFETCH(Engine, engine);
    QTemporaryDir dir;
    const db::ConnectionSpec server = test::postgresServer();
    // A PostgreSQL server may be shared, so the process id keeps simultaneous test runs off each
    // other's database.
    const QString name = QStringLiteral("kavrano_par_%1").arg(QCoreApplication::applicationPid());
    {
        QFile file(dir.filePath(QStringLiteral("ayar.INI")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QString first;
        // An empty host must become "localhost" here, because an empty first line selects SQLite
        // instead. The port is added only when set: host "db" with port 5433 gives "db:5433", with
        // port 0 just "db".
        if (engine == Engine::PostgreSQL)
            first = (server.host.isEmpty() ? QStringLiteral("localhost") : server.host) +
                    (server.port > 0 ? QStringLiteral(":%1").arg(server.port) : QString());
        file.write((first + QStringLiteral("\r\n") + name + QStringLiteral("\r\n")).toUtf8());
    }
    const QProcessEnvironment env = environment(QStringLiteral("par-terminal"),
                                                engine == Engine::PostgreSQL ? &server : nullptr);
    // Needed only for PostgreSQL, as the SQLite file disappears with the temporary directory.
    // `FORCE` ends sessions still connected, which would otherwise make the drop fail.
    const auto dropDatabase = [&] {
        if (engine != Engine::PostgreSQL)
            return;
        {
            // The handle has to be destroyed before `removeDatabase`, or Qt warns that the
            // connection is still in use; hence the inner block.
            QSqlDatabase admin = db::open(server, QStringLiteral("par_admin"));
            db::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("par_admin"));
    };
    // Clears what an aborted run with the same process id may have left, so that the database is
    // really absent at the start.
    dropDatabase();

    std::vector<std::unique_ptr<QProcess>> inits;
    // The processes are prepared here and started in a loop of their own, which keeps the starts
    // close together and the race real.
    for (int i = 0; i < 4; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(KAVRANOCTL_BIN));
        process->setArguments({QStringLiteral("--dir"), dir.path(), QStringLiteral("init")});
        process->setProcessEnvironment(env);
        inits.push_back(std::move(process));
    }
    for (auto &process : inits)
        process->start();
    // Exit codes and messages are collected, not checked on the spot, so that the database is
    // dropped before the test reports them.
    QStringList failures;
    for (auto &process : inits) {
        QVERIFY(process->waitForFinished(120000));
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            failures << QString::fromUtf8(process->readAllStandardError());
    }
    // One code key for all of them.
    QFile conf(dir.filePath(QStringLiteral("kavrano.conf")));
    QVERIFY(conf.open(QIODevice::ReadOnly));
    const QByteArray text = conf.readAll();
    // Exactly one key must be in the file: none would mean nobody wrote it, two that parallel runs
    // each added their own.
    QCOMPARE(text.count("code_key="), 1);
    QCOMPARE(conf.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    const Run again =
        run(QStringLiteral(KAVRANOCTL_BIN), {QStringLiteral("init")}, dir.path(), env);
    dropDatabase();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY2(again.code == 0 && again.out.contains(QStringLiteral("up to date")),
             qPrintable(again.out + again.err));
}

// `variable` is the value for `KAVRANO_WAITER`, empty meaning not set, and `input` is what the
// command reads when `--waiter` is "-". A wrong code ends with 1, a missing one with 2, like a
// usage error.
void ProcessesTest::codesOutOfTheProcessList_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    const QStringList open{QStringLiteral("open"), QStringLiteral("SALON"), QStringLiteral("1")};
    QTest::newRow("argument") << open +
                                     QStringList{QStringLiteral("--waiter"), QStringLiteral("2222")}
                              << QString() << QByteArray() << 0;
    QTest::newRow("standard input")
        << open + QStringList{QStringLiteral("--waiter"), QStringLiteral("-")} << QString()
        << QByteArray("2222\n") << 0;
    QTest::newRow("standard input, CR LF")
        << open + QStringList{QStringLiteral("--waiter"), QStringLiteral("-")} << QString()
        << QByteArray("2222\r\n") << 0;
    QTest::newRow("environment") << open << QStringLiteral("2222") << QByteArray() << 0;
    QTest::newRow("wrong code from input")
        << open + QStringList{QStringLiteral("--waiter"), QStringLiteral("-")} << QString()
        << QByteArray("4444\n") << 1;
    QTest::newRow("nothing on input")
        << open + QStringList{QStringLiteral("--waiter"), QStringLiteral("-")} << QString()
        << QByteArray() << 2;
    // The right code is in the environment and a wrong one in the argument. Were the environment
    // preferred, this would end with 0.
    QTest::newRow("argument wins over environment")
        << open + QStringList{QStringLiteral("--waiter"), QStringLiteral("4444")}
        << QStringLiteral("2222") << QByteArray() << 1;
}

void ProcessesTest::codesOutOfTheProcessList() {
    QFETCH(QStringList, args);
    QFETCH(QString, variable);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    test::ScratchDatabase scratch(Engine::SQLite);
    scratch.writeConnectionFile();
    QProcessEnvironment env = environment(QStringLiteral("code-terminal"), nullptr);
    // A value inherited from the shell would supply a code to rows that mean to have none there.
    env.remove(QStringLiteral("KAVRANO_WAITER"));
    Run r = run(QStringLiteral(KAVRANOCTL_BIN), {QStringLiteral("demo")}, scratch.dir(), env);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Set only after the demo has been filled in, so the variable reaches just the command under
    // test.
    if (!variable.isEmpty())
        env.insert(QStringLiteral("KAVRANO_WAITER"), variable);
    r = run(QStringLiteral(KAVRANOCTL_BIN), args, scratch.dir(), env, input);
    QVERIFY2(r.code == code, qPrintable(r.err));
    // Opened by the waiter the code names, or not opened at all.
    QCOMPARE(r.out.contains(QStringLiteral("Garson Mehmet")), code == 0);
    // The child process made the change, so it is read over a fresh connection. A NULL would count
    // as 0 here.
    const int covers = db::scalar(scratch.openAnother(QStringLiteral("after")),
                                  QStringLiteral("SELECT pax FROM Q_master_table "
                                                 "WHERE hall_name = 'SALON' AND masa = '1'"))
                           .toInt();
    // Opening the table puts 1 cover on it; after a refused code it must still have none.
    QCOMPARE(covers, code == 0 ? 1 : 0);
}

// The test draws nothing itself, so no GUI application is needed; only the programs it starts get
// the offscreen platform.
QTEST_GUILESS_MAIN(ProcessesTest)
#include "tst_processes.moc"
