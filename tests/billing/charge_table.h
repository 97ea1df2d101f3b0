// The rows a charge-key test starts from: a hall that asks for the discount right and one
// table with one line, and what the discount record says afterwards.
#pragma once

#include "common/database.h"

namespace kavrano::test {

inline void addChargeTable(const QSqlDatabase &db, const QString &hall, const QString &table,
                           const QString &lineTotal) {
    db::Transaction tx(db);
    db::insertRow(db, QStringLiteral("Q_Admin"),
                  {{QStringLiteral("hall_name"), hall}, {QStringLiteral("ask_disc"), true}});
    db::insertRow(db, QStringLiteral("Q_master_table"),
                  {{QStringLiteral("hall_name"), hall}, {QStringLiteral("Masa"), table}});
    db::insertRow(db, QStringLiteral("Q_master_detay"),
                  {{QStringLiteral("hall_name"), hall},
                   {QStringLiteral("masa"), table},
                   {QStringLiteral("total"), lineTotal}});
    tx.commit();
}

// Who granted the table's discount, as its record keeps it.
inline QString discountGrantedBy(const QSqlDatabase &db) {
    return db::scalar(db, QStringLiteral("SELECT waiter FROM Q_disc_mdy")).toString();
}

} // namespace kavrano::test
