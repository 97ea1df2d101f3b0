#include <QTest>

class CashReportScreensTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(CashReportScreensTest)
#include "tst_cash_report_screens.moc"
