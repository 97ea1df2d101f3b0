// User codes and hall passwords are kept as salted hashes. A stored value is either a hash
// made here or, in a database brought over from an older installation, the plain code;
// the caller replaces a plain value by its hash once it has matched.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kavrano {

// "k1$" + salt + "$" + key, both base64url: 44 characters, within a varchar(50) column.
// The key is PBKDF2-HMAC-SHA256 of the code's UTF-8 bytes, 10000 rounds, with a random
// 12-byte salt, so two hashes of one code differ.
QString hashCode(const QString &code);

// Whether a stored value is a hash made by hashCode.
bool isHash(const QString &stored);

// Whether an entry is the code behind a stored value: a hash is checked by hashing the
// entry with its salt, any other stored value is compared as plain text. An empty entry
// never matches.
bool codeMatches(const QString &stored, const QString &entry);

// PBKDF2 with HMAC-SHA256 (RFC 8018): `length` bytes derived from password and salt.
QByteArray pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, int iterations,
                            int length);

} // namespace kavrano
