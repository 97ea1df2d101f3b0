// User codes and hall passwords are kept as salted hashes. A stored value is either a hash
// made here or, in a database brought over from an older installation, the plain code;
// the caller replaces a plain value by its hash once it has matched.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kavrano {

// Sets the site secret (kavrano.conf, [site] code_key) that keys the hashes: with it, a copy
// of the database alone does not let anyone try the 10000 four-digit codes. Empty = no
// secret. Set once at start-up, before any hash is made or checked.
void setCodeKey(const QByteArray &siteSecret);

// "k2$" + salt + "$" + key, both base64url: 44 characters, within a varchar(50) column.
// The key is PBKDF2-HMAC-SHA256 of the code's UTF-8 bytes, 10000 rounds, with a random
// 12-byte salt, so two hashes of one code differ, then HMAC-SHA256 under the site secret.
// Without a site secret the unkeyed form "k1$" (the PBKDF2 key alone) is made.
QString hashCode(const QString &code);

// Whether a stored value is a hash in the form hashCode makes now. An unkeyed hash, once a
// site secret is set, is not: like a plain code, the caller replaces it after it matched.
bool isHash(const QString &stored);

// Whether an entry is the code behind a stored value: a hash is checked by hashing the
// entry with its salt (and the site secret, for a keyed hash), any other stored value is
// compared as plain text. An empty entry never matches.
bool codeMatches(const QString &stored, const QString &entry);

// PBKDF2 with HMAC-SHA256 (RFC 8018): `length` bytes derived from password and salt.
// Qt's own implementation; kept under this name for the stored hashes' parameters.
QByteArray pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, int iterations,
                            int length);

} // namespace kavrano
