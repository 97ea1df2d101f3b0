/*
 * Spells a lira amount in Turkish by cutting the whole part into groups of three digits and
 * putting a scale word after each group. The amount is first rounded and split into lira and
 * kuruş, whose words are then joined with single spaces. The word tables are indexed by digit or
 * by group, and their empty entry at zero is never added to the result.
 */
#include "payment/amount_in_words.h"

#include <QStringList>
#include <array>

namespace kavrano::payment {

namespace {

const std::array<const char *, 10> Ones = {"",     "Bir",  "İki",   "Üç",    "Dört",
                                           "Beş",  "Altı", "Yedi",  "Sekiz", "Dokuz"};
const std::array<const char *, 10> Tens = {"",      "On",     "Yirmi",  "Otuz",   "Kırk",
                                           "Elli",  "Altmış", "Yetmiş", "Seksen", "Doksan"};
// Thousand, million, ... from the lowest group up.
const std::array<const char *, 5> Scales = {"", "Bin", "Milyon", "Milyar", "Trilyon"};

// 1..999; "Yüz", not "Bir Yüz".
QStringList hundreds(int n) {
    QStringList words;
    // 234 gives 2, 3 and 4: İki Yüz Otuz Dört.
    const int h = n / 100, t = n / 10 % 10, o = n % 10;
    if (h > 1)
        words << QString::fromUtf8(Ones[size_t(h)]);
    if (h > 0)
        words << QStringLiteral("Yüz");
    if (t > 0)
        words << QString::fromUtf8(Tens[size_t(t)]);
    if (o > 0)
        words << QString::fromUtf8(Ones[size_t(o)]);
    return words;
}

QStringList whole(qint64 n) {
    if (n == 0)
        return {QStringLiteral("Sıfır")};
    QStringList words;
    // Runs from trillions down and skips empty groups: 1002000 has the groups 1, 2 and 0 and
    // becomes Bir Milyon İki Bin.
    for (int scale = int(Scales.size()) - 1; scale >= 0; --scale) {
        qint64 unit = 1;
        for (int i = 0; i < scale; ++i)
            unit *= 1000;
        const int group = int(n / unit % 1000);
        if (group == 0)
            continue;
        // "Bin", not "Bir Bin"; but "Bir Milyon".
        if (!(scale == 1 && group == 1))
            words << hundreds(group);
        if (scale > 0)
            words << QString::fromUtf8(Scales[size_t(scale)]);
    }
    return words;
}

} // namespace

QString amountInWords(const Decimal &amount) {
    const Decimal rounded = amount.abs().round(2);
    const Decimal lira = rounded.truncated();
    // For 1234.50 the remainder 0.50 times 100 gives 50; dividing raw() by Unit turns the Decimal
    // into a plain integer.
    const int kurus = int(((rounded - lira) * Decimal(100)).truncated().raw() / Decimal::Unit);
    const qint64 wholeLira = qint64(lira.raw() / Decimal::Unit);
    QStringList words;
    // 0.50 is said as Elli Kuruş alone, while zero still gives Sıfır Türk Lirası.
    if (wholeLira > 0 || kurus == 0)
        words << whole(wholeLira) << QStringLiteral("Türk Lirası");
    if (kurus > 0)
        words << hundreds(kurus) << QStringLiteral("Kuruş");
    return words.join(QLatin1Char(' '));
}

} // namespace kavrano::payment
