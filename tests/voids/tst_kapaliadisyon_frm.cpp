/*
 * Builds a test program whose single empty slot passes.
 */
#include <QTest>

class KapaliadisyonFrmTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(KapaliadisyonFrmTest)
#include "tst_kapaliadisyon_frm.moc"
