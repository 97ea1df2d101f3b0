// A service day in a box: T terminal processes working one database, loopback TCP printers,
// faults on demand, and the invariants checked at the end. See the README's performance
// section for the figures and how to reproduce them.
//
//   service_day [--engine sqlite|pg|both] [--terminals N] [--tables N] [--shared N]
//               [--seconds S] [--seed N] [--think MS] [--printer-faults] [--kill-every S]
//               [--restart-db COMMAND] [--ci]
//
// PostgreSQL is reached through KAVRANO_TEST_PG ("host=127.0.0.1 port=5432 user=postgres");
// --restart-db runs COMMAND with /bin/sh at half-time (KAVRANO_TEST_PG_RESTART in --ci).
#include "bench/service_day/service_day.h"
#include "bench/service_day/terminal_worker.h"
#include "tests/fixtures/scratch_database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace kavrano;
using namespace kavrano::bench;

// One program plays two roles. With --worker it becomes a single terminal and returns what
// runWorker returns. Otherwise it runs a whole day per engine, handing its own path to
// runServiceDay so that the day can start copies of it as terminals.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // Registers an option and returns it, so the same object later looks up its value. Without a
    // value name the option is a plain flag, as --ci and --drain are.
    const auto option = [&](const char *name, const char *help, const char *value = nullptr) {
        QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(help));
        if (value)
            o.setValueName(QString::fromLatin1(value));
        parser.addOption(o);
        return o;
    };
    const auto engine = option(
        "engine", "sqlite, pg or both (default: both when KAVRANO_TEST_PG is set)", "ENGINE");
    const auto terminals = option("terminals", "terminal processes (3)", "N");
    const auto tables = option("tables", "tables of the hall (100)", "N");
    const auto shared =
        option("shared", "tables worked by two terminals at once (= terminals)", "N");
    const auto seconds = option("seconds", "length of the day (20)", "S");
    const auto seed = option("seed", "random seed (1)", "N");
    const auto think = option("think", "pause of a terminal between actions (0)", "MS");
    const auto printerFaults = option("printer-faults", "printers refuse, stall and drop in turn");
    const auto killEvery =
        option("kill-every", "SIGKILL a random terminal about every S seconds", "S");
    const auto restartDb =
        option("restart-db", "command that restarts the database server", "COMMAND");
    const auto ci = option(
        "ci", "the test suite's short run: 3 terminals, 6 s, every fault; fails on a violation");
    // Internal: one terminal.
    const auto worker = option("worker", "run as the terminal ID", "ID");
    const auto drain = option("drain", "send what is still owed, then stop");
    const auto hall = option("hall", "hall", "NAME");
    const auto own = option("own", "tables of the terminal", "LIST");
    const auto sharedList = option("shared-tables", "shared tables of the terminal", "LIST");
    const auto journal = option("journal", "journal file", "PATH");
    const auto programDir = option("program-dir", "program folder", "DIR");
    const auto deadline = option("deadline", "end of the day (ms since epoch)", "MS");
    parser.process(app);

    // This must come before the day's options are read: a worker that went on would start a day of
    // its own. The database target arrives through the environment, everything else through the
    // arguments.
    if (parser.isSet(worker)) {
        WorkerOptions w;
        w.target = importTarget();
        w.terminal = parser.value(worker);
        w.hall = parser.value(hall);
        // A terminal may have no tables of its own. Skipping empty parts turns an empty argument
        // into an empty list instead of one table with an empty name.
        w.tables = parser.value(own).split(QLatin1Char(','), Qt::SkipEmptyParts);
        w.sharedTables = parser.value(sharedList).split(QLatin1Char(','), Qt::SkipEmptyParts);
        w.journalPath = parser.value(journal);
        w.programDir = parser.value(programDir);
        w.seed = parser.value(seed).toULongLong();
        w.deadline = QDateTime::fromMSecsSinceEpoch(parser.value(deadline).toLongLong());
        w.thinkMs = parser.value(think).toInt();
        w.drain = parser.isSet(drain);
        return runWorker(w);
    }

    DayOptions o;
    QList<db::Engine> engines = test::engines();
    // The preset comes first and serves as the fallback below, so an explicit option still wins:
    // --ci --seconds 10 runs ten seconds with the preset's other values.
    if (parser.isSet(ci)) {
        o.terminals = 3;
        o.tables = 12;
        o.sharedTables = 3;
        o.seconds = 6;
        o.printerFaults = true;
        o.killEverySeconds = 2;
        o.restartCommand = qEnvironmentVariable("KAVRANO_TEST_PG_RESTART");
    }
    // Negative numbers become 0, and so does text that is no number, since toInt() returns 0 for
    // it. The callers that need at least one or two raise the result themselves.
    const auto number = [&](const QCommandLineOption &opt, int fallback) {
        return parser.isSet(opt) ? std::max(0, parser.value(opt).toInt()) : fallback;
    };
    o.terminals = std::max(1, number(terminals, o.terminals));
    o.tables = std::max(2, number(tables, o.tables));
    // Read after the terminals, because outside --ci their final number is the default:
    // --terminals 5 alone gives five shared tables. Under --ci it stays at 3 whatever --terminals
    // says.
    o.sharedTables = number(shared, parser.isSet(ci) ? o.sharedTables : o.terminals);
    o.seconds = std::max(1, number(seconds, o.seconds));
    o.seed = parser.isSet(seed) ? parser.value(seed).toULongLong() : o.seed;
    o.thinkMs = number(think, o.thinkMs);
    o.printerFaults = o.printerFaults || parser.isSet(printerFaults);
    o.killEverySeconds = number(killEvery, o.killEverySeconds);
    // Tested with isSet, so an empty --restart-db replaces the command from the environment and
    // switches the restart off.
    if (parser.isSet(restartDb))
        o.restartCommand = parser.value(restartDb);
    if (parser.isSet(engine)) {
        const QString e = parser.value(engine);
        if (e == QLatin1String("sqlite"))
            engines = {db::Engine::SQLite};
        else if (e == QLatin1String("pg"))
            engines = {db::Engine::PostgreSQL};
        if ((e == QLatin1String("pg") || e == QLatin1String("both")) &&
            qEnvironmentVariableIsEmpty("KAVRANO_TEST_PG")) {
            std::fprintf(stderr, "PostgreSQL needs KAVRANO_TEST_PG\n");
            return 2;
        }
    }

    int violations = 0;
    bool failed = false;
    for (db::Engine e : engines) {
        // A negative result means the day could not be run. It is kept out of the sum, where -1
        // from one engine would cancel a single violation from the other.
        const int v = runServiceDay(e, o, QCoreApplication::applicationFilePath());
        failed = failed || v < 0;
        violations += std::max(v, 0);
    }
    return failed || violations > 0 ? 1 : 0;
}
