#include <QTest>

class BillSplitTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(BillSplitTest)
#include "tst_bill_split.moc"
