/*
 * Finds accounts for a picker and puts the chosen one on a table. Lists come from readSummaries,
 * which filters in SQL but sorts in memory by Turkish rules; alphabetJump depends on that order.
 * Searches fold the column and the typed text alike, so that Turkish capitals match their small
 * letters. A choice is applied by applyCustomerChoice, which locks the table's header, changes the
 * row and then runs billing::servis_auto, all in one transaction.
 */
#include "accounts/account_choice.h"

#include "sales/table_header.h"

#include "accounts/messages.h"
#include "billing/bill_totals.h"
#include "common/database.h"
#include "common/turkish_text.h"

#include <QSqlQuery>
#include <algorithm>

namespace kavrano::accounts {

namespace {

// readSummaries fills AccountSummary from these by position, so the order must not change on one
// side alone.
const QString SummaryColumns =
    QStringLiteral("CARIHESAP_ID, HESNO, HESADI, muhasebekodu, Grup, auto_ind, ustlimit, Bakiye");

// Neither engine folds Turkish letters the Turkish way (SQLite folds ASCII only, and both
// make I into i), so the column is folded letter by letter first, as turkishFold does.
QString foldedColumn(const QString &column) {
    static const char *const pairs[][2] = {{"İ", "i"}, {"I", "ı"}, {"Ç", "ç"}, {"Ğ", "ğ"},
                                           {"Ö", "ö"}, {"Ş", "ş"}, {"Ü", "ü"}, {"Â", "â"},
                                           {"Î", "î"}, {"Û", "û"}};
    // A NULL column counts as empty text, so the comparison gives a plain no instead of NULL. The
    // column name goes straight into the SQL, so pass only fixed names and never typed text.
    QString expression = QStringLiteral("coalesce(%1, '')").arg(column);
    for (const auto &pair : pairs)
        expression = QStringLiteral("replace(%1, '%2', '%3')")
                         .arg(expression, QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
    return QStringLiteral("lower(%1)").arg(expression);
}

// The typed text as a LIKE prefix pattern with '!' as the escape character.
QString prefixPattern(const QString &typed) {
    // Typed wildcards are escaped to stand for themselves: "50%_a" becomes "50!%!_a%", where only
    // the last % is a wildcard. The escape character has to be escaped too, and must match the
    // ESCAPE clause in searchAccounts.
    QString out;
    for (QChar c : turkishFold(typed)) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!'))
            out += QLatin1Char('!');
        out += c;
    }
    return out + QLatin1Char('%');
}

// The condition becomes part of the statement as it stands, so values belong in the binds.
QList<AccountSummary> readSummaries(const QSqlDatabase &db, const QString &where,
                                    const db::Binds &binds) {
    db::Rows q = db::exec(
        db, QStringLiteral("SELECT %1 FROM Q_Customer WHERE %2").arg(SummaryColumns, where), binds);
    QList<AccountSummary> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(),
                    Decimal::fromVariantOr(q.value(5)), Decimal::fromVariantOr(q.value(6)),
                    Decimal::fromVariantOr(q.value(7))});
    // Sorted here because the database does not order by turkishSortKey. Equal names fall back to
    // the id, which keeps the list the same from one read to the next.
    std::stable_sort(out.begin(), out.end(), [](const AccountSummary &a, const AccountSummary &b) {
        const int order = turkishSortKey(a.hesadi).compare(turkishSortKey(b.hesadi));
        return order != 0 ? order < 0 : a.id < b.id;
    });
    return out;
}

// The letter of the alphabet bar a name falls under; 0 when it begins with no letter.
char barLetter(const QString &name) {
    const QString base = transliterate(withoutCircumflex(turkishFold(name.trimmed()))).toLower();
    if (base.isEmpty())
        return 0;
    const char16_t c = base.at(0).unicode();
    // A name such as "24 Saat" starts with a digit and gives 0, which alphabetJump passes over.
    return c >= u'a' && c <= u'z' ? char(c) : 0;
}

} // namespace

// Without coalesce, an account with a NULL group would drop out, because NULL <> 'Kasa' is not
// true in SQL.
QList<AccountSummary> openingList(const QSqlDatabase &db) {
    return readSummaries(db, QStringLiteral("coalesce(Grup, '') <> :kasa"),
                         {{QStringLiteral("kasa"), QStringLiteral("Kasa")}});
}

// Empty text brings back the opening list, which hides the "Kasa" group; a real search applies no
// such filter and can find those accounts.
QList<AccountSummary> searchAccounts(const QSqlDatabase &db, SearchField field,
                                     const QString &typed) {
    if (typed.isEmpty())
        return openingList(db);
    const QString column =
        field == SearchField::Name ? QStringLiteral("HESADI") : QStringLiteral("muhasebekodu");
    return readSummaries(db, foldedColumn(column) + QStringLiteral(" LIKE :p ESCAPE '!'"),
                         {{QStringLiteral("p"), prefixPattern(typed)}});
}

QString alphabetBarLetters() {
    return QStringLiteral("abcdefghijklmnopqrstuvwxyz");
}

// Looks for the first name at or after the letter, not for an exact match. With names under a, b
// and d, the letter c gives index 2; -1 means that nothing follows. The list must be in the order
// readSummaries gives it.
int alphabetJump(const QList<AccountSummary> &list, QChar letter) {
    const QString wanted = QString(letter).toLower();
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < list.size(); ++i) {
        const char first = barLetter(list.at(i).hesadi);
        if (first != 0 && first >= wanted.at(0).toLatin1())
            return i;
    }
    return -1;
}

QList<Room> readRooms(const QSqlDatabase &db) {
    db::Rows q = db::exec(
        db, QStringLiteral(
                "SELECT odano, musteriadi, pansiyon, uyruk FROM Q_Tekvo_Rack ORDER BY odano"));
    QList<Room> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString()});
    return out;
}

// Only the existence of a row counts: any A_Pool entry whose C_ID equals the account's number
// blocks the choice.
std::optional<Refusal> wristbandRefusal(const QSqlDatabase &db, const QString &hesno) {
    const QVariant found =
        db::scalar(db, QStringLiteral("SELECT C_ID FROM A_Pool WHERE C_ID = :cid"),
                   {{QStringLiteral("cid"), hesno}});
    if (!found.isValid())
        return std::nullopt;
    return message(QStringLiteral("DIKKAT"),
                   QStringLiteral("Bileklik Sistemine Kayıtlı Müşteriyi Burdan Seçemezsiniz"));
}

void removeFromTable(const QSqlDatabase &db, const QString &hall, const QString &table) {
    // One statement: the subtotal takes the row's own total, whatever another terminal did
    // to it since this one loaded the table.
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET HESADI = :empty, indpercent = 0, "
                            "indtotal = 0, subtotal = total, servtotal = 0, servpercent = 0 "
                            "WHERE Masa = :masa AND hall_name = :hall"),
             {{QStringLiteral("empty"), QString(QLatin1String(""))},
              {QStringLiteral("masa"), table},
              {QStringLiteral("hall"), hall}});
}

// Changes the name alone; discount and service fields keep their values here, unlike in
// removeFromTable.
void setTableAccount(const QSqlDatabase &db, const QString &hall, const QString &table,
                     const QString &account) {
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET HESADI = :account "
                            "WHERE Masa = :masa AND hall_name = :hall"),
             {{QStringLiteral("account"), account},
              {QStringLiteral("masa"), table},
              {QStringLiteral("hall"), hall}});
}

// An empty table name or a closed picker counts as nothing to do, so an empty result does not
// prove that the row was changed.
std::optional<Refusal> applyCustomerChoice(const QSqlDatabase &db, const QString &hall,
                                           const QString &table, const CustomerChoice &choice) {
    if (table.isEmpty() || choice.kind == CustomerChoice::Kind::Closed)
        return std::nullopt;
    db::Transaction tx(db);
    // The header is locked before either write, and a failed lock returns its refusal with nothing
    // changed.
    if (const Outcome<sales::TableHeader> locked = sales::lockTableHeader(db, hall, table);
        !locked.ok())
        return locked.refusal;
    if (choice.kind == CustomerChoice::Kind::Removed)
        removeFromTable(db, hall, table);
    else
        setTableAccount(db, hall, table, choice.name);
    // Runs after the change and before the commit, so it works on the row with its new account and
    // its effect is committed together with the choice.
    billing::servis_auto(db, hall, table);
    tx.commit();
    return std::nullopt;
}

} // namespace kavrano::accounts
