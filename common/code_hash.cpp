/*
 * Turns a code into a text that holds a random salt and a derived key, and later tells whether an
 * entry leads to the same key. hashCode derives and writes; codeMatches has parse take the text
 * apart, derives again with the salt found there and compares. The site secret is one value for
 * the whole process and decides which form hashCode writes and isHash accepts, so it has to be set
 * first.
 */
#include "common/code_hash.h"

#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace kavrano {

namespace {

constexpr QLatin1String Unkeyed("k1$");
constexpr QLatin1String Keyed("k2$");
// The count is not written into the stored text, so changing it makes the hashes already stored
// stop matching.
constexpr int Rounds = 10000;
constexpr int SaltBytes = 12;
// 12 and 18 are multiples of 3, so base64 gives 16 and 24 characters with no padding: 3 + 16 + 1 +
// 24 = 44.
constexpr int KeyBytes = 18;
constexpr auto Base64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

struct Parsed {
    bool keyed = false;
    QByteArray salt;
    QByteArray key;
};

QByteArray &siteKey() {
    static QByteArray key;
    return key;
}

bool parse(const QString &stored, Parsed &out) {
    const bool keyed = stored.startsWith(Keyed);
    if (!keyed && !stored.startsWith(Unkeyed))
        return false;
    // Both prefixes are three characters long, so one size removes either; '$' is not a base64url
    // character, so it can only be the separator.
    const QStringList parts = stored.mid(Keyed.size()).split(QLatin1Char('$'));
    if (parts.size() != 2)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(
        parts[0].toLatin1(), Base64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), Base64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.size() != SaltBytes || key.decoded.size() != KeyBytes)
        return false;
    out = {keyed, salt.decoded, key.decoded};
    return true;
}

QByteArray derive(const QString &code, const QByteArray &salt, bool keyed) {
    const QByteArray stretched = pbkdf2HmacSha256(code.toUtf8(), salt, Rounds, KeyBytes);
    if (!keyed)
        return stretched;
    // HMAC-SHA256 gives 32 bytes; the cut gives both forms the key size that parse demands.
    return QMessageAuthenticationCode::hash(stretched, siteKey(), QCryptographicHash::Sha256)
        .left(KeyBytes);
}

// Takes as long for a near miss as for a far one.
bool sameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

void setCodeKey(const QByteArray &siteSecret) {
    siteKey() = siteSecret;
}

QByteArray pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, int iterations,
                            int length) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toByteArray(),
                                              salt.toByteArray(), iterations, quint64(length));
}

QString hashCode(const QString &code) {
    quint32 words[SaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char *>(words), SaltBytes);
    const bool keyed = !siteKey().isEmpty();
    return QString(keyed ? Keyed : Unkeyed) + QString::fromLatin1(salt.toBase64(Base64)) +
           QLatin1Char('$') + QString::fromLatin1(derive(code, salt, keyed).toBase64(Base64));
}

bool isHash(const QString &stored) {
    Parsed parsed;
    return parse(stored, parsed) && parsed.keyed == !siteKey().isEmpty();
}

bool codeMatches(const QString &stored, const QString &entry) {
    if (entry.isEmpty())
        return false;
    Parsed parsed;
    if (parse(stored, parsed)) {
        if (parsed.keyed && siteKey().isEmpty())
            return false; // made under a site secret this program does not have
        // The stored prefix picks the form, so a "k1$" hash still matches after a site secret is
        // set.
        return sameBytes(derive(entry, parsed.salt, parsed.keyed), parsed.key);
    }
    return stored == entry;
}

} // namespace kavrano
