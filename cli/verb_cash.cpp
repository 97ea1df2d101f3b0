// cash-in, cash-out, expense, cash-edit, cash-delete: the cash desk's entries.
#include "cash/cash_entries.h"
#include "cli/cli_context.h"
#include "common/business_time.h"

#include <QJsonObject>

namespace kavrano::cli {

namespace {

using cash::CashEntry;
using cash::EntryKind;

// cash-in, cash-out and cash-edit share this list. The names carry their dashes here, but the
// parsed options are looked up without them, so "--type" is read as "type". A new option needs an
// entry here and a branch in applyOptions().
const QStringList EntryOptions{QStringLiteral("--type"), QStringLiteral("--date"),
                               QStringLiteral("--time"), QStringLiteral("--note"),
                               QStringLiteral("--auth")};

// The cash screens open only for a code with the cash-desk right ("Cari Kasa Yetki").
std::optional<MatchedUser> cashier(const QSqlDatabase &db, const VerbArguments &parsed) {
    // An empty result means the code was not accepted; each verb answers it with
    // wrongCodeRefusal() before it touches a cash row.
    return authorisedUser(db, parsed, UserCheck{Right::Accounts, {}, {}});
}

// The operator the screens take from the main screen; the command line has none logged in.
QString operatorFrom(const VerbArguments &parsed, const QString &option) {
    // An option that was given wins even when its value is empty, so --operator "" does not fall
    // back to the environment. The callers deal with an empty result themselves: expense stops,
    // cash-delete takes the authorising user's name.
    if (parsed.options.contains(option))
        return parsed.options.value(option);
    return qEnvironmentVariable("KAVRANO_OPERATOR");
}

// Empty text, trailing letters and a number too big for 64 bits all leave ok false, and zero or
// less is turned down as well: "12" gives 12, while "0", "-3" and "12a" throw.
qint64 keyArgument(const QString &text, const QString &verb) {
    bool ok = false;
    const qint64 key = text.toLongLong(&ok);
    if (!ok || key <= 0)
        throw UsageError{QStringLiteral("%1 takes the KAYIT_NO of a cash row").arg(verb)};
    return key;
}

// --type, --date, --time and --note over what the entry already holds.
void applyOptions(const VerbArguments &parsed, CashEntry &entry) {
    // Only options that were given change the entry. That lets one function serve a new entry,
    // where the defaults stay, and cash-edit, where the stored values stay. An empty --note
    // therefore clears the note.
    const auto &o = parsed.options;
    if (o.contains(QStringLiteral("type")))
        entry.type = o.value(QStringLiteral("type"));
    if (o.contains(QStringLiteral("note")))
        entry.note = o.value(QStringLiteral("note"));
    if (o.contains(QStringLiteral("date"))) {
        // The entry is overwritten before the check, but the throw leaves before save() is
        // reached, so a date such as 2024-02-30 is not stored.
        entry.date = QDate::fromString(o.value(QStringLiteral("date")), Qt::ISODate);
        if (!entry.date.isValid())
            throw UsageError{QStringLiteral("--date takes YYYY-MM-DD")};
    }
    if (o.contains(QStringLiteral("time"))) {
        const std::optional<QTime> time = readTimeText(o.value(QStringLiteral("time")));
        if (!time)
            throw UsageError{QStringLiteral("--time takes HH:MM:SS")};
        entry.time = *time;
    }
}

Decimal amountArgument(const QString &text) {
    return figureArgument(QStringLiteral("AMOUNT"), text, Figure::Amount, QStringLiteral("Tutar"));
}

// Ends both the new-entry verbs and cash-edit. The key printed is the one saveCashEntry() returns;
// on a refusal no JSON is written.
int save(Context &context, const CashEntry &entry) {
    const Outcome<qint64> saved = cash::saveCashEntry(context.db(), entry);
    if (!saved.ok())
        return Context::refuse(*saved.refusal);
    Context::printJson(QJsonDocument(QJsonObject{{QStringLiteral("KAYIT_NO"), *saved.value}}));
    return Done;
}

// Does the whole work of cash-in and cash-out, which differ only in the kind they pass and the
// verb named in the usage text.
int entry(Context &context, const QStringList &arguments, EntryKind kind, const QString &verb) {
    const VerbArguments parsed = parseVerbArguments(arguments, EntryOptions);
    if (parsed.positional.size() != 3)
        throw UsageError{QStringLiteral("%1 takes a desk, an account and an amount").arg(verb)};
    if (!cashier(context.db(), parsed))
        return Context::refuse(wrongCodeRefusal());
    CashEntry e;
    e.desk = parsed.positional.at(0);
    e.account = parsed.positional.at(1);
    // Read only after the code check, so a wrong code is reported ahead of a bad amount.
    e.amount = amountArgument(parsed.positional.at(2));
    e.kind = kind;
    // A hand-written entry is cash unless told otherwise.
    e.type = QStringLiteral("NAKIT");
    // Must follow the default type above, or NAKIT would overwrite a given --type.
    applyOptions(parsed, e);
    return save(context, e);
}

} // namespace

int runCashIn(Context &context, const QStringList &arguments) {
    return entry(context, arguments, EntryKind::Receipt, QStringLiteral("cash-in"));
}

int runCashOut(Context &context, const QStringList &arguments) {
    return entry(context, arguments, EntryKind::Payment, QStringLiteral("cash-out"));
}

int runExpense(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(
        arguments, {QStringLiteral("--note"), QStringLiteral("--desk"), QStringLiteral("--auth")});
    // A place of blanks counts as missing, yet the place is handed on below as typed, without
    // trimming.
    if (parsed.positional.size() != 2 || parsed.positional.at(0).trimmed().isEmpty())
        throw UsageError{QStringLiteral("expense takes a place and an amount")};
    if (!cashier(context.db(), parsed))
        return Context::refuse(wrongCodeRefusal());
    cash::Expense e;
    e.desk = operatorFrom(parsed, QStringLiteral("desk"));
    // The authorising user is not used as the desk: without --desk and the environment variable
    // nothing is booked.
    if (e.desk.isEmpty())
        throw UsageError{QStringLiteral("expense books to --desk DESK or $KAVRANO_OPERATOR")};
    e.place = parsed.positional.at(0);
    e.note = parsed.options.value(QStringLiteral("note"));
    e.amount = amountArgument(parsed.positional.at(1));
    const Outcome<qint64> saved = cash::saveExpense(context.db(), e);
    if (saved.refusal)
        return Context::refuse(*saved.refusal);
    Context::printJson(QJsonDocument(QJsonObject{{QStringLiteral("KAYIT_NO"), *saved.value}}));
    return Done;
}

int runCashEdit(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(
        arguments, EntryOptions + QStringList{QStringLiteral("--desk"), QStringLiteral("--account"),
                                              QStringLiteral("--amount"), QStringLiteral("--kind")});
    if (parsed.positional.size() != 1)
        throw UsageError{QStringLiteral("cash-edit takes the KAYIT_NO of an entry")};
    const qint64 key = keyArgument(parsed.positional.at(0), QStringLiteral("cash-edit"));
    if (!cashier(context.db(), parsed))
        return Context::refuse(wrongCodeRefusal());
    // The stored entry is the starting point, and the options are laid over it, so whatever no
    // option names is saved back as it was read.
    std::optional<CashEntry> e = cash::readCashEntry(context.db(), key);
    if (!e)
        throw UsageError{QStringLiteral("no receipt or payment has KAYIT_NO %1").arg(key)};
    const auto &o = parsed.options;
    if (o.contains(QStringLiteral("desk")))
        e->desk = o.value(QStringLiteral("desk"));
    if (o.contains(QStringLiteral("account")))
        e->account = o.value(QStringLiteral("account"));
    if (o.contains(QStringLiteral("amount")))
        e->amount = amountArgument(o.value(QStringLiteral("amount")));
    // The comparison is exact: "IN" throws, and the entry stays unsaved.
    if (o.contains(QStringLiteral("kind"))) {
        const QString kind = o.value(QStringLiteral("kind"));
        if (kind == QLatin1String("in"))
            e->kind = EntryKind::Receipt;
        else if (kind == QLatin1String("out"))
            e->kind = EntryKind::Payment;
        else
            throw UsageError{QStringLiteral("--kind takes in or out")};
    }
    applyOptions(parsed, *e);
    return save(context, *e);
}

int runCashDelete(Context &context, const QStringList &arguments) {
    const VerbArguments parsed = parseVerbArguments(
        arguments, {QStringLiteral("--operator"), QStringLiteral("--auth")});
    if (parsed.positional.size() != 1)
        throw UsageError{QStringLiteral("cash-delete takes the KAYIT_NO of an entry")};
    const qint64 key = keyArgument(parsed.positional.at(0), QStringLiteral("cash-delete"));
    // The matched user is kept here, unlike in the other verbs, because the name may be needed for
    // the audit row.
    const std::optional<MatchedUser> authorised = cashier(context.db(), parsed);
    if (!authorised)
        return Context::refuse(wrongCodeRefusal());
    // The audit row names the operator, else who authorised the delete.
    QString user = operatorFrom(parsed, QStringLiteral("operator"));
    if (user.isEmpty())
        user = authorised->name;
    // A false result means no row had this key, which is reported as a usage error like in
    // cash-edit.
    if (!cash::deleteCashEntry(context.db(), key, user))
        throw UsageError{QStringLiteral("no receipt or payment has KAYIT_NO %1").arg(key)};
    Context::printJson(QJsonDocument(QJsonObject{{QStringLiteral("KAYIT_NO"), key}}));
    return Done;
}

} // namespace kavrano::cli
