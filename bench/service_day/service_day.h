// The service day: the harness that starts the terminals, runs the printers, injects the
// faults and checks the invariants afterwards.
#pragma once

#include "common/database.h"

#include <QString>

namespace kavrano::bench {

struct DayOptions {
    int terminals = 3;
    int tables = 100;
    int sharedTables = 3; // each worked by two terminals at once
    int seconds = 20;
    quint64 seed = 1;
    int thinkMs = 0;
    bool printerFaults = false;
    int killEverySeconds = 0; // 0 = no terminal is killed
    QString restartCommand;   // run once at half-time: restarts the database server
};

// Runs one day on `engine`; prints its figures. Returns the number of violations, or -1 when
// the day could not be run.
int runServiceDay(db::Engine engine, const DayOptions &options, const QString &program);

} // namespace kavrano::bench
