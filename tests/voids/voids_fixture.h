// Rows the prompt and log tests start from: halls, tables and users.
#pragma once

#include "common/code_hash.h"
#include "common/database.h"

#include <QStringList>

namespace kavrano::test {

// SALON asks no cover count and has no password; BAHÇE asks covers and still holds the
// clear password "4321" of an older installation. Each hall has the table "5".
inline void addHalls(const QSqlDatabase &db) {
    const struct {
        const char16_t *name;
        const char *password;
        bool covers;
    } halls[] = {{u"SALON", "", false}, {u"BAHÇE", "4321", true}};
    for (const auto &hall : halls) {
        const QString name = QString::fromUtf16(hall.name);
        db::exec(db,
                 QStringLiteral("INSERT INTO Q_Admin (hall_name, hall_pwd, kuversor) "
                                "VALUES (:n, :p, :k)"),
                 {{QStringLiteral("n"), name},
                  {QStringLiteral("p"), QString::fromLatin1(hall.password)},
                  {QStringLiteral("k"), hall.covers}});
        db::exec(db,
                 QStringLiteral("INSERT INTO Q_master_table (hall_name, Masa, waiter, total, "
                                "Adsno) VALUES (:n, '5', '', '123.45', 17)"),
                 {{QStringLiteral("n"), name}});
    }
}

// Users as "name:code:role[:right,right...]", inserted in order with hashed codes.
inline void addUsers(const QSqlDatabase &db, const QStringList &users) {
    for (const QString &user : users) {
        const QStringList part = user.split(QLatin1Char(':'));
        QString columns = QStringLiteral("username, pwd, bolum");
        QString values = QStringLiteral(":u, :p, :b");
        db::Binds binds{{QStringLiteral("u"), part.at(0)},
                        {QStringLiteral("p"), hashCode(part.at(1))},
                        {QStringLiteral("b"), part.at(2)}};
        if (part.size() > 3)
            for (const QString &right : part.at(3).split(QLatin1Char(','))) {
                columns += QStringLiteral(", ") + right;
                values += QStringLiteral(", :") + right;
                binds.insert(right, true);
            }
        db::exec(db,
                 QStringLiteral("INSERT INTO Q_userkontrol (%1) VALUES (%2)").arg(columns, values),
                 binds);
    }
}

// A cashier, two waiters (Elif may take returns) and an Admin with every right.
inline QStringList staff() {
    return {QStringLiteral("Kasiyer Ayşe:1111:Kasiyer"),
            QStringLiteral("Garson Mehmet:2222:Garson"),
            QStringLiteral("Garson Elif:3333:Garson:iade"),
            QStringLiteral("Yönetici:9999:Admin:ind,servis,htrans,iade,uikram,fdegis,yonetim,"
                           "hesap,cari")};
}

} // namespace kavrano::test
