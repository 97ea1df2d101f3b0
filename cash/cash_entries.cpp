/*
 * Keeps the hand-made money movements of the cash desks in Q_kasa_detay, which also holds expenses
 * and cashier handovers. Two columns tell the rows apart: a non-null CARIHESAP_ID marks an
 * expense, a non-null DOVIZ_ID a handover, and a row with neither is a receipt or payment. Such an
 * entry has a twin movement in the customer's account, tied to it by the cash row's key, so both
 * are written and deleted inside one transaction. The writers check the form's values first, then
 * open the transaction, and commit as their last database step. The list queries select the same
 * twelve columns in the same order because one positional reader turns them into rows.
 */
#include "cash/cash_entries.h"

#include "accounts/account_postings.h"
#include "common/business_time.h"
#include "common/database.h"
#include "common/figure_range.h"
#include "common/keypad_entry.h"
#include "schema/row_batch.h"

namespace kavrano::cash {

namespace {

const QString Cash = QStringLiteral("Q_kasa_detay");

// The column must be the one the value is bound to, since the fitting is looked up by table and
// column name.
QString fit(const char *column, const QString &text) {
    return schema::fitted(Cash, QLatin1String(column), text);
}

// Leaves the buttons as Refusal sets them; a message that asks something adds its own, as
// deleteQuestion does.
Refusal attention(const QString &title, const QString &content) {
    Refusal r;
    r.title = title;
    r.content = content;
    return r;
}

// KAYIT_NO, HESADI, Tarih, Saat, Detay, Q_odemetipi, Borc, Alacak, AHESAP, AADI, AGRUP,
// DOVIZ_ID: the columns every list reads, in this order.
CashRow rowOf(const db::Rows &rows) {
    CashRow r;
    r.key = rows.value(0).toLongLong();
    r.desk = rows.value(1).toString();
    // Only the day is kept from Tarih; the time of day comes from the separate text column Saat.
    r.date = db::readDateTime(rows.value(2)).date();
    r.time = rows.value(3).toString();
    r.detail = rows.value(4).toString();
    r.type = rows.value(5).toString();
    r.debit = Decimal::fromVariantOr(rows.value(6));
    r.credit = Decimal::fromVariantOr(rows.value(7));
    r.accountCode = rows.value(8).toString();
    r.accountName = rows.value(9).toString();
    r.accountGroup = rows.value(10).toString();
    // A null would convert to 0 and look like a real handover key, so the field stays empty
    // instead.
    if (!rows.isNull(11))
        r.handover = rows.value(11).toLongLong();
    return r;
}

QList<CashRow> readRows(db::Rows rows) {
    QList<CashRow> list;
    while (rows.next())
        list << rowOf(rows);
    return list;
}

// A day is the rows from its midnight to the next, so a date written with a time still counts.
db::Binds dayBinds(QDate day) {
    // For 5 March this binds from = 5 March 00:00 and to = 6 March 00:00. The queries must compare
    // with >= :from and < :to, otherwise the next midnight would count in both days.
    return {{QStringLiteral("from"), db::dateTimeText(day)},
            {QStringLiteral("to"), db::dateTimeText(day.addDays(1))}};
}

// An entry is a row with an account, neither expense nor handover. Locked for the change.
std::optional<CashRow> lockedEntry(const QSqlDatabase &db, qint64 key) {
    // Must run inside the caller's transaction, as the lock is meant to hold from this read until
    // the commit. The two null tests make the key of an expense or a handover look like a missing
    // row, so neither can be edited or deleted as an entry.
    db::Rows rows = db::exec(db,
                             QStringLiteral("SELECT KAYIT_NO, HESADI, Tarih, Saat, Detay, "
                                            "Q_odemetipi, Borc, Alacak, AHESAP, AADI, AGRUP, "
                                            "DOVIZ_ID FROM Q_kasa_detay WHERE KAYIT_NO = :k AND "
                                            "CARIHESAP_ID IS NULL AND DOVIZ_ID IS NULL") +
                                 db::lockClause(db),
                             {{QStringLiteral("k"), key}});
    if (!rows.next())
        return std::nullopt;
    return rowOf(rows);
}

// Opens no transaction of its own: the caller holds one, so that the account movement and the cash
// row go together. The movement is found by the cash row's key.
void deletePair(const QSqlDatabase &db, qint64 key) {
    accounts::deleteCashEntryMovement(db, key);
    db::exec(db, QStringLiteral("DELETE FROM Q_kasa_detay WHERE KAYIT_NO = :k"),
             {{QStringLiteral("k"), key}});
}

// Relies on saveCashEntry filling one side only: debit 0 and credit 50 is a receipt, debit 50 and
// credit 0 a payment. A row with both sides 0 counts as a receipt.
EntryKind kindOf(const CashRow &row) {
    return row.debit.isZero() ? EntryKind::Receipt : EntryKind::Payment;
}

// The query must select desk, date, type, debit sum and credit sum in that order, leaving out the
// desk or date whose flag is false.
QList<Balance> readBalances(db::Rows rows, bool withDesk, bool withDate) {
    QList<Balance> list;
    while (rows.next()) {
        Balance b;
        // Moves on only past columns that are present: the type is read at 2 with desk and date,
        // at 1 with one of them.
        int c = 0;
        if (withDesk)
            b.desk = rows.value(c++).toString();
        if (withDate)
            b.date = db::readDateTime(rows.value(c++)).date();
        b.type = rows.value(c++).toString();
        b.debit = Decimal::fromVariantOr(rows.value(c++));
        b.credit = Decimal::fromVariantOr(rows.value(c++));
        list << b;
    }
    return list;
}

} // namespace

// The wording ends up in stored text too, in the account movement and in the audit row of a
// deletion, so changing it changes more than the screen.
QString kindText(EntryKind kind) {
    return kind == EntryKind::Receipt ? QStringLiteral("Tahsilat") : QStringLiteral("Tediye");
}

// What the form's values alone can decide is refused before the transaction opens. The account
// name needs a look-up, so it is checked inside, but still before anything is deleted or inserted.
Outcome<qint64> saveCashEntry(const QSqlDatabase &db, const CashEntry &entry,
                              const QDateTime &now) {
    // The order matters: the later checks dereference the amount, which is known to be present
    // once this one has passed.
    const bool noAmount = !entry.amount || entry.amount->isZero();
    if (entry.desk.trimmed().isEmpty() || entry.account.trimmed().isEmpty() || noAmount)
        return Outcome<qint64>::refused(attention(QStringLiteral("D I K K A T ..."),
                                                  QStringLiteral("Gerekli Alanları Boş "
                                                                 "Bırakmayınız !!!")));
    if (!entry.kind)
        return Outcome<qint64>::refused(
            attention(QStringLiteral("D I K K A T"), QStringLiteral("Tahsilat yada Tediye Seçilmedi")));
    if (std::optional<Refusal> range = figureRefusal(Figure::Amount, *entry.amount,
                                                     QStringLiteral("Tutar")))
        return Outcome<qint64>::refused(*range);

    db::Transaction transaction(db);
    const std::optional<accounts::AccountRef> account = accounts::accountNamed(db, entry.account);
    // An unknown account gets the same message as a blank field.
    if (!account)
        return Outcome<qint64>::refused(attention(QStringLiteral("D I K K A T ..."),
                                                  QStringLiteral("Gerekli Alanları Boş "
                                                                 "Bırakmayınız !!!")));
    // The date and the time fall back separately: an entry with a date but no time takes that date
    // with the current time of day.
    const QDate date = entry.date.isValid() ? entry.date : now.date();
    const QTime time =
        entry.time.isValid() && entry.time != QTime(0, 0) ? entry.time : now.time();
    // The key is looked up again under lock, so a key that belongs to an expense or a handover
    // deletes nothing. The old pair goes in the same transaction as the new one, so a failure
    // further down does not lose the entry.
    if (entry.replaces && lockedEntry(db, *entry.replaces))
        deletePair(db, *entry.replaces);

    const bool receipt = *entry.kind == EntryKind::Receipt;
    const Decimal amount = *entry.amount;
    // A receipt of 50 gives debit 0 and credit 50, a payment of 50 gives debit 50 and credit 0.
    // The zero side is what kindOf and the receipt and payment tabs go by.
    const Decimal debit = receipt ? Decimal() : amount;
    const Decimal credit = receipt ? amount : Decimal();
    // The account row takes the key this insert made: another terminal's row may be newer.
    const qint64 key = db::insertReturningKey(
        db,
        QStringLiteral("INSERT INTO Q_kasa_detay (HESADI, Saat, Tarih, Detay, Q_odemetipi, Borc, "
                       "Alacak, AHESAP, AADI, AGRUP) VALUES (:desk, :saat, :tarih, :detay, :tip, "
                       ":borc, :alacak, :ahesap, :aadi, :agrup)"),
        QStringLiteral("KAYIT_NO"),
        {{QStringLiteral("desk"), fit("HESADI", entry.desk)},
         {QStringLiteral("saat"), timeText(time)},
         {QStringLiteral("tarih"), db::dateTimeText(date)},
         {QStringLiteral("detay"), fit("Detay", entry.note)},
         {QStringLiteral("tip"), fit("Q_odemetipi", entry.type)},
         {QStringLiteral("borc"), debit.toVariant()},
         {QStringLiteral("alacak"), credit.toVariant()},
         {QStringLiteral("ahesap"), fit("AHESAP", account->code)},
         {QStringLiteral("aadi"), fit("AADI", account->name)},
         {QStringLiteral("agrup"), fit("AGRUP", account->group)}});
    // Takes the same account, date, time and amounts as the cash row, so the two sides agree. For
    // a receipt at desk "ANA" the text is "ANA  Kasa Tahsilat".
    accounts::writeCashEntryMovement(db, key, *account, QDateTime(date, time),
                                     entry.desk + QStringLiteral("  Kasa ") + kindText(*entry.kind),
                                     entry.type, debit, credit);
    // Comes after both inserts: an earlier commit could leave a cash row without its account row.
    transaction.commit();
    return Outcome<qint64>::done(key);
}

// Applies the same filter as lockedEntry but takes no lock, since it only loads the form. Keep the
// two filters alike, or the form could load a row that saving and deleting do not recognise.
std::optional<CashEntry> readCashEntry(const QSqlDatabase &db, qint64 key) {
    db::Rows rows = db::exec(db,
                             QStringLiteral("SELECT KAYIT_NO, HESADI, Tarih, Saat, Detay, "
                                            "Q_odemetipi, Borc, Alacak, AHESAP, AADI, AGRUP, "
                                            "DOVIZ_ID FROM Q_kasa_detay WHERE KAYIT_NO = :k AND "
                                            "CARIHESAP_ID IS NULL AND DOVIZ_ID IS NULL"),
                             {{QStringLiteral("k"), key}});
    if (!rows.next())
        return std::nullopt;
    const CashRow row = rowOf(rows);
    // The kind is not stored; it is worked out from the side that holds the money.
    return entryOf(row, kindOf(row));
}

CashEntry entryOf(const CashRow &row, EntryKind kind) {
    CashEntry e;
    // Makes a later save an edit: saveCashEntry deletes the pair of this key before it inserts the
    // new one.
    e.replaces = row.key;
    e.desk = row.desk;
    // The name is carried, not the code, because saving finds the account by its name again.
    e.account = row.accountName;
    e.type = row.type;
    e.date = row.date;
    // Text that cannot be read gives an invalid time, which saveCashEntry replaces with the
    // current one.
    e.time = readTimeText(row.time).value_or(QTime());
    e.kind = kind;
    // The kind must match the row: for a receipt of 50, asking for a payment would load the debit
    // side, which is 0.
    e.amount = kind == EntryKind::Receipt ? row.credit : row.debit;
    e.note = row.detail;
    return e;
}

// Only builds the question. deleteCashEntry does not ask, so the caller has to show this and act
// on the answer.
Refusal deleteQuestion() {
    Refusal r = attention(QStringLiteral("D I K K A T"),
                          QStringLiteral("Seçili Kasa Hareketi Silinsinmi ?"));
    r.buttons = {QStringLiteral("Evet"), QStringLiteral("Hayır")};
    return r;
}

// Locks and reads the row, writes the audit row from what was read, then deletes the pair. The
// audit texts need the desk, account and amount, so the row must be read before it goes.
bool deleteCashEntry(const QSqlDatabase &db, qint64 key, const QString &operatorName,
                     const QDateTime &now) {
    db::Transaction transaction(db);
    const std::optional<CashRow> row = lockedEntry(db, key);
    if (!row)
        return false;
    const EntryKind kind = kindOf(*row);
    // Counterpart of fit() for the audit table, whose columns are looked up under Q_bugs.
    const auto bug = [](const char *column, const QString &text) {
        return schema::fitted(QStringLiteral("Q_bugs"), QLatin1String(column), text);
    };
    // The audit row is part of the deletion: one that cannot be written keeps the pair.
    db::exec(db,
             QStringLiteral("INSERT INTO Q_bugs (GUN, ZAMAN, sebep, username, total, URUN_ADI) "
                            "VALUES (:gun, :zaman, :sebep, :user, :total, :urun)"),
             {{QStringLiteral("gun"), db::dateTimeText(row->date)},
              {QStringLiteral("zaman"), timeText(now.time())},
              {QStringLiteral("sebep"), bug("sebep", row->desk + QStringLiteral(" DAN Silindi"))},
              {QStringLiteral("user"), bug("username", operatorName)},
              {QStringLiteral("total"),
               (kind == EntryKind::Receipt ? row->credit : row->debit).toVariant()},
              {QStringLiteral("urun"),
               bug("URUN_ADI", row->accountName + QStringLiteral("  ") + kindText(kind))}});
    deletePair(db, key);
    transaction.commit();
    return true;
}

// With "12.5" entered, another "." returns "12.5" unchanged; other keys go on to keypadPress with
// the length limit.
QString amountKey(const QString &entry, const QString &key, int maxLength) {
    if (key == QLatin1String(".") && entry.contains(QLatin1Char('.')))
        return entry;
    KeypadRules rules;
    rules.maxLength = maxLength;
    return keypadPress(entry, key, rules);
}

// ---- Expenses -------------------------------------------------------------------------------

Outcome<qint64> saveExpense(const QSqlDatabase &db, const Expense &expense, const QDateTime &now) {
    // The order of the tests picks the answer: place and amount both missing gives the first
    // message, an amount that is empty or 0 gives the second. A blank place with an amount of 0
    // therefore gets the second, because the amount is present.
    const bool noPlace = expense.place.trimmed().isEmpty();
    if (noPlace && !expense.amount)
        return Outcome<qint64>::refused(
            attention(QStringLiteral("D I K K A T"), QStringLiteral("Eksiksiz Bilgi Girişi Yapınız ")));
    if (!expense.amount || expense.amount->isZero())
        return Outcome<qint64>::refused(
            attention(QStringLiteral("D I K K A T"), QStringLiteral("Tutar Sıfır ve Boş Olamaz")));
    // The empty outcome carries neither a key nor a refusal; callers must expect this third
    // result.
    if (noPlace)
        return {};
    if (std::optional<Refusal> range =
            figureRefusal(Figure::Amount, *expense.amount, QStringLiteral("Tutar")))
        return Outcome<qint64>::refused(*range);
    db::Transaction transaction(db);
    const QString note = expense.note.trimmed().isEmpty() ? QStringLiteral("POS ODEME") : expense.note;
    // The 1 in CARIHESAP_ID makes the row an expense; the filters here test only whether it is
    // null, so the 0 that saveExpenseLine writes serves equally. Alacak is left out, which is why
    // the sums wrap it in coalesce. No account movement is written, as AADI holds the place of the
    // expense and not a customer account.
    const qint64 key = db::insertReturningKey(
        db,
        QStringLiteral("INSERT INTO Q_kasa_detay (CARIHESAP_ID, HESADI, Saat, Tarih, Detay, "
                       "Q_odemetipi, Borc, AADI) VALUES (1, :desk, :saat, :tarih, :detay, "
                       "'NAKIT', :borc, :aadi)"),
        QStringLiteral("KAYIT_NO"),
        {{QStringLiteral("desk"), fit("HESADI", expense.desk)},
         {QStringLiteral("saat"), timeText(now.time())},
         {QStringLiteral("tarih"), db::dateTimeText(now.date())},
         {QStringLiteral("detay"), fit("Detay", note)},
         {QStringLiteral("borc"), expense.amount->toVariant()},
         {QStringLiteral("aadi"), fit("AADI", expense.place)}});
    transaction.commit();
    return Outcome<qint64>::done(key);
}

std::optional<qint64> saveExpenseLine(const QSqlDatabase &db, qint64 key, const ExpenseLine &line,
                                      const QDateTime &now) {
    if (line.type.trimmed().isEmpty() || !line.amount || line.place.trimmed().isEmpty())
        return std::nullopt;
    // The refusal is only tested for, not shown, so its field label can stay empty. The caller
    // gets the same empty result as for a missing field.
    if (figureRefusal(Figure::Amount, *line.amount, QString()))
        return std::nullopt;
    // Shared by insert and update. Desk and time are added for the insert only, so rewriting a
    // line keeps the desk and the Saat it was first saved with.
    const db::Binds values{
        {QStringLiteral("tarih"), db::dateTimeText(line.date.isValid() ? line.date : now.date())},
        {QStringLiteral("detay"), schema::fitted(Cash, QStringLiteral("Detay"), line.note.left(49))},
        {QStringLiteral("aadi"), fit("AADI", line.place)},
        {QStringLiteral("tip"), fit("Q_odemetipi", line.type)},
        {QStringLiteral("borc"), line.amount->toVariant()}};
    db::Transaction transaction(db);
    if (key != 0) {
        db::Binds binds = values;
        binds.insert(QStringLiteral("k"), key);
        // The CARIHESAP_ID test keeps a receipt, payment or handover key from being overwritten as
        // an expense; no row is then affected and the result is empty.
        const bool changed =
            db::exec(db,
                     QStringLiteral("UPDATE Q_kasa_detay SET Tarih = :tarih, Detay = :detay, "
                                    "AADI = :aadi, Q_odemetipi = :tip, Borc = :borc WHERE "
                                    "KAYIT_NO = :k AND CARIHESAP_ID IS NOT NULL"),
                     binds)
                .numRowsAffected() > 0;
        transaction.commit();
        return changed ? std::optional<qint64>(key) : std::nullopt;
    }
    db::Binds binds = values;
    binds.insert(QStringLiteral("desk"), fit("HESADI", line.desk));
    binds.insert(QStringLiteral("saat"), timeText(now.time()));
    // The 0 in CARIHESAP_ID is not null, so the row counts as an expense and updates and deletes
    // will find it.
    const qint64 added = db::insertReturningKey(
        db,
        QStringLiteral("INSERT INTO Q_kasa_detay (CARIHESAP_ID, HESADI, Saat, Tarih, Detay, "
                       "Q_odemetipi, Borc, Alacak, AADI) VALUES (0, :desk, :saat, :tarih, :detay, "
                       ":tip, :borc, 0, :aadi)"),
        QStringLiteral("KAYIT_NO"), binds);
    transaction.commit();
    return added;
}

// One statement is enough, since an expense has no account movement to remove. The null test
// leaves receipts, payments and handovers alone, and the result is then false.
bool deleteExpense(const QSqlDatabase &db, qint64 key) {
    db::Transaction transaction(db);
    const bool removed =
        db::exec(db,
                 QStringLiteral("DELETE FROM Q_kasa_detay WHERE KAYIT_NO = :k AND CARIHESAP_ID IS "
                                "NOT NULL"),
                 {{QStringLiteral("k"), key}})
            .numRowsAffected() > 0;
    transaction.commit();
    return removed;
}

// ---- What the list shows ----------------------------------------------------------------------

QList<CashRow> deskRows(const QSqlDatabase &db, RowKind kind, const QString &desk,
                        std::optional<QDate> day) {
    // One whole statement per tab, with and without its day.
    struct Statements {
        const char *ofDay;
        const char *everyDay;
    };
    // Indexed by the value of RowKind, so the order must stay Receipts, Payments, Expenses; a new
    // kind needs its pair at the same position. coalesce makes a null side count as 0, and a row
    // with both sides 0 shows under receipts and under payments. DOVIZ_ID is read but not filtered
    // on, so handover rows can appear too, marked by CashRow::handover.
    static const Statements statements[] = {
        {"SELECT KAYIT_NO, HESADI, Tarih, Saat, Detay, Q_odemetipi, Borc, Alacak, AHESAP, AADI, "
         "AGRUP, DOVIZ_ID FROM Q_kasa_detay WHERE coalesce(Borc, 0) = 0 AND CARIHESAP_ID IS NULL "
         "AND HESADI = :desk AND Tarih >= :from AND Tarih < :to ORDER BY KAYIT_NO",
         "SELECT KAYIT_NO, HESADI, Tarih, Saat, Detay, Q_odemetipi, Borc, Alacak, AHESAP, AADI, "
         "AGRUP, DOVIZ_ID FROM Q_kasa_detay WHERE coalesce(Borc, 0) = 0 AND CARIHESAP_ID IS NULL "
         "AND HESADI = :desk ORDER BY KAYIT_NO"},
        {"SELECT KAYIT_NO, HESADI, Tarih, Saat, Detay, Q_odemetipi, Borc, Alacak, AHESAP, AADI, "
         "AGRUP, DOVIZ_ID FROM Q_kasa_detay WHERE coalesce(Alacak, 0) = 0 AND CARIHESAP_ID IS "
         "NULL AND HESADI = :desk AND Tarih >= :from AND Tarih < :to ORDER BY KAYIT_NO",
         "SELECT KAYIT_NO, HESADI, Tarih, Saat, Detay, Q_odemetipi, Borc, Alacak, AHESAP, AADI, "
         "AGRUP, DOVIZ_ID FROM Q_kasa_detay WHERE coalesce(Alacak, 0) = 0 AND CARIHESAP_ID IS "
         "NULL AND HESADI = :desk ORDER BY KAYIT_NO"},
        {"SELECT KAYIT_NO, HESADI, Tarih, Saat, Detay, Q_odemetipi, Borc, Alacak, AHESAP, AADI, "
         "AGRUP, DOVIZ_ID FROM Q_kasa_detay WHERE CARIHESAP_ID IS NOT NULL AND HESADI = :desk "
         "AND Tarih >= :from AND Tarih < :to ORDER BY KAYIT_NO",
         "SELECT KAYIT_NO, HESADI, Tarih, Saat, Detay, Q_odemetipi, Borc, Alacak, AHESAP, AADI, "
         "AGRUP, DOVIZ_ID FROM Q_kasa_detay WHERE CARIHESAP_ID IS NOT NULL AND HESADI = :desk "
         "ORDER BY KAYIT_NO"},
    };
    const Statements &of = statements[int(kind)];
    // The from and to values are bound only with a day, matching the statement chosen below, as
    // the other one has no such placeholders.
    db::Binds binds = day ? dayBinds(*day) : db::Binds{};
    binds.insert(QStringLiteral("desk"), desk);
    return readRows(db::exec(db, QString::fromUtf8(day ? of.ofDay : of.everyDay), binds));
}

// Filters on neither desk nor kind, so expenses and handovers come along with the entries.
QList<CashRow> allRows(const QSqlDatabase &db, std::optional<QDate> day) {
    if (!day)
        return readRows(db::exec(
            db, QStringLiteral("SELECT KAYIT_NO, HESADI, Tarih, Saat, Detay, Q_odemetipi, Borc, "
                               "Alacak, AHESAP, AADI, AGRUP, DOVIZ_ID FROM Q_kasa_detay ORDER BY "
                               "KAYIT_NO")));
    return readRows(db::exec(
        db,
        QStringLiteral("SELECT KAYIT_NO, HESADI, Tarih, Saat, Detay, Q_odemetipi, Borc, Alacak, "
                       "AHESAP, AADI, AGRUP, DOVIZ_ID FROM Q_kasa_detay WHERE Tarih >= :from AND "
                       "Tarih < :to ORDER BY KAYIT_NO"),
        dayBinds(*day)));
}

// Reads Q_Masraf_graf instead of the cash table, so that source has to offer the same twelve
// columns for rowOf.
QList<CashRow> expensesOf(const QSqlDatabase &db, const QString &desk, QDate day) {
    db::Binds binds = dayBinds(day);
    binds.insert(QStringLiteral("kasi"), desk);
    return readRows(db::exec(db,
                             QStringLiteral("SELECT KAYIT_NO, HESADI, Tarih, Saat, Detay, "
                                            "Q_odemetipi, Borc, Alacak, AHESAP, AADI, AGRUP, "
                                            "DOVIZ_ID FROM Q_Masraf_graf WHERE Tarih >= :from "
                                            "AND Tarih < :to AND HESADI = :kasi ORDER BY "
                                            "KAYIT_NO"),
                             binds));
}

// KASA_ID settles the order of desks that share a name.
QList<Desk> desks(const QSqlDatabase &db) {
    db::Rows rows = db::exec(
        db, QStringLiteral("SELECT KASAADI, KASANO, ACIKLAMA FROM Q_Kasa ORDER BY KASAADI, KASA_ID"));
    QList<Desk> list;
    while (rows.next())
        list << Desk{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()};
    return list;
}

// Sums rows of all kinds, expenses and handovers included. coalesce sits inside the sum because a
// group with nothing but null money would otherwise sum to null.
QList<Balance> deskBalances(const QSqlDatabase &db) {
    return readBalances(
        db::exec(db, QStringLiteral("SELECT HESADI, Q_odemetipi, sum(coalesce(Borc, 0)), "
                                    "sum(coalesce(Alacak, 0)) FROM Q_kasa_detay GROUP BY HESADI, "
                                    "Q_odemetipi ORDER BY HESADI, Q_odemetipi")),
        true, false);
}

// Both flags are true because the query selects the desk and the date ahead of the type.
QList<Balance> dailyBalances(const QSqlDatabase &db, QDate day) {
    return readBalances(
        db::exec(db,
                 QStringLiteral("SELECT HESADI, Tarih, Q_odemetipi, sum(coalesce(Borc, 0)), "
                                "sum(coalesce(Alacak, 0)) FROM Q_kasa_detay WHERE Tarih >= :from "
                                "AND Tarih < :to GROUP BY HESADI, Tarih, Q_odemetipi ORDER BY "
                                "HESADI, Tarih, Q_odemetipi"),
                 dayBinds(day)),
        true, true);
}

// Groups without the desk, so the first flag is false and Balance::desk stays empty.
QList<Balance> balancesByDate(const QSqlDatabase &db) {
    return readBalances(
        db::exec(db, QStringLiteral("SELECT Tarih, Q_odemetipi, sum(coalesce(Borc, 0)), "
                                    "sum(coalesce(Alacak, 0)) FROM Q_kasa_detay GROUP BY Tarih, "
                                    "Q_odemetipi ORDER BY Tarih, Q_odemetipi")),
        false, true);
}

// SIRA sets the order; auto_no decides between types with the same SIRA.
QStringList paymentTypes(const QSqlDatabase &db) {
    db::Rows rows = db::exec(
        db, QStringLiteral("SELECT odemetipi FROM Q_odemetipi ORDER BY SIRA, auto_no"));
    QStringList list;
    while (rows.next())
        list << rows.value(0).toString();
    return list;
}

QStringList expensePlaces(const QSqlDatabase &db) {
    db::Rows rows = db::exec(
        db, QStringLiteral("SELECT MASRAFYERI FROM Q_masraflar ORDER BY MASRAFYERI, M_ID"));
    QStringList list;
    while (rows.next())
        list << rows.value(0).toString();
    return list;
}

// HESADI is the account's name in Q_Customer, but the desk in Q_kasa_detay. Accounts with the same
// name are all listed, told apart by group and code.
QList<AccountChoice> accountChoices(const QSqlDatabase &db) {
    db::Rows rows = db::exec(
        db, QStringLiteral("SELECT HESADI, Grup, HESNO FROM Q_Customer ORDER BY HESADI, "
                           "CARIHESAP_ID"));
    QList<AccountChoice> list;
    while (rows.next())
        list << AccountChoice{rows.value(0).toString(), rows.value(1).toString(),
                              rows.value(2).toString()};
    return list;
}

// On an empty table max() still returns one row, holding null, which converts to 0. The key may
// belong to an expense or a handover as well as to an entry.
qint64 newestCashKey(const QSqlDatabase &db) {
    return db::scalar(db, QStringLiteral("SELECT max(KAYIT_NO) FROM Q_kasa_detay")).toLongLong();
}

} // namespace kavrano::cash
