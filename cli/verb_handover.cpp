// handover, handover-delete: money moved from one cash desk to another.
#include "cash/cash_handover.h"
#include "cli/cli_context.h"

#include <QJsonObject>

namespace kavrano::cli {

// The arguments are counted before the code check, but amount, date and time are read after it, so
// a wrong code is reported first. Fields without an option keep what HandoverEntry starts with,
// except the type and the note.
int runHandover(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(
        arguments, {QStringLiteral("--type"), QStringLiteral("--date"), QStringLiteral("--time"),
                    QStringLiteral("--note"), QStringLiteral("--auth")});
    if (parsed.positional.size() != 3)
        throw UsageError{QStringLiteral("handover takes the desk the money leaves, the desk it "
                                        "goes to and an amount")};
    // The handover form opens from the cash-desk list, behind the cash-desk right.
    if (!authorisedUser(context.db(), parsed, UserCheck{Right::Accounts, {}, {}}))
        return Context::refuse(wrongCodeRefusal());
    cash::HandoverEntry entry;
    entry.fromDesk = parsed.positional.at(0);
    entry.toDesk = parsed.positional.at(1);
    entry.amount = figureArgument(QStringLiteral("AMOUNT"), parsed.positional.at(2), Figure::Amount,
                                  QStringLiteral("Tutar"));
    // Cash unless told: the screen offers the types, a script names one.
    entry.type = parsed.options.value(QStringLiteral("type"), QStringLiteral("NAKIT"));
    entry.note = parsed.options.value(QStringLiteral("note"));
    if (parsed.options.contains(QStringLiteral("date"))) {
        const QString text = parsed.options.value(QStringLiteral("date"));
        entry.date = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (!entry.date.isValid())
            throw UsageError{QStringLiteral("--date takes a date YYYY-MM-DD, not %1").arg(text)};
    }
    if (parsed.options.contains(QStringLiteral("time"))) {
        const QString text = parsed.options.value(QStringLiteral("time")).trimmed();
        // Seconds are optional: the long form is tried first, then the short one. The entry holds
        // the time as text, so both are written back in one form, and "14:30" becomes "14:30:00".
        QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(text, QStringLiteral("HH:mm"));
        if (!time.isValid())
            throw UsageError{QStringLiteral("--time takes a time HH:MM[:SS], not %1").arg(text)};
        entry.time = time.toString(QStringLiteral("HH:mm:ss"));
    }
    const Outcome<cash::SavedHandover> saved = cash::saveHandover(context.db(), entry);
    if (saved.refusal)
        return Context::refuse(*saved.refusal);
    // The answer is the bare number on a line, not a JSON object as in the cash entry verbs.
    Context::printLine(QString::number(saved.value->number));
    return Done;
}

int runHandoverDelete(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(arguments, {QStringLiteral("--auth")});
    // Stays false unless there is exactly one argument and it parses, so a single message covers a
    // wrong count and a wrong text.
    bool isNumber = false;
    if (parsed.positional.size() == 1)
        parsed.positional.first().trimmed().toLongLong(&isNumber);
    if (!isNumber)
        throw UsageError{QStringLiteral("handover-delete takes one handover number")};
    if (!authorisedUser(context.db(), parsed, UserCheck{Right::Accounts, {}, {}}))
        return Context::refuse(wrongCodeRefusal());
    // The parse above only tests the text. What is passed on is the trimmed text itself, so " 007
    // " goes out as "007".
    const QString number = parsed.positional.first().trimmed();
    // The result is printed as it comes and the verb ends with Done whatever it is; a script has
    // to look at "deleted" to learn the outcome.
    const int deleted = cash::deleteHandover(context.db(), number);
    Context::printJson(QJsonDocument(QJsonObject{{QStringLiteral("number"), number},
                                                 {QStringLiteral("deleted"), deleted}}));
    return Done;
}

} // namespace kavrano::cli
