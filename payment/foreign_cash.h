// The payment screen's page "Döviz Bozdurma": foreign cash taken in at the day's selling
// rate and changed into Turkish lira at the cash desk.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kavrano::payment {

struct Currency {
    QString code; // kisa
    QString name; // ad
};
// "select * from kurtanim", in the table's order.
QList<Currency> currencies(const QSqlDatabase &db);

// The day's selling rate (tlsat) of a currency; nullopt when the day has none.
std::optional<Decimal> dayRate(const QSqlDatabase &db, const QString &currency, const QDate &day);

// `topla` = rate x quantity, as the field shows it; "0" when either is not a number.
QString exchangeTotalText(const QString &rateText, const QString &quantityText);

// The four fields as typed.
struct ExchangeForm {
    QString currency; // dvz
    QString rate;     // fiy
    QString quantity; // mik
    QString total;    // topla
};

// The first empty field's message, in the order currency, rate, quantity, total; a field that
// is not a number throws DecimalError when saved.
std::optional<Refusal> exchangeRefusal(const ExchangeForm &form);

// "Kaydet": the exchanget row and the cash desk's two rows (the foreign amount in, the lira
// paid out as "NAKIT"), in one transaction. Throws db::Error / DecimalError.
Outcome<bool> saveExchange(const QSqlDatabase &db, const ExchangeForm &form, const QString &cashier,
                           const QDate &date, const QDateTime &now);

} // namespace kavrano::payment
