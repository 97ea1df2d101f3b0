#include <QTest>

class ReportScreensTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(ReportScreensTest)
#include "tst_report_screens.moc"
