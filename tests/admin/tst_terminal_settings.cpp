#include <QTest>

class TerminalSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TerminalSettingsTest)
#include "tst_terminal_settings.moc"
