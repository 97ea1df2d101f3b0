#include <QTest>

class CashEntriesTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(CashEntriesTest)
#include "tst_cash_entries.moc"
