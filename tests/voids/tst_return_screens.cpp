#include <QTest>

class ReturnScreensTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(ReturnScreensTest)
#include "tst_return_screens.moc"
