// "Oda Kredi": the table's bill charged to a hotel guest's room instead of being paid.
//
// The hotel software owns the folio tables; this program only reads them and appends the
// charge. A room is named by the text the room grid shows, so its decoration (blanks, the
// leading "_") is taken off before it is looked up.
//
// Which stay is charged: a stay is open while its room stands in the hotel's rack
// (Q_Tekvo_Rack, odano); the charge goes to that room's latest folio, the folioex row of the
// room with the highest auto_folex. A room outside the rack, or one without a folio, is
// refused with "Tanımlı Oda Bulunamadı ": an old folio of a guest who left is never charged.
//
// The charge runs through the pay flow (PayKind::RoomCharge in pay_flow.h): the claim locks
// the table, checks the bill is the one shown and finds the stay; there is no fiscal register
// exchange, no cash-desk row and no closing receipt. The posting writes, in one transaction,
// the folio row and the reservation's new totals, the account movement, the closed bill, the
// stock rows, and clears the table.
#pragma once

#include "payment/pay_flow.h"

namespace kavrano::payment {

// The room of an account text: trimmed, without the leading "_" of the room grid.
QString roomOf(const QString &accountText);

// The open stay of a room, and the reservation's totals so far.
struct RoomStay {
    qint64 folio = 0;    // auto_folex of the latest folio
    QString room;        // odano
    Decimal reservation; // rezno
    QString guest;       // musteriadi
    Decimal charged;     // topborc of the reservation's latest folioextra row; 0 when none
    Decimal paid;        // topalacak of the folio; 0 when empty
};

// The stay of `room` (undecorated), nullopt when it has none. With `lock`, the folio row stays
// locked until the transaction ends, so that two charges to one room add up. Throws db::Error.
std::optional<RoomStay> findStay(const QSqlDatabase &db, const QString &room, bool lock = false);

// "Tanımlı Oda Bulunamadı " (information).
Refusal roomNotFound();
// "Odayı Krediye Atmak istiyor musunuz ?" with "Evet" (button 0) and "Hayır".
Refusal roomChargeQuestion();

// The folio rows of a charge of `amount` for bill `billNumber`: the new folioextra row and the
// reservation's rows brought to the new totals (topborc = charged + amount, kalan = that less
// paid). Inside the caller's transaction; throws db::Error.
void writeFolioCharge(const QSqlDatabase &db, const RoomStay &stay, const Decimal &billNumber,
                      const Decimal &amount, const QDate &date, const QString &cashier,
                      const QString &hall);

// The charge to the session's table, the question answered beforehand by `questions`.
Outcome<Settled> roomCharge(const Session &session, const Settlement &settlement,
                            const QString &room, PayQuestions &questions);

} // namespace kavrano::payment
