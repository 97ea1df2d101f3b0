#include <QTest>

class SettingsListsTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(SettingsListsTest)
#include "tst_settings_lists.moc"
