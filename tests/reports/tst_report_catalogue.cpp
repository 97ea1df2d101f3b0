#include <QTest>

class ReportCatalogueTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(ReportCatalogueTest)
#include "tst_report_catalogue.moc"
