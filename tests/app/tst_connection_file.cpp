// ayar.INI, kavrano.conf and the terminal identifier.
#include "app/connection_file.h"
#include "app/site_config.h"
#include "app/terminal_id.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrano;

// Checks where the program looks for its database, which site settings it takes from kavrano.conf,
// and how it names its terminal. Each slot ending in _data fills a table, and Qt Test runs the
// slot it is named after once per row. Files go into a fresh QTemporaryDir, so rows share nothing
// on disk. The KAVRANO_* environment variables belong to the whole process instead: a value left
// set by one slot would be seen by the slots after it.
class ConnectionFileTest : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void pointsAtTheRightDatabase_data();
    void pointsAtTheRightDatabase();
    void siteConfigRefusedWhenOthersCanRead();
    void siteConfigRefused_data();
    void siteConfigRefused();
    void siteConfigValues_data();
    void siteConfigValues();
    void roomListFile_data();
    void roomListFile();
    void codeKeyAddedOnce();
    void terminalOverride();
};

void ConnectionFileTest::reads_data() {
    QTest::addColumn<QByteArray>("content"); // "-" = no file
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::newRow("missing") << QByteArray("-") << false << QString() << QString();
    QTest::newRow("empty") << QByteArray("") << false << QString() << QString();
    QTest::newRow("one line") << QByteArray("db.lan\n") << false << QString() << QString();
    // A server without a database line is refused whether or not the line is terminated, so it is
    // the missing second line that counts, not the newline.
    QTest::newRow("one line no newline") << QByteArray("db.lan") << false << QString() << QString();
    QTest::newRow("two lines") << QByteArray("db.lan\nkavrano\n") << true << "db.lan"
                               << "kavrano";
    QTest::newRow("CR LF") << QByteArray("db.lan:5433\r\nkavrano\r\n") << true << "db.lan:5433"
                           << "kavrano";
    QTest::newRow("no final newline") << QByteArray("db.lan\nkavrano") << true << "db.lan"
                                      << "kavrano";
    // A blank first line still counts as a line: the file is usable and the server is an empty
    // string, which pointsAtTheRightDatabase maps to the embedded engine.
    QTest::newRow("empty first line")
        << QByteArray("\r\nkavrano\r\n") << true << QString() << "kavrano";
    QTest::newRow("further lines ignored")
        << QByteArray("db.lan\nkavrano\nsomething\n") << true << "db.lan"
        << "kavrano";
    // The first line has 36 characters and keeps 30, the alphabet plus 0123; the second has 26 and
    // keeps 20, a to t. Over-long lines are cut, not refused.
    QTest::newRow("long lines cut at 30 and 20")
        << QByteArray("abcdefghijklmnopqrstuvwxyz0123456789\r\nabcdefghijklmnopqrstuvwxyz\r\n")
        << true << "abcdefghijklmnopqrstuvwxyz0123"
        << "abcdefghijklmnopqrst";
}

void ConnectionFileTest::reads() {
    QFETCH(QByteArray, content);
    QFETCH(bool, usable);
    QFETCH(QString, server);
    QFETCH(QString, database);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ayar.INI"));
    if (content != "-") {
        // The inner scope matters: QFile's destructor flushes and closes the file before
        // readConnectionFile opens the same path. Otherwise the bytes could still sit in the write
        // buffer.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const auto read = app::readConnectionFile(path);
    QCOMPARE(read.has_value(), usable);
    if (read) {
        QCOMPARE(read->server, server);
        QCOMPARE(read->database, database);
    }
    // The two spaces before the last word are part of the expected text. DataModuleTest expects
    // the same string from the start-up exception.
    QCOMPARE(app::missingConnectionFileMessage(), QStringLiteral("File ayar.INI  BULUNAMADI"));
}

void ConnectionFileTest::pointsAtTheRightDatabase_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("embedded") << QString() << true << QString() << 0;
    QTest::newRow("host") << "db.lan" << false << "db.lan" << 0;
    QTest::newRow("host and port") << "10.0.0.5:5433" << false << "10.0.0.5" << 5433;
}

void ConnectionFileTest::pointsAtTheRightDatabase() {
    QFETCH(QString, server);
    QFETCH(bool, embedded);
    QFETCH(QString, host);
    QFETCH(int, port);
    // Only the specification is compared, so no connection is opened. An empty server gives a file
    // inside the folder passed as second argument, /srv/pos/kavrano.db; a named server leaves the
    // database name unchanged.
    const db::ConnectionSpec target =
        app::dataConnectionSpec({server, QStringLiteral("kavrano")}, QStringLiteral("/srv/pos"));
    QCOMPARE(target.engine == db::Engine::SQLite, embedded);
    QCOMPARE(target.host, host);
    QCOMPARE(target.port, port);
    QCOMPARE(target.database,
             embedded ? QStringLiteral("/srv/pos/kavrano.db") : QStringLiteral("kavrano"));
}

// Takes one folder through four states in order: no file, a file others can read, the same file
// for the owner alone, and an environment variable on top. Each step relies on the one before.
void ConnectionFileTest::siteConfigRefusedWhenOthersCanRead() {
    // The environment wins over the file, as the end of this test shows, so a value inherited from
    // the shell would hide both the default and the file's user.
    qunsetenv("KAVRANO_DB_USER");
    qunsetenv("KAVRANO_DB_PASSWORD");
    QTemporaryDir dir;
    QCOMPARE(app::readSiteConfig(dir.path()).data.user, QStringLiteral("Quonta"));
    QFile file(dir.filePath(QStringLiteral("kavrano.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[data]\nuser=kasa\npassword=s3cret\n[site]\nmaintenance_code=5550001112\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QVERIFY_THROWS_EXCEPTION(app::SiteConfigError, app::readSiteConfig(dir.path()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The content is the same as in the refused read; only the permission bits changed, which
    // shows that they alone caused the exception.
    app::SiteConfig config = app::readSiteConfig(dir.path());
    QCOMPARE(config.data.user, QStringLiteral("kasa"));
    QCOMPARE(config.data.password, QStringLiteral("s3cret"));
    QCOMPARE(config.maintenanceCode, QStringLiteral("5550001112"));
    // The file has no [ibmdata] section, so this connection keeps its built-in user and does not
    // pick up the one given under [data].
    QCOMPARE(config.ibmdata.user, QStringLiteral("GENIUS3"));
    qputenv("KAVRANO_DB_USER", "ortam");
    QCOMPARE(app::readSiteConfig(dir.path()).data.user, QStringLiteral("ortam"));
    qunsetenv("KAVRANO_DB_USER");
}

void ConnectionFileTest::siteConfigRefused_data() {
    QTest::addColumn<int>("others");
    // Each row carries a single permission bit, so any one of the four must be enough for a
    // refusal. The bits travel as int and are turned back into flags in the test.
    QTest::newRow("group can read") << int(QFileDevice::ReadGroup);
    QTest::newRow("others can read") << int(QFileDevice::ReadOther);
    QTest::newRow("group can write") << int(QFileDevice::WriteGroup);
    QTest::newRow("others can write") << int(QFileDevice::WriteOther);
}

// Whoever can change the file can point the program at their own server or codes.
void ConnectionFileTest::siteConfigRefused() {
    QFETCH(int, others);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("kavrano.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[data]\nuser=kasa\n");
    file.close();
    // The row's bit is added to owner read and write: "group can write" gives mode 0620 on Unix,
    // "others can read" 0604.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::Permissions::fromInt(others)));
    QVERIFY_THROWS_EXCEPTION(app::SiteConfigError, app::readSiteConfig(dir.path()));
    // Adding a key has to refuse as well, or a new key would be written into a file that other
    // accounts can read or change.
    QVERIFY_THROWS_EXCEPTION(app::SiteConfigError, app::ensureCodeKey(dir.path()));
}

void ConnectionFileTest::siteConfigValues_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("admins");
    QTest::addColumn<QString>("maintenance");
    const QStringList defaultAdmins{QStringLiteral("1453")};
    // QSettings' INI format would split an unquoted comma into a list and take a semicolon as the
    // start of a comment. This row and the next require such values to come back whole.
    QTest::newRow("comma in a value") << QByteArray("[data]\npassword=kv,S3cret\n") << "kv,S3cret"
                                      << defaultAdmins << "1234567890";
    QTest::newRow("semicolon in a value") << QByteArray("[data]\npassword=kv;S3cret\n")
                                          << "kv;S3cret" << defaultAdmins << "1234567890";
    // Only the first equals sign separates key from value, and blanks around both are dropped: "
    // a=b#c " becomes "a=b#c". A hash inside a value does not start a comment.
    QTest::newRow("equals and hash in a value")
        << QByteArray("[data]\npassword = a=b#c \n") << "a=b#c" << defaultAdmins << "1234567890";
    // The quotes are removed but the blanks inside them stay, and the carriage return of the CR LF
    // ending does not become part of the value.
    QTest::newRow("quoted, spaces kept inside")
        << QByteArray("[data]\r\npassword=\" kv S3cret \"\r\n") << " kv S3cret " << defaultAdmins
        << "1234567890";
    // The list is split at commas, its entries trimmed and empty ones dropped, so four pieces give
    // three numbers. A line starting with a hash or semicolon is skipped, which is why #password
    // has no effect.
    QTest::newRow("comments and admin list")
        << QByteArray("# site\n; old\n[site]\nadmin_numbers = 1453, 2000 ,,3000\n"
                      "maintenance_code=55500\n[data]\n#password=no\npassword=yes\n")
        << "yes" << QStringList{"1453", "2000", "3000"} << "55500";
    QTest::newRow("keys of another section")
        << QByteArray("[ibmdata]\npassword=other\n") << "kavrano-change-me" << defaultAdmins
        << "1234567890";
}

void ConnectionFileTest::siteConfigValues() {
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    QFETCH(QStringList, admins);
    QFETCH(QString, maintenance);
    qunsetenv("KAVRANO_DB_PASSWORD");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("kavrano.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // Needed for the read to succeed: with a common umask a new file is readable by others, and
    // readSiteConfig would throw.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const app::SiteConfig config = app::readSiteConfig(dir.path());
    QCOMPARE(config.data.password, password);
    QCOMPARE(config.adminNumbers, admins);
    QCOMPARE(config.maintenanceCode, maintenance);
}

// The hotel's room list: in the program folder unless kavrano.conf names another place.
void ConnectionFileTest::roomListFile_data() {
    QTest::addColumn<QByteArray>("content"); // "-" = no file
    QTest::addColumn<QString>("path");       // "DIR/" = the program folder
    QTest::newRow("no kavrano.conf") << QByteArray("-") << "DIR/mlist.txt";
    QTest::newRow("not set") << QByteArray("[site]\nmaintenance_code=5\n") << "DIR/mlist.txt";
    // A relative path is resolved against the program folder, not the current directory; the
    // absolute path in the next row is taken as it stands.
    QTest::newRow("relative") << QByteArray("[hotel]\nroom_list = otel/odalar.txt\n")
                              << "DIR/otel/odalar.txt";
    QTest::newRow("absolute") << QByteArray("[hotel]\nroom_list=/srv/otel/mlist.txt\n")
                              << "/srv/otel/mlist.txt";
}

void ConnectionFileTest::roomListFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, path);
    QTemporaryDir dir;
    if (content != "-") {
        QFile file(dir.filePath(QStringLiteral("kavrano.conf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    // The temporary folder's name is known only at run time, so the rows write DIR/ in its place.
    // An absolute path without that marker passes through unchanged. The list file itself is not
    // created: only the path is checked.
    path.replace(QStringLiteral("DIR/"), dir.path() + QLatin1Char('/'));
    QCOMPARE(app::readSiteConfig(dir.path()).roomListFile, path);
}

void ConnectionFileTest::codeKeyAddedOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kavrano.conf"));
    // No file: made for the owner alone.
    QVERIFY(app::ensureCodeKey(dir.path()));
    // On Unix, Qt also reports the current user's rights as ReadUser and WriteUser. They are
    // masked out so that the comparison is exact and any group, other or execute bit fails it.
    QCOMPARE(QFile(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray key = app::readSiteConfig(dir.path()).codeKey;
    QVERIFY(key.size() >= 40);
    // True means a key was added, false that one was already there; the second call must leave the
    // existing key as it is.
    QVERIFY(!app::ensureCodeKey(dir.path()));
    QCOMPARE(app::readSiteConfig(dir.path()).codeKey, key);

    // A file with other settings keeps them; the key goes into its [site] section.
    QTemporaryDir other;
    QFile file(other.filePath(QStringLiteral("kavrano.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // [site] is deliberately not the last section: a key simply appended to the file would fall
    // under [data] and not be read back as codeKey.
    file.write("[site]\nmaintenance_code=777\n[data]\npassword=kv,1\n");
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(app::ensureCodeKey(other.path()));
    const app::SiteConfig config = app::readSiteConfig(other.path());
    QVERIFY(!config.codeKey.isEmpty());
    // Keys are made separately for each folder; a constant built into the program would pass the
    // length check but fail here.
    QVERIFY(config.codeKey != key);
    QCOMPARE(config.maintenanceCode, QStringLiteral("777"));
    QCOMPARE(config.data.password, QStringLiteral("kv,1"));
}

void ConnectionFileTest::terminalOverride() {
    qputenv("KAVRANO_TERMINAL", "  KASA-1  ");
    QCOMPARE(app::terminalId(), QStringLiteral("KASA-1"));
    // An over-long name is cut to exactly terminalIdMaxLength, not refused. Blanks around a name
    // are trimmed, as the case above shows.
    qputenv("KAVRANO_TERMINAL", QByteArray(100, 'T'));
    QCOMPARE(app::terminalId().size(), app::terminalIdMaxLength);
    // Without the override the name comes from the machine, so its text cannot be predicted; only
    // its limits and its repeatability are checked.
    qunsetenv("KAVRANO_TERMINAL");
    const QString machine = app::terminalId();
    QVERIFY(!machine.isEmpty());
    QVERIFY(machine.size() <= app::terminalIdMaxLength);
    QCOMPARE(app::terminalId(), machine); // stable
}

QTEST_GUILESS_MAIN(ConnectionFileTest)
#include "tst_connection_file.moc"
