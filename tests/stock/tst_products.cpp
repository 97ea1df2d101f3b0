#include <QTest>

class ProductsTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(ProductsTest)
#include "tst_products.moc"
