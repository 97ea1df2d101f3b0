// What every kavranoctl verb shares: the program folder, the terminal, the connection,
// and the conventions of its output and exit codes.
#pragma once

#include "app/data_module.h"
#include "common/figure_range.h"
#include "common/refusal.h"
#include "voids/user_check.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <memory>
#include <stdexcept>

namespace kavrano::cli {

enum Exit { Done = 0, Refused = 1, Usage = 2, Failure = 3 };

// A verb's arguments do not fit its usage line.
struct UsageError : std::runtime_error {
    explicit UsageError(const QString &text)
        : std::runtime_error(text.toStdString()), message(text) {}
    QString message;
};

// An argument the system refuses (a figure out of range): exit 1 with the refusal's text.
struct RefusalError : std::exception {
    explicit RefusalError(Refusal r) : refusal(std::move(r)) {}
    const char *what() const noexcept override { return "refused"; }
    Refusal refusal;
};

class Context {
public:
    QString programDir;
    QString terminal;

    // The connection `data` of ayar.INI, opened on first use. Throws app::StartupError.
    QSqlDatabase db();
    app::dravo_data_frm &dataModule();

    // Results go to standard output as JSON; messages to standard error, one line each.
    static void printJson(const QJsonDocument &document);
    static void printLine(const QString &text);
    static void printError(const QString &text);
    static int refuse(const Refusal &refusal);

private:
    std::unique_ptr<app::dravo_data_frm> data_;
};

// A verb's arguments: the positional ones, and "--name value" options (name without "--").
struct VerbArguments {
    QStringList positional;
    QMap<QString, QString> options;
    QStringList order; // option names as they came
};
// Splits the arguments; an option not in `known` ("--waiter", ...) or without a value is a
// usage error. Codes stay out of the process list: "--auth -" and "--waiter -" read the code
// from a line of standard input, and when the option is not given at all, KAVRANO_AUTH or
// KAVRANO_WAITER gives it.
// What every verb says of a code that matches no user allowed to act.
Refusal wrongCodeRefusal();

// One line of standard input (a code), without its line end and surrounding blanks.
QString readInputLine();

VerbArguments parseVerbArguments(const QStringList &arguments, const QStringList &known);
// The user whose code --auth (or KAVRANO_AUTH) gives and who passes `check`; none: refuse
// with wrongCodeRefusal().
std::optional<MatchedUser> authorisedUser(const QSqlDatabase &db, const VerbArguments &parsed,
                                          const UserCheck &check);
// A moment argument "YYYY-MM-DD HH:MM[:SS]"; anything else is a UsageError naming `option`.
QDateTime momentArgument(const QString &option, const QString &text);
// The file of --out, whose ending names one of `kinds` ("pdf", "csv", ...); anything else is a
// UsageError listing them.
QFileInfo outputFileArgument(const VerbArguments &parsed, const QStringList &kinds);
// What a report is written as.
inline const QStringList ReportFileKinds = {QStringLiteral("pdf"), QStringLiteral("csv"),
                                           QStringLiteral("html"), QStringLiteral("txt")};

// A figure argument: not a number is a UsageError naming `option`; 0 or below is one too where
// the figure must be above 0; a number outside what the system stores throws RefusalError with
// the message that names `field` and the range.
Decimal figureArgument(const QString &option, const QString &text, Figure figure,
                       const QString &field);

struct Verb {
    QString name;
    QString synopsis; // the usage line after the verb
    int (*run)(Context &context, const QStringList &arguments);
};

// Every verb, in the order `kavranoctl --help` lists them.
const QList<Verb> &verbs();

int runInit(Context &context, const QStringList &arguments);
int runDemo(Context &context, const QStringList &arguments);
int runMap(Context &context, const QStringList &arguments);
int runAdd(Context &context, const QStringList &arguments);
int runRemove(Context &context, const QStringList &arguments);
int runShow(Context &context, const QStringList &arguments);
int runOpen(Context &context, const QStringList &arguments);
int runSend(Context &context, const QStringList &arguments);
int runDiscount(Context &context, const QStringList &arguments);
int runService(Context &context, const QStringList &arguments);
int runCovers(Context &context, const QStringList &arguments);
int runBill(Context &context, const QStringList &arguments);
int runPay(Context &context, const QStringList &arguments);
int runRoomCharge(Context &context, const QStringList &arguments);
int runHallAdd(Context &context, const QStringList &arguments);
int runTableAdd(Context &context, const QStringList &arguments);
int runPrinterRoute(Context &context, const QStringList &arguments);
int runUserAdd(Context &context, const QStringList &arguments);
int runUserRights(Context &context, const QStringList &arguments);
int runTerminalSet(Context &context, const QStringList &arguments);
int runDepartmentAdd(Context &context, const QStringList &arguments);
int runPaymentTypeAdd(Context &context, const QStringList &arguments);
int runNewTable(Context &context, const QStringList &arguments);
int runTransfer(Context &context, const QStringList &arguments);
int runMove(Context &context, const QStringList &arguments);
int runSplit(Context &context, const QStringList &arguments);
int runReturn(Context &context, const QStringList &arguments);
int runComp(Context &context, const QStringList &arguments);
int runBills(Context &context, const QStringList &arguments);
int runBillCopy(Context &context, const QStringList &arguments);
int runCancelBill(Context &context, const QStringList &arguments);
int runCorrectBill(Context &context, const QStringList &arguments);
int runReport(Context &context, const QStringList &arguments);
int runReports(Context &context, const QStringList &arguments);
int runCashIn(Context &context, const QStringList &arguments);
int runCashOut(Context &context, const QStringList &arguments);
int runExpense(Context &context, const QStringList &arguments);
int runCashEdit(Context &context, const QStringList &arguments);
int runCashDelete(Context &context, const QStringList &arguments);
int runHandover(Context &context, const QStringList &arguments);
int runHandoverDelete(Context &context, const QStringList &arguments);
int runCashierReport(Context &context, const QStringList &arguments);
int runInvoice(Context &context, const QStringList &arguments);
int runStatement(Context &context, const QStringList &arguments);

} // namespace kavrano::cli
