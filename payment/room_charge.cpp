/*
 * Finds the hotel stay behind a room number and writes a table's bill to its folio. `findStay`
 * reads the stay with its running totals, and `writeFolioCharge` works out the new totals from
 * that copy, not from the database. The stay must therefore be read with the lock, in the
 * transaction that writes the charge; otherwise two tables charged to one room could overwrite
 * each other's totals. `roomCharge` only builds the request and leaves the order of steps to
 * `pay`.
 */
#include "payment/room_charge.h"

#include "common/database.h"
#include "common/sql_dialect.h"
#include "schema/row_batch.h"

namespace kavrano::payment {

using schema::fitted;

// " __101 " and "_ 101" both give "101"; the second trim removes blanks that stood behind the
// underscores. A text of underscores alone gives an empty room, which `findStay` answers with no
// stay.
QString roomOf(const QString &accountText) {
    QString room = accountText.trimmed();
    while (room.startsWith(QLatin1Char('_')))
        room.remove(0, 1);
    return room.trimmed();
}

// The room must be in `Q_Tekvo_Rack` and have a folio; the folio with the highest `auto_folex`
// counts. `room` must already be trimmed, because the query trims only the column.
std::optional<RoomStay> findStay(const QSqlDatabase &db, const QString &room, bool lock) {
    if (room.isEmpty())
        return std::nullopt;
    // The hotel software may pad the room numbers it writes.
    const db::Binds byRoom{{QStringLiteral("r"), room}};
    if (!db::scalar(db, QStringLiteral("SELECT 1 FROM Q_Tekvo_Rack WHERE TRIM(odano) = :r"), byRoom)
             .isValid())
        return std::nullopt;
    // The lock is taken before the charges are read below, so a second charge that also locks
    // waits here first.
    db::Rows folio = db::exec(db,
                              QStringLiteral("SELECT auto_folex, odano, rezno, musteriadi, "
                                             "topalacak FROM folioex WHERE TRIM(odano) = :r "
                                             "ORDER BY auto_folex DESC LIMIT 1") +
                                  (lock ? db::lockClause(db) : QString()),
                              byRoom);
    if (!folio.next())
        return std::nullopt;
    RoomStay stay;
    stay.folio = folio.value(0).toLongLong();
    // Kept as stored, padding included, and written back to the folio in that form.
    stay.room = folio.value(1).toString();
    stay.reservation = Decimal::fromVariantOr(folio.value(2));
    stay.guest = folio.value(3).toString();
    stay.paid = Decimal::fromVariantOr(folio.value(4));
    // The newest row is enough, since `writeFolioCharge` puts the same total on all rows of the
    // reservation.
    stay.charged = Decimal::fromVariantOr(
        db::scalar(db,
                   QStringLiteral("SELECT topborc FROM folioextra WHERE rezno = :z ORDER BY "
                                  "auto_no DESC LIMIT 1"),
                   {{QStringLiteral("z"), stay.reservation.toVariant()}}));
    return stay;
}

Refusal roomNotFound() {
    return {QString(),
            QString(),
            QStringLiteral("Tanımlı Oda Bulunamadı "),
            QString(),
            {QStringLiteral("Tamam")}};
}

// "Evet" must stay first: button 0 is the one that counts as yes.
Refusal roomChargeQuestion() {
    return {QString(),
            QString(),
            QStringLiteral("Odayı Krediye Atmak istiyor musunuz ?"),
            QString(),
            {QStringLiteral("Evet"), QStringLiteral("Hayır")}};
}

void writeFolioCharge(const QSqlDatabase &db, const RoomStay &stay, const Decimal &billNumber,
                      const Decimal &amount, const QDate &date, const QString &cashier,
                      const QString &hall) {
    // With 300 charged so far, 100 paid and a bill of 120, the total becomes 420 and 320 stays
    // open. The new row carries 120 as its own `borc`, beside these running totals.
    const Decimal total = stay.charged + amount;
    const Decimal open = total - stay.paid;
    const QString table = QStringLiteral("folioextra");
    db::insertRow(
        db, table,
        {{QStringLiteral("detay"), fitted(table, QStringLiteral("detay"), billNumber.plainText())},
         {QStringLiteral("rezno"), stay.reservation.toVariant()},
         {QStringLiteral("borc"), amount.toVariant()},
         {QStringLiteral("alacak"), Decimal().toVariant()},
         {QStringLiteral("kalan"), open.toVariant()},
         {QStringLiteral("odano"), stay.room},
         {QStringLiteral("musteriadi"), stay.guest},
         {QStringLiteral("tar"), db::dateTimeText(date)},
         {QStringLiteral("emp"), fitted(table, QStringLiteral("emp"), cashier)},
         {QStringLiteral("ack"), fitted(table, QStringLiteral("ack"), hall)},
         {QStringLiteral("topborc"), total.toVariant()},
         {QStringLiteral("topalacak"), stay.paid.toVariant()}});
    // The hotel reads the reservation's totals from any of its rows.
    db::exec(db,
             QStringLiteral("UPDATE folioextra SET topborc = :t, topalacak = :p, kalan = :k "
                            "WHERE rezno = :z"),
             {{QStringLiteral("t"), total.toVariant()},
              {QStringLiteral("p"), stay.paid.toVariant()},
              {QStringLiteral("k"), open.toVariant()},
              {QStringLiteral("z"), stay.reservation.toVariant()}});
}

Outcome<Settled> roomCharge(const Session &session, const Settlement &settlement,
                            const QString &room, PayQuestions &questions) {
    PayRequest request;
    request.kind = PayKind::RoomCharge;
    request.settlement = settlement;
    request.room = room;
    return pay(session, request, questions);
}

} // namespace kavrano::payment
