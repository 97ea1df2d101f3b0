#include <QTest>

class CashierReportTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(CashierReportTest)
#include "tst_cashier_report.moc"
