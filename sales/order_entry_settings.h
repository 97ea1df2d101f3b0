// What the order screen reads besides the tiles: this terminal's order-entry settings, the
// hall's send-after-removal flag, the table's name, and the weight in a scale's reply.
#pragma once

#include "common/decimal.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kavrano::sales {

struct OrderEntrySettings {
    int groupColumns = 3;          // grupfont; empty or 0 -> 3
    int productColumns = 4;        // urunfont; empty or 0 -> 4
    bool oneClick = false;         // tektiklama
    QString scalePort;             // teraziport; the scale is on when it is set
    bool enforceAllowance = false; // kritik
    bool sendAfterRemoval = false; // the hall's auto_print
};
OrderEntrySettings readOrderEntrySettings(const QSqlDatabase &db, const QString &terminal,
                                          const QString &hall);

// The table's name (masaadi); empty when it has none.
QString tableName(const QSqlDatabase &db, const QString &hall, const QString &table);

// The weight a scale replied: its characters 3 to 7. Nothing for a short or unreadable reply,
// or a weight of 0 or less, so that a silent scale never adds a made-up quantity.
std::optional<Decimal> scaleWeight(const QByteArray &reply);

} // namespace kavrano::sales
