/*
 * Runs one empty test slot under a Qt Test main function.
 */
#include <QTest>

class SettingsScreenTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(SettingsScreenTest)
#include "tst_ayarlar_frm.moc"
