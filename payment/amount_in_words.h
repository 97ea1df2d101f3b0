// An invoice's amount in Turkish words ("Bin İki Yüz Otuz Dört Türk Lirası Elli Kuruş"), which
// the invoice screen writes into its field on request, ready to edit.
#pragma once

#include "common/decimal.h"

#include <QString>

namespace kavrano::payment {

// Rounded to the kuruş; a negative amount is said of its magnitude. Whole lira up to
// 999 trilyon.
QString amountInWords(const Decimal &amount);

} // namespace kavrano::payment
