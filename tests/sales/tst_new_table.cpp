#include <QTest>

class NewTableTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(NewTableTest)
#include "tst_new_table.moc"
