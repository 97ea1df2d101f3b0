#include <QTest>

class ClosedBillsTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(ClosedBillsTest)
#include "tst_closed_bills.moc"
