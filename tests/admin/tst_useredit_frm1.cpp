/*
 * Runs a Qt Test program whose single empty slot passes.
 */
#include <QTest>

class UsereditScreenTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(UsereditScreenTest)
#include "tst_useredit_frm1.moc"
