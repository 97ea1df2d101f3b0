/*
 * Runs one empty test slot, which passes without checking anything.
 */
#include <QTest>

class ProductsScreenTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(ProductsScreenTest)
#include "tst_urunler_frm.moc"
