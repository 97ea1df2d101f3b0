#include <QTest>

class ReportEngineTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(ReportEngineTest)
#include "tst_report_engine.moc"
