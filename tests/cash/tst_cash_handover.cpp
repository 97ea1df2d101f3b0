#include <QTest>

class CashHandoverTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(CashHandoverTest)
#include "tst_cash_handover.moc"
