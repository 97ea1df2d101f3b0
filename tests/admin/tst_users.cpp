#include <QTest>

class UsersTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(UsersTest)
#include "tst_users.moc"
