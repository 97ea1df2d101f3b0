// The invoice's amount in words, as a table of amounts: the Turkish rules that "Bir" is not
// said before "Yüz" and "Bin" but is before "Milyon", groups of zero, and the kuruş.
#include "payment/amount_in_words.h"

#include <QTest>

using kavrano::Decimal;
using kavrano::payment::amountInWords;

class AmountInWordsTest : public QObject {
    Q_OBJECT
private slots:
    void words_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        const struct {
            const char *amount, *words;
        } cases[] = {
            {"0", "Sıfır Türk Lirası"},
            {"1", "Bir Türk Lirası"},
            {"11", "On Bir Türk Lirası"},
            {"100", "Yüz Türk Lirası"},
            {"1000", "Bin Türk Lirası"},
            {"1001", "Bin Bir Türk Lirası"},
            {"1000000", "Bir Milyon Türk Lirası"},
            {"1001000", "Bir Milyon Bin Türk Lirası"},
            {"2000000000", "İki Milyar Türk Lirası"},
            {"1234.50", "Bin İki Yüz Otuz Dört Türk Lirası Elli Kuruş"},
            {"909090.09", "Dokuz Yüz Dokuz Bin Doksan Türk Lirası Dokuz Kuruş"},
            {"0.05", "Beş Kuruş"},
            {"12.345", "On İki Türk Lirası Otuz Beş Kuruş"}, // rounded to the kuruş
            {"-60", "Altmış Türk Lirası"},
        };
        for (const auto &c : cases)
            QTest::newRow(c.amount) << QString::fromLatin1(c.amount) << QString::fromUtf8(c.words);
    }
    void words() {
        QFETCH(QString, amount);
        QFETCH(QString, words);
        QCOMPARE(amountInWords(*Decimal::fromString(amount)), words);
    }
};

QTEST_MAIN(AmountInWordsTest)
#include "tst_amount_in_words.moc"
