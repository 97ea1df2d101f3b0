#include <QTest>

class CashScreensTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(CashScreensTest)
#include "tst_cash_screens.moc"
