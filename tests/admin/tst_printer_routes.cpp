// Kitchen printer routes: the printer path check, setting a route, the test slip on real
// ports, and "kavranoctl printer-route".
#include "admin/printer_routes.h"
#include "admin/settings_lists.h"
#include "tests/admin/halls_and_departments.h"
#include "tests/fixtures/scratch_database.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using namespace kavrano;
using namespace kavrano::admin;
using db::Engine;

namespace {

// A fixed time makes the slip the same on every run. Its single-digit month, minute and second
// show the padding: it prints as 17.05.2024 21:05:09.
const QDateTime Moment(QDate(2024, 5, 17), QTime(21, 5, 9));

// Adds no routes, so the comparisons of the whole route table below see nothing but what the test
// itself stored.
void seed(const QSqlDatabase &db) {
    test::addHallsAndDepartments(db);
}

struct Route {
    QString hall, department, path, title;
};

// The routes as stored, first by key.
QList<Route> routes(const QSqlDatabase &db) {
    // ADMIN_ID order keeps the expected texts stable: a route that is changed keeps its place, and
    // a new one comes last.
    db::Rows q = db::exec(db, QStringLiteral("SELECT hall_name, DEPARTMENT, PRNT_PATH, BASLIK FROM "
                                             "Q_Admin_Details ORDER BY ADMIN_ID"));
    QList<Route> out;
    // A NULL path or title turns into an empty string here, so the tests do not tell a missing
    // title from an empty one.
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString()});
    return out;
}

// One line per route with its four fields, which lets a single comparison cover the whole table. A
// route without a title ends in a bar, as in "SALON|MUTFAK|eski.txt|", and an empty table gives an
// empty string.
QString shown(const QList<Route> &list) {
    QStringList lines;
    for (const Route &r : list)
        lines << QStringList{r.hall, r.department, r.path, r.title}.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('\n'));
}

// The bytes one printer connection brought, read until the sender has finished.
class LoopbackPrinter : public QObject {
public:
    // Listens on a free port of this machine. The handlers run from the event loop of the thread
    // that created the object, so nothing is received unless that thread processes events.
    LoopbackPrinter() {
        QVERIFY(server_.listen(QHostAddress::LocalHost));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = server_.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this,
                    [this, socket] { bytes_ += socket->readAll(); });
            // The sender half-closes once every byte is out; closing then tells it all arrived.
            connect(socket, &QTcpSocket::readChannelFinished, this, [this, socket] {
                // Takes whatever is still buffered, since close() drops unread data. The flag is
                // set last, so once finished() is true bytes() is complete.
                bytes_ += socket->readAll();
                socket->close();
                finished_ = true;
            });
        });
    }
    QString path() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }
    QByteArray bytes() const { return bytes_; }
    bool finished() const { return finished_; }

private:
    QTcpServer server_;
    QByteArray bytes_;
    bool finished_ = false;
};

// Prints off this thread while this thread's event loop serves the loopback printer.
PrintResult printWhileServing(const QString &path, const QString &programDir) {
    // Written by the printing thread and read here after join(), so the two threads do not touch
    // it at the same time.
    PrintResult result;
    std::atomic<bool> done = false;
    // A sender that waits for the printer would block the very event loop the printer needs, if
    // both ran on this thread. Hall, department and time are fixed, and slipToNetworkPrinter()
    // must expect the same ones.
    std::thread printing([&] {
        result =
            printTestSlip(QStringLiteral("BAHÇE"), QStringLiteral("BAR"), path, programDir, Moment);
        done = true;
    });
    // Handles pending events for up to 20 ms at a time and looks at the flag in between. The flag
    // is atomic because the other thread sets it.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A std::thread that is still joinable when destroyed ends the program, so the join is needed
    // even though printing is over by now.
    printing.join();
    return result;
}

} // namespace

// The cases climb from the path check through the stored route and the slip to the command-line
// program. Those that need a database create their own, and those that print need a path alone.
class PrinterRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void pathCheck_data();
    void pathCheck();
    void setRoute_data() { test::addEngineRows(); }
    void setRoute();
    void refusedRoute_data();
    void refusedRoute();
    void slipBytes();
    void slipToNetworkPrinter();
    void slipToClosedPort();
    void slipToFile();
    void verb_data();
    void verb();
    void listVerbs_data() { test::addEngineRows(); }
    void listVerbs();
};

// An empty refusal means the path is accepted. Between them the rows cover a file, a device, a
// network address with and without scheme, and a queue.
void PrinterRoutesTest::pathCheck_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("file") << "printers/mutfak.txt" << QString();
    QTest::newRow("device") << "/dev/usb/lp0" << QString();
    QTest::newRow("tcp with scheme") << "tcp://192.168.1.50" << QString();
    QTest::newRow("host and port") << "mutfak-yazici:9100" << QString();
    QTest::newRow("cups queue") << "lp:MUTFAK" << QString();
    // 65535 is the highest TCP port, so 70000 cannot be one. The message repeats the path as typed
    // and puts the reason in brackets.
    QTest::newRow("bad tcp port")
        << "tcp://192.168.1.50:70000"
        << "Yazıcı yolu geçersiz: tcp://192.168.1.50:70000 (geçersiz port)";
    // The space is what makes this address invalid.
    QTest::newRow("bad address") << "tcp://mutfak yazici"
                                 << "Yazıcı yolu geçersiz: tcp://mutfak yazici (geçersiz adres)";
    // The prefix marks it as a queue, but no name follows.
    QTest::newRow("empty queue") << "lp:"
                                 << "Yazıcı yolu geçersiz: lp: (geçersiz kuyruk)";
}

void PrinterRoutesTest::pathCheck() {
    QFETCH(QString, path);
    QFETCH(QString, refusal);
    const std::optional<Refusal> refused = checkPrinterPath(path);
    // "No refusal" is mapped to an empty string, so accepted and refused paths share one
    // comparison.
    QCOMPARE(refused ? refused->text() : QString(), refusal);
}

// Goes through the three things a call can do: add a route with a title, change one that exists,
// and add one without a title.
void PrinterRoutesTest::setRoute() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    const QSqlDatabase db = scratch.db();
    seed(db);

    QVERIFY(setPrinterRoute(db, QStringLiteral("SALON"), QStringLiteral("MUTFAK"),
                            QStringLiteral("printers/mutfak.txt"), QStringLiteral("Mutfak"))
                .ok());
    // A second row of the pair, as older sites have: only the first is changed.
    db::insertRow(db, QStringLiteral("Q_Admin_Details"),
                  {{QStringLiteral("hall_name"), QStringLiteral("SALON")},
                   {QStringLiteral("DEPARTMENT"), QStringLiteral("MUTFAK")},
                   {QStringLiteral("PRNT_PATH"), QStringLiteral("eski.txt")}});
    // No title is passed this time. The expected table still shows "Mutfak" on this row, so
    // leaving the title out keeps the stored one and does not blank it.
    const Outcome<qint64> changed =
        setPrinterRoute(db, QStringLiteral("SALON"), QStringLiteral("MUTFAK"),
                        QStringLiteral("tcp://10.0.0.7:9100"));
    QVERIFY(changed.ok());
    // A different pair, so this has to add a third row and leave the two above alone.
    QVERIFY(setPrinterRoute(db, QStringLiteral("BAHÇE"), QStringLiteral("BAR"),
                            QStringLiteral("lp:BAR"))
                .ok());
    QCOMPARE(shown(routes(db)), QStringLiteral("SALON|MUTFAK|tcp://10.0.0.7:9100|Mutfak\n"
                                               "SALON|MUTFAK|eski.txt|\n"
                                               "BAHÇE|BAR|lp:BAR|"));
    // The outcome carries the key of the row that was changed. That is the lowest ADMIN_ID, not
    // the later row of the same pair.
    QCOMPARE(
        *changed.value,
        db::scalar(db, QStringLiteral("SELECT min(ADMIN_ID) FROM Q_Admin_Details")).toLongLong());
}

// Each row is wrong in one respect, so the text that comes back shows which check refused it.
void PrinterRoutesTest::refusedRoute_data() {
    test::addEngineColumn();
    QTest::addColumn<QStringList>("route");
    QTest::addColumn<QString>("text");
    for (Engine engine : test::engines()) {
        const QString e = db::engineName(engine);
        // The list holds hall, department and path, in the order refusedRoute() unpacks them.
        QTest::addRow("%s unknown hall", qPrintable(e))
            << engine << QStringList{"TERAS", "BAR", "printers/bar.txt"}
            << "Salon bulunamadı: TERAS";
        QTest::addRow("%s unknown department", qPrintable(e))
            << engine << QStringList{"SALON", "FIRIN", "printers/bar.txt"}
            << "Departman bulunamadı: FIRIN";
        // Both names exist here, which leaves port 0 as the reason. The path has no scheme and
        // still gets its port checked.
        QTest::addRow("%s invalid port", qPrintable(e))
            << engine << QStringList{"SALON", "BAR", "bar-yazici:0"}
            << "Yazıcı yolu geçersiz: bar-yazici:0 (geçersiz port)";
    }
}

void PrinterRoutesTest::refusedRoute() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, route);
    QFETCH(QString, text);
    test::ScratchDatabase scratch(engine);
    seed(scratch.db());
    const Outcome<qint64> refused =
        setPrinterRoute(scratch.db(), route.at(0), route.at(1), route.at(2));
    QVERIFY(!refused.ok());
    QCOMPARE(refused.refusal->text(), text);
    // The seed stores no routes, so an empty table proves the refused one left nothing behind.
    QVERIFY(routes(scratch.db()).isEmpty());
}

void PrinterRoutesTest::slipBytes() {
    // The slip byte for byte. Turkish letters come out as plain Latin ones, BAHÇE as BAHCE and
    // İÇECEK as ICECEK, and each line ends in a carriage return and a line feed. Changing the
    // layout of the slip means changing this text with it.
    const QByteArray expected = QByteArrayLiteral("\x1b!0\r\n"
                                                  "KAVRANO YAZICI TESTI\r\n"
                                                  "Salon    : BAHCE\r\n"
                                                  "Departman: ICECEK\r\n"
                                                  "Yazici   : tcp://10.0.0.7:9100\r\n"
                                                  "Tarih    : 17.05.2024 21:05:09\r\n"
                                                  "-----------------------------------------\r\n"
                                                  "\r\n\r\n\r\n"
                                                  "\x1b!\r\n"
                                                  "\x1b\r\n"
                                                  "\x1b"
                                                  "i\r\n");
    QCOMPARE(testSlipBytes(QStringLiteral("BAHÇE"), QStringLiteral("İÇECEK"),
                           QStringLiteral("tcp://10.0.0.7:9100"), Moment),
             expected);
    // Typed text reaches the paper as text, never as a printer command.
    QVERIFY(!testSlipBytes(QStringLiteral("SALON\x1b@"), QStringLiteral("BAR"),
                           QStringLiteral("lp:BAR"), Moment)
                 .contains("\x1b@"));
}

// Sends a slip through a real connection and compares what arrived with what testSlipBytes()
// builds for the same names, path and time.
void PrinterRoutesTest::slipToNetworkPrinter() {
    LoopbackPrinter printer;
    // The program folder is left empty, as a network path has no use for it. It counts for file
    // paths, as in slipToFile().
    const PrintResult result = printWhileServing(printer.path(), QString());
    QVERIFY2(result.ok, qPrintable(result.message));
    // Printing can return before this thread has handled the end of the connection. Reading the
    // bytes without this wait could catch them half received.
    QTRY_VERIFY(printer.finished());
    // A full comparison, so lost, doubled or reordered bytes all fail. The path is printed on the
    // slip and must be the one that was dialled.
    QCOMPARE(printer.bytes(),
             testSlipBytes(QStringLiteral("BAHÇE"), QStringLiteral("BAR"), printer.path(), Moment));
    QCOMPARE(testSucceededText(printer.path()),
             QStringLiteral("Yazıcı Testi Başarılı: ") + printer.path());
}

// Takes a free port and gives it up again, which yields an address that was valid a moment ago and
// now refuses connections.
void PrinterRoutesTest::slipToClosedPort() {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // Read while the server still listens, because serverPort() is 0 after close().
    const QString path = QStringLiteral("tcp://127.0.0.1:%1").arg(probe.serverPort());
    probe.close(); // nobody listens there now
    const PrintResult result = printWhileServing(path, QString());
    QVERIFY(!result.ok);
    // The message must name the printer and go on with a reason after the second colon. The reason
    // itself is not compared.
    QVERIFY2(result.message.startsWith(QStringLiteral("Yazıcıya yazılamadı: ") + path +
                                       QStringLiteral(": ")),
             qPrintable(result.message));
}

// A relative path is resolved against the program folder that is passed in, here a temporary one
// that is removed when the test ends.
void PrinterRoutesTest::slipToFile() {
    QTemporaryDir programDir;
    const PrintResult result =
        printTestSlip(QStringLiteral("SALON"), QStringLiteral("MUTFAK"),
                      QStringLiteral("mutfak.txt"), programDir.path(), Moment);
    QVERIFY2(result.ok, qPrintable(result.message));
    QFile file(programDir.filePath(QStringLiteral("mutfak.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds exactly the bytes a network printer would be sent, and the path on the slip
    // is the relative one as given, not the resolved one.
    QCOMPARE(file.readAll(), testSlipBytes(QStringLiteral("SALON"), QStringLiteral("MUTFAK"),
                                           QStringLiteral("mutfak.txt"), Moment));
    // A folder that is not there: the message names the printer.
    const PrintResult missing =
        printTestSlip(QStringLiteral("SALON"), QStringLiteral("MUTFAK"),
                      QStringLiteral("yok/mutfak.txt"), programDir.path(), Moment);
    // The folder "yok" is not created on the way; printing fails instead.
    QVERIFY(!missing.ok);
    QCOMPARE(missing.message, QStringLiteral("Yazıcıya yazılamadı: yok/mutfak.txt: klasör yok"));
}

// The stored column is the whole route table after the run, in the form shown() gives. Exit code 0
// goes with a stored route, 1 with a refusal and 2 with arguments that are incomplete.
void PrinterRoutesTest::verb_data() {
    test::addEngineColumn();
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("stored");
    // The route verb() stores before it starts the program. Cases that must change nothing expect
    // exactly this line.
    const QString before = QStringLiteral("SALON|MUTFAK|printers/mutfak.txt|Mutfak");
    for (Engine engine : test::engines()) {
        const QString e = db::engineName(engine);
        // The new pair is added below the existing route, and without --title its last field stays
        // empty.
        QTest::addRow("%s new route", qPrintable(e))
            << engine << QStringList{"BAHÇE", "BAR", "tcp://10.0.0.8:9100"} << 0 << QString()
            << before + QStringLiteral("\nBAHÇE|BAR|tcp://10.0.0.8:9100|");
        // The pair exists already, so its one line is replaced, title included, and no second line
        // appears.
        QTest::addRow("%s changed route and title", qPrintable(e))
            << engine << QStringList{"SALON", "MUTFAK", "lp:MUTFAK", "--title", "Sıcak Mutfak"} << 0
            << QString() << QStringLiteral("SALON|MUTFAK|lp:MUTFAK|Sıcak Mutfak");
        QTest::addRow("%s unknown hall", qPrintable(e))
            << engine << QStringList{"TERAS", "BAR", "lp:BAR"} << 1
            << QStringLiteral("Salon bulunamadı: TERAS") << before;
        QTest::addRow("%s unknown department", qPrintable(e))
            << engine << QStringList{"SALON", "FIRIN", "lp:BAR"} << 1
            << QStringLiteral("Departman bulunamadı: FIRIN") << before;
        QTest::addRow("%s invalid port", qPrintable(e))
            << engine << QStringList{"SALON", "MUTFAK", "tcp://10.0.0.8:0"} << 1
            << QStringLiteral("Yazıcı yolu geçersiz: tcp://10.0.0.8:0 (geçersiz port)") << before;
        // The path is missing altogether. The empty error text is only a filler, since verb() does
        // not compare the message for exit code 2.
        QTest::addRow("%s no port", qPrintable(e))
            << engine << QStringList{"SALON", "MUTFAK"} << 2 << QString() << before;
    }
}

void PrinterRoutesTest::verb() {
    QFETCH(Engine, engine);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFETCH(QString, stored);
    test::ScratchDatabase scratch(engine);
    seed(scratch.db());
    // Gives the program a route to change, and gives the refused cases something that must
    // survive.
    QVERIFY(setPrinterRoute(scratch.db(), QStringLiteral("SALON"), QStringLiteral("MUTFAK"),
                            QStringLiteral("printers/mutfak.txt"), QStringLiteral("Mutfak"))
                .ok());
    // Has to exist before the program starts: --dir points it at this folder, and through the file
    // it reaches the same scratch database.
    scratch.writeConnectionFile();

    QProcess ctl;
    ctl.setProcessEnvironment(test::programEnvironment(engine));
    ctl.start(QStringLiteral(KAVRANOCTL_BIN),
              QStringList{QStringLiteral("--dir"), scratch.dir(), QStringLiteral("printer-route")} +
                  arguments);
    // Waits up to a minute, so a slow start does not fail the test while a hung program still
    // does.
    QVERIFY(ctl.waitForFinished(60000));
    const QString out = QString::fromUtf8(ctl.readAllStandardOutput());
    const QString err = QString::fromUtf8(ctl.readAllStandardError()).trimmed();
    QCOMPARE(ctl.exitCode(), exitCode);
    // Holds for all cases, success included: the verb writes nothing to standard output.
    QCOMPARE(out, QString());
    if (exitCode != 2)
        QCOMPARE(err, error);
    // Read over the test's own connection after the program has ended, so it shows what was really
    // committed.
    QCOMPARE(shown(routes(scratch.db())), stored);
}

// A scripted set-up adds the department a route names, and the payment types, with the
// refusals of their pages.
void PrinterRoutesTest::listVerbs() {
    QFETCH(Engine, engine);
    test::ScratchDatabase scratch(engine);
    seed(scratch.db());
    scratch.writeConnectionFile();
    // Runs the program once with the given arguments and checks exit code and message. A failed
    // check returns from the lambda alone: the test is marked as failed, yet the steps after it
    // still run.
    const auto run = [&](const QStringList &arguments, int exitCode, const QString &error) {
        QProcess ctl;
        ctl.setProcessEnvironment(test::programEnvironment(engine));
        ctl.start(QStringLiteral(KAVRANOCTL_BIN),
                  QStringList{QStringLiteral("--dir"), scratch.dir()} + arguments);
        QVERIFY(ctl.waitForFinished(60000));
        QCOMPARE(ctl.exitCode(), exitCode);
        QCOMPARE(QString::fromUtf8(ctl.readAllStandardError()).trimmed(), error);
    };
    // The order of the steps is the point: the same route is refused now and accepted further
    // down, and the one thing that changes in between is the added department.
    run({"printer-route", "SALON", "FIRIN", "lp:FIRIN"}, 1,
        QStringLiteral("Departman bulunamadı: FIRIN"));
    run({"department-add", "FIRIN"}, 0, QString());
    run({"department-add", "fırın"}, 1, QStringLiteral("Bu departman zaten tanımlı: fırın"));
    run({"printer-route", "SALON", "FIRIN", "lp:FIRIN"}, 0, QString());
    run({"payment-type-add", "KART", "--order", "2"}, 0, QString());
    run({"payment-type-add", "kart"}, 1, QStringLiteral("Bu ödeme tipi zaten tanımlı: kart"));
    // It is the order that gets refused: "bir" is a word, not a number.
    run({"payment-type-add", "NAKIT", "--order", "bir"}, 1,
        QStringLiteral("Sıra bir sayı olmalıdır: bir"));
    // KART keeps order 2, so the refused "kart", which came without an order, did not overwrite
    // it.
    QCOMPARE(db::scalar(scratch.db(),
                        QStringLiteral("SELECT SIRA FROM Q_odemetipi WHERE odemetipi = :t"),
                        {{QStringLiteral("t"), QStringLiteral("KART")}})
                 .toInt(),
             2);
}

QTEST_MAIN(PrinterRoutesTest)
#include "tst_printer_routes.moc"
