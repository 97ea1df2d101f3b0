/*
 * Runs a Qt Test program whose single case has an empty body.
 */
#include <QTest>

class HesapbolFrmTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(HesapbolFrmTest)
#include "tst_hesapbol_frm.moc"
