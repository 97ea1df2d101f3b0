/*
 * Decides what may be typed on the amount keypad and when the typed figure is accepted. Key
 * presses go through the shared keypad functions, which return the new display text; it only
 * becomes a number when confirm parses it and hands it to checkAmount. That check first applies a
 * limit common to all modes, then the bounds of the current mode. A refusal leaves the display as
 * it was, so the user can correct the figure and confirm again.
 */
#include "billing/amount_keypad.h"

#include "common/figure_range.h"

#include "common/keypad_entry.h"

#include <stdexcept>

namespace kavrano::billing {

namespace {

constexpr int kMaxDisplay = 10;

Refusal warning(const QString &instruction, const QString &content, const QString &details) {
    return {
        QStringLiteral("D I K K A T"), instruction, content, details, {QStringLiteral("Tamam")}};
}

} // namespace

QString amountCaption(int mode) {
    switch (mode) {
    case amount::DiscountAmount:
        return QStringLiteral("indirim Tutarını Giriniz");
    case amount::DiscountPercent:
        return QStringLiteral("indirim Oranını Giriniz");
    case amount::ServiceAmount:
        return QStringLiteral("Servis Tutarını Giriniz");
    case amount::ServicePercent:
        return QStringLiteral("Servis Oranı Giriniz");
    case amount::TransferQuantity:
        return QStringLiteral("Transfer Miktarını Giriniz");
    case amount::SplitDiscount:
        return QStringLiteral("Indirim Tutarı");
    // The constructor relies on this throw to recognise an unknown mode. A mode added here also
    // needs a case in checkAmount, or the keypad would open and then throw on "OK".
    default:
        throw std::invalid_argument("unknown amount keypad mode " + std::to_string(mode));
    }
}

std::optional<Refusal> checkAmount(int mode, Decimal value, const AmountLimits &limits) {
    const Decimal zero;
    // Beyond what every engine stores exactly, whatever the mode.
    if (std::optional<Refusal> tooLarge =
            figureRefusal(Figure::Amount, value.abs(), QStringLiteral("Tutar"));
        tooLarge && value.abs().round(4) == value.abs())
        return tooLarge;
    // A figure refusal counts only if the magnitude has at most four decimals. 0.12345 changes
    // when rounded to four places, so its mode alone judges it.
    switch (mode) {
    case amount::DiscountAmount:
        if (value < zero)
            return warning(QStringLiteral("Tutar Sıfırdan Küçük Olamaz "),
                           QStringLiteral("İndirim Tutarı Girilmedi"),
                           QStringLiteral("İndirim Tutarı Girilmediği İçin İşlem İptal Edilecek"));
        // With 50 due, 49.99 passes and 50 is refused. Default limits hold a zero subtotal and
        // refuse even 0, so callers in this mode must supply it.
        if (value >= limits.subtotal)
            return warning(QStringLiteral("Indirim Tutarı Hatalı "),
                           QStringLiteral("İndirim Tutarı Hatalı"),
                           QStringLiteral("İndirim Tutarı Hatalı Odugu İçin İşlem İptal Edilecek"));
        return std::nullopt;
    case amount::DiscountPercent:
        if (value < zero)
            return warning(QStringLiteral("Oran 0 ve 0 dan Küçük Olamaz "),
                           QStringLiteral("İndirim Oranı Hatalı"),
                           QStringLiteral("İndirim Oranı Hatalı Odugu İçin İşlem İptal Edilecek"));
        // Zero and 99.99 both pass; at 100 the discount would take the whole bill.
        if (value >= Decimal(100))
            return warning(QStringLiteral("Oran  100 ve 100 den Büyük Olamaz "),
                           QStringLiteral("İndirim Oranı Hatalı"),
                           QStringLiteral("İndirim Oranı Hatalı Odugu İçin İşlem İptal Edilecek"));
        return std::nullopt;
    case amount::ServiceAmount:
        // Zero passes, and beyond the common figure check there is no upper bound.
        if (value < zero)
            return warning(QStringLiteral("Servis Tutarı 0 ve Düşük Olamaz "),
                           QStringLiteral("Servis Tutarı Hatalı"),
                           QStringLiteral("Servis Tutarı Hatalı Odugu İçin İşlem İptal Edilecek"));
        return std::nullopt;
    case amount::ServicePercent:
        if (value < zero)
            return warning(QStringLiteral("Servis Oranı 0 ve Düşük Olamaz "),
                           QStringLiteral("Servis Oranı Hatalı"),
                           QStringLiteral("Servis Oranı Hatalı Odugu İçin İşlem İptal Edilecek"));
        return std::nullopt;
    case amount::TransferQuantity:
        if (value <= zero)
            return warning(QStringLiteral("Transfer Adedi 0 Olamaz "),
                           QStringLiteral("Transfer Oranı Hatalı"),
                           QStringLiteral("Transfer Oranı Hatalı Odugu İçin İşlem İptal Edilecek"));
        // Moving the whole line is allowed: of a quantity of 3, 3 passes and 3.5 is refused. An
        // unset lineQuantity is zero and refuses every positive value.
        if (value > limits.lineQuantity)
            return warning(QStringLiteral("Miktar Çok Fazla Girildi "),
                           QStringLiteral("Miktar Hatalı"),
                           QStringLiteral("Miktar Hatalı Odugu İçin İşlem İptal Edilecek"));
        return std::nullopt;
    case amount::SplitDiscount:
        // Unlike mode 10, zero is refused and the subtotal is not consulted.
        if (value <= zero)
            return warning(QStringLiteral("Indirim "), QString(), QStringLiteral("İşlem İptal"));
        return std::nullopt;
    default:
        throw std::invalid_argument("unknown amount keypad mode " + std::to_string(mode));
    }
}

AmountKeypad::AmountKeypad(int mode, AmountLimits limits) : mode_(mode), limits_(limits) {
    amountCaption(mode); // refuses an unknown mode now rather than on "OK"
}

void AmountKeypad::press(const QString &key) {
    display_ = keypadPress(display_, key, KeypadRules{kMaxDisplay, false});
}

void AmountKeypad::backspace() {
    display_ = keypadBackspace(display_);
}

void AmountKeypad::clear() {
    // The same text a new keypad starts with. It parses as 0, which modes 14 and 15 refuse.
    display_ = QStringLiteral("0");
}

Outcome<Decimal> AmountKeypad::confirm() const {
    // Text that does not parse is thrown rather than refused, because no mode's bounds can judge
    // it.
    const std::optional<Decimal> value = Decimal::fromString(display_);
    if (!value)
        throw DecimalError(QStringLiteral("'%1' geçerli bir sayı değil").arg(display_));
    if (std::optional<Refusal> refusal = checkAmount(mode_, *value, limits_))
        return Outcome<Decimal>::refused(std::move(*refusal));
    return Outcome<Decimal>::done(*value);
}

} // namespace kavrano::billing
