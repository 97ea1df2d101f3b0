// Money moved in and out of the cash desks by hand: receipts from and payments to customer
// accounts (each a cash row with its account row), expenses, and what the cash-desk list shows.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace kavrano::cash {

enum class EntryKind {
    Receipt, // "Tahsilat": money in from the account
    Payment  // "Tediye": money out to it
};
QString kindText(EntryKind kind); // "Tahsilat" / "Tediye"

// What the cash entry form holds when "&Kaydet" is pressed.
struct CashEntry {
    std::optional<qint64> replaces; // the row being edited; none: a new entry ("yeni")
    QString desk;                   // HESADI
    QString account;                // the account's name (HESADI of Q_Customer)
    QString type;                   // Q_odemetipi; may stay empty
    QDate date;                     // invalid: today
    QTime time;                     // invalid or 00:00:00: now
    std::optional<Decimal> amount;  // none: the field is empty or not a number
    QString note;                   // Detay
    std::optional<EntryKind> kind;  // none: neither "Tahsilat" nor "Tediye" chosen
};

// Writes the entry's cash row and account row in one transaction, the account row linked by
// the cash row's own key; an edit first deletes the old pair, so it gets a new key. Gives the
// new key, or refuses: a desk, account or amount missing (an account that is not on the
// cards, an amount of 0 count as missing), no kind chosen, an amount out of range.
// Throws db::Error; then nothing has changed.
Outcome<qint64> saveCashEntry(const QSqlDatabase &db, const CashEntry &entry,
                              const QDateTime &now = QDateTime::currentDateTime());

// A receipt or payment row as the form loads it for an edit; none when `key` is no such row
// (an expense, a handover and a missing row are not entries).
std::optional<CashEntry> readCashEntry(const QSqlDatabase &db, qint64 key);

// "Sil": the question the form asks first.
Refusal deleteQuestion();

// Deletes the pair of `key` and writes its audit row ("<desk> DAN Silindi", naming
// `operatorName`), in one transaction. False when there is no such entry. Throws db::Error.
bool deleteCashEntry(const QSqlDatabase &db, qint64 key, const QString &operatorName,
                     const QDateTime &now = QDateTime::currentDateTime());

// A key of the amount keypads ("0".."9", "00", "."): one "." at most, a second is refused;
// at most `maxLength` characters.
QString amountKey(const QString &entry, const QString &key, int maxLength = 18);

// ---- Expenses -------------------------------------------------------------------------------

// The expense screen's "&Kaydet".
struct Expense {
    QString desk;                  // the operator's own desk
    QString place;                 // MASRAFYERI
    QString note;                  // empty: "POS ODEME"
    std::optional<Decimal> amount; // none: empty
};
// The new row's key; a refusal ("Eksiksiz Bilgi Girişi Yapınız ", "Tutar Sıfır ve Boş
// Olamaz"); or neither when only the place is missing (the screen stops without a word).
Outcome<qint64> saveExpense(const QSqlDatabase &db, const Expense &expense,
                            const QDateTime &now = QDateTime::currentDateTime());

// A line typed on the list's "Masraflar" tab.
struct ExpenseLine {
    QString desk;  // the desk selected on "Kasalar"
    QDate date;    // invalid: today
    QString note;  // Detay, at most 49 characters
    QString place; // AADI
    QString type;  // Q_odemetipi
    std::optional<Decimal> amount;
};
// Inserts a new line (key 0) or rewrites the row `key`; none, and nothing written, when the
// payment type, the amount or the place is missing. Throws db::Error.
std::optional<qint64> saveExpenseLine(const QSqlDatabase &db, qint64 key, const ExpenseLine &line,
                                      const QDateTime &now = QDateTime::currentDateTime());

// Deletes an expense row; false when `key` is not one. Throws db::Error.
bool deleteExpense(const QSqlDatabase &db, qint64 key);

// ---- What the list shows ----------------------------------------------------------------------

struct CashRow {
    qint64 key = 0; // KAYIT_NO
    QString desk;   // HESADI
    QDate date;     // Tarih
    QString time;   // Saat
    QString detail; // Detay
    QString type;   // Q_odemetipi
    Decimal debit;  // Borc
    Decimal credit; // Alacak
    QString accountCode;             // AHESAP
    QString accountName;             // AADI: the account, the expense place or the hall
    QString accountGroup;            // AGRUP
    std::optional<qint64> handover;  // DOVIZ_ID: a cashier handover's row
};

// A receipt's or payment's row as the entry form edits it.
CashEntry entryOf(const CashRow &row, EntryKind kind);

enum class RowKind {
    Receipts, // "Tahsilatlar": nothing out, not an expense
    Payments, // "Tediyeler": nothing in, not an expense
    Expenses  // "Masraflar"
};
// The rows of one kind of a desk, oldest first: of `day`, or of every day ("Tümü").
QList<CashRow> deskRows(const QSqlDatabase &db, RowKind kind, const QString &desk,
                        std::optional<QDate> day);
// "Kasa Sorgu": the rows of every desk, of `day` or of every day.
QList<CashRow> allRows(const QSqlDatabase &db, std::optional<QDate> day);

// The operator's expenses of a day, for the expense screen's list.
QList<CashRow> expensesOf(const QSqlDatabase &db, const QString &desk, QDate day);

struct Desk {
    QString name;  // KASAADI
    QString number; // KASANO
    QString note;  // ACIKLAMA
};
QList<Desk> desks(const QSqlDatabase &db); // by name

// Money in and out summed, empty money counted as 0.
struct Balance {
    QString desk; // empty on "Tarih"
    QString type;
    QDate date; // "Günlük Durum" and "Tarih" only
    Decimal debit;
    Decimal credit;
    Decimal balance() const { return credit - debit; }
};
QList<Balance> deskBalances(const QSqlDatabase &db);            // "Kasalar Genel Durum"
QList<Balance> dailyBalances(const QSqlDatabase &db, QDate day); // "Günlük Durum"
QList<Balance> balancesByDate(const QSqlDatabase &db);          // "Tarih": every desk together

// The choices of the forms.
QStringList paymentTypes(const QSqlDatabase &db);  // in their display order
QStringList expensePlaces(const QSqlDatabase &db); // by name
struct AccountChoice {
    QString name;  // HESADI
    QString group; // GRUP
    QString code;  // HESNO
};
QList<AccountChoice> accountChoices(const QSqlDatabase &db); // by name
// The key of the newest cash row, which the form shows; 0 when there is none.
qint64 newestCashKey(const QSqlDatabase &db);

} // namespace kavrano::cash
