#include "accounts/account_postings.h"

#include "common/business_time.h"
#include "common/database.h"

#include <QSqlQuery>

namespace kavrano::accounts {

namespace {

db::Binds amountOn(qint64 card, const Decimal &amount) {
    return {{QStringLiteral("x"), amount.toVariant()}, {QStringLiteral("k"), card}};
}

bool changed(const QSqlDatabase &db, const QString &sql, qint64 card, const Decimal &amount) {
    return db::exec(db, sql, amountOn(card, amount)).numRowsAffected() > 0;
}

} // namespace

bool reserveCredit(const QSqlDatabase &db, qint64 card, const Decimal &amount) {
    return changed(db,
                   QStringLiteral("UPDATE Q_Customer SET usedkredi = coalesce(usedkredi, 0) + "
                                  "CAST(:x AS NUMERIC) WHERE CARIHESAP_ID = :k AND (ustlimit = -1 "
                                  "OR round(coalesce(usedkredi, 0) + CAST(:x AS NUMERIC), 6) <= "
                                  "ustlimit)"),
                   card, amount);
}

void returnCredit(const QSqlDatabase &db, qint64 card, const Decimal &amount) {
    changed(db,
            QStringLiteral("UPDATE Q_Customer SET usedkredi = coalesce(usedkredi, 0) - CAST(:x "
                           "AS NUMERIC) WHERE CARIHESAP_ID = :k"),
            card, amount);
}

bool reserveAllowance(const QSqlDatabase &db, qint64 card, const Decimal &amount) {
    return changed(
        db,
        QStringLiteral("UPDATE Q_Customer SET garson_maxodenmez1 = coalesce(garson_maxodenmez1, "
                       "0) + CASE WHEN garson_maxodenmez = 0 THEN 0 ELSE CAST(:x AS NUMERIC) END "
                       "WHERE CARIHESAP_ID = :k AND (garson_maxodenmez = -1 OR "
                       "round(coalesce(garson_maxodenmez1, 0) + CAST(:x AS NUMERIC), 6) <= "
                       "garson_maxodenmez)"),
        card, amount);
}

void returnAllowance(const QSqlDatabase &db, qint64 card, const Decimal &amount) {
    changed(db,
            QStringLiteral("UPDATE Q_Customer SET garson_maxodenmez1 = "
                           "coalesce(garson_maxodenmez1, 0) - CASE WHEN garson_maxodenmez = 0 THEN "
                           "0 ELSE CAST(:x AS NUMERIC) END WHERE CARIHESAP_ID = :k"),
            card, amount);
}

AccountMovements::AccountMovements(const QSqlDatabase &db, MovementContext context)
    : rows_(db, QStringLiteral("Q_Customer_details"),
            {QStringLiteral("pax"), QStringLiteral("Saat"), QStringLiteral("Tarih"),
             QStringLiteral("HESNO"), QStringLiteral("HESADI"), QStringLiteral("Grup"),
             QStringLiteral("ads"), QStringLiteral("Detay"), QStringLiteral("Q_odemetipi"),
             QStringLiteral("Borc"), QStringLiteral("Alacak"), QStringLiteral("Garson"),
             QStringLiteral("Salon"), QStringLiteral("indirim")}),
      context_(std::move(context)) {}

void AccountMovements::add(const AccountRef &account, const QString &detail, const QString &type,
                           const Decimal &debit, const Decimal &credit) {
    rows_.add({context_.covers.toVariant(), timeText(context_.now.time()),
               db::dateTimeText(context_.date), account.code, account.name, account.group,
               context_.billNumber.toVariant(), detail, type, debit.toVariant(), credit.toVariant(),
               context_.waiter, context_.hall, context_.discount.toVariant()});
}

void AccountMovements::flush() {
    rows_.flush();
}

} // namespace kavrano::accounts
