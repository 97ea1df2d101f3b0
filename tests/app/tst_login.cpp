// Login: cashier codes only, first match by key, the terminal's default hall; the serial
// port probe; the companion programs.
#include "app/companions.h"
#include "app/login.h"
#include "app/serial_probe.h"
#include "common/code_hash.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"

#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <unistd.h>

using namespace kavrano;
using db::Engine;

namespace {

// Users added after the demo's, in this order; a code is stored hashed unless `clear`.
struct ExtraUser {
    QString name;
    QString code;
    QString role;
    bool clear = false;
};
using ExtraUsers = QList<ExtraUser>;

// One INSERT per user keeps the list order in the table, which the "first by key" row depends on.
// With `clear` set, pwd receives the code as typed; otherwise it receives the result of
// hashCode().
void addUsers(const QSqlDatabase &db, const ExtraUsers &users) {
    for (const ExtraUser &u : users)
        db::exec(db,
                 QStringLiteral("INSERT INTO Q_userkontrol (username, pwd, bolum) "
                                "VALUES (:n, :p, :r)"),
                 {{QStringLiteral("n"), u.name},
                  {QStringLiteral("p"), u.clear ? u.code : hashCode(u.code)},
                  {QStringLiteral("r"), u.role}});
}

// A pseudo-terminal: a serial port that exists on every Linux machine.
class Pty {
public:
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // If any step fails, path_ stays empty, and serialProbe() checks for that before using it.
    Pty() : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
        // The other end can be opened only after grantpt() and unlockpt(). ptsname() returns a
        // static buffer, so its text is copied at once; a second Pty would otherwise overwrite the
        // first one's path.
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            path_ = QString::fromLocal8Bit(ptsname(master_));
    }
    ~Pty() {
        if (master_ >= 0)
            ::close(master_);
    }
    QString path() const { return path_; }

private:
    // Negative when posix_openpt() failed. It stays open for the object's whole life, because the
    // device behind path_ goes away with it.
    int master_;
    QString path_;
};

} // namespace

// Lets QTest carry the list in a data column. It has to stand outside the namespace above, since
// the macro specialises a Qt template.
Q_DECLARE_METATYPE(ExtraUsers)

class LoginTest : public QObject {
    Q_OBJECT
private slots:
    void login_data();
    void login();
    void serialProbe_data() { test::addEngineRows(); }
    void serialProbe();
    void companions();
};

void LoginTest::login_data() {
    test::addEngineColumn();
    QTest::addColumn<ExtraUsers>("users");
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("cashier"); // empty = refused
    QTest::addColumn<QString>("hall");

    const QString term = QStringLiteral("TERM");
    const QString ayse = QStringLiteral("Kasiyer Ayşe");
    const QString salon = QStringLiteral("SALON");
    for (Engine engine : test::engines()) {
        // Starts a row named after engine and tag and fills its first column. The reference return
        // type is needed so the caller can stream the remaining columns into the same row;
        // QTestData cannot be copied.
        auto row = [engine](const char *tag) -> QTestData & {
            return QTest::addRow("%s %s", qPrintable(db::engineName(engine)), tag) << engine;
        };
        row("cashier") << ExtraUsers{} << term << "1111" << ayse << salon;
        row("waiter refused") << ExtraUsers{} << term << "2222" << QString() << QString();
        row("admin refused") << ExtraUsers{} << term << "9999" << QString() << QString();
        row("unknown code") << ExtraUsers{} << term << "1234" << QString() << QString();
        row("empty") << ExtraUsers{} << term << "" << QString() << QString();
        row("zero") << ExtraUsers{} << term << "0" << QString() << QString();
        // Both codes match, so only the insertion order decides: Can is stored before Deniz and
        // must win.
        row("two cashiers, first by key")
            << ExtraUsers{{"Kasiyer Can", "7777", "Kasiyer"}, {"Kasiyer Deniz", "7777", "Kasiyer"}}
            << term << "7777"
            << "Kasiyer Can" << salon;
        // Ali's row comes first but is no cashier's. Taking the first match and checking its role
        // afterwards would refuse 4444; the role has to narrow the search.
        row("waiter before a cashier with the same code")
            << ExtraUsers{{"Garson Ali", "4444", "Garson"}, {"Kasiyer Can", "4444", "Kasiyer"}}
            << term << "4444"
            << "Kasiyer Can" << salon;
        row("clear legacy code") << ExtraUsers{{"Kasiyer Eski", "5555", "Kasiyer", true}} << term
                                 << "5555"
                                 << "Kasiyer Eski" << salon;
        // The login itself succeeds here: the cashier is expected as usual and only the hall is
        // empty.
        row("terminal without settings") << ExtraUsers{} << "OTHER"
                                         << "1111" << ayse << QString();
    }
}

void LoginTest::login() {
    QFETCH(Engine, engine);
    QFETCH(ExtraUsers, users);
    QFETCH(QString, terminal);
    QFETCH(QString, entry);
    QFETCH(QString, cashier);
    QFETCH(QString, hall);
    test::ScratchDatabase scratch(engine);
    // Always filled for TERM, whatever the row's terminal, which leaves OTHER without settings. It
    // runs before addUsers(), so the extra users follow the demo's.
    QVERIFY(schema::fillDemo(scratch.db(), QStringLiteral("TERM")).ok());
    addUsers(scratch.db(), users);

    // Twice: a clear code accepted the first time must still open through its hash.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto outcome = app::login(scratch.db(), terminal, entry);
        if (cashier.isEmpty()) {
            QVERIFY(!outcome.ok());
            QCOMPARE(outcome.refusal->text(), "Kullanıcı Şifresi Hatalı / Wrong Password");
            continue;
        }
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->cashier, cashier);
        QCOMPARE(outcome.value->hall, hall);
        // No pwd may equal the typed entry after a login. For 5555 this means the first attempt
        // has already replaced the clear code, so the second attempt finds only the hash.
        QCOMPARE(db::scalar(scratch.db(),
                            QStringLiteral("SELECT count(*) FROM Q_userkontrol WHERE pwd = :e"),
                            {{QStringLiteral("e"), entry}})
                     .toInt(),
                 0);
    }
}

void LoginTest::serialProbe() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    Pty free;
    Pty busy;
    QVERIFY(!free.path().isEmpty() && !busy.path().isEmpty());
    // QSerialPort opens a port exclusively, so while holder lives the probe cannot open this one.
    QSerialPort holder(busy.path());
    QVERIFY(holder.open(QIODevice::ReadWrite));
    // Five rows, one expected result: the empty name, the missing device and the held port drop
    // out, and the free port, listed twice, is reported once.
    const QStringList ports{QString(), QStringLiteral("/dev/kavrano-no-such-port"), busy.path(),
                            free.path(), free.path()};
    for (const QString &port : ports)
        db::exec(scratch.db(),
                 QStringLiteral("INSERT INTO Q_Admin (hall_name, which_port) VALUES ('H', :p)"),
                 {{QStringLiteral("p"), port}});

    QCOMPARE(app::probeSerialPorts(scratch.db()), QStringList{free.path()});
    // The probe left the port closed: it opens again.
    QSerialPort after(free.path());
    QVERIFY(after.open(QIODevice::ReadWrite));
}

void LoginTest::companions() {
    // A space in the folder: a start through a shell would break the path.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kavrano companions-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString tekvo = dir.filePath(QStringLiteral("Tekvo.exe"));
    QFile script(tekvo);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The file name has no folder, so it lands in the script's working directory, which is what
    // the last check looks at.
    script.write("#!/bin/sh\ntouch started\n");
    // Closing writes out the buffered text and releases the file; Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);

    // Kavranox.exe is missing and is passed over.
    QCOMPARE(app::startCompanions(dir.path()), QStringList{tekvo});
    // It ran in the program folder.
    QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("started"))));
}

// No widgets are used, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(LoginTest)
#include "tst_login.moc"
