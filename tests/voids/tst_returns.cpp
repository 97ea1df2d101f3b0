#include <QTest>

class ReturnsTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(ReturnsTest)
#include "tst_returns.moc"
