#include "payment/table_clearing.h"

#include "common/database.h"

namespace kavrano::payment {

void temizle(const QSqlDatabase &db, const QString &hall, const QString &table,
             const Clearing &clearing) {
    const db::Binds key{{QStringLiteral("h"), hall}, {QStringLiteral("m"), table}};
    db::exec(db, QStringLiteral("DELETE FROM Q_disc_mdy WHERE hall_name = :h AND masa = :m"), key);
    db::Binds reset = key;
    reset.insert(QStringLiteral("off"), false);
    // Empty text, not NULL: a null QString binds as NULL, and a free table is found by
    // waiter = ''.
    reset.insert(QStringLiteral("none"), QStringLiteral(""));
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET on_odeme = 0, harici_kuv_tut = 0, "
                            "servtotal = 0, ma_baslik = :off, kuv_tut = 0, manser = 0, "
                            "manindyuz = 0, servpercent = 0, adisyaz = :off, pax = 0, Adsno = 0, "
                            "indpercent = 0, subtotal = 0, indtotal = 0, total = 0, gelissaat = "
                            ":none, waiter = :none, waipwd = :none, HESADI = :none, odeyen = :none, "
                            "odeyen_an = NULL "
                            "WHERE hall_name = :h AND Masa = :m"),
             reset);
    QStringList tables{QStringLiteral("Q_master_detay"), QStringLiteral("Q_master_delete")};
    if (clearing.workingRows)
        tables << QStringLiteral("Q_sanal");
    tables << QStringLiteral("Q_master_detay_MA") << QStringLiteral("Q_mars");
    for (const QString &name : std::as_const(tables))
        db::exec(db, QStringLiteral("DELETE FROM %1 WHERE hall_name = :h AND masa = :m").arg(name),
                 key);
    if (clearing.removeHeader)
        db::exec(db,
                 QStringLiteral("DELETE FROM Q_master_table WHERE hall_name = :h AND Masa = :m"),
                 key);
}

} // namespace kavrano::payment
