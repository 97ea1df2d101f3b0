// One terminal of the service day: its own process and connection, working its tables the way
// waiters and a cashier do until the deadline. Every action is timed and its statements
// counted; adds and payments are written to a journal before and after, unbuffered, so that
// a terminal killed halfway still tells what it had begun.
#pragma once

#include "common/database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kavrano::bench {

struct WorkerOptions {
    db::ConnectionSpec target;
    QString terminal;
    QString hall;
    QStringList tables;       // worked mostly by this terminal
    QStringList sharedTables; // worked by this terminal and another at the same time
    QString journalPath;
    QString programDir;
    quint64 seed = 1;
    QDateTime deadline;
    int thinkMs = 0;    // pause between actions, as a person would
    bool drain = false; // only send what every table still owes, then stop
};

// Prints the figures as one JSON line on stdout; returns the exit code.
int runWorker(const WorkerOptions &options);

// Target of a worker as text in the environment (KAVRANO_BENCH_TARGET), password apart
// (KAVRANO_BENCH_PASSWORD), so it never shows in a process list.
void exportTarget(const db::ConnectionSpec &target, QStringList &environment);
db::ConnectionSpec importTarget();

} // namespace kavrano::bench
