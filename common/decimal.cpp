/*
 * Does fixed-point decimal arithmetic on a signed 128-bit integer that counts units of 10^-Places,
 * and converts such values from and to text. Products and scaled dividends pass through a 256-bit
 * intermediate, are divided back and rounded half away from zero on their magnitudes, and get
 * their sign last. Reading reduces locale text, doubles and variants to one parser, fromString,
 * which answers nullopt for what it cannot hold, while arithmetic throws DecimalError. Writing
 * starts from a padded digit string that is split Places digits from its end.
 */
#include "common/decimal.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kavrano {

namespace {

using Raw = Decimal::Raw;
__extension__ typedef unsigned __int128 URaw;

// The range is kept symmetric so that every value can be negated.
constexpr URaw MaxMagnitude = ~URaw(0) >> 1;
// 2^127 - 1 is about 1.7 × 10^38, hence 39 digits; the largest unsigned 128-bit value, about 3.4 ×
// 10^38, has 39 as well.
constexpr int MaxDigits = 39; // digits of MaxMagnitude

[[noreturn]] void overflow() {
    throw DecimalError(QStringLiteral("Sayı taşması"));
}

constexpr Raw pow10(int n) {
    Raw p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

URaw magnitude(Raw v) {
    // Negates in unsigned arithmetic, which is defined even for -2^127, where -v would overflow.
    return v < 0 ? URaw(0) - URaw(v) : URaw(v);
}

// Puts the sign back on a magnitude. The range test comes first so that the cast and the negation
// both fit in Raw.
Decimal signedResult(URaw mag, bool negative) {
    if (mag > MaxMagnitude)
        overflow();
    const Raw v = static_cast<Raw>(mag);
    return Decimal::fromRaw(negative ? -v : v);
}

// The one Raw value this refuses is -2^127, which the overflow builtins let through because it
// fits in 128 bits.
Decimal checked(Raw v) {
    if (magnitude(v) > MaxMagnitude)
        overflow();
    return Decimal::fromRaw(v);
}

// Products of two 128-bit magnitudes need 256 bits before they are scaled back.
struct U256 {
    quint64 w[4] = {0, 0, 0, 0}; // least significant limb first
};

// Long multiplication with 64-bit limbs: p00 has weight 1, p01 and p10 have weight 2^64 and p11
// has weight 2^128. Each sum adds a few terms below 2^64, so its carry stays in the upper half of
// a 128-bit value and passes on to the next limb.
U256 multiply(URaw a, URaw b) {
    const quint64 a0 = quint64(a), a1 = quint64(a >> 64);
    const quint64 b0 = quint64(b), b1 = quint64(b >> 64);
    const URaw p00 = URaw(a0) * b0, p01 = URaw(a0) * b1;
    const URaw p10 = URaw(a1) * b0, p11 = URaw(a1) * b1;
    U256 r;
    r.w[0] = quint64(p00);
    const URaw mid = (p00 >> 64) + quint64(p01) + quint64(p10);
    r.w[1] = quint64(mid);
    const URaw high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + quint64(p11);
    r.w[2] = quint64(high);
    r.w[3] = quint64((high >> 64) + (p11 >> 64));
    return r;
}

// Divides in place by a divisor below 2^64; gives the remainder.
quint64 divide(U256 &n, quint64 d) {
    URaw rem = 0;
    // Goes from the most significant limb down. rem is below d, so cur is below d × 2^64 and each
    // quotient limb fits in 64 bits.
    for (int i = 3; i >= 0; --i) {
        const URaw cur = (rem << 64) | n.w[i];
        n.w[i] = quint64(cur / d);
        rem = cur % d;
    }
    return quint64(rem);
}

// Divides in place by any non-zero 128-bit divisor, bit by bit; gives the remainder.
URaw divide(U256 &n, URaw d) {
    if ((d >> 64) == 0)
        return divide(n, quint64(d));
    // Skips the leading zero bits; for a zero dividend top ends at -1, the loop below does not
    // run, and quotient and remainder are both 0.
    int top = 255;
    while (top >= 0 && ((n.w[top / 64] >> (top % 64)) & 1u) == 0)
        --top;
    U256 q;
    URaw rem = 0;
    for (int bit = top; bit >= 0; --bit) {
        // The shift can push a bit out of rem. The true remainder is then above any 128-bit d, so
        // d must be subtracted, and the wrapping subtraction still gives the right result.
        const bool carry = (rem >> 127) != 0;
        rem = (rem << 1) | ((n.w[bit / 64] >> (bit % 64)) & 1u);
        if (carry || rem >= d) {
            rem -= d;
            q.w[bit / 64] |= quint64(1) << (bit % 64);
        }
    }
    n = q;
    return rem;
}

URaw toMagnitude(const U256 &n) {
    // A quotient that needs more than the two lower limbs cannot be a Decimal.
    if (n.w[2] != 0 || n.w[3] != 0)
        overflow();
    return (URaw(n.w[1]) << 64) | n.w[0];
}

// Decimal digits of a magnitude, at least Places + 1 of them, so that the whole part has
// at least one digit.
std::string paddedDigits(URaw v) {
    char buf[MaxDigits + 1];
    int i = MaxDigits + 1;
    // Fills the buffer from its end; do-while makes zero yield one digit. With 4 places, 5 units
    // become "5", then "00005", which callers split into "0" and "0005".
    do {
        buf[--i] = char('0' + int(v % 10));
        v /= 10;
    } while (v != 0);
    std::string s(buf + i, buf + MaxDigits + 1);
    if (s.size() < size_t(Decimal::Places + 1))
        s.insert(0, size_t(Decimal::Places + 1) - s.size(), '0');
    return s;
}

// Sign, whole digits (grouped by threes when a group separator is given), then the
// fraction after the decimal point when there is one.
QString compose(bool negative, const std::string &whole, const std::string &fraction,
                const QString &point, const QString &group) {
    QString out = negative ? QStringLiteral("-") : QString();
    const size_t n = whole.size();
    for (size_t i = 0; i < n; ++i) {
        // A separator goes where the digits still to come are a multiple of three: "1234567" gets
        // one before the 2 and one before the 5.
        if (i > 0 && (n - i) % 3 == 0)
            out += group;
        out += QLatin1Char(whole[i]);
    }
    if (!fraction.empty())
        out += point + QString::fromLatin1(fraction);
    return out;
}

// A text of zeros becomes empty, so callers that must show a whole digit put "0" back.
void stripLeadingZeros(std::string &s) {
    const size_t first = s.find_first_not_of('0');
    s.erase(0, first == std::string::npos ? s.size() : first);
}

void stripTrailingZeros(std::string &s, size_t keep = 0) {
    while (s.size() > keep && s.back() == '0')
        s.pop_back();
}

// Accepts ASCII digits only, unlike QChar::isDigit; the parser subtracts '0' from what passes
// here.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The part of fromLocaleText that reads the locale's own form; nullopt when the text is
// not in it.
std::optional<QString> canonicalLocaleText(QStringView t, const QLocale &locale) {
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    QString sign;
    if (!t.isEmpty() && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+'))) {
        sign = t.front();
        t = t.mid(1);
    }
    const qsizetype at = point.isEmpty() ? -1 : t.indexOf(point);
    const QStringView whole = at < 0 ? t : t.left(at);
    const QStringView fraction = at < 0 ? QStringView() : t.mid(at + point.size());
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (!std::all_of(fraction.begin(), fraction.end(), isDigit))
        return std::nullopt;
    QString digits;
    if (!group.isEmpty() && whole.contains(group)) {
        const QList<QStringView> parts = whole.split(group);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QStringView part = parts[i];
            // The first group has one to three digits and the later ones exactly three. With a
            // comma as point and a dot as group, "1.234,5" becomes "1234.5", while "1.5" is
            // refused here.
            const bool sizeOk = i == 0 ? part.size() >= 1 && part.size() <= 3 : part.size() == 3;
            if (!sizeOk || !std::all_of(part.begin(), part.end(), isDigit))
                return std::nullopt;
            digits += part;
        }
    } else {
        if (!std::all_of(whole.begin(), whole.end(), isDigit))
            return std::nullopt;
        digits = whole.toString();
    }
    // The point is added even without a fraction; fromString takes "12." as 12.
    return sign + digits + QLatin1Char('.') + fraction.toString();
}

} // namespace

// Gathers the digits without their separator, counts those after it, then applies the exponent by
// adding or dropping digits at the end. Dot and comma both serve as decimal separator, but only
// one may occur, so grouped text such as "1.234,5" gives nullopt.
std::optional<Decimal> Decimal::fromString(QStringView text) {
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    std::string digits;
    long fractionDigits = 0;
    bool separator = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (isDigit(c)) {
            digits += char(c.unicode());
            if (separator)
                ++fractionDigits;
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (separator)
                return std::nullopt;
            separator = true;
        } else {
            break;
        }
    }
    if (digits.empty())
        return std::nullopt;
    long exponent = 0;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
            negativeExponent = t[i++] == QLatin1Char('-');
        if (i == n || !isDigit(t[i]))
            return std::nullopt;
        // The cap keeps a long exponent from overflowing; at 100000 the value is already far
        // outside the range or rounds to zero.
        for (; i < n && isDigit(t[i]); ++i)
            exponent = std::min(exponent * 10 + (t[i].unicode() - '0'), 100000L);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    // Without leading zeros the digit count shows the size of the number, and a zero is returned
    // whatever its exponent.
    stripLeadingZeros(digits);
    if (digits.empty())
        return Decimal();
    // The value is digits × 10^shift in units of 10^-Places.
    const long shift = exponent - fractionDigits + Places;
    bool roundUp = false;
    if (shift >= 0) {
        // Tested before the zeros are appended, so "1e100000" is refused without building a huge
        // string.
        if (long(digits.size()) + shift > MaxDigits)
            return std::nullopt;
        digits.append(size_t(shift), '0');
    } else {
        const long drop = -shift;
        const long size = long(digits.size());
        // More dropped digits than there are means less than a tenth of a unit, which rounds to
        // zero. When the counts are equal, the first digit alone decides between zero and one
        // unit.
        if (drop > size)
            return Decimal();
        roundUp = digits[size_t(size - drop)] >= '5';
        digits.resize(size_t(size - drop));
    }
    if (long(digits.size()) > MaxDigits)
        return std::nullopt;
    URaw mag = 0;
    for (char c : digits) {
        // The multiplication may wrap around 2^128; dividing back by 10 then no longer gives mag.
        const URaw next = mag * 10 + URaw(c - '0');
        if (next / 10 != mag || next > MaxMagnitude)
            return std::nullopt;
        mag = next;
    }
    if (roundUp)
        ++mag;
    // Rounding up can step just past the limit that the loop has kept.
    if (mag > MaxMagnitude)
        return std::nullopt;
    const Raw v = static_cast<Raw>(mag);
    return fromRaw(negative ? -v : v);
}

std::optional<Decimal> Decimal::fromLocaleText(QStringView text, const QLocale &locale) {
    const QStringView t = text.trimmed();
    // The locale's form goes first because a dot may be its group separator: "1.234" is then 1234,
    // whereas "1.5" fails as a group and is read by the plain parser as one and a half.
    if (const std::optional<QString> canonical = canonicalLocaleText(t, locale))
        if (const std::optional<Decimal> value = fromString(*canonical))
            return value;
    return fromString(t);
}

Decimal Decimal::parse(QStringView text, const QLocale &locale) {
    if (const std::optional<Decimal> value = fromLocaleText(text, locale))
        return *value;
    throw DecimalError(QStringLiteral("'%1' geçerli bir sayı değil").arg(text));
}

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // 15 significant digits drop the binary noise of a double: 0.1 + 0.2 reads as 0.3.
    return fromString(QString::number(value, 'g', 15));
}

std::optional<Decimal> Decimal::fromVariant(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    // A truth value is not taken as the number 0 or 1.
    case QMetaType::Bool:
        return std::nullopt;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Decimal(value.toLongLong());
    // Kept apart from the signed types because toLongLong cannot hold values from 2^63 up.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Decimal(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::QByteArray:
        return fromString(QString::fromLatin1(value.toByteArray()));
    default:
        // Text from a variant is read without a locale, so "1.234" is a little over one here, not
        // 1234.
        if (value.canConvert<QString>())
            return fromString(value.toString());
        return std::nullopt;
    }
}

double Decimal::toDouble() const {
    // Going through the exact text lets the conversion round once, straight to the nearest double.
    return exactText().toDouble();
}

QString Decimal::exactText() const {
    std::string s = paddedDigits(magnitude(raw_));
    const size_t wholeDigits = s.size() - size_t(Places);
    std::string whole = s.substr(0, wholeDigits);
    std::string fraction = s.substr(wholeDigits);
    stripLeadingZeros(whole);
    if (whole.empty())
        whole = "0";
    stripTrailingZeros(fraction);
    return compose(raw_ < 0, whole, fraction, QStringLiteral("."), QString());
}

Decimal operator+(Decimal a, Decimal b) {
    Raw r;
    // Signed overflow is undefined in C++, so the builtin reports it instead; checked then keeps
    // the range symmetric.
    if (__builtin_add_overflow(a.raw_, b.raw_, &r))
        overflow();
    return checked(r);
}

Decimal operator-(Decimal a, Decimal b) {
    Raw r;
    if (__builtin_sub_overflow(a.raw_, b.raw_, &r))
        overflow();
    return checked(r);
}

Decimal operator*(Decimal a, Decimal b) {
    // Both factors carry Unit, so the product carries it twice and is divided by it once. With a
    // Unit of 10000, 1.5 × 2 is 15000 × 20000 / 10000 = 30000, that is 3.
    U256 product = multiply(magnitude(a.raw_), magnitude(b.raw_));
    const quint64 unit = quint64(Decimal::Unit);
    const quint64 rem = divide(product, unit);
    URaw mag = toMagnitude(product);
    // Asks whether the remainder is at least half the unit, without doubling it.
    if (rem >= unit - rem)
        ++mag;
    return signedResult(mag, (a.raw_ < 0) != (b.raw_ < 0));
}

Decimal operator/(Decimal a, Decimal b) {
    if (b.raw_ == 0)
        throw DecimalError(QStringLiteral("Sıfıra bölme"));
    // Scaled up before dividing so that the quotient keeps its decimals. With a Unit of 10000, 2 /
    // 3 is 200000000 / 30000 = 6666, remainder 20000, which rounds up to 6667, that is 0.6667.
    U256 scaled = multiply(magnitude(a.raw_), URaw(Decimal::Unit));
    const URaw divisor = magnitude(b.raw_);
    const URaw rem = divide(scaled, divisor);
    URaw mag = toMagnitude(scaled);
    if (rem >= divisor - rem)
        ++mag;
    return signedResult(mag, (a.raw_ < 0) != (b.raw_ < 0));
}

Decimal Decimal::operator-() const {
    return fromRaw(-raw_);
}

// Division cuts toward zero, so the remainder has the sign of the value and a half moves away from
// zero. With 4 places, -2.345 to two decimals is -23450 / 100 = -234, remainder -50, giving -235
// and so -2.35.
Decimal Decimal::round(int places) const {
    places = std::clamp(places, 0, Places);
    const Raw step = pow10(Places - places);
    Raw q = raw_ / step;
    const Raw r = raw_ % step;
    if (magnitude(r) >= URaw(step) - magnitude(r))
        q += raw_ < 0 ? -1 : 1;
    Raw result;
    // Rounding away from zero near the limit can leave the range, so round, and format through it,
    // may throw.
    if (__builtin_mul_overflow(q, step, &result))
        overflow();
    return checked(result);
}

Decimal Decimal::truncated() const {
    return fromRaw(raw_ / Unit * Unit);
}

// The number runs from the first to the last placeholder, and the text around it is copied as it
// stands. A comma only switches on grouping by threes, wherever it is. Zeros before the point set
// the least number of whole digits, and the last zero after it sets how many decimals are always
// shown.
QString Decimal::format(QStringView pattern, const QLocale &locale) const {
    auto isPlaceholder = [](QChar c) {
        return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') ||
               c == QLatin1Char('.');
    };
    qsizetype start = 0;
    while (start < pattern.size() && !isPlaceholder(pattern[start]))
        ++start;
    if (start == pattern.size())
        return pattern.toString();
    qsizetype end = pattern.size();
    while (!isPlaceholder(pattern[end - 1]))
        --end;
    const QStringView number = pattern.mid(start, end - start);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const QStringView wholePattern = point < 0 ? number : number.left(point);
    const QStringView fractionPattern = point < 0 ? QStringView() : number.mid(point + 1);

    const bool grouped = wholePattern.contains(QLatin1Char(','));
    const size_t minWhole = size_t(wholePattern.count(QLatin1Char('0')));
    int maxFraction = 0, minFraction = 0;
    for (QChar c : fractionPattern) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++maxFraction;
        if (c == QLatin1Char('0'))
            minFraction = maxFraction;
    }
    maxFraction = std::min(maxFraction, int(Places));
    minFraction = std::min(minFraction, maxFraction);

    // Rounding first means the digits cut off below are all zeros. The sign is taken from the
    // rounded value too, so -0.001 with two decimals shows no minus.
    const Decimal rounded = round(maxFraction);
    std::string s = paddedDigits(magnitude(rounded.raw_));
    const size_t wholeDigits = s.size() - size_t(Places);
    std::string whole = s.substr(0, wholeDigits);
    std::string fraction = s.substr(wholeDigits, size_t(maxFraction));
    stripLeadingZeros(whole);
    if (whole.size() < minWhole)
        whole.insert(0, minWhole - whole.size(), '0');
    stripTrailingZeros(fraction, size_t(minFraction));
    return pattern.left(start).toString() +
           compose(rounded.raw_ < 0, whole, fraction, locale.decimalPoint(),
                   grouped ? locale.groupSeparator() : QString()) +
           pattern.mid(end).toString();
}

QString Decimal::amountText(const QLocale &locale) const {
    return format(u"#,##0.00", locale);
}

QString Decimal::percentText(const QLocale &locale) const {
    // Neither multiplies by 100 nor adds a percent sign: 12.5 gives 12 and 50 around the locale's
    // point.
    return format(u"#0.00", locale);
}

QString Decimal::fiveDecimalText(const QLocale &locale) const {
    // The first dot is the point and the second is not counted, which leaves five decimals, or
    // Places if that is fewer. "##" asks for no whole digit, so 0.5 starts with the point.
    return format(u"##.##0.00", locale);
}

QString Decimal::plainText() const {
    // Zero has no first significant digit for the search below to find.
    if (raw_ == 0)
        return QStringLiteral("0");
    std::string s = paddedDigits(magnitude(raw_));
    constexpr size_t Significant = 15;
    const size_t first = s.find_first_not_of('0');
    const size_t cut = first + Significant;
    if (cut < s.size()) {
        const bool up = s[cut] >= '5';
        // Digits past the fifteenth become zeros instead of being removed, so the others keep
        // their place: 1234567890123456 gives 1234567890123460.
        std::fill(s.begin() + long(cut), s.end(), '0');
        if (up) {
            // Carries through a run of nines. 999999999999999.9 turns wholly to zeros and gains a
            // leading 1; the split below counts from the end, so the longer string still divides
            // correctly.
            size_t i = cut;
            while (i > 0 && s[i - 1] == '9')
                s[--i] = '0';
            if (i == 0)
                s.insert(0, 1, '1');
            else
                ++s[i - 1];
        }
    }
    const size_t wholeDigits = s.size() - size_t(Places);
    std::string whole = s.substr(0, wholeDigits);
    std::string fraction = s.substr(wholeDigits);
    stripLeadingZeros(whole);
    if (whole.empty())
        whole = "0";
    stripTrailingZeros(fraction);
    return compose(raw_ < 0, whole, fraction, QStringLiteral("."), QString());
}

// Only the point changes; no group separators are added.
QString Decimal::plainText(const QLocale &locale) const {
    QString text = plainText();
    const qsizetype at = text.indexOf(QLatin1Char('.'));
    if (at >= 0)
        text.replace(at, 1, locale.decimalPoint());
    return text;
}

} // namespace kavrano
