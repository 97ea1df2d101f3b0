// The stock movements of a settled bill (`stok_yaz`): one row per product sold and one per
// recipe ingredient consumed, and for the quick-payment cards a waste row per ingredient that
// has a waste quantity. Every settlement screen ends with it, inside its own transaction.
#pragma once

#include "payment/settlement.h"

namespace kavrano::payment {

// One sold line as the stock rows book it.
struct StockLine {
    QString code; // ReceteKodu
    QString name; // ReceteAdi: used when the product has no Q_ITEMS row
    QString department;
    QString waiter;
    Decimal quantity;
    Decimal price;  // unit price
    Decimal amount; // what the line is booked at
    Decimal cost;   // mal
};

// The table's lines with the amount of `kind`: 0 for "ODENMEZ" and "IKRAM"; otherwise the
// line total less its share of the bill's discount, the share being indtotal x 100 / total
// rounded half up to a whole percentage.
QList<StockLine> stockLines(const TableBill &bill, const QString &movementKind);

struct StockPosting {
    QString hall;
    Account account; // the customer, or stockAccountOf's walk-in account
    Decimal billNumber;
    QString kind;
    QDate date;
    QDateTime now;
    QString note;             // the note screen's text, added after two blanks to each product
                              // row's note
    Decimal term;             // Vade of every row
    bool wasteRows = false;   // quick-payment cards: "Zayi" rows for recipe waste
    bool branchFlags = false; // the payment screen writes subeonay ("True" for "GENIUS")
};

// The account stock rows carry: the named customer, or for a walk-in HESNO = the hall,
// HESADI = "Günlük Müsteri", group "Kasa".
Account stockAccountOf(const Account &customer, const QString &hall);

// Writes the rows, products read once for all lines. Throws db::Error.
void writeStockMovements(const QSqlDatabase &db, const StockPosting &posting,
                         const QList<StockLine> &lines);

} // namespace kavrano::payment
