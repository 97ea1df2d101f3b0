/*
 * Keeps the used-credit and used-allowance counters on customer cards and writes movement rows to
 * Q_Customer_details. A reservation tests the limit and raises the counter in one UPDATE, and the
 * number of rows touched is the answer, so no earlier read can go stale in between. The return
 * functions subtract without a test. Cash-desk rows are inserted singly and deleted again by the
 * key of their cash row, while the movements of a bill go through AccountMovements into a row
 * batch that ends with flush().
 */
#include "accounts/account_postings.h"

#include "common/business_time.h"
#include "common/database.h"

#include <QSqlQuery>

namespace kavrano::accounts {

namespace {

// The keys must match the placeholders :x and :k of the four counter statements; the single x
// serves each place where a statement repeats :x.
db::Binds amountOn(qint64 card, const Decimal &amount) {
    return {{QStringLiteral("x"), amount.toVariant()}, {QStringLiteral("k"), card}};
}

// False means that no row matched, which covers an unknown card as well as an exhausted limit; the
// two are not told apart.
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

// Nothing is compared here, so the caller must pass the amount it reserved. The result of
// changed() is dropped: a key without a card passes silently.
void returnCredit(const QSqlDatabase &db, qint64 card, const Decimal &amount) {
    changed(db,
            QStringLiteral("UPDATE Q_Customer SET usedkredi = coalesce(usedkredi, 0) - CAST(:x "
                           "AS NUMERIC) WHERE CARIHESAP_ID = :k"),
            card, amount);
}

// With an allowance of 50 and 45 used, 5 is accepted and 6 is refused. At -1 the counter still
// grows, although nothing limits it.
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

// The CASE mirrors the one in reserveAllowance: where the allowance is 0 nothing was added, so
// nothing may be taken off.
void returnAllowance(const QSqlDatabase &db, qint64 card, const Decimal &amount) {
    changed(db,
            QStringLiteral("UPDATE Q_Customer SET garson_maxodenmez1 = "
                           "coalesce(garson_maxodenmez1, 0) - CASE WHEN garson_maxodenmez = 0 THEN "
                           "0 ELSE CAST(:x AS NUMERIC) END WHERE CARIHESAP_ID = :k"),
            card, amount);
}

// The columns are read by position, so the SELECT order must stay that of AccountRef's fields.
std::optional<AccountRef> accountNamed(const QSqlDatabase &db, const QString &name) {
    db::Rows card = db::exec(db,
                             QStringLiteral("SELECT HESNO, HESADI, Grup FROM Q_Customer WHERE "
                                            "HESADI = :n ORDER BY CARIHESAP_ID LIMIT 1"),
                             {{QStringLiteral("n"), name}});
    if (!card.next())
        return std::nullopt;
    return AccountRef{card.value(0).toString(), card.value(1).toString(),
                      card.value(2).toString()};
}

void writeCashEntryMovement(const QSqlDatabase &db, qint64 cashRow, const AccountRef &account,
                            const QDateTime &moment, const QString &detail, const QString &type,
                            const Decimal &debit, const Decimal &credit) {
    // The column name picks the width the text is cut to, so it must name the column the text is
    // bound to below.
    const auto fit = [](const char *column, const QString &text) {
        return schema::fitted(QStringLiteral("Q_Customer_details"), QLatin1String(column), text);
    };
    db::exec(db,
             QStringLiteral("INSERT INTO Q_Customer_details (CARIHESAP_ID, HESNO, HESADI, Grup, "
                            "Saat, Tarih, Detay, Q_odemetipi, Borc, Alacak) VALUES (:k, :hesno, "
                            ":hesadi, :grup, :saat, :tarih, :detay, :tip, :borc, :alacak)"),
             {{QStringLiteral("k"), cashRow},
              {QStringLiteral("hesno"), fit("HESNO", account.code)},
              {QStringLiteral("hesadi"), fit("HESADI", account.name)},
              {QStringLiteral("grup"), fit("Grup", account.group)},
              {QStringLiteral("saat"), timeText(moment.time())},
              {QStringLiteral("tarih"), db::dateTimeText(moment.date())},
              {QStringLiteral("detay"), fit("Detay", detail)},
              {QStringLiteral("tip"), fit("Q_odemetipi", type)},
              {QStringLiteral("borc"), debit.toVariant()},
              {QStringLiteral("alacak"), credit.toVariant()}});
}

// The key is the only condition, so it must be a cash row's key and not the key of a customer
// card.
void deleteCashEntryMovement(const QSqlDatabase &db, qint64 cashRow) {
    db::exec(db, QStringLiteral("DELETE FROM Q_Customer_details WHERE CARIHESAP_ID = :k"),
             {{QStringLiteral("k"), cashRow}});
}

// These fourteen columns and the values in add() are matched by position; change both lists
// together.
AccountMovements::AccountMovements(const QSqlDatabase &db, MovementContext context)
    : rows_(db, QStringLiteral("Q_Customer_details"),
            {QStringLiteral("pax"), QStringLiteral("Saat"), QStringLiteral("Tarih"),
             QStringLiteral("HESNO"), QStringLiteral("HESADI"), QStringLiteral("Grup"),
             QStringLiteral("ads"), QStringLiteral("Detay"), QStringLiteral("Q_odemetipi"),
             QStringLiteral("Borc"), QStringLiteral("Alacak"), QStringLiteral("Garson"),
             QStringLiteral("Salon"), QStringLiteral("indirim")}),
      context_(std::move(context)) {}

// Saat comes from the context's moment but Tarih from its separate date, so a movement can be
// booked on another day than the clock shows.
void AccountMovements::add(const AccountRef &account, const QString &detail, const QString &type,
                           const Decimal &debit, const Decimal &credit) {
    rows_.add({context_.covers.toVariant(), timeText(context_.now.time()),
               db::dateTimeText(context_.date), account.code, account.name, account.group,
               context_.billNumber.toVariant(), detail, type, debit.toVariant(), credit.toVariant(),
               context_.waiter, context_.hall, context_.discount.toVariant()});
}

// Call this after the last add(), so that rows still waiting in the batch are written.
void AccountMovements::flush() {
    rows_.flush();
}

} // namespace kavrano::accounts
