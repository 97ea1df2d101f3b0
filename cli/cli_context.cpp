/*
 * Holds what the command line verbs share: a data module created on demand, output, argument
 * checks and the table of verbs. parseVerbArguments separates positional arguments from options,
 * then lets takeCodes complete the auth and waiter codes from standard input or the environment.
 * The checks throw UsageError for a malformed argument and RefusalError for a figure that breaks a
 * rule, while Context::refuse prints a refusal and returns the matching status. Codes are read
 * from standard input during parsing, so a verb that reads a line itself afterwards gets the one
 * after them.
 */
#include "cli/cli_context.h"
#include "app/login.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace kavrano::cli {

// The module is created at the first call and kept in data_, so a verb that needs no database
// never creates it. The reference stays valid only as long as the Context keeps the module, and a
// programDir changed after the first call has no effect.
app::dravo_data_frm &Context::dataModule() {
    if (!data_)
        data_ = std::make_unique<app::dravo_data_frm>(programDir);
    return *data_;
}

QSqlDatabase Context::db() {
    return dataModule().data();
}

void Context::printJson(const QJsonDocument &document) {
    std::fputs(document.toJson(QJsonDocument::Indented).constData(), stdout);
    // Output to a pipe or file is held in a buffer; flushing brings it out before anything printed
    // later to stderr.
    std::fflush(stdout);
}

void Context::printLine(const QString &text) {
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// Messages go to stderr so that a program reading the JSON or lines on stdout does not find them
// mixed in. stderr is not buffered, so no flush is needed.
void Context::printError(const QString &text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// Returns the status together with printing, so a verb can end with a single return statement.
int Context::refuse(const Refusal &refusal) {
    printError(refusal.text());
    return Refused;
}

// Reads a number in three steps: as an exact decimal, else approximately through a double, then
// against the rules of its kind. "1e2" becomes 100 by the second step and "abc" ends as a
// UsageError. The caller gets a value only when all checks have passed.
Decimal figureArgument(const QString &option, const QString &text, Figure figure,
                       const QString &field) {
    std::optional<Decimal> value = Decimal::fromString(text.trimmed());
    if (!value) {
        // Exponents ("1e30") and numbers too long for a decimal are read approximately: far
        // outside every range, or close enough to be judged by it.
        bool isNumber = false;
        const double approximate = text.trimmed().toDouble(&isNumber);
        if (!isNumber || !std::isfinite(approximate))
            throw UsageError{QStringLiteral("%1 takes a number, not %2").arg(option, text)};
        // From this size on the value is replaced by the limit with its sign: "1e30" becomes
        // 1'000'000'000'000'000 and "-1e30" its negative. figureRefusal then gets a number a
        // Decimal can hold and can judge it as it does others.
        const double limit = 1e15;
        value = std::abs(approximate) < limit
                    ? Decimal::fromDouble(approximate).value_or(Decimal())
                    : Decimal(approximate < 0 ? -1'000'000'000'000'000 : 1'000'000'000'000'000);
    }
    // For these two kinds "0" and "-2" are usage errors. Other kinds may be zero or negative as
    // far as this line goes; figureRefusal decides about them.
    if ((figure == Figure::Quantity || figure == Figure::Covers) && *value <= Decimal())
        throw UsageError{QStringLiteral("%1 takes a number above 0").arg(option)};
    if (std::optional<Refusal> refusal = figureRefusal(figure, *value, field))
        throw RefusalError{*refusal};
    return *value;
}

// Takes one line and leaves the next for a later call: "1234\r\n" gives "1234". An empty line and
// the end of input both give an empty text, so callers cannot tell them apart.
QString readInputLine() {
    std::string line;
    // The character is kept as an int because EOF must differ from every byte. The bytes are
    // collected first and decoded as UTF-8 at the end, since a letter such as "ş" takes two of
    // them.
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line += char(c);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line).trimmed();
}

namespace {

// A code on the command line shows in every process list: "-" takes it from standard input
// (one line per code, in the order of the options), and a code not given is taken from the
// environment.
void takeCodes(VerbArguments &parsed, const QStringList &known) {
    static const std::pair<const char *, const char *> sources[] = {{"auth", "KAVRANO_AUTH"},
                                                                    {"waiter", "KAVRANO_WAITER"}};
    QStringList fromInput;
    for (const auto &[name, variable] : sources) {
        const QString option = QLatin1String(name);
        // `known` holds names with the dashes, the options without. Skipping unknown ones keeps a
        // code from the environment out of verbs that do not take it.
        if (!known.contains(QStringLiteral("--") + option))
            continue;
        // A value given on the command line wins over the environment. Even an empty one counts as
        // given, so the variable is read only when the option is absent, and an empty variable is
        // ignored.
        if (parsed.options.value(option) == QLatin1String("-"))
            fromInput << option;
        else if (!parsed.options.contains(option) && !qEnvironmentVariableIsEmpty(variable))
            parsed.options.insert(option, qEnvironmentVariable(variable));
    }
    // The options' order on the command line is the order of the lines.
    std::sort(fromInput.begin(), fromInput.end(), [&](const QString &a, const QString &b) {
        // With "--waiter - --auth -" the first input line is the waiter's code, although `sources`
        // names auth first. An option given twice is placed by its first appearance.
        return parsed.order.indexOf(a) < parsed.order.indexOf(b);
    });
    for (const QString &option : fromInput) {
        const QString code = readInputLine();
        // Too few lines on standard input end here, before the verb can start with an empty code.
        if (code.isEmpty())
            throw UsageError{QStringLiteral("--%1 -: no code on standard input").arg(option)};
        // From here on options.value() gives the code itself instead of "-", so the verbs need not
        // know where it came from.
        parsed.options.insert(option, code);
    }
}

} // namespace

Refusal wrongCodeRefusal() {
    return {QStringLiteral("D I K K A T"),
            QString(),
            app::wrongCodeText(),
            QString(),
            {QStringLiteral("Tamam")}};
}

// Expects arguments that have been through parseVerbArguments, where "-" and the environment are
// already resolved. With no code from any source findUser is given an empty text.
std::optional<MatchedUser> authorisedUser(const QSqlDatabase &db, const VerbArguments &parsed,
                                          const UserCheck &check) {
    return findUser(db, parsed.options.value(QStringLiteral("auth")), check);
}

// "2024-05-01 18:30" fits the first format and means 18:30:00; "2024-05-01 18:30:15" fails it and
// fits the second. An impossible date such as 2024-02-30 is invalid in both and ends as a
// UsageError.
QDateTime momentArgument(const QString &option, const QString &text) {
    for (const QString &format :
         {QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime moment = QDateTime::fromString(text.trimmed(), format);
        if (moment.isValid())
            return moment;
    }
    throw UsageError{
        QStringLiteral("%1 takes a moment \"YYYY-MM-DD HH:MM\", not %2").arg(option, text)};
}

// Judges only the ending, not whether the file exists or can be written. The suffix is compared in
// lower case, so "Bill.PDF" passes for "pdf"; `kinds` must therefore be lower case and without the
// dot. A missing --out has no suffix and is turned away as well.
QFileInfo outputFileArgument(const VerbArguments &parsed, const QStringList &kinds) {
    const QFileInfo out(parsed.options.value(QStringLiteral("out")));
    if (kinds.contains(out.suffix().toLower()))
        return out;
    QStringList endings;
    for (const QString &kind : kinds)
        endings << QLatin1Char('.') + kind;
    // The last ending is taken off for the "or": pdf, html and txt read as ".pdf, .html or .txt".
    // takeLast() needs a list that is not empty, so `kinds` must name at least one ending.
    const QString last = endings.takeLast();
    throw UsageError{QStringLiteral("--out takes a file ending in %1 or %2, not %3")
                         .arg(endings.join(QStringLiteral(", ")), last, out.filePath())};
}

// Whatever does not begin with "--" is positional, in the order given; a lone "-" or "-5" is too.
// Each option consumes the argument after it, so a bare flag cannot be read by this loop. The
// options are stored without their dashes, while `known` lists them with the dashes.
VerbArguments parseVerbArguments(const QStringList &arguments, const QStringList &known) {
    VerbArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            parsed.positional << argument;
            continue;
        }
        if (!known.contains(argument))
            throw UsageError{QStringLiteral("unknown option %1").arg(argument)};
        if (i + 1 >= arguments.size())
            throw UsageError{QStringLiteral("%1 needs a value").arg(argument)};
        // The value is taken whatever it looks like: "--note --auth" makes "--auth" the note. The
        // ++i steps over it, so it is not read again as an option.
        parsed.options.insert(argument.mid(2), arguments.at(++i));
        parsed.order << argument.mid(2);
    }
    // Runs after the loop because it must know which options are absent and in which order the
    // others came.
    takeCodes(parsed, known);
    return parsed;
}

// Each row holds a verb's name, its usage text and the function that runs it; an empty usage means
// no arguments. The text does not steer parsing here: parseVerbArguments goes by its `known` list,
// so a new option has to be added there too. The list is built at the first call and lives until
// the program ends, so the returned reference may be kept.
const QList<Verb> &verbs() {
    static const QList<Verb> list = {
        {QStringLiteral("init"), QString(), runInit},
        {QStringLiteral("demo"), QString(), runDemo},
        {QStringLiteral("map"), QStringLiteral("HALL"), runMap},
        {QStringLiteral("open"), QStringLiteral("HALL TABLE --waiter CODE [--covers N]"), runOpen},
        {QStringLiteral("add"),
         QStringLiteral("HALL TABLE --waiter CODE (--product CODE | --barcode TEXT) [--qty Q] "
                        "[--portion T|D|1.5|A] [--extra TEXT]"),
         runAdd},
        {QStringLiteral("remove"), QStringLiteral("HALL TABLE --sil N --qty Q [--auth CODE]"),
         runRemove},
        {QStringLiteral("show"), QStringLiteral("HALL TABLE"), runShow},
        {QStringLiteral("send"), QStringLiteral("HALL TABLE"), runSend},
        {QStringLiteral("discount"),
         QStringLiteral("HALL TABLE (--percent P | --amount A) [--auth CODE]"), runDiscount},
        {QStringLiteral("service"),
         QStringLiteral("HALL TABLE (--percent P | --amount A) [--auth CODE]"), runService},
        {QStringLiteral("covers"), QStringLiteral("HALL TABLE N"), runCovers},
        {QStringLiteral("bill"), QStringLiteral("HALL TABLE"), runBill},
        {QStringLiteral("pay"),
         QStringLiteral("HALL TABLE TYPE=AMOUNT [TYPE=AMOUNT ...] [--customer ACCOUNT] "
                        "[--auth CODE] [--tax-number N]"),
         runPay},
        {QStringLiteral("room-charge"), QStringLiteral("HALL TABLE ROOM [--auth CODE]"),
         runRoomCharge},
        {QStringLiteral("newtable"), QStringLiteral("HALL NAME --waiter CODE [--covers N]"),
         runNewTable},
        {QStringLiteral("transfer"), QStringLiteral("HALL TABLE TO_HALL TO_TABLE [--auth CODE]"),
         runTransfer},
        {QStringLiteral("move"),
         QStringLiteral("HALL TABLE --line QD_ID [--qty Q] TO_HALL TO_TABLE [--auth CODE] "
                        "[--waiter CODE]"),
         runMove},
        {QStringLiteral("split"),
         QStringLiteral("HALL TABLE --line QD_ID[:QTY] [--line ...] TYPE [--discount A] "
                        "[--auth CODE]"),
         runSplit},
        {QStringLiteral("return"),
         QStringLiteral("HALL TABLE --line QD_ID --qty Q [--waste] [--note TEXT] [--auth CODE] "
                        "[--keep-table]"),
         runReturn},
        {QStringLiteral("comp"), QStringLiteral("HALL TABLE --line QD_ID [--auth CODE]"), runComp},
        {QStringLiteral("bills"), QStringLiteral("--from DATE --to DATE"), runBills},
        {QStringLiteral("bill-copy"), QStringLiteral("N [--hall HALL]"), runBillCopy},
        {QStringLiteral("cancel-bill"), QStringLiteral("N [--auth CODE]"), runCancelBill},
        {QStringLiteral("correct-bill"), QStringLiteral("N --from TYPE --to TYPE [--auth CODE]"),
         runCorrectBill},
        {QStringLiteral("report"),
         QStringLiteral("NAME --from \"YYYY-MM-DD HH:MM\" --to \"YYYY-MM-DD HH:MM\" --out "
                        "FILE.pdf|.csv|.html|.txt"),
         runReport},
        {QStringLiteral("reports"), QStringLiteral("[--json]"), runReports},
        {QStringLiteral("cash-in"), QStringLiteral("DESK ACCOUNT AMOUNT [--type T] [--date YYYY-MM-DD] [--time HH:MM:SS] [--note TEXT] [--auth CODE]"), runCashIn},
        {QStringLiteral("cash-out"), QStringLiteral("DESK ACCOUNT AMOUNT [--type T] [--date YYYY-MM-DD] [--time HH:MM:SS] [--note TEXT] [--auth CODE]"), runCashOut},
        {QStringLiteral("expense"), QStringLiteral("PLACE AMOUNT [--note TEXT] [--desk DESK (default $KAVRANO_OPERATOR)] [--auth CODE]"), runExpense},
        {QStringLiteral("cash-edit"), QStringLiteral("KEY [--desk D] [--account A] [--amount X] [--kind in|out] [--type T] [--date D] [--time T] [--note TEXT] [--auth CODE]"), runCashEdit},
        {QStringLiteral("cash-delete"), QStringLiteral("KEY [--operator NAME (default $KAVRANO_OPERATOR)] [--auth CODE]"), runCashDelete},
        {QStringLiteral("handover"),
         QStringLiteral("FROM_DESK TO_DESK AMOUNT [--type T] [--date YYYY-MM-DD] [--time HH:MM:SS] "
                        "[--note TEXT] [--auth CODE]"),
         runHandover},
        {QStringLiteral("handover-delete"), QStringLiteral("NUMBER [--auth CODE]"), runHandoverDelete},
        {QStringLiteral("cashier-report"), QStringLiteral("--from \"YYYY-MM-DD HH:MM\" --to \"YYYY-MM-DD HH:MM\" [--print --hall HALL [--cashier NAME] | --out FILE.pdf|.csv|.html|.txt] [--auth CODE]"), runCashierReport},
        {QStringLiteral("invoice"),
         QStringLiteral("HALL TABLE --out FILE.pdf|.html|.txt [--title T] [--address A] "
                        "[--address2 A] [--tax-office O] [--tax-number N] [--card N] "
                        "[--words TEXT] [--show-discount] [--credit-card] "
                        "[--date \"YYYY-MM-DD HH:MM\"] [--auth CODE]"),
         runInvoice},
        {QStringLiteral("statement"), QStringLiteral("ACCOUNT --from \"YYYY-MM-DD HH:MM\" --to \"YYYY-MM-DD HH:MM\" --out FILE.pdf|.csv|.html|.txt [--bills] [--auth CODE]"), runStatement},
        {QStringLiteral("hall-add"), QStringLiteral("HALL [COLUMN=VALUE ...]"), runHallAdd},
        {QStringLiteral("table-add"), QStringLiteral("HALL FROM [TO]"), runTableAdd},
        {QStringLiteral("department-add"), QStringLiteral("NAME"), runDepartmentAdd},
        {QStringLiteral("printer-route"), QStringLiteral("HALL DEPARTMENT PORT [--title TEXT]"),
         runPrinterRoute},
        {QStringLiteral("payment-type-add"), QStringLiteral("NAME [--order N]"),
         runPaymentTypeAdd},
        {QStringLiteral("user-add"),
         QStringLiteral("NAME Kasiyer|Garson|Admin (code: a line of standard input, or "
                        "KAVRANO_CODE)"),
         runUserAdd},
        {QStringLiteral("user-rights"), QStringLiteral("NAME RIGHT=on|off [RIGHT=on|off ...]"),
         runUserRights},
        {QStringLiteral("terminal-set"),
         QStringLiteral("KEY=VALUE [KEY=VALUE ...] (KEY a column of Q_admin_c; flags on|off; "
                        "garsonkodu=- takes the code from a line of standard input)"),
         runTerminalSet},
    };
    return list;
}

} // namespace kavrano::cli
