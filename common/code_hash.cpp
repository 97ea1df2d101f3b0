#include "common/code_hash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <QtEndian>

namespace kavrano {

namespace {

constexpr QLatin1String Prefix("k1$");
constexpr int Rounds = 10000;
constexpr int SaltBytes = 12;
constexpr int KeyBytes = 18;
constexpr auto Base64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

struct Parsed {
    QByteArray salt;
    QByteArray key;
};

bool parse(const QString &stored, Parsed &out) {
    if (!stored.startsWith(Prefix))
        return false;
    const QStringList parts = stored.mid(Prefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 2)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(
        parts[0].toLatin1(), Base64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), Base64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.size() != SaltBytes || key.decoded.size() != KeyBytes)
        return false;
    out = {salt.decoded, key.decoded};
    return true;
}

QByteArray derive(const QString &code, const QByteArray &salt) {
    return pbkdf2HmacSha256(code.toUtf8(), salt, Rounds, KeyBytes);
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

QByteArray pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, int iterations,
                            int length) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toByteArray());
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        char index[4];
        qToBigEndian(block, index);
        mac.reset();
        mac.addData(salt.data(), salt.size());
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        out += t;
    }
    out.truncate(length);
    return out;
}

QString hashCode(const QString &code) {
    quint32 words[SaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char *>(words), SaltBytes);
    return QString(Prefix) + QString::fromLatin1(salt.toBase64(Base64)) + QLatin1Char('$') +
           QString::fromLatin1(derive(code, salt).toBase64(Base64));
}

bool isHash(const QString &stored) {
    Parsed parsed;
    return parse(stored, parsed);
}

bool codeMatches(const QString &stored, const QString &entry) {
    if (entry.isEmpty())
        return false;
    Parsed parsed;
    if (parse(stored, parsed))
        return sameBytes(derive(entry, parsed.salt), parsed.key);
    return stored == entry;
}

} // namespace kavrano
