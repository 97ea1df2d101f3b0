// The cashier handover: an amount moved from one cash desk to another, written as a pair of
// cash rows that share one handover number (DOVIZ_ID): money in on the receiving desk, money
// out on the giving one. A handover is never edited: it is deleted and entered again.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavrano::cash {

// What the form holds: the fields as the operator left them.
struct HandoverEntry {
    QString fromDesk;              // "Kasa dan": the desk the money leaves
    QString toDesk;                // "Kasa ya": the desk it goes to
    QString type;                  // "Ödeme Tipi"
    QDate date;                    // "İşlem Tarihi"; invalid = today
    QString time;                  // "Saat", HH:mm:ss; "00:00:00" or empty = now
    std::optional<Decimal> amount; // "Tutar"; none, or 0, = not entered
    QString note;                  // "Açıklama"; empty = "Kasa Devir"
};

struct SavedHandover {
    qint64 number = 0; // DOVIZ_ID of both rows
};

// "&Kaydet": checks the entry and writes both rows in one transaction. The number is the key
// the database gives the money-in row, so two terminals saving at once never share one.
// `now` stands in for an empty date and a time of "00:00:00".
Outcome<SavedHandover> saveHandover(const QSqlDatabase &db, const HandoverEntry &entry,
                                    const QDateTime &now = QDateTime::currentDateTime());

// A handover as the form shows it, read from one of its rows.
struct ShownHandover {
    QString number;
    QString fromDesk;
    QString toDesk;
    QString type;
    QDate date;
    QString time;
    Decimal amount;
    QString note;
};

// The sides a handover is opened from: its receipt row ("m", money in) or its payment row
// ("t", money out).
enum class HandoverSide { MoneyIn, MoneyOut };

// The handover `number` as its row of `side` tells it; nullopt when there is no such row.
std::optional<ShownHandover> readHandover(const QSqlDatabase &db, const QString &number,
                                          HandoverSide side);

// "Sil": deletes both rows of handover `number` in one transaction and gives how many went.
// An empty number, or one that is not a number, deletes nothing.
int deleteHandover(const QSqlDatabase &db, const QString &number);

// The question "Sil" asks first.
Refusal deleteHandoverQuestion();

// The desks to choose from, by name; and the payment types.
QStringList handoverDesks(const QSqlDatabase &db);
QStringList handoverPaymentTypes(const QSqlDatabase &db);

} // namespace kavrano::cash
