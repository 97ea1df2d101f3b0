/*
 * Records a transfer of money between two cash desks as two mirrored rows of Q_kasa_detay, and
 * reads or deletes it again by the number they share in DOVIZ_ID. Saving checks the entry first,
 * then writes the receiving row, takes the number from that row's key and writes the giving row
 * with desks and amounts swapped. Reading starts from either row and turns it back into the same
 * pair of desks. The two list functions supply the desks and payment types to choose from.
 */
#include "cash/cash_handover.h"

#include "common/database.h"
#include "common/figure_range.h"

namespace kavrano::cash {

namespace {

const QString Title = QStringLiteral("D I K K A T ...");

Refusal refusal(const QString &text) {
    return Refusal{Title, QString(), text, QString(), {QStringLiteral("Tamam")}};
}

// The rows written by hand carry no account (CARIHESAP_ID null), so they list with the
// receipts and payments of their desks.
const QString InsertRow = QStringLiteral(
    "INSERT INTO Q_kasa_detay (DOVIZ_ID, HESADI, Saat, Tarih, Detay, Q_odemetipi, Borc, Alacak, "
    "AADI) VALUES (:number, :desk, :time, :date, :note, :type, :out, :in, :other)");

} // namespace

// The checks run before the transaction opens, so a refused entry leaves the table untouched.
// Their order decides which message is shown when several things are wrong: missing fields, then
// equal desks, then the amount's range.
Outcome<SavedHandover> saveHandover(const QSqlDatabase &db, const HandoverEntry &entry,
                                    const QDateTime &now) {
    const QString note = entry.note.isEmpty() ? QStringLiteral("Kasa Devir") : entry.note;
    // The form starts its amount at "0": left so, nothing was entered.
    if (entry.toDesk.isEmpty() || entry.fromDesk.isEmpty() || !entry.amount ||
        entry.amount->isZero())
        return Outcome<SavedHandover>::refused(
            refusal(QStringLiteral("Gerekli Alanları Boş Bırakmayınız !!!")));
    if (entry.toDesk == entry.fromDesk)
        return Outcome<SavedHandover>::refused(refusal(QStringLiteral("Her iki Kasada Aynı Olamaz")));
    if (const std::optional<Refusal> r =
            figureRefusal(Figure::Amount, *entry.amount, QStringLiteral("Tutar")))
        return Outcome<SavedHandover>::refused(*r);
    // Date and time fall back separately: an entry with a date but no time keeps its date and
    // takes the time of `now`.
    const QDate date = entry.date.isValid() ? entry.date : now.date();
    const QString time = entry.time.isEmpty() || entry.time == QLatin1String("00:00:00")
                             ? now.time().toString(QStringLiteral("HH:mm:ss"))
                             : entry.time;

    const QVariant amount = entry.amount->toVariant();
    const QVariant zero = Decimal().toVariant();
    // The binds of the receiving row: its own desk in HESADI, the giving desk in AADI, the amount
    // in Alacak and 0 in Borc. The number is a null of type qint64, because it is not known until
    // the row has a key.
    db::Binds row{{QStringLiteral("number"), QVariant(QMetaType::fromType<qint64>())},
                  {QStringLiteral("desk"), entry.toDesk},
                  {QStringLiteral("time"), time},
                  {QStringLiteral("date"), db::dateTimeText(date)},
                  {QStringLiteral("note"), note},
                  {QStringLiteral("type"), entry.type},
                  {QStringLiteral("out"), zero},
                  {QStringLiteral("in"), amount},
                  {QStringLiteral("other"), entry.fromDesk}};
    db::Transaction tx(db);
    // The money-in row's own key is the number: unique whatever other terminals insert
    // meanwhile, and the highest key plus one when nobody does.
    const qint64 number = db::insertReturningKey(db, InsertRow, QStringLiteral("KAYIT_NO"), row);
    // If the new row gets key 412, its DOVIZ_ID becomes 412 here and the second row is inserted
    // with 412 as well.
    db::exec(db, QStringLiteral("UPDATE Q_kasa_detay SET DOVIZ_ID = :number WHERE KAYIT_NO = :key"),
             {{QStringLiteral("number"), number}, {QStringLiteral("key"), number}});
    // The same binds serve the giving row, so date, time, note and type are equal in both. Moving
    // 150 from A to B gives B in 150 (other A), then A out 150 (other B).
    row[QStringLiteral("number")] = number;
    row[QStringLiteral("desk")] = entry.fromDesk;
    row[QStringLiteral("out")] = amount;
    row[QStringLiteral("in")] = zero;
    row[QStringLiteral("other")] = entry.toDesk;
    db::exec(db, InsertRow, row);
    // The one commit stands after both inserts and the update; an exception in between leaves
    // before reaching it.
    tx.commit();
    return Outcome<SavedHandover>::done({number});
}

std::optional<ShownHandover> readHandover(const QSqlDatabase &db, const QString &number,
                                          HandoverSide side) {
    bool isNumber = false;
    // Blanks around the number are accepted, while an empty text or "412a" fails the conversion
    // and ends the call without a query.
    const qint64 n = number.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    // A receipt row takes nothing out, a payment row brings nothing in.
    db::Rows q = db::exec(
        db,
        side == HandoverSide::MoneyIn
            ? QStringLiteral("SELECT DOVIZ_ID, HESADI, AADI, Q_odemetipi, Tarih, Saat, Alacak, "
                             "Borc, Detay FROM Q_kasa_detay WHERE DOVIZ_ID = :n AND Borc = 0 "
                             "ORDER BY KAYIT_NO")
            : QStringLiteral("SELECT DOVIZ_ID, HESADI, AADI, Q_odemetipi, Tarih, Saat, Alacak, "
                             "Borc, Detay FROM Q_kasa_detay WHERE DOVIZ_ID = :n AND Alacak = 0 "
                             "ORDER BY KAYIT_NO"),
        {{QStringLiteral("n"), n}});
    if (!q.next())
        return std::nullopt;
    ShownHandover h;
    h.number = QString::number(q.value(0).toLongLong());
    const QString desk = q.value(1).toString();
    const QString other = q.value(2).toString();
    // HESADI is the desk of the row itself and AADI the opposite one, so their meaning turns with
    // the side. For A to B, the receipt row holds B/A and the payment row A/B; both come out as
    // from A, to B.
    h.toDesk = side == HandoverSide::MoneyIn ? desk : other;
    h.fromDesk = side == HandoverSide::MoneyIn ? other : desk;
    h.type = q.value(3).toString();
    h.date = db::readDateTime(q.value(4)).date();
    h.time = q.value(5).toString();
    const Decimal in = Decimal::fromVariantOr(q.value(6));
    // The amount is in whichever column is not 0: Alacak on the receipt row, Borc on the payment
    // row.
    h.amount = in.isZero() ? Decimal::fromVariantOr(q.value(7)) : in;
    h.note = q.value(8).toString();
    return h;
}

// One DELETE reaches both rows through their common DOVIZ_ID, so a complete handover counts 2.
int deleteHandover(const QSqlDatabase &db, const QString &number) {
    bool isNumber = false;
    const qint64 n = number.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return 0;
    db::Transaction tx(db);
    const int deleted =
        db::exec(db, QStringLiteral("DELETE FROM Q_kasa_detay WHERE DOVIZ_ID = :n"),
                 {{QStringLiteral("n"), n}})
            .numRowsAffected();
    tx.commit();
    return deleted;
}

Refusal deleteHandoverQuestion() {
    return Refusal{QStringLiteral("D I K K A T !!!"), QString(), QStringLiteral("Kayıt Silinsinmi ?"),
                   QString(), {QStringLiteral("Evet"), QStringLiteral("Hayır")}};
}

QStringList handoverDesks(const QSqlDatabase &db) {
    QStringList desks;
    db::Rows q = db::exec(db, QStringLiteral("SELECT KASAADI, KASANO FROM Q_Kasa ORDER BY KASAADI"));
    while (q.next())
        desks << q.value(0).toString();
    return desks;
}

// Listed in the order of auto_no, not alphabetically like the desks.
QStringList handoverPaymentTypes(const QSqlDatabase &db) {
    QStringList types;
    db::Rows q = db::exec(db, QStringLiteral("SELECT odemetipi FROM Q_odemetipi ORDER BY auto_no"));
    while (q.next())
        types << q.value(0).toString();
    return types;
}

} // namespace kavrano::cash
