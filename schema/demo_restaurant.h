// A small, believable restaurant for trying the system and for tests.
#pragma once

#include "common/refusal.h"

#include <QSqlDatabase>

namespace kavrano::schema {

struct DemoSummary {
    int halls = 0;
    int tables = 0;
    int products = 0;
    QStringList printerFiles; // paths, relative to the program folder, the routes print to
    // The hotel's room list as its software writes it ("mlist.txt"): a line per guest room.
    QString roomList;
};

// Fills an empty database (one without halls) in one transaction; refuses otherwise.
Outcome<DemoSummary> fillDemo(const QSqlDatabase &db, const QString &terminalId);

} // namespace kavrano::schema
