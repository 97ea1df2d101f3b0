// Kitchen dispatch against a real database and file and TCP printers: each department's
// ticket reaches its printer byte for byte, a printer that cannot be reached keeps its rows
// for the next dispatch, and nothing is printed twice.
#include "common/database.h"
#include "sales/fire_course.h"
#include "sales/kitchen_dispatch.h"
#include "sales/kitchen_tickets.h"
#include "sales/order_entry.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kavrano;
using namespace kavrano::sales;
using db::Engine;

namespace {

// These names must exist in the demo data with these spellings, because the fixture's UPDATE
// statements and count queries match on them.
const QString hall = QStringLiteral("SALON");
const QString table = QStringLiteral("5");
const QString kitchen = QStringLiteral("MUTFAK");
const QString bar = QStringLiteral("BAR");
// Serves as a printer path that refuses the connection. The tests also search failure messages and
// the command's error output for exactly this text, so it has to reach them unaltered.
const QString closedPort = QStringLiteral("127.0.0.1:1");
// The clock handed to every in-process dispatch. The literals 19:45:10 and 03.05.2024 in the
// expected tickets are this moment written out, so they change together with it.
const QDateTime now(QDate(2024, 5, 3), QTime(19, 45, 10));

// A missing file and an empty one both give an empty array. Tests that need to know that no file
// was created ask QFile::exists instead.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Table 5 of the demo's SALON with soup and dessert for the kitchen, ayran for the bar, a
// returned ayran, and a return and a new item of a department the hall routes nowhere.
struct Fixture {
    // A QVERIFY that fails in here returns from the constructor and not from the test, so the
    // object still comes to life half filled. That is why the tests check currentTestFailed()
    // straight after building it.
    explicit Fixture(Engine engine) : scratch(engine) {
        QVERIFY(schema::fillDemo(db(), QStringLiteral("T1")).ok());
        QVERIFY(QDir(programDir.path()).mkpath(QStringLiteral("printers")));
        // Gives the table a known waiter and guest count: Garson Elif and pax 2 are what the
        // expected tickets below carry. The one value bound to :w fills both waiter and waipwd.
        db::exec(db(),
                 QStringLiteral("UPDATE Q_master_table SET waiter = :w, waipwd = :w, pax = 2, "
                                "gelissaat = '19:00:00', subtotal = 0, total = 0, kuv_tut = 0 "
                                "WHERE hall_name = :h AND Masa = :m"),
                 {{QStringLiteral("w"), QStringLiteral("Garson Elif")},
                  {QStringLiteral("h"), hall},
                  {QStringLiteral("m"), table}});
        // Added out of group order: the ticket lists the soup first.
        add(QStringLiteral("TATLILAR"), QStringLiteral("Künefe"), 3);
        add(QStringLiteral("ÇORBALAR"), QStringLiteral("Mercimek Çorbası"), 1);
        // The group name begins with SO, which is what makes add() book this item on the bar's
        // expected ticket.
        add(QStringLiteral("SOĞUK İÇECEKLER"), QStringLiteral("Ayran"), 5);
        // From here on rows go straight into the queue without an order line. The bar thus owes
        // two queue rows (Ayran and the returned Kola) but has one unsent line, while the kitchen
        // has two of both.
        queue(bar, QStringLiteral("Kola"), 1);
        queue(QStringLiteral("DEPO"), QStringLiteral("Su"), 1);
        queue(QStringLiteral("DEPO"), QStringLiteral("Soda"), 0);
    }
    QSqlDatabase db() const { return scratch.db(); }
    // Any department other than the kitchen gets the bar's file, DEPO included, so it makes no
    // sense to ask for DEPO's file. The relative paths have to agree with the ones the demo hall
    // routes to.
    QString printerFile(const QString &department) const {
        return QDir(programDir.path())
            .filePath(department == kitchen ? QStringLiteral("printers/mutfak.txt")
                                            : QStringLiteral("printers/bar.txt"));
    }
    // Orders through the real addProduct() and writes the same item into the expected ticket.
    // groupOrder is the caller's statement of where the demo sorts that group; it is not looked
    // up, so a wrong number shows as a ticket in the wrong order.
    void add(const QString &group, const QString &product, int groupOrder) {
        AddRequest r;
        r.hall = hall;
        r.table = table;
        r.group = group;
        r.product = product;
        r.quantity = Decimal(1);
        r.orderWaiter = QStringLiteral("Garson Mehmet");
        r.now = now;
        const Outcome<AddResult> added = addProduct(db(), r);
        QVERIFY(added.ok());
        TicketItem item;
        // Name, extras and waiter come from what addProduct() reports and not from the request, so
        // the expectation follows the line as it was stored.
        item.product = added.value->lineName;
        item.quantity = Decimal(1);
        item.extras = added.value->extrasText;
        item.groupOrder = groupOrder;
        OrderTicket &ticket = group.startsWith(QStringLiteral("SO")) ? barTicket : kitchenTicket;
        ticket.waiter = added.value->waiter;
        ticket.items.append(item);
    }
    // Inserts a queue row directly, with returned = 1 for a return and 0 for a new item. No
    // Q_master_detay line is made, so unsentLines() is not affected.
    void queue(const QString &department, const QString &product, int returned) {
        db::insertRow(db(), QStringLiteral("Q_master_delete"),
                      {{QStringLiteral("hall_name"), hall},
                       {QStringLiteral("masa"), table},
                       {QStringLiteral("ReceteAdi"), product},
                       {QStringLiteral("department"), department},
                       {QStringLiteral("adet"), 1},
                       {QStringLiteral("gndr"), QStringLiteral("gonder")},
                       {QStringLiteral("iade"), returned},
                       {QStringLiteral("sil"), 900},
                       {QStringLiteral("articel_id"), 4}});
        // Only a return for the bar is expected on paper. DEPO has no printer in this hall, so its
        // rows leave no trace in the expected tickets.
        if (returned && department == bar) {
            TicketItem item;
            item.product = product;
            item.quantity = Decimal(1);
            barCancel.items.append(item);
        }
    }
    // Changes the printer of one department in this hall. Tests call it between dispatches to take
    // a printer away and bring it back.
    void route(const QString &department, const QString &path) {
        db::exec(db(),
                 QStringLiteral("UPDATE Q_Admin_Details SET PRNT_PATH = :p WHERE hall_name = :h "
                                "AND DEPARTMENT = :d"),
                 {{QStringLiteral("p"), path},
                  {QStringLiteral("h"), hall},
                  {QStringLiteral("d"), department}});
    }
    // The expected bytes of everything the department's printer receives in one dispatch.
    QByteArray expected(const QString &department) const {
        // The kitchen has no returns and gets a single ticket. The bar gets two in one dispatch,
        // the order first and then the cancellation, and the concatenation depends on that order.
        if (department == kitchen)
            return orderTicketBytes(kitchenTicket);
        return orderTicketBytes(barTicket) + cancelTicketBytes(barCancel);
    }
    // Counts the items ordered through add(): 2 for the kitchen and 1 for the bar. The returned
    // Kola sits in barCancel and is not an order line.
    qsizetype expectedLines(const QString &department) const {
        return (department == kitchen ? kitchenTicket : barTicket).items.size();
    }
    int queued(const QString &department) const {
        return db::scalar(db(),
                          QStringLiteral("SELECT count(*) FROM Q_master_delete WHERE hall_name = "
                                         ":h AND masa = :m AND department = :d"),
                          {{QStringLiteral("h"), hall},
                           {QStringLiteral("m"), table},
                           {QStringLiteral("d"), department}})
            .toInt();
    }
    // Lines whose yaz flag is still off, meaning that the department has not been sent them. This
    // is tracked apart from the queue, so the tests check both after a dispatch.
    int unsentLines(const QString &department) const {
        return db::scalar(db(),
                          QStringLiteral("SELECT count(*) FROM Q_master_detay WHERE hall_name = "
                                         ":h AND masa = :m AND department = :d AND yaz = :off"),
                          {{QStringLiteral("h"), hall},
                           {QStringLiteral("m"), table},
                           {QStringLiteral("d"), department},
                           {QStringLiteral("off"), false}})
            .toInt();
    }
    // Runs one dispatch on the fixture's own connection with the fixed clock. With the default
    // foodCopy no copy printer is named, so the departments' tickets are the whole output.
    DispatchResult dispatch(bool discard = false, const QString &foodCopy = QString()) const {
        DispatchOptions options;
        options.discard = discard;
        options.abiyerPrinter = foodCopy;
        options.now = now;
        return dispatchTable(db(), hall, table, QString(), programDir.path(), options);
    }

    // Declared first, so it is built before the other members and destroyed after them. Threads
    // that opened further connections through it must be joined before the fixture goes out of
    // scope.
    test::ScratchDatabase scratch;
    QTemporaryDir programDir;
    // Waiter and items start empty and are filled in by add(). The time and the 2 guests repeat
    // `now` and the pax written by the constructor.
    OrderTicket kitchenTicket{hall, table, {}, QStringLiteral("19:45:10"), Decimal(2), {}};
    OrderTicket barTicket{hall, table, {}, QStringLiteral("19:45:10"), Decimal(2), {}};
    // The waiter here is the one the constructor wrote to the table, since returns are queued
    // without a name of their own. queue() appends the items.
    CancelTicket barCancel{hall,
                           table,
                           QStringLiteral("Garson Elif"),
                           QStringLiteral("03.05.2024"),
                           QStringLiteral("19:45:10"),
                           {}};
};

} // namespace

// Qt Test calls each slot once per row of the _data function with the same name. Every run builds
// its own Fixture on a scratch database, so no test sees rows left behind by another.
class KitchenDispatchTest : public QObject {
    Q_OBJECT
private slots:
    void printsOwedTicketsOnce_data();
    void printsOwedTicketsOnce();
    void discardPrintsNothing_data() { test::addEngineRows(); }
    void discardPrintsNothing();
    void twoTerminalsPrintEachTicketOnce_data() { test::addEngineRows(); }
    void twoTerminalsPrintEachTicketOnce();
    void printingHoldsNoLock_data() { test::addEngineRows(); }
    void printingHoldsNoLock();
    void sendCommand_data();
    void sendCommand();
    void foodCopy_data();
    void foodCopy();
    void fireCourse_data() { test::addEngineRows(); }
    void fireCourse();
};

void KitchenDispatchTest::printsOwedTicketsOnce_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("unreachable"); // department routed to a closed port first
    // Three rows per engine: nothing unreachable, the kitchen unreachable, the bar unreachable. An
    // empty department stands for the first case and equals neither name in the comparisons later.
    for (Engine engine : test::engines())
        for (const QString &department : {QString(), kitchen, bar})
            QTest::addRow("%s: %s unreachable", qPrintable(db::engineName(engine)),
                          department.isEmpty() ? "none" : qPrintable(department))
                << engine << department;
}

// Dispatches twice. The first run may have one dead printer and must leave exactly that
// department's rows alone; the second runs with the printer restored and must print what was left
// and nothing more.
void KitchenDispatchTest::printsOwedTicketsOnce() {
    QFETCH(Engine, engine);
    QFETCH(QString, unreachable);
    Fixture f(engine);
    if (QTest::currentTestFailed())
        return;
    // Has to happen before the first dispatch, while both departments still owe their tickets.
    if (!unreachable.isEmpty())
        f.route(unreachable, closedPort);

    DispatchResult first = f.dispatch();
    for (const QString &department : {kitchen, bar}) {
        const bool failed = department == unreachable;
        // For the dead printer the file was never written and reads as empty, which is also how a
        // ticket sent to the wrong place would show.
        QCOMPARE(fileBytes(f.printerFile(department)),
                 failed ? QByteArray() : f.expected(department));
        QCOMPARE(first.printed.contains(department), !failed);
        QCOMPARE(f.queued(department), failed ? 2 : 0); // the bar's two: ayran and its return
        // The order lines must stay unsent together with the queue rows: 2 for the kitchen or 1
        // for the bar. If they were marked while the queue kept its rows, the two records would
        // disagree about what is owed.
        QCOMPARE(f.unsentLines(department), failed ? int(f.expectedLines(department)) : 0);
    }
    // New items the hall routes nowhere wait; returns routed nowhere are dropped.
    QCOMPARE(f.queued(QStringLiteral("DEPO")), 1);
    QCOMPARE(first.ok(), unreachable.isEmpty());
    if (!unreachable.isEmpty()) {
        // One failure per department, not per ticket: the bar owes an order and a cancellation
        // ticket, yet an unreachable bar is reported once.
        QCOMPARE(first.failures.size(), 1);
        QCOMPARE(first.failures.first().department, unreachable);
        QVERIFY(first.failures.first().message.contains(closedPort));
        QVERIFY(first.failureMessage(table).instruction.contains(table));
    }

    // The printer is back: only what is still owed prints, once.
    if (!unreachable.isEmpty())
        f.route(unreachable, unreachable == kitchen ? QStringLiteral("printers/mutfak.txt")
                                                    : QStringLiteral("printers/bar.txt"));
    // Nothing was ordered in between, so anything printed here is left over from the first
    // dispatch.
    const DispatchResult second = f.dispatch();
    QVERIFY(second.ok());
    // A department with nothing owed must not be listed at all, so the list is empty when the
    // first dispatch had no failure.
    QCOMPARE(second.printed, unreachable.isEmpty() ? QStringList() : QStringList{unreachable});
    for (const QString &department : {kitchen, bar}) {
        // Tickets sent to a file printer are added at its end, so a reprint of a department that
        // was served the first time would show here as doubled bytes.
        QCOMPARE(fileBytes(f.printerFile(department)), f.expected(department));
        QCOMPARE(f.queued(department), 0);
        QCOMPARE(f.unsentLines(department), 0);
    }
    QVERIFY(QFile::exists(QDir(f.programDir.path()).filePath(QLatin1String(OrderTicketFile))));
}

void KitchenDispatchTest::discardPrintsNothing() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    if (QTest::currentTestFailed())
        return;
    // True is the discard option: the dispatch must report success and clear what is owed without
    // sending it anywhere.
    QVERIFY(f.dispatch(true).ok());
    for (const QString &department : {kitchen, bar, QStringLiteral("DEPO")}) {
        // DEPO is left out because printerFile() would answer with the bar's file for it.
        if (department != QStringLiteral("DEPO"))
            QVERIFY(!QFile::exists(f.printerFile(department)));
        // Holds for DEPO too. Its new item Soda survives a normal dispatch, where the count stays
        // 1, but a discard removes it.
        QCOMPARE(f.queued(department), 0);
        QCOMPARE(f.unsentLines(department), 0);
    }
}

// Two threads, each with its own connection, dispatch the same table at the same moment. Between
// them every ticket must come out once, whichever thread gets to it first.
void KitchenDispatchTest::twoTerminalsPrintEachTicketOnce() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    if (QTest::currentTestFailed())
        return;
    QStringList errors;
    std::mutex errorLock;
    // A start line: each thread counts itself in and spins until both are there. Otherwise the
    // first could be finished before the second has connected, and nothing would be contested.
    std::atomic<int> ready{0};
    auto terminal = [&](const QString &name) {
        QString connection;
        try {
            // Opened inside the thread because a Qt SQL connection may be used only by the thread
            // that created it. The name is kept outside the try block for the removal at the end.
            const QSqlDatabase db = f.scratch.openAnother(name);
            connection = db.connectionName();
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            DispatchOptions options;
            options.now = now;
            const DispatchResult result =
                dispatchTable(db, hall, table, QString(), f.programDir.path(), options);
            if (!result.ok()) {
                std::lock_guard guard(errorLock);
                errors << result.failureMessage(table).text();
            }
        } catch (const std::exception &e) {
            // If opening the connection threw, the other thread is still waiting for a count of 2,
            // and this lets it go on. After a later exception the extra count does no harm, as the
            // wait only asks for fewer than 2. Catching is needed because an exception that leaves
            // a std::thread ends the process.
            ++ready;
            std::lock_guard guard(errorLock);
            errors << QString::fromUtf8(e.what());
        }
        // Runs once the try block has destroyed the QSqlDatabase handle. Qt wants no handle alive
        // when a connection is removed.
        QSqlDatabase::removeDatabase(connection);
    };
    std::thread a(terminal, QStringLiteral("a"));
    std::thread b(terminal, QStringLiteral("b"));
    a.join();
    b.join();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // Each ticket once; the bar's order and cancellation tickets may come from different
    // terminals, in either order.
    QCOMPARE(fileBytes(f.printerFile(kitchen)), f.expected(kitchen));
    // The file is compared with both sequences as a whole, so a third ticket or two tickets mixed
    // into each other fail as well.
    const QByteArray barBytes = fileBytes(f.printerFile(bar));
    const QByteArray order = orderTicketBytes(f.barTicket);
    const QByteArray cancel = cancelTicketBytes(f.barCancel);
    QVERIFY2(barBytes == order + cancel || barBytes == cancel + order, barBytes.constData());
    for (const QString &department : {kitchen, bar})
        QCOMPARE(f.queued(department), 0);
}

// A kitchen printer that takes the connection and does not read: while the ticket waits on
// it, other terminals work on (on SQLite too, where the table's lock is the database's), and
// one sending the same table does not print the rows being printed.
void KitchenDispatchTest::printingHoldsNoLock() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    if (QTest::currentTestFailed())
        return;
    // The kitchen printer is a pipe that nobody reads until the test says so: the first
    // terminal stays in its print for as long as the test needs it there, however slow the
    // machine, and not a moment longer than the test keeps it.
    const QByteArray pipe =
        QFile::encodeName(QDir(f.programDir.path()).filePath(QStringLiteral("printers/mutfak")));
    // Opening a named pipe for writing blocks until someone opens it for reading, and that is what
    // holds the first terminal in its print.
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    // The route is the pipe's full path, converted back from the encoded bytes that mkfifo()
    // needed.
    f.route(kitchen, QFile::decodeName(pipe));

    // Written by the first terminal and read by the test thread, hence atomic. `failure` is a
    // plain string and may be read only after the join in readPrinter().
    std::atomic<bool> printing{true};
    QString failure;
    std::thread first([&] {
        QString connection;
        {
            // The inner block ends the handle's life before removeDatabase() below. The flag drops
            // after dispatchTable() has returned, so it also covers the work that follows the
            // print.
            const QSqlDatabase db = f.scratch.openAnother(QStringLiteral("first"));
            connection = db.connectionName();
            DispatchOptions options;
            options.now = now;
            const DispatchResult result =
                dispatchTable(db, hall, table, QString(), f.programDir.path(), options);
            if (!result.ok())
                failure = result.failureMessage(table).text();
            printing = false;
        }
        QSqlDatabase::removeDatabase(connection);
    });
    // Reads the pipe until the first terminal is done, so its print can end; what the
    // printer received.
    QByteArray received;
    const auto readPrinter = [&] {
        // O_NONBLOCK lets the open succeed with no writer present, and makes a read return at once
        // when the pipe is empty. Either way the inner loop ends and the outer one decides whether
        // to go on.
        const int fd = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
        char buffer[4096];
        for (;;) {
            // Taken before the read on purpose. If the terminal is done at this point, its bytes
            // are already in the pipe and this round collects them; asking after the read could
            // miss what was written in between.
            const bool done = !printing;
            ssize_t n = 0;
            while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
                received.append(buffer, n);
            if (done)
                break;
            QThread::msleep(5);
        }
        if (fd >= 0)
            ::close(fd);
        // Makes the thread no longer joinable, which is how the guard below knows that there is
        // nothing left to do.
        first.join();
    };
    // A check that fails below must not leave the first terminal in its print.
    struct Release {
        std::function<void()> release;
        ~Release() { release(); }
    } release{[&] {
        if (first.joinable())
            readPrinter();
    }};
    const QSqlDatabase other = f.scratch.openAnother(QStringLiteral("other"));
    // Waits until another connection can see rows marked in yaziliyor, so the first terminal has
    // claimed its work. Without the wait the dispatch below could claim the kitchen's rows itself
    // and block on the pipe, with nobody left to read it.
    QTRY_VERIFY(db::scalar(other, QStringLiteral("SELECT count(*) FROM Q_master_delete WHERE "
                                                 "yaziliyor IS NOT NULL"))
                    .toInt() > 0);
    AddRequest r;
    r.hall = hall;
    // A different table from the one being printed, so that this is a plain write by an unrelated
    // waiter. It would have to wait if the first terminal held a database lock during its print.
    r.table = QStringLiteral("6");
    r.group = QStringLiteral("ÇORBALAR");
    r.product = QStringLiteral("Mercimek Çorbası");
    r.quantity = Decimal(1);
    r.now = now;
    QVERIFY(addProduct(other, r).ok());
    DispatchOptions options;
    options.now = now;
    // The same table this time. The kitchen's rows belong to the first terminal, so this call has
    // to pass them over and return without touching the pipe.
    const DispatchResult second =
        dispatchTable(other, hall, table, QString(), f.programDir.path(), options);
    // Nobody has read the printer yet, so the first terminal is still in its print.
    QVERIFY2(printing, "the other terminal waited for the printer");
    // Nothing is claimed about the bar, whose tickets may have been printed by either terminal.
    QVERIFY(!second.printed.contains(kitchen));

    // The printer gets round to it: the ticket arrives once, and nothing is owed.
    readPrinter();
    // Safe to read now because readPrinter() has joined the thread that writes it.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(received, f.expected(kitchen));
    QCOMPARE(f.queued(kitchen), 0);
}

// Exit code 0 means that everything was printed, 3 that a printer could not be reached.
void KitchenDispatchTest::sendCommand_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("kitchenReachable");
    QTest::addColumn<int>("exitCode");
    for (Engine engine : test::engines()) {
        QTest::addRow("%s: printed", qPrintable(db::engineName(engine))) << engine << true << 0;
        QTest::addRow("%s: kitchen unreachable", qPrintable(db::engineName(engine)))
            << engine << false << 3;
    }
}

// Runs the real command line program as a separate process, so the connection file, the options
// and the exit code are covered along with the dispatch.
void KitchenDispatchTest::sendCommand() {
    QFETCH(Engine, engine);
    QFETCH(bool, kitchenReachable);
    QFETCH(int, exitCode);
    Fixture f(engine);
    if (QTest::currentTestFailed())
        return;
    f.scratch.writeConnectionFile();
    // The program is pointed at the scratch directory and not at programDir. The printers folder
    // has to be made there, and the files are looked up there instead of through printerFile().
    const QDir dir(f.scratch.dir());
    QVERIFY(dir.mkpath(QStringLiteral("printers")));
    if (!kitchenReachable)
        f.route(kitchen, closedPort);
    QProcessEnvironment env = test::programEnvironment(engine);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KAVRANOCTL_BIN),
                  {QStringLiteral("--dir"), f.scratch.dir(), QStringLiteral("--terminal"),
                   QStringLiteral("T1"), QStringLiteral("send"), hall, table});
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Shows the program's own error output when the code differs.
    QVERIFY2(process.exitCode() == exitCode, qPrintable(err));
    QCOMPARE(err.contains(closedPort), !kitchenReachable);
    // Existence is all that is checked, since the command is given no clock and its tickets carry
    // a time the test does not know.
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("printers/mutfak.txt"))), kitchenReachable);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("printers/bar.txt"))));
    // The 2 are the soup and the dessert, still queued after the failed print. The bar's file must
    // exist in both cases.
    QCOMPARE(f.queued(kitchen), kitchenReachable ? 0 : 2);
}

void KitchenDispatchTest::foodCopy_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("reachable");
    for (Engine engine : test::engines()) {
        QTest::addRow("%s: printed", qPrintable(db::engineName(engine))) << engine << true;
        QTest::addRow("%s: unreachable", qPrintable(db::engineName(engine))) << engine << false;
    }
}

// The terminal's copy lists the food items in queue order and removes nothing: the kitchen
// still gets them. A copy printer that is down does not hold back the departments.
void KitchenDispatchTest::foodCopy() {
    QFETCH(Engine, engine);
    QFETCH(bool, reachable);
    Fixture f(engine);
    if (QTest::currentTestFailed())
        return;
    const QString copyPrinter = reachable ? QStringLiteral("printers/abiyer.txt") : closedPort;
    // Read before the dispatch, because the kitchen's rows are gone from the queue afterwards.
    const qint64 firstFood =
        db::scalar(f.db(),
                   QStringLiteral("SELECT min(QT_ID) FROM Q_master_delete WHERE category = "
                                  "'Yiyecek' AND hall_name = :h AND masa = :m"),
                   {{QStringLiteral("h"), hall}, {QStringLiteral("m"), table}})
            .toLongLong();

    const DispatchResult result = f.dispatch(false, copyPrinter);
    QCOMPARE(result.foodCopyPrinted, reachable);
    // A list comparison, so the order counts: the bar is served before the kitchen. It must hold
    // whether or not the copy could be printed.
    QCOMPARE(result.printed, (QStringList{bar, kitchen}));
    QCOMPARE(fileBytes(f.printerFile(kitchen)), f.expected(kitchen));
    if (!reachable) {
        QCOMPARE(result.failures.size(), 1);
        // The copy belongs to no department, and an empty name is how its failure is told apart
        // from a department's.
        QVERIFY(result.failures.first().department.isEmpty());
        QVERIFY(result.failures.first().message.contains(closedPort));
        return;
    }
    FoodCopy copy{hall,
                  table,
                  QStringLiteral("Garson Elif"),
                  QStringLiteral("03.05.2024"),
                  QStringLiteral("19:45:10"),
                  Decimal(2),
                  {}};
    copy.items = f.kitchenTicket.items; // in the order they were added, not group order
    // The copy's head shows one queue number, that of its first item, so the ids of the later
    // items can stay unset.
    copy.items[0].queueId = firstFood;
    QCOMPARE(fileBytes(QDir(f.programDir.path()).filePath(copyPrinter)), foodCopyBytes(copy));
}

// A held item fires on its department's printer and is forgotten only once printed.
void KitchenDispatchTest::fireCourse() {
    QFETCH(Engine, engine);
    Fixture f(engine);
    if (QTest::currentTestFailed())
        return;
    // Stores an item as held and returns its id. The highest id is the new row's because nothing
    // else inserts into Q_mars during the test.
    const auto hold = [&](const QString &product) {
        db::insertRow(f.db(), QStringLiteral("Q_mars"),
                      {{QStringLiteral("MADI"), product},
                       {QStringLiteral("hall_name"), hall},
                       {QStringLiteral("Masa"), table},
                       {QStringLiteral("adet"), 2}});
        return db::scalar(f.db(), QStringLiteral("SELECT max(MDY_ID) FROM Q_mars")).toLongLong();
    };
    const qint64 dessert = hold(QStringLiteral("Künefe"));
    const qint64 unknown = hold(QStringLiteral("Menüde Yok"));
    QCOMPARE(heldItems(f.db(), hall, table).size(), 2);

    f.route(kitchen, closedPort);
    FireResult fired = fireHeldItem(f.db(), hall, table, dessert, f.programDir.path());
    QVERIFY(!fired.printed);
    QVERIFY(fired.message.contains(closedPort));
    QCOMPARE(heldItems(f.db(), hall, table).size(), 2);

    f.route(kitchen, QStringLiteral("printers/mutfak.txt"));
    fired = fireHeldItem(f.db(), hall, table, dessert, f.programDir.path());
    QVERIFY2(fired.printed, qPrintable(fired.message));
    const QByteArray ticket = fireTicketBytes({hall, table, QStringLiteral("Künefe"), Decimal(2)});
    // The whole file is this one ticket. The orders queued by the fixture are still waiting, and
    // firing a held item must not send them along.
    QCOMPARE(fileBytes(f.printerFile(kitchen)), ticket);
    QCOMPARE(fileBytes(QDir(f.programDir.path()).filePath(QLatin1String(FireTicketFile))), ticket);

    // Fired already (another terminal): nothing prints again.
    QVERIFY(fireHeldItem(f.db(), hall, table, dessert, f.programDir.path()).printed);
    QCOMPARE(fileBytes(f.printerFile(kitchen)), ticket);

    // No department for the product: it stays held and the waiter is told.
    fired = fireHeldItem(f.db(), hall, table, unknown, f.programDir.path());
    // The message has to name the product, as the waiter gets no ticket to recognise it by.
    QVERIFY(!fired.printed);
    QVERIFY(fired.message.contains(QStringLiteral("Menüde Yok")));
    const QList<HeldItem> left = heldItems(f.db(), hall, table);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().id, unknown);
}

// Supplies a main() with a core application and no GUI. The moc file is included by hand because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(KitchenDispatchTest)
#include "tst_kitchen_dispatch.moc"
