// The table's header row (Q_master_table): read whole, locked by one function, its totals
// changed by relative updates, and the settling claim a payment puts on it.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <chrono>

namespace kavrano::sales {

// A claim older than this belongs to a terminal that died between claim and posting: the
// register and the receipt printer give up long before it.
inline constexpr std::chrono::seconds SettlingClaimLifetime{180};

struct TableHeader {
    bool found = false; // the hall has such a table
    qint64 key = 0;     // Q_ID
    QString hall;
    QString table;
    QString waiter;     // waiter
    QString waiterCode; // waipwd
    QString account;    // HESADI: a customer's name or a table note
    QString arrival;    // gelissaat
    Decimal covers;     // pax
    bool printed = false; // adisyaz
    Decimal billNumber;   // Adsno; 0 while no bill number was given
    Decimal total;
    Decimal subtotal; // the amount due
    Decimal discountPercent; // indpercent
    Decimal discount;        // indtotal
    Decimal fixedDiscount;   // manindyuz
    Decimal servicePercent;  // servpercent
    Decimal serviceTotal;    // servtotal
    Decimal fixedService;    // manser
    Decimal coverCharge;     // kuv_tut
    Decimal coverPrice;      // harici_kuv_tut
    Decimal prepaid;         // on_odeme
    bool continuousHeader = false; // ma_baslik
    QString settlingTerminal;      // odeyen
    QDateTime settlingSince;       // odeyen_an

    // Someone other than `ownClaim` is settling the table, and the claim is not stale at `now`.
    bool settledElsewhere(const QString &ownClaim, const QDateTime &now) const;
};

// A table of a hall, as the transfers name their source and target.
struct TablePlace {
    QString hall;
    QString table;
    bool isEmpty() const { return table.isEmpty(); }
    friend bool operator==(const TablePlace &, const TablePlace &) = default;
};

// One line of the table (Q_master_detay).
struct TableLine {
    qint64 id = 0;      // QD_ID
    QString code;       // ReceteKodu
    QString name;       // ReceteAdi
    QString department; // department
    QString waiter;     // waiter of the line
    Decimal quantity;   // adet
    Decimal price;      // bfiyat
    Decimal total;      // total
    Decimal cost;       // mal
};

// The table's lines by QD_ID.
QList<TableLine> readTableLines(const QSqlDatabase &db, const QString &hall, const QString &table);

// The header row, unlocked; found = false when the hall has no such table.
TableHeader readTableHeader(const QSqlDatabase &db, const QString &hall, const QString &table);

// The header row locked for the rest of the caller's transaction: every action that changes a
// table starts here. Refused when the table does not exist ("Masa bulunamadı") or is being
// settled, except by `ownClaim`, the terminal of the settlement that locks it. Never creates
// a row.
Outcome<TableHeader> lockTableHeader(const QSqlDatabase &db, const QString &hall,
                                     const QString &table, const QString &ownClaim = QString());

// Adds `amount` (negative to take away) to the table's total and subtotal.
void addToTableTotals(const QSqlDatabase &db, const QString &hall, const QString &table,
                      const Decimal &amount);

// The header of a free table: every figure 0, no waiter, no bill number, no claim; the row
// stays. Payment and a table transfer's source end here.
void resetTableHeader(const QSqlDatabase &db, const QString &hall, const QString &table);

// Marks the table as being settled by `terminal` since `now`; clearClaim gives it back.
// Call both with the header locked.
void markSettling(const QSqlDatabase &db, const QString &hall, const QString &table,
                  const QString &terminal, const QDateTime &now);
void clearSettling(const QSqlDatabase &db, const QString &hall, const QString &table,
                   const QString &terminal);

Refusal unknownTable(const QString &table);
Refusal settlingElsewhere(const QString &terminal);

} // namespace kavrano::sales
