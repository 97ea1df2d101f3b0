// Held courses ("Marş"): items kept back by order entry until the waiter calls their course.
// Firing one prints its ticket on the printer of its department and forgets it only when the
// printer took the ticket.
#pragma once

#include "common/decimal.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace kavrano::sales {

struct HeldItem {
    qint64 id = 0;   // MDY_ID
    QString product; // MADI
    Decimal quantity;
};

// The table's held items, oldest first. Throws db::Error.
QList<HeldItem> heldItems(const QSqlDatabase &db, const QString &hall, const QString &table);

struct FireResult {
    bool printed = false;
    QString message; // why it did not print, naming the printer or the missing route
};

// Prints the fire ticket of one held item (work file "marsla.txt") and deletes the item once
// printed. An item another terminal already fired is reported as printed, so nothing prints
// twice. Throws db::Error.
FireResult fireHeldItem(const QSqlDatabase &db, const QString &hall, const QString &table,
                        qint64 id, const QString &programDir);

} // namespace kavrano::sales
