// Kavrano: one copy per terminal.
#include "app/data_module.h"
#include "app/single_instance.h"
#include "app/splash.h"
#include "app/start_frm.h"
#include "app/terminal_id.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

using namespace kavrano::app;

// Start-up messages go to standard error always, and to a dialog where someone can see
// one; the dialog closes by itself so an unattended terminal does not hang.
static void tell(const QString &text, bool dialog) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    if (!dialog || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kavrano"), text, QMessageBox::Ok);
    QTimer::singleShot(8000, &box, &QMessageBox::accept);
    box.exec();
}

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavrano"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kavrano"));

    const QString terminal = terminalId();
    SingleInstance guard(terminal);
    if (!guard.acquired()) {
        tell(alreadyRunningMessage(), true);
        return 1;
    }

    std::unique_ptr<dravo_data_frm> data;
    try {
        data = std::make_unique<dravo_data_frm>(QDir::currentPath());
    } catch (const StartupError &e) {
        // A missing connection file is said on screen; a failed connection only on stderr.
        tell(e.message, e.kind == StartupError::MissingConnectionFile);
        return e.kind == StartupError::MissingConnectionFile ? 1 : 3;
    }

    showSplash();
    start_frm first(*data, terminal);
    first.show();
    const int code = QApplication::exec();
    data->close();
    return code;
}
