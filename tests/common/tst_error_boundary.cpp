// The screens' error boundary: a failure ends the action, its text reaches the standard error
// box unchanged (Turkish letters included), and the caller learns whether the action completed.
#include "common/database.h"
#include "common/widgets/error_boundary.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace kavrano;

class ErrorBoundaryTest : public QObject {
    Q_OBJECT
private slots:
    void endsActionAndShowsText_data();
    void endsActionAndShowsText();
};

void ErrorBoundaryTest::endsActionAndShowsText_data() {
    QTest::addColumn<QString>("failure"); // empty: the action completes
    QTest::newRow("completes") << QString();
    QTest::newRow("database error") << QStringLiteral("Sütun \"ADET\" çok uzun: ığüşöç İĞÜŞÖÇ");
}

void ErrorBoundaryTest::endsActionAndShowsText() {
    QFETCH(QString, failure);
    QWidget screen;
    screen.show();
    QString shown;
    int boxes = 0;
    // Closes the error box the boundary opens, noting its text; fires only while it is open.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        ++boxes;
        const auto *content = modal->findChild<QLabel *>(QStringLiteral("content"));
        shown = modal->objectName() + QLatin1Char('|') + modal->windowTitle() + QLatin1Char('|') +
                (content ? content->text() : QString());
        modal->close();
    });
    watcher.start(0);
    bool ranToEnd = false;
    const bool completed = guarded(&screen, [&] {
        if (!failure.isEmpty())
            throw db::Error(failure);
        ranToEnd = true;
    });
    watcher.stop();
    QCOMPARE(completed, failure.isEmpty());
    QCOMPARE(ranToEnd, failure.isEmpty());
    QCOMPARE(boxes, failure.isEmpty() ? 0 : 1);
    QCOMPARE(shown, failure.isEmpty() ? QString() : QStringLiteral("TaskDialog|Hata|") + failure);
}

QTEST_MAIN(ErrorBoundaryTest)
#include "tst_error_boundary.moc"
