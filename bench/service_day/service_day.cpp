/*
 * Runs one service day: it fills a scratch database, starts the terminals as child processes,
 * injects faults by timer and collects the terminals' reports. Printers, timers and process
 * handlers all run on the thread of one event loop and share the members of Day without locks. The
 * order is fixed: the printers listen before their addresses go into the database, and the
 * terminals start only once the data is there. When the last terminal has ended, the printers are
 * repaired, a drain process sends what is still owed, and the invariants are checked. The result
 * is the number of violations plus unexpected terminal exits, or -1 when the day could not be run.
 */
#include "bench/service_day/service_day.h"

#include "bench/service_day/invariants.h"
#include "bench/service_day/loopback_printer.h"
#include "bench/service_day/terminal_worker.h"
#include "schema/demo_restaurant.h"
#include "tests/fixtures/scratch_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace kavrano::bench {

namespace {

// The hall's row in Q_Admin is only updated by prepare, not inserted, so this name has to match a
// hall of the demo data.
const QString Hall = QStringLiteral("SALON");
// "look" is a terminal reading a table's state before it chooses what to do there.
const QStringList KindOrder = {
    QStringLiteral("open"),   QStringLiteral("add"),  QStringLiteral("send"),
    QStringLiteral("bill"),   QStringLiteral("pay"),  QStringLiteral("return"),
    QStringLiteral("comp"),   QStringLiteral("map"),  QStringLiteral("look"),
    QStringLiteral("handover"), QStringLiteral("entry"), QStringLiteral("room")};

QString terminalId(int n) {
    return QStringLiteral("T%1").arg(n);
}

// The demo restaurant with `tables` tables in one hall, its kitchen, bar and bill printers on
// the loopback printers, and one settings row per terminal.
void prepare(const QSqlDatabase &db, const DayOptions &o, const LoopbackPrinter &kitchen,
             const LoopbackPrinter &bar, const LoopbackPrinter &bills) {
    // The demo data is created for T1, which is why the loop over the terminals' settings rows
    // below starts at 2.
    if (!schema::fillDemo(db, terminalId(1)).ok())
        throw db::Error(QStringLiteral("the demo data was refused"));
    db::Transaction tx(db);
    // Only the missing tables are added: had the demo 20 tables and the day 100, the loop would
    // insert 21 to 100. Surplus demo tables are not removed, but assignTables deals out numbers up
    // to o.tables only.
    const int existing = db::scalar(db,
                                    QStringLiteral("SELECT count(*) FROM Q_master_table WHERE "
                                                   "hall_name = :h"),
                                    {{QStringLiteral("h"), Hall}})
                             .toInt();
    for (int n = existing + 1; n <= o.tables; ++n)
        db::insertRow(db, QStringLiteral("Q_master_table"),
                      {{QStringLiteral("hall_name"), Hall},
                       {QStringLiteral("Masa"), QString::number(n)},
                       {QStringLiteral("RNK"), QStringLiteral("0")},
                       {QStringLiteral("sira"), n}});
    // The bill printer is written as host and port. The port is known only after
    // LoopbackPrinter::start(), so the printers must be listening before prepare runs.
    db::exec(db,
             QStringLiteral("UPDATE Q_Admin SET table_count = :n, which_port = :p WHERE "
                            "hall_name = :h"),
             {{QStringLiteral("n"), o.tables},
              {QStringLiteral("p"), bills.address()},
              {QStringLiteral("h"), Hall}});
    for (const auto &[department, printer] :
         {std::pair{QStringLiteral("MUTFAK"), &kitchen}, {QStringLiteral("BAR"), &bar}})
        db::exec(db,
                 QStringLiteral("UPDATE Q_Admin_Details SET PRNT_PATH = :p WHERE DEPARTMENT = :d"),
                 {{QStringLiteral("p"), printer->address()}, {QStringLiteral("d"), department}});
    for (int n = 2; n <= o.terminals; ++n)
        db::insertRow(db, QStringLiteral("Q_admin_c"),
                      {{QStringLiteral("clnum"), terminalId(n)},
                       {QStringLiteral("dpos"), Hall},
                       {QStringLiteral("pcadi"), QStringLiteral("KASA %1").arg(n)},
                       {QStringLiteral("kolon"), 10},
                       {QStringLiteral("mixedmod"), true}});
    // The desk the cashier hands money over to now and then.
    db::insertRow(db, QStringLiteral("Q_Kasa"),
                  {{QStringLiteral("KASANO"), QStringLiteral("2")},
                   {QStringLiteral("KASAADI"), QStringLiteral("Merkez Kasa")},
                   {QStringLiteral("ACIKLAMA"), QStringLiteral("Devir")}});
    // The account the cashier takes payments from and pays out to at the desk.
    db::insertRow(db, QStringLiteral("Q_Customer"),
                  {{QStringLiteral("HESNO"), QStringLiteral("C-1")},
                   {QStringLiteral("HESADI"), QStringLiteral("Cari Müşteri")},
                   {QStringLiteral("Grup"), QStringLiteral("Cari")}});
    // Returns ask for a note and offer waste on every terminal.
    db::exec(db, QStringLiteral("UPDATE Q_admin_c SET iadenot = :on, zayi = :on"),
             {{QStringLiteral("on"), true}});
    tx.commit();
}

// Busy and idle time of the whole machine, from /proc/stat.
struct CpuTimes {
    // Both are counters that keep growing, so only the difference between two readings means
    // anything.
    qint64 busy = 0;
    qint64 idle = 0;
};
// Reads the first line, the sum over all processors. Field 0 is the label, and fields 4 and 5,
// idle and waiting for I/O, count as idle: "cpu 100 0 50 800 50" gives busy 150 and idle 850.
// Where the file cannot be opened both stay 0, and report then prints 0 % idle.
CpuTimes cpuTimes() {
    QFile stat(QStringLiteral("/proc/stat"));
    CpuTimes t;
    if (!stat.open(QIODevice::ReadOnly))
        return t;
    // The label is followed by two spaces. Without simplified() the split would yield an empty
    // field there and shift the idle columns by one.
    const QList<QByteArray> f = stat.readLine().simplified().split(' ');
    for (int i = 1; i < f.size(); ++i)
        (i == 4 || i == 5 ? t.idle : t.busy) += f.at(i).toLongLong();
    return t;
}

double percentile(QList<double> values, double p) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = qsizetype(p * double(values.size() - 1) + 0.5);
    return values.at(std::min(at, values.size() - 1));
}

// Totals for one kind of action over the reports of all terminal processes, filled by collect.
struct KindFigures {
    QList<double> ms;    // warm
    QList<double> ownMs; // warm, on tables only one terminal works
    // Only the number is kept per kind; the times themselves are pooled in Day::cold_.
    int cold = 0;
    qint64 statements = 0;
    int refused = 0;
    int errors = 0;
    int printerFailures = 0;
};

// The state of a single day. Figures, journals and counters only accumulate and are not reset, so
// each day needs a new object and run() is called once.
class Day : public QObject {
public:
    // The generator takes the low 32 bits of the seed and decides when a terminal is killed and
    // which one.
    Day(db::Engine engine, const DayOptions &o, QString program)
        : engine_(engine), o_(o), program_(std::move(program)), rng_(quint32(o.seed)),
          kitchen_(QStringLiteral("MUTFAK")), bar_(QStringLiteral("BAR")),
          bills_(QStringLiteral("ADISYON")) {}

    // Returns -1 when a printer cannot listen, otherwise violations plus crashes. Database errors
    // leave it as db::Error and are turned into -1 by runServiceDay.
    int run() {
        if (!kitchen_.start() || !bar_.start() || !bills_.start()) {
            std::fprintf(stderr, "service_day: no loopback port for a printer\n");
            return -1;
        }
        test::ScratchDatabase scratch(engine_);
        prepare(scratch.db(), o_, kitchen_, bar_, bills_);
        target_ = scratch.target();
        assignTables();

        const CpuTimes cpuBefore = cpuTimes();
        QElapsedTimer clock;
        clock.start();
        // Set after the preparation, so filling the database does not shorten the day. It is a
        // point in time and not a duration: a terminal restarted halfway stops together with the
        // others.
        deadline_ = QDateTime::currentDateTime().addSecs(o_.seconds);
        for (int n = 1; n <= o_.terminals; ++n)
            startTerminal(n, false);
        scheduleFaults();
        // Every terminal was counted in running_ before this loop starts, and exits are only
        // handled inside it, so an early finisher cannot end the day while others are yet to be
        // started.
        loop_.exec(); // until every terminal has finished its day
        const double dayMs = double(clock.elapsed());
        const CpuTimes cpuAfter = cpuTimes();

        // The printers come back; what is still owed prints once.
        for (LoopbackPrinter *p : {&kitchen_, &bar_, &bills_})
            p->setFault(LoopbackPrinter::Fault::None);
        // Started only after the printers work again, so that they take its jobs. A drain process
        // is not entered in live_, which keeps it out of reach of the kill timer.
        startTerminal(0, true);
        loop_.exec();
        // A job counts as whole only once its connection has ended. One that is neither torn nor
        // ended would appear in neither total below.
        waitForPrinters();

        PrinterJobs jobs;
        for (LoopbackPrinter *p : {&kitchen_, &bar_})
            for (const LoopbackPrinter::Job &job : p->jobs()) {
                // Tested before ended: a connection the printer resets is also marked as ended
                // when it disconnects, and would otherwise pass for a whole job.
                if (job.torn)
                    ++jobs.torn;
                else if (job.ended)
                    jobs.complete.append(job.bytes);
            }
        // A connection of its own: the first may not have survived a server restart.
        const QList<Check> checks = checkInvariants(
            scratch.openAnother(QStringLiteral("service_day_checks")), Hall, journals_, jobs);
        report(dayMs, cpuBefore, cpuAfter, jobs, checks);
        int violations = 0;
        for (const Check &c : checks)
            violations += c.fault ? c.violations : 0;
        // A terminal that died of itself, not of a fault the harness injected, is a fault too.
        return violations + crashed_;
    }

private:
    // Deals the tables out in turn, the first ones to two terminals each. With 3 terminals, 12
    // tables and 3 shared, table 1 goes to T1 and T2, table 2 to T2 and T3, table 3 to T3 and T1;
    // of the rest T1 gets 4, 7 and 10. The lists are indexed by terminal number, so entry 0 stays
    // empty.
    void assignTables() {
        // At most half the tables are shared, so tables worked by one terminal remain for the "p99
        // own" column to measure.
        const int shared = std::min(o_.sharedTables, o_.tables / 2);
        own_.resize(o_.terminals + 1);
        shared_.resize(o_.terminals + 1);
        for (int t = 1; t <= o_.tables; ++t) {
            const QString table = QString::number(t);
            // With a single terminal both formulas below would name T1 and list the table twice,
            // so all its tables count as its own.
            if (t <= shared && o_.terminals > 1) {
                // Two neighbouring terminals at once.
                shared_[1 + (t - 1) % o_.terminals] << table;
                shared_[1 + t % o_.terminals] << table;
            } else {
                own_[1 + (t - 1) % o_.terminals] << table;
            }
        }
    }

    // Starts a child process for the beginning of the day, for the restart after a kill and for
    // the final drain. For a drain, n is not used to choose an id or tables.
    void startTerminal(int n, bool drain) {
        auto *process = new QProcess(this);
        const QString id = drain ? QStringLiteral("DRAIN") : terminalId(n);
        // The counter is raised here, and the stderr name and the seed below use the new value. A
        // restarted terminal thus gets files of its own, and the journal its killed predecessor
        // left reaches the checks as well.
        const QString journal =
            dir_.filePath(QStringLiteral("journal-%1-%2.txt").arg(id).arg(++spawned_));
        journals_ << journal;
        QStringList environment = QProcess::systemEnvironment();
        exportTarget(target_, environment);
        process->setEnvironment(environment);
        // Standard output carries the JSON report that collect parses, so error text must not be
        // mixed into it; it goes to a file instead.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setStandardErrorFile(dir_.filePath(QStringLiteral("stderr-%1.txt").arg(spawned_)));
        // Adding the spawn number gives each process a different random sequence. With seed 1 and
        // three terminals they get 2, 3 and 4, and the first restarted one gets 5.
        QStringList args = {
            QStringLiteral("--worker"),      id,
            QStringLiteral("--hall"),        Hall,
            QStringLiteral("--journal"),     journal,
            QStringLiteral("--program-dir"), dir_.path(),
            QStringLiteral("--seed"),        QString::number(o_.seed + quint64(spawned_)),
            QStringLiteral("--think"),       QString::number(o_.thinkMs),
            QStringLiteral("--deadline"),    QString::number(deadline_.toMSecsSinceEpoch())};
        if (drain)
            args << QStringLiteral("--drain");
        else
            args << QStringLiteral("--own") << own_.at(n).join(QLatin1Char(','))
                 << QStringLiteral("--shared-tables") << shared_.at(n).join(QLatin1Char(','));
        // Raised before the process starts and lowered in the handler below, where reaching 0 ends
        // loop_.
        ++running_;
        if (!drain)
            live_.insert(n, process);
        connect(process, &QProcess::finished, this,
                [this, process, n, drain](int code, QProcess::ExitStatus status) {
                    --running_;
                    // The entry is removed only if it still belongs to this process, so a
                    // successor under the same number stays registered.
                    if (!drain && live_.value(n) == process)
                        live_.remove(n);
                    // The last whole report; a killed terminal's is a few seconds old.
                    collect(process->readAllStandardOutput());
                    // SIGKILL also shows up as an abnormal exit, so processes in killed_ are left
                    // out. A non-zero exit code counts as a crash, for the drain process too.
                    if ((status != QProcess::NormalExit || code != 0) && !killed_.contains(process))
                        ++crashed_;
                    // A killed terminal is started again, as a waiter would restart it.
                    if (killed_.contains(process) &&
                        QDateTime::currentDateTime().addMSecs(500) < deadline_)
                        startTerminal(n, false);
                    process->deleteLater();
                    // Checked after the possible restart, which raises running_ again. Tested
                    // earlier, killing the last running terminal would end the day although its
                    // replacement is about to work.
                    if (running_ == 0)
                        loop_.quit();
                });
        process->start(program_, args);
    }

    // Uses the last line that ends in a newline and ignores earlier ones, so each report has to
    // contain the totals so far. For "A\nB\nC" without a final newline it reads B, which drops a
    // report cut short by a kill. Output without a newline adds nothing.
    void collect(const QByteArray &output) {
        const qsizetype end = output.lastIndexOf('\n');
        if (end < 0)
            return;
        const QJsonObject r = QJsonDocument::fromJson(output.left(end).split('\n').last()).object();
        // The highest peak of a single process, not the sum over the terminals.
        peakKiB_ = std::max(peakKiB_, r.value(QStringLiteral("peakKiB")).toInteger());
        const QJsonObject kinds = r.value(QStringLiteral("kinds")).toObject();
        for (auto it = kinds.begin(); it != kinds.end(); ++it) {
            const QJsonObject k = it.value().toObject();
            KindFigures &f = figures_[it.key()];
            for (const QJsonValue v : k.value(QStringLiteral("ms")).toArray())
                f.ms.append(v.toDouble());
            for (const QJsonValue v : k.value(QStringLiteral("ownMs")).toArray())
                f.ownMs.append(v.toDouble());
            // First actions on a new connection are kept apart from the warm times, so connection
            // start-up does not distort the medians and p99 of each kind.
            for (const QJsonValue v : k.value(QStringLiteral("coldMs")).toArray()) {
                cold_.append(v.toDouble());
                ++f.cold;
            }
            f.statements += k.value(QStringLiteral("statements")).toInteger();
            f.refused += k.value(QStringLiteral("refused")).toInt();
            f.errors += k.value(QStringLiteral("errors")).toInt();
            f.printerFailures += k.value(QStringLiteral("printerFailures")).toInt();
        }
    }

    // Sets up timers only; the faults happen once loop_ runs, and their delays count from this
    // call.
    void scheduleFaults() {
        const qint64 dayMs = qint64(o_.seconds) * 1000;
        if (o_.printerFaults) {
            // Kitchen and bar go through refusing, stalling and dropping, out of step, in the
            // first 80 % of the day; the rest of the day they work.
            const QList<LoopbackPrinter::Fault> cycle = {
                LoopbackPrinter::Fault::Refuses, LoopbackPrinter::Fault::None,
                LoopbackPrinter::Fault::Stalls,  LoopbackPrinter::Fault::None,
                LoopbackPrinter::Fault::Drops,   LoopbackPrinter::Fault::None};
            // Six phases share the first 80 % of the day: 6 s gives 4800 / 6 = 800 ms each, 20 s
            // gives 2666 ms. The lower limit of 500 ms keeps each state long enough to meet some
            // work.
            const qint64 phase = std::max<qint64>(500, dayMs * 8 / 10 / qint64(cycle.size()));
            for (int i = 0; i < cycle.size(); ++i) {
                // In a 6 s day the kitchen refuses from 0 ms, works from 800, stalls from 1600,
                // works from 2400, drops from 3200 and is repaired at 4000. The bar follows 400 ms
                // later each time.
                QTimer::singleShot(phase * i, this,
                                   [this, f = cycle.at(i)] { kitchen_.setFault(f); });
                QTimer::singleShot(phase * i + phase / 2, this,
                                   [this, f = cycle.at(i)] { bar_.setFault(f); });
            }
        }
        if (o_.killEverySeconds > 0)
            scheduleKill();
        // SQLite has no server to restart, so the command is skipped on that engine.
        if (!o_.restartCommand.isEmpty() && engine_ == db::Engine::PostgreSQL)
            QTimer::singleShot(dayMs / 2, this, [this] {
                // Run without waiting for it, so the terminals keep working while the server goes
                // down and comes back.
                auto *restart = new QProcess(this);
                connect(restart, &QProcess::finished, this, [this, restart](int code) {
                    restartCode_ = code;
                    restart->deleteLater();
                });
                restart->start(QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"), o_.restartCommand});
                ++restarts_;
            });
    }

    // Schedules one kill and, after it, the next. The delay is half the interval plus a random
    // part of up to one interval, so it averages the interval asked for: 2 s gives 1000 to 2999
    // ms.
    void scheduleKill() {
        const int base = o_.killEverySeconds * 1000;
        QTimer::singleShot(base / 2 + int(rng_.bounded(quint32(base))), this, [this] {
            // Returning here ends the chain, since the next kill is scheduled only at the bottom.
            // The last second is spared because a replacement is started only with more than 500
            // ms left. The empty check also protects the random choice below, which needs at least
            // one id.
            if (QDateTime::currentDateTime().addSecs(1) >= deadline_ || live_.isEmpty())
                return;
            const QList<int> ids = live_.keys();
            QProcess *victim = live_.value(ids.at(int(rng_.bounded(quint32(ids.size())))));
            // Marked before the signal is sent, because the finished handler relies on this set to
            // tell an injected kill from a crash.
            killed_.insert(victim);
            victim->kill(); // SIGKILL
            ++kills_;
            scheduleKill();
        });
    }

    // Waits up to 10 s for open connections to close, in slices of 50 ms. It has to run an event
    // loop rather than sleep: the printers live on this thread and could not read or notice a
    // disconnect otherwise.
    void waitForPrinters() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000 &&
               kitchen_.openConnections() + bar_.openConnections() + bills_.openConnections() > 0) {
            QEventLoop pause;
            QTimer::singleShot(50, &pause, &QEventLoop::quit);
            pause.exec();
        }
    }

    // Prints the figures of the day; nothing here influences the result that run() returns.
    void report(double dayMs, CpuTimes before, CpuTimes after, const PrinterJobs &jobs,
                const QList<Check> &checks) {
        const char *engine = engine_ == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
        qint64 actions = 0; // what people do; the looks before them are not counted
        for (auto it = figures_.cbegin(); it != figures_.cend(); ++it)
            if (it.key() != QLatin1String("look"))
                actions += it->ms.size() + it->cold;
        // Differences between the readings before the start and after the last terminal's end, so
        // preparation and drain are not included.
        const double busy = double(after.busy - before.busy);
        const double idle = double(after.idle - before.idle);
        QStringList faults;
        if (o_.printerFaults)
            faults << QStringLiteral("printers refuse/stall/drop");
        if (o_.killEverySeconds > 0)
            faults << QStringLiteral("%1 terminal kills").arg(kills_);
        if (restarts_ > 0)
            faults << QStringLiteral("server restart (exit %1)").arg(restartCode_);
        std::printf("\nservice day on %s: %d terminals, %d tables (%d shared), %d s, seed %llu, "
                    "think %d ms, faults: %s\n",
                    engine, o_.terminals, o_.tables, std::min(o_.sharedTables, o_.tables / 2),
                    o_.seconds, static_cast<unsigned long long>(o_.seed), o_.thinkMs,
                    faults.isEmpty() ? "none" : qPrintable(faults.join(QStringLiteral(", "))));
        // The rate divides by the measured time until the last terminal exited, which can be
        // longer than the seconds asked for.
        std::printf("actions %lld (%.1f/s of finished terminals), machine idle %.0f %%, peak "
                    "terminal memory %.1f MiB, terminals crashed %d\n",
                    static_cast<long long>(actions), double(actions) * 1000 / dayMs,
                    busy + idle > 0 ? 100 * idle / (busy + idle) : 0, double(peakKiB_) / 1024,
                    crashed_);
        std::printf("%-6s %8s %10s %9s %9s %11s %8s %7s %9s\n", "action", "count", "median ms",
                    "p99 ms", "p99 own", "statements", "refused", "errors", "printer!");
        for (const QString &kind : KindOrder) {
            // A kind no terminal reported yields an empty entry and prints as zeros, so the table
            // has the same rows every day.
            const KindFigures f = figures_.value(kind);
            // The count and the times cover warm actions, but the statements are divided by warm
            // and cold ones together: 500 statements over 98 warm and 2 cold actions print as 5.0.
            // The check for no actions avoids dividing by zero.
            std::printf("%-6s %8lld %10.2f %9.2f %9.2f %11.1f %8d %7d %9d\n", qPrintable(kind),
                        static_cast<long long>(f.ms.size()), percentile(f.ms, 0.5),
                        percentile(f.ms, 0.99), percentile(f.ownMs, 0.99),
                        f.ms.isEmpty() && f.cold == 0
                            ? 0.0
                            : double(f.statements) / double(f.ms.size() + f.cold),
                        f.refused, f.errors, f.printerFailures);
        }
        std::printf("first action of a kind on a new connection (not above): %lld, median %.2f "
                    "ms, p99 %.2f ms\n",
                    static_cast<long long>(cold_.size()), percentile(cold_, 0.5),
                    percentile(cold_, 0.99));
        std::printf(
            "printers: %lld whole jobs on kitchen and bar, %d torn by a fault, %lld bills\n",
            static_cast<long long>(jobs.complete.size()), jobs.torn,
            static_cast<long long>(bills_.jobs().size()));
        std::printf("%-72s %10s\n", "invariant", "violations");
        for (const Check &c : checks) {
            std::printf("%-72s %10d%s\n", qPrintable(c.name), c.violations,
                        c.fault ? "" : " (not a fault)");
            for (const QString &e : c.examples)
                std::printf("    %s\n", qPrintable(e));
        }
        // Pushes the report out before the next engine's day begins, even when the output is a
        // pipe and therefore buffered.
        std::fflush(stdout);
    }

    db::Engine engine_;
    DayOptions o_;
    QString program_;
    QRandomGenerator rng_;
    LoopbackPrinter kitchen_, bar_, bills_;
    // Holds the journals and stderr files and serves as the terminals' program folder. It is
    // deleted together with this object, so the checks must read the journals before run()
    // returns.
    QTemporaryDir dir_;
    db::ConnectionSpec target_;
    QDateTime deadline_;
    QEventLoop loop_;
    QList<QStringList> own_, shared_;
    QStringList journals_;
    // Terminals now running, by number; the kill timer picks its victim from here.
    QMap<int, QProcess *> live_;
    // Processes the harness itself killed. Being in this set means that the exit is no crash and
    // that a replacement may be started.
    QSet<QProcess *> killed_;
    QMap<QString, KindFigures> figures_;
    QList<double> cold_; // first action of each kind on a new connection
    qint64 peakKiB_ = 0;
    int spawned_ = 0;
    int running_ = 0;
    int kills_ = 0;
    int crashed_ = 0;
    int restarts_ = 0;
    int restartCode_ = 0;
};

} // namespace

// Builds a fresh Day for each call, so two engines run in turn share no figures, ports or files.
// Only db::Error is caught here; the caller sees it as -1, distinct from a count of violations.
int runServiceDay(db::Engine engine, const DayOptions &options, const QString &program) {
    try {
        Day day(engine, options, program);
        return day.run();
    } catch (const db::Error &e) {
        std::fprintf(stderr, "service_day: %s\n", e.what());
        return -1;
    }
}

} // namespace kavrano::bench
