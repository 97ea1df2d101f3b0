#include <QTest>

class TableTransferTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TableTransferTest)
#include "tst_table_transfer.moc"
