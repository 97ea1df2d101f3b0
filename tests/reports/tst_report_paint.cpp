#include <QTest>

class ReportPaintTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(ReportPaintTest)
#include "tst_report_paint.moc"
