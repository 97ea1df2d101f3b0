// The rules of the amount keypad (indt_frm): its modes, captions, what a key does to the
// display, and the check "OK" makes before the keypad closes. The screen only draws this state.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"

#include <QString>
#include <optional>

namespace kavrano::billing {

// The modes callers open the keypad in.
namespace amount {
inline constexpr int DiscountAmount = 10;  // below the table's amount due
inline constexpr int DiscountPercent = 11; // below 100
inline constexpr int ServiceAmount = 12;
inline constexpr int ServicePercent = 13;
inline constexpr int TransferQuantity = 14; // not above the line's quantity
inline constexpr int SplitDiscount = 15;    // above 0
} // namespace amount

// What the checks of modes 10 and 14 compare with.
struct AmountLimits {
    Decimal subtotal;     // mode 10: the table's current amount due
    Decimal lineQuantity; // mode 14: the selected line's quantity
};

// The window caption of a mode; throws std::invalid_argument for a mode the keypad does not
// know.
QString amountCaption(int mode);

// The check of "OK" for a value: the refusal to show, or nullopt when the keypad may close.
std::optional<Refusal> checkAmount(int mode, Decimal value, const AmountLimits &limits);

class AmountKeypad {
public:
    // Throws std::invalid_argument for a mode the keypad does not know.
    explicit AmountKeypad(int mode, AmountLimits limits = {});

    int mode() const { return mode_; }
    QString caption() const { return amountCaption(mode_); }
    QString display() const { return display_; } // pnlSonuc

    void press(const QString &key); // "0".."9", "00", "."
    void backspace();
    void clear(); // "Sil"

    // "OK": the value when the mode's check passes, else the refusal to show while the keypad
    // stays open. A display that is not a number (a second ".") throws DecimalError.
    Outcome<Decimal> confirm() const;

private:
    int mode_;
    AmountLimits limits_;
    QString display_ = QStringLiteral("0");
};

} // namespace kavrano::billing
