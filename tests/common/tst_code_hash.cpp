// Salted hashes of user codes and hall passwords, and plain codes of older databases.
#include "common/code_hash.h"

#include <QTest>

using namespace kavrano;

// setCodeKey() sets state that outlives a call and changes what hashCode(), isHash() and
// codeMatches() answer. Tests that set a key clear it again at their end, because the others
// expect to run without one.
class CodeHashTest : public QObject {
    Q_OBJECT
private slots:
    void pbkdf2_data();
    void pbkdf2();
    void roundTrip_data();
    void roundTrip();
    void plainStoredValue_data();
    void plainStoredValue();
    void damagedHash_data();
    void damagedHash();
    void siteSecret();
};

void CodeHashTest::pbkdf2_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("expected"); // hex
    // 128 hex digits ask for 64 bytes, two SHA-256 outputs of 32, so the block counter and the
    // joining of blocks are covered too.
    QTest::newRow("published vector, two blocks")
        << QByteArray("passwd") << QByteArray("salt") << 1
        << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                      "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    QTest::newRow("published vector, many rounds")
        << QByteArray("Password") << QByteArray("NaCl") << 80000
        << QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                      "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    QTest::newRow("empty salt") << QByteArray("1234") << QByteArray() << 2
                                << QByteArray("07080b6f7532f444ee09476fe8876cc8"
                                              "e9e62ef009a0ba2313963f36e5915617");
    // 66 hex digits are 33 bytes: one full block and a single byte of the second, which must be
    // cut off rather than rounded to a whole block.
    QTest::newRow("empty password, part of a block")
        << QByteArray() << QByteArray("salt") << 3
        << QByteArray("5ddf839afa2d5fb4be56e1a0f48917617559bef61ec122bfca1c7f75ac8f401d06");
    QTest::newRow("stored length") << QStringLiteral("şifre").toUtf8() << QByteArray("abcdefghijkl")
                                   << 10000 << QByteArray("08b09afb6a25645818f00442fba864aa3d9b");
}

void CodeHashTest::pbkdf2() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, expected);
    // Two hex digits make one byte, so the length of the expected text also sets the length of the
    // derived key. Expected values must be in lower case, as toHex() writes them.
    const QByteArray key = pbkdf2HmacSha256(password, salt, iterations, int(expected.size() / 2));
    QCOMPARE(key.toHex(), expected);
}

// The wrong entries are near misses: a changed last digit, a shorter and a longer code. "0"
// against "00" shows that codes are compared as text, since as numbers they would be equal.
void CodeHashTest::roundTrip_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("wrong");
    QTest::newRow("four digits") << "1234"
                                 << "1235";
    QTest::newRow("one digit") << "0"
                               << "00";
    QTest::newRow("prefix of the code") << "987654"
                                        << "98765";
    QTest::newRow("longer than the code") << "4711"
                                          << "47110";
    // The two differ only in the first letter, so any folding of ş to s before hashing would let
    // the wrong password through.
    QTest::newRow("hall password") << QStringLiteral("şifre") << QStringLiteral("sifre");
}

void CodeHashTest::roundTrip() {
    QFETCH(QString, code);
    QFETCH(QString, wrong);
    const QString stored = hashCode(code);
    QVERIFY(isHash(stored));
    // The stored text must not grow beyond 50 characters; the keyed form is held to the same limit
    // in siteSecret().
    QVERIFY2(stored.size() <= 50, qPrintable(stored));
    QVERIFY(codeMatches(stored, code));
    QVERIFY(!codeMatches(stored, wrong));
    QVERIFY(!codeMatches(stored, QString()));
    // Salted: the same code hashes differently each time, and both match.
    const QString again = hashCode(code);
    QVERIFY(again != stored);
    QVERIFY(codeMatches(again, code));
}

void CodeHashTest::plainStoredValue_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same code") << "1234"
                               << "1234" << true;
    QTest::newRow("other code") << "1234"
                                << "12345" << false;
    QTest::newRow("empty entry") << "1234"
                                 << "" << false;
    // An empty stored value matches nothing, not even an empty entry; plain equality alone would
    // accept this pair.
    QTest::newRow("both empty") << ""
                                << "" << false;
    QTest::newRow("empty stored") << ""
                                  << "1" << false;
    // The prefix alone does not make a hash. Such a value is still a plain code and matches
    // itself.
    QTest::newRow("looks like a hash but is not") << "k1$abc"
                                                  << "k1$abc" << true;
}

void CodeHashTest::plainStoredValue() {
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    QFETCH(bool, matches);
    // Makes sure the row really exercises the plain comparison and not the hash check.
    QVERIFY(!isHash(stored));
    QCOMPARE(codeMatches(stored, entry), matches);
}

void CodeHashTest::damagedHash_data() {
    QTest::addColumn<QByteArray>("siteSecret");
    QTest::addColumn<int>("position"); // of the damaged character; negative: from the key's start
    // A comparison that looked at one end of the key only would pass one of the two.
    for (const QByteArray &secret : {QByteArray(), QByteArray("site-secret")}) {
        const char *keyed = secret.isEmpty() ? "unkeyed" : "keyed";
        QTest::addRow("%s, first byte of the key", keyed) << secret << -1;
        QTest::addRow("%s, last byte of the key", keyed) << secret << 43;
        // Characters 0 to 2 are the prefix, such as "k1$", so index 4 is the second character of
        // the salt.
        QTest::addRow("%s, salt", keyed) << secret << 4;
    }
}

void CodeHashTest::damagedHash() {
    QFETCH(QByteArray, siteSecret);
    QFETCH(int, position);
    // Must come before hashCode(), which picks the form of the hash by the key set at that moment.
    setCodeKey(siteSecret);
    const QString stored = hashCode(QStringLiteral("1234"));
    // The rows rely on this length: index 43 is the last character only while a hash has exactly
    // 44.
    QCOMPARE(stored.size(), 44);
    // The key follows the last '$', so its start is searched for instead of being counted.
    const qsizetype at = position < 0 ? stored.lastIndexOf(QLatin1Char('$')) + 1 : position;
    QString damaged = stored;
    // Choosing B when the character is already A guarantees a real change, while the text keeps
    // the shape of a hash, as the next check confirms.
    damaged[at] = damaged[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QVERIFY(isHash(damaged));
    QVERIFY(!codeMatches(damaged, QStringLiteral("1234")));
    QVERIFY(codeMatches(stored, QStringLiteral("1234")));
    QVERIFY(!isHash(stored.left(stored.size() - 1)));
    // A cut hash is no hash, so it is compared as text and the code does not match it.
    QVERIFY(!codeMatches(stored.left(stored.size() - 1), QStringLiteral("1234")));
    setCodeKey({});
}

// With the site secret, a copied database alone does not tell the codes; hashes made before
// the secret still match, and are no longer current, so the caller re-hashes them.
void CodeHashTest::siteSecret() {
    // The order matters: the first hash has to be made without a secret and the second with one,
    // so that each can then be tried under the other setting.
    setCodeKey({});
    const QString unkeyed = hashCode(QStringLiteral("4711"));
    QVERIFY(unkeyed.startsWith(QLatin1String("k1$")));
    setCodeKey("first-site");
    const QString keyed = hashCode(QStringLiteral("4711"));
    QVERIFY(keyed.startsWith(QLatin1String("k2$")));
    QVERIFY2(keyed.size() <= 50, qPrintable(keyed));
    QVERIFY(isHash(keyed));
    QVERIFY(codeMatches(keyed, QStringLiteral("4711")));
    QVERIFY(!codeMatches(keyed, QStringLiteral("4712")));
    // The old hash matches although isHash() is false for it in the next check. While a secret is
    // set, a false isHash() therefore means "not in the current form", not "plain code".
    QVERIFY(codeMatches(unkeyed, QStringLiteral("4711")));
    QVERIFY(!isHash(unkeyed));
    // Another site's secret, or none: the hash and the code's own PBKDF2 key do not match.
    setCodeKey("other-site");
    QVERIFY(!codeMatches(keyed, QStringLiteral("4711")));
    setCodeKey({});
    QVERIFY(!codeMatches(keyed, QStringLiteral("4711")));
    // The same rule the other way round: without a secret the k2 form is not current, and the k1
    // form is again.
    QVERIFY(!isHash(keyed));
    QVERIFY(isHash(unkeyed));
}

QTEST_GUILESS_MAIN(CodeHashTest)
#include "tst_code_hash.moc"
