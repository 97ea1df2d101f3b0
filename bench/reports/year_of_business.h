// A generated year of business for the report centre's benchmark: bills from 11:00 to 02:00
// every day, their product and recipe lines, payments, cash and account rows, returns and
// waste, written with multi-row inserts.
#pragma once

#include <QDate>
#include <QSqlDatabase>

namespace kavrano::bench {

struct YearSize {
    int bills = 200000;
    int days = 365;
};

struct YearRows {
    qint64 bills = 0, payments = 0, productLines = 0, recipeLines = 0, cashRows = 0,
           accountRows = 0, returns = 0, waste = 0;
};

// The first business day of the year generated.
inline QDate firstDay() { return QDate(2025, 1, 1); }

YearRows generateYear(const QSqlDatabase &db, const YearSize &size);

} // namespace kavrano::bench
