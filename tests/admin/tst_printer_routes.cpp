#include <QTest>

class PrinterRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(PrinterRoutesTest)
#include "tst_printer_routes.moc"
