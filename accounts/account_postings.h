// What a settlement writes on customer accounts: the credit and the unpaid allowance a card
// has used, and the account movements (Q_Customer_details).
#pragma once

#include "common/decimal.h"
#include "schema/row_batch.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kavrano::accounts {

// The card's used credit (usedkredi) grows by `amount` only where its limit (ustlimit, -1 =
// none) allows; false when it does not. returnCredit gives it back.
bool reserveCredit(const QSqlDatabase &db, qint64 card, const Decimal &amount);
void returnCredit(const QSqlDatabase &db, qint64 card, const Decimal &amount);

// The same for the unpaid and complimentary allowance (garson_maxodenmez1 against
// garson_maxodenmez); an allowance of 0 stays unused.
bool reserveAllowance(const QSqlDatabase &db, qint64 card, const Decimal &amount);
void returnAllowance(const QSqlDatabase &db, qint64 card, const Decimal &amount);

// Who a movement is booked on.
struct AccountRef {
    QString code;  // HESNO
    QString name;  // HESADI
    QString group; // Grup
};

// The card named `name` (the first by key when names repeat); none when there is none.
std::optional<AccountRef> accountNamed(const QSqlDatabase &db, const QString &name);

// The account row of a cash-desk receipt or payment: it carries the key of its cash row in
// CARIHESAP_ID, which is how the pair is found again. Texts are cut to their columns.
void writeCashEntryMovement(const QSqlDatabase &db, qint64 cashRow, const AccountRef &account,
                            const QDateTime &moment, const QString &detail, const QString &type,
                            const Decimal &debit, const Decimal &credit);
// Deletes the account row of the cash row `cashRow`.
void deleteCashEntryMovement(const QSqlDatabase &db, qint64 cashRow);

// What every movement of one bill repeats.
struct MovementContext {
    Decimal covers;     // pax
    QDateTime now;      // Saat
    QDate date;         // Tarih
    Decimal billNumber; // ads
    QString waiter;     // Garson
    QString hall;       // Salon
    Decimal discount;   // indirim
};

// The account movements of one bill, written in as few statements as possible.
class AccountMovements {
public:
    AccountMovements(const QSqlDatabase &db, MovementContext context);
    void add(const AccountRef &account, const QString &detail, const QString &type,
             const Decimal &debit, const Decimal &credit);
    void flush(); // throws db::Error

private:
    schema::RowBatch rows_;
    MovementContext context_;
};

} // namespace kavrano::accounts
