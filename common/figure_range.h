// The ranges of entered figures that every engine stores exactly (SQLite keeps numbers as
// doubles): larger figures are refused where they are entered, with a message that names the
// field and the range, instead of being stored wrong on one engine or failing on the other.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <optional>

namespace kavrano {

enum class Figure {
    Quantity, // above 0, below 1,000,000, at most 4 decimals
    Amount,   // 0 or more, below 1,000,000,000,000, at most 4 decimals
    Percent,  // 0 to 100, at most 4 decimals
    Covers,   // a whole number from 1 to 9,999
};

// nullopt when `value` may be entered as `figure`; else the refusal naming `field`.
std::optional<Refusal> figureRefusal(Figure figure, const Decimal &value, const QString &field);

} // namespace kavrano
