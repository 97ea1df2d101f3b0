// What must hold after a service day, whatever failed during it: every item, ticket and lira
// accounted for. Each check counts its violations; the run is sound when all faults are 0.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kavrano::bench {

struct Check {
    QString name;
    int violations = 0;
    QStringList examples; // the first few, for whoever has to find the fault
    bool fault = true;    // false: counted for the record, not a violation
};

struct PrinterJobs {
    QList<QByteArray> complete; // read to the terminal's end
    int torn = 0;               // cut off by the printer
};

// `journals`: the terminals' journal files; `kitchenJobs`: the kitchen and bar printers' jobs.
QList<Check> checkInvariants(const QSqlDatabase &db, const QString &hall,
                             const QStringList &journals, const PrinterJobs &kitchenJobs);

} // namespace kavrano::bench
