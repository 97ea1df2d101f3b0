#include <QTest>

class HallSetupTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(HallSetupTest)
#include "tst_hall_setup.moc"
