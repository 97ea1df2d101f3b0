// Exact decimal numbers for amounts, quantities and percentages. Binary floating point would
// store 0.1 + 0.2 as 0.30000000000000004; this type keeps 18 fraction digits exactly, so sums
// and the figures written to the database come out to the last digit.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <compare>
#include <concepts>
#include <optional>
#include <stdexcept>

namespace kavrano {

// Overflow, division by zero, or text that is not a number where one was required. Actions
// let it end them like any other error; the text is shown in the standard error box.
class DecimalError : public std::runtime_error {
public:
    explicit DecimalError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class Decimal {
public:
    __extension__ typedef __int128 Raw;
    static constexpr int Places = 18;                      // fraction digits held exactly
    static constexpr Raw Unit = 1'000'000'000'000'000'000; // 10^Places

    constexpr Decimal() = default;
    template <std::integral T>
    requires(!std::same_as<T, bool>) constexpr Decimal(T whole)
        : raw_(static_cast<Raw>(whole) * Unit) {}

    static constexpr Decimal fromRaw(Raw raw) {
        Decimal d;
        d.raw_ = raw;
        return d;
    }
    constexpr Raw raw() const { return raw_; }

    // Text of a number: optional sign, digits with at most one decimal separator, '.' or ','
    // (never both, no grouping), optional exponent ("2.5E-3"). Blanks around are ignored.
    // More than 18 fraction digits are rounded half away from zero.
    static std::optional<Decimal> fromString(QStringView text);
    // Text as the locale shows it, thousands grouped ("1.234,50" in Turkish); text that is
    // not in the locale's form is read by fromString, so "12.5" and "12,5" both work.
    static std::optional<Decimal> fromLocaleText(QStringView text,
                                                 const QLocale &locale = QLocale());
    // As fromLocaleText, but throws DecimalError: for entries whose failure ends the action.
    static Decimal parse(QStringView text, const QLocale &locale = QLocale());
    // A double is read through its 15-significant-digit text, so 0.30000000000000004 is 0.3.
    static std::optional<Decimal> fromDouble(double value);
    // A database value: integers, doubles (SQLite), text of any precision (PostgreSQL
    // numeric). NULL, empty text and anything else that is not a number give nullopt.
    static std::optional<Decimal> fromVariant(const QVariant &value);
    // As fromVariant, with a value for NULL and non-numbers (0 unless given).
    static Decimal fromVariantOr(const QVariant &value, Decimal fallback);
    static Decimal fromVariantOr(const QVariant &value);

    // For binding: the exact text ("12.5"), which numeric columns of both engines accept.
    // In a PostgreSQL expression other than a plain column value, cast it to numeric.
    QVariant toVariant() const { return exactText(); }
    double toDouble() const;
    // Every digit held, '.' as separator, no trailing zeros: "12.5", "-0.333333333333333333".
    QString exactText() const;

    // Arithmetic throws DecimalError on overflow (beyond about ±1.7e20) and division by
    // zero. Products and quotients are rounded half away from zero at the 18th digit.
    friend Decimal operator+(Decimal a, Decimal b);
    friend Decimal operator-(Decimal a, Decimal b);
    friend Decimal operator*(Decimal a, Decimal b);
    friend Decimal operator/(Decimal a, Decimal b);
    Decimal operator-() const;
    Decimal &operator+=(Decimal b) { return *this = *this + b; }
    Decimal &operator-=(Decimal b) { return *this = *this - b; }
    Decimal &operator*=(Decimal b) { return *this = *this * b; }
    Decimal &operator/=(Decimal b) { return *this = *this / b; }
    friend constexpr bool operator==(Decimal a, Decimal b) = default;
    friend constexpr std::strong_ordering operator<=>(Decimal a, Decimal b) = default;

    constexpr bool isZero() const { return raw_ == 0; }
    constexpr bool isNegative() const { return raw_ < 0; }
    Decimal abs() const { return raw_ < 0 ? -*this : *this; }

    // Rounds to `places` fraction digits (0..18), half away from zero: 2.345 -> 2.35 and
    // -2.345 -> -2.35. For the non-negative amounts the system rounds this is "half up".
    Decimal round(int places) const;
    // To a whole unit: the whole part, plus 1 when the fraction is 0.5 or more (5.6875 -> 6,
    // 5.49 -> 5). Negatives mirror positives (-2.5 -> -3) rather than truncating.
    Decimal roundHalfUp() const { return round(0); }
    // The whole part, towards zero.
    Decimal truncated() const;

    // A number pattern of the kind "#,##0.00": '0' a digit always shown, '#' a digit shown
    // when significant, ',' anywhere before the decimal point groups thousands, the first
    // '.' is the decimal point (later ones are ignored, so "##.##0.00" has five decimals).
    // Text before and after the placeholders is copied. Separators are the locale's, the
    // minus sign is '-', and a value that rounds to zero has no sign.
    QString format(QStringView pattern, const QLocale &locale = QLocale()) const;
    // Amounts and quantities: "#,##0.00" (1234.5 -> "1.234,50" in Turkish).
    QString amountText(const QLocale &locale = QLocale()) const;
    // Percentages: "#0.00" (1234.5 -> "1234,50" in Turkish).
    QString percentText(const QLocale &locale = QLocale()) const;
    // "##.##0.00": five decimals, no grouping, no leading zero below 1 (0.5 -> ".50000").
    QString fiveDecimalText(const QLocale &locale = QLocale()) const;

    // The plain text of a figure: the shortest decimal text of the value rounded to 15
    // significant digits, no thousands separator (2 -> "2", 12.5 -> "12.5", 1/3 ->
    // "0.333333333333333"). The separator is '.', or the locale's decimal point.
    QString plainText() const;
    QString plainText(const QLocale &locale) const;

private:
    Raw raw_ = 0;
};

inline Decimal Decimal::fromVariantOr(const QVariant &value, Decimal fallback) {
    return fromVariant(value).value_or(fallback);
}
inline Decimal Decimal::fromVariantOr(const QVariant &value) {
    return fromVariantOr(value, Decimal());
}

} // namespace kavrano
