// kavranoctl: the system's command line for installers, automation and tests.
#include "app/terminal_id.h"
#include "cli/cli_context.h"
#include "common/database.h"
#include "common/driver_messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <memory>

using namespace kavrano;
using namespace kavrano::cli;

static QString usage() {
    QString text = QStringLiteral("usage: kavranoctl [--dir DIR] [--terminal ID] VERB [ARGS]\n"
                                  "  --dir DIR       program folder: ayar.INI, kavrano.conf, work "
                                  "files (default: current folder)\n"
                                  "  --terminal ID   act as this terminal identifier (default: "
                                  "$KAVRANO_TERMINAL, else this machine's)\nverbs:\n");
    for (const Verb &verb : verbs())
        text += QStringLiteral("  %1 %2\n").arg(verb.name, verb.synopsis);
    return text;
}

// The verb the arguments name, before the application parses them: only "report", "invoice"
// and "statement" draw (a PDF needs Qt Gui), so only they pay for the start-up of a graphical
// application.
static bool drawsPages(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--dir" || argument == "--terminal") {
            ++i;
            continue;
        }
        return argument == "report" || argument == "invoice" ||
               argument == "statement";
    }
    return false;
}

// Without a login session (a server, a cron job) Qt Gui says it has no runtime folder and takes
// one of its own: noise next to the system's messages on standard error.
static QtMessageHandler beforeQuietGui = nullptr;
static void quietGui(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (beforeQuietGui)
        beforeQuietGui(type, context, message);
}

int main(int argc, char *argv[]) {
    std::unique_ptr<QCoreApplication> application;
    if (drawsPages(argc, argv)) {
        beforeQuietGui = qInstallMessageHandler(quietGui);
        // Drawing needs no display: a server or an installer's script has none.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    db::silenceDriverNoise();
    QStringList args = QCoreApplication::arguments().mid(1);
    Context context;
    context.programDir = QDir::currentPath();
    context.terminal = app::terminalId();

    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help")) {
            std::fputs(usage().toUtf8().constData(), stdout);
            return Done;
        }
        if ((option == QLatin1String("--dir") || option == QLatin1String("--terminal")) &&
            !args.isEmpty()) {
            const QString value = args.takeFirst();
            if (option == QLatin1String("--dir"))
                context.programDir = QDir(value).absolutePath();
            else
                context.terminal = value.trimmed().left(app::terminalIdMaxLength);
            continue;
        }
        Context::printError(QStringLiteral("unknown option %1\n").arg(option) + usage());
        return Usage;
    }
    if (args.isEmpty()) {
        Context::printError(usage());
        return Usage;
    }
    const QString name = args.takeFirst();
    for (const Verb &verb : verbs()) {
        if (verb.name != name)
            continue;
        try {
            return verb.run(context, args);
        } catch (const UsageError &e) {
            Context::printError(
                e.message +
                QStringLiteral("\nusage: kavranoctl %1 %2").arg(verb.name, verb.synopsis));
            return Usage;
        } catch (const RefusalError &e) {
            return Context::refuse(e.refusal);
        } catch (const db::BusyError &e) { // another terminal holds the table: try again
            Context::printError(e.message());
            return Refused;
        } catch (const std::exception &e) { // start-up, database, printer and other failures
            Context::printError(QString::fromUtf8(e.what()));
            return Failure;
        }
    }
    Context::printError(QStringLiteral("unknown verb %1\n").arg(name) + usage());
    return Usage;
}
