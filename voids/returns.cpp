/*
 * Takes back some or all of an order line that has gone to the kitchen, and cancels the table if
 * that leaves nothing on it. iade checks the line and asks its questions without holding a lock,
 * then locks the table header and reads the line again, going on only if it is unchanged. Totals,
 * line, kitchen ticket, register mirror, audit row and portion count are then written in one
 * transaction. cancelAfterReturn is a second, separate transaction on the same pattern of ask,
 * lock and compare, meant for a return that reported offerCancel. Stops come back as values,
 * marked as shown or quiet for the caller.
 */
#include "voids/returns.h"

#include "billing/bill_totals.h"
#include "common/database.h"
#include "common/hall_settings.h"
#include "sales/order_entry.h"
#include "sales/table_header.h"
#include "voids/audit_log.h"
#include "voids/authorisation.h"

#include <utility>

namespace kavrano::voids {

namespace {

// The single button means there is nothing to choose; the caller only shows the text.
Refusal attention(const QString &instruction, const QString &content, const QString &details) {
    return {
        QStringLiteral("D I K K A T"), instruction, content, details, {QStringLiteral("Tamam")}};
}

Refusal notice(const QString &text) {
    return attention(QString(), text, QString());
}

// Such a line has to be deleted instead, and the text sends the operator there: the kitchen has
// nothing to be told about it.
Refusal unsentLine() {
    return attention(QStringLiteral("Silinmesi Gereken Ürün iade Olamaz"),
                     QStringLiteral("Gönderilmemiş iade olamaz"),
                     QStringLiteral("Seçili Kayıt Gönderilmemiş Silme işlemi Yapınız"));
}

// For a quantity above what the line holds; returning exactly all of it is allowed.
Refusal tooMany() {
    return attention(QStringLiteral("Girilen Miktar Hatalı"),
                     QStringLiteral("Girilenden Fazla Miktar Silinemez"),
                     QStringLiteral("Miktarı Kontrol Ediniz"));
}

// Used when the line read under the lock differs from the one the questions were about.
Refusal lineChanged() {
    return notice(QStringLiteral("Ürün başka bir terminalde değişti; iade yapılmadı"));
}

// The counterpart for the cancel: the return itself is already committed by then and stays.
Refusal tableChanged() {
    return notice(QStringLiteral("Masa başka bir terminalde değişti; masa iptal edilmedi"));
}

// A stop the screen opens a dialog for; the last field is the quiet flag.
ReturnResult shown(Refusal refusal) {
    return {std::nullopt, std::move(refusal), false};
}

// The stops the screen makes without a word; the command line still says why.
ReturnResult quiet(const QString &text) {
    // Carries its text like any other refusal, but the flag keeps btnIadeClick from opening a
    // dialog.
    return {std::nullopt, notice(text), true};
}

// A remainder this close to 0 is 0: a quantity read back from a float column may carry a
// binary residue (5.55e-17), which must not leave a ghost line or a table that never empties.
bool nearZero(const Decimal &value) {
    // One billionth of Unit, compared strictly and by absolute value, so a residue of either sign
    // counts as 0 while a remainder of 0.001 does not. Unit has to be at least 1,000,000,000, or
    // the division would give 0 and not even an exact 0 would pass.
    static const Decimal tolerance = Decimal::fromRaw(Decimal::Unit / 1'000'000'000);
    return value.abs() < tolerance;
}

// The binds for :h and :m that nearly every statement here uses; callers add their own to the copy
// they get.
db::Binds place(const QString &hall, const QString &table) {
    return {{QStringLiteral("h"), hall}, {QStringLiteral("m"), table}};
}

// The selected line as the return reads it, before its questions and again under the lock.
struct ReturnLine {
    // Takes part in the comparison, so a line that has vanished is unequal to the one read before.
    bool found = false;
    // Kept as exact text, or invalid when the column is NULL, so neither the comparison nor the
    // later bind goes through a rounded number.
    QVariant batch; // sil
    QString code;   // ReceteKodu
    QString name;   // ReceteAdi
    QString category;
    QString department;
    Decimal price;    // bfiyat
    Decimal quantity; // adet
    Decimal total;
    Decimal cost; // mal
    // Compares every field, so a new price, quantity or cost stops the return as surely as a
    // missing line. A field added to the struct joins the check by itself.
    friend bool operator==(const ReturnLine &, const ReturnLine &) = default;
};

// Hall and table are part of the condition, so a line moved to another table reads as not found
// even though its id still exists.
ReturnLine readLine(const QSqlDatabase &db, const QString &hall, const QString &table,
                    qint64 lineId) {
    db::Binds b = place(hall, table);
    b.insert(QStringLiteral("id"), lineId);
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT sil, ReceteKodu, ReceteAdi, categori, "
                                         "department, bfiyat, adet, total, mal FROM "
                                         "Q_master_detay WHERE QD_ID = :id AND hall_name = :h "
                                         "AND masa = :m"),
                          b);
    ReturnLine l;
    if (!q.next())
        return l;
    const auto number = [&q](int column) { return Decimal::fromVariantOr(q.value(column)); };
    l.found = true;
    // NULL must stay apart from a batch numbered 0, as isUnsent takes a missing batch to mean the
    // line was sent.
    l.batch = q.isNull(0) ? QVariant() : QVariant(number(0).exactText());
    l.code = q.value(1).toString();
    l.name = q.value(2).toString();
    l.category = q.value(3).toString();
    l.department = q.value(4).toString();
    l.price = number(5);
    l.quantity = number(6);
    l.total = number(7);
    l.cost = number(8);
    return l;
}

// The line's batch still waits in the kitchen queue: it was never sent. The table's
// cancellation tickets (iade) are not new items.
bool isUnsent(const QSqlDatabase &db, const QString &hall, const QString &table,
              const ReturnLine &line) {
    // Without a batch there is nothing to look for in the queue, so the line counts as sent.
    if (!line.batch.isValid())
        return false;
    db::Binds b = place(hall, table);
    b.insert(QStringLiteral("sil"), line.batch);
    // Only the existence of a row matters: no match gives an invalid value. The cast turns the
    // batch text back into a number for the comparison.
    return db::scalar(db,
                      QStringLiteral("SELECT 1 FROM Q_master_delete WHERE hall_name = :h AND "
                                     "masa = :m AND sil = CAST(:sil AS NUMERIC) AND "
                                     "coalesce(iade, 0) = 0 LIMIT 1"),
                      b)
        .isValid();
}

// Gives the prompt to show, or 0 for none. With askReturn the hall prompts even for a single item.
// Otherwise a line of exactly 1 needs no question, while 3 has to ask how many, and so does 0.5,
// for which the assumed 1 would be too much.
int promptModeFor(const HallSettings &hall, const Decimal &lineQuantity) {
    if (hall.askReturn)
        return prompt::Return;
    return lineQuantity == Decimal(1) ? 0 : prompt::ReturnQuantity;
}

// The line after the return: gone when nothing is left of it, else its quantity, amount and
// its share of the cost lowered.
bool lowerLine(const QSqlDatabase &db, const QString &hall, const QString &table, qint64 lineId,
               const ReturnLine &line, const Decimal &quantity, const Decimal &value) {
    // The result says whether the line was deleted. Both statements name hall and table next to
    // the id, so they cannot reach a line of another table.
    db::Binds b = place(hall, table);
    b.insert(QStringLiteral("id"), lineId);
    const Decimal remaining = line.quantity - quantity;
    // Tested with the tolerance, so 0.3 less three times 0.1 from a float column ends in a deleted
    // line and not in one of a tiny quantity.
    if (nearZero(remaining)) {
        db::exec(db,
                 QStringLiteral("DELETE FROM Q_master_detay WHERE QD_ID = :id AND hall_name = :h "
                                "AND masa = :m"),
                 b);
        return true;
    }
    // The divisor cannot be 0 here: iade lets through only a quantity above 0 and not above the
    // line's own.
    const Decimal unitCost = line.cost / line.quantity;
    // With 4 items costing 10 and totalling 60 at a price of 15, returning 1 leaves quantity 3,
    // cost 7.50 and total 45. The total drops by the same value that is taken off the table, which
    // keeps the two in step.
    b.insert({{QStringLiteral("mal"), (line.cost - quantity * unitCost).toVariant()},
              {QStringLiteral("adet"), remaining.toVariant()},
              {QStringLiteral("tot"), (line.total - value).toVariant()}});
    db::exec(db,
             QStringLiteral("UPDATE Q_master_detay SET mal = :mal, adet = :adet, total = :tot "
                            "WHERE QD_ID = :id AND hall_name = :h AND masa = :m"),
             b);
    return false;
}

// The kitchen's cancellation ticket and the fiscal register's mirror of what was taken back.
// The ticket row carries no batch: the batch marks unsent items, and removing those must not
// take the ticket with them.
void queueReturn(const QSqlDatabase &db, const QString &hall, const QString &table,
                 const ReturnLine &line, const Decimal &quantity, const Decimal &value) {
    // iade = 1 is what tells a ticket from a new item: isUnsent and the clean-up in
    // cancelAfterReturn both skip rows that carry it. The quantity is stored as a positive number.
    db::insertRow(db, QStringLiteral("Q_master_delete"),
                  {{QStringLiteral("iade"), 1},
                   {QStringLiteral("hall_name"), hall},
                   {QStringLiteral("masa"), table},
                   {QStringLiteral("ReceteKodu"), line.code},
                   {QStringLiteral("ReceteAdi"), line.name},
                   {QStringLiteral("ozellik"), QStringLiteral("")},
                   {QStringLiteral("adet"), quantity.toVariant()},
                   {QStringLiteral("category"), line.category},
                   {QStringLiteral("department"), line.department}});
    // Quantity and value are positive here too. These rows go when the table is cancelled.
    db::insertRow(db, QStringLiteral("Q_master_detay_MA"),
                  {{QStringLiteral("hall_name"), hall},
                   {QStringLiteral("masa"), table},
                   {QStringLiteral("ReceteKodu"), line.code},
                   {QStringLiteral("ReceteAdi"), line.name},
                   {QStringLiteral("adet"), quantity.toVariant()},
                   {QStringLiteral("total"), value.toVariant()}});
}

// The returned portions go back to a counted product (bgnsat other than 0).
void givePortionsBack(const QSqlDatabase &db, const QString &code, const Decimal &quantity) {
    // Added inside the statement, not read and written back, so returns from two terminals both
    // count.
    db::exec(db,
             QStringLiteral("UPDATE Q_ITEMS SET bgnsat = bgnsat + CAST(:q AS NUMERIC) WHERE "
                            "KODU = :kod AND bgnsat <> 0"),
             {{QStringLiteral("q"), quantity.toVariant()}, {QStringLiteral("kod"), code}});
}

// A cancel needs an existing header, nothing left to pay and no bill number. The same test decides
// the offer in iade, then again before the question and under the lock, so the three cannot drift
// apart.
bool cancelOffered(const sales::TableHeader &header) {
    return header.found && nearZero(header.total) && header.billNumber.isZero();
}

// A picture of the table, taken before the question and again under the lock. The lists are
// compared in order, so both have to come from the same read function.
QList<std::pair<qint64, Decimal>> lineQuantities(const QSqlDatabase &db, const QString &hall,
                                                 const QString &table) {
    QList<std::pair<qint64, Decimal>> seen;
    for (const sales::TableLine &line : sales::readTableLines(db, hall, table))
        seen.append({line.id, line.quantity});
    return seen;
}

} // namespace

// Reads the first settings row of the terminal by ID_MS; without one the defaults of ReturnAsks
// apply. A NULL column reads as false and asks nothing.
ReturnAsks returnAsks(const QSqlDatabase &db, const QString &terminal) {
    db::Rows q = db::exec(db,
                          QStringLiteral("SELECT iadenot, zayi FROM Q_admin_c WHERE clnum = :t "
                                         "ORDER BY ID_MS LIMIT 1"),
                          {{QStringLiteral("t"), terminal}});
    if (!q.next())
        return {};
    return {q.value(0).toBool(), q.value(1).toBool()};
}

// Lets a caller learn which prompt iade would show for this quantity, by the same rule, with 0 for
// none.
int returnPromptMode(const QSqlDatabase &db, const QString &hall, const Decimal &lineQuantity) {
    return promptModeFor(readHallSettings(db, hall), lineQuantity);
}

// The checks run from cheap reads to questions, so the operator is not asked about a line that
// cannot be returned. All questions come before the transaction, because a lock held while someone
// types would block the other terminals.
ReturnResult iade(const Session &session, qint64 lineId, ReturnQuestions &questions,
                  const QDateTime &now) {
    const QSqlDatabase db = session.db();
    const QString hall = session.hall();
    const QString table = session.table();
    if (table.isEmpty())
        return quiet(QStringLiteral("Masa seçilmedi"));
    const ReturnLine line = readLine(db, hall, table, lineId);
    if (!line.found)
        return shown(notice(QStringLiteral("Satır bulunamadı: %1").arg(lineId)));
    // Only amounts below 0 stop here; a line that costs nothing can still be returned.
    if (line.total.isNegative())
        return quiet(QStringLiteral("Eksi tutarlı satır iade olamaz"));
    if (isUnsent(db, hall, table, line))
        return shown(unsentLine());

    const QString belowLine = QStringLiteral("Masa tutarı satır tutarından az; iade yapılmadı");
    // A line of 45 on a table totalling 30 cannot be returned, whatever part of it is meant. The
    // test is repeated under the lock, since the total may drop while the questions are open.
    if (sales::readTableHeader(db, hall, table).total < line.total)
        return quiet(belowLine);

    const HallSettings settings = readHallSettings(db, hall);
    // Stands when no prompt is due, which promptModeFor allows only for a line of exactly 1. The
    // empty user makes the audit row fall back to the acting user.
    ReturnEntry entry{Decimal(1), QString()};
    if (const int mode = promptModeFor(settings, line.quantity); mode != 0) {
        // A prompt that was not passed and a quantity of 0 or less both end the return without a
        // message.
        const std::optional<ReturnEntry> asked = questions.quantity(mode, line.quantity);
        if (!asked || asked->quantity <= Decimal(0))
            return quiet(QStringLiteral("İade yapılmadı"));
        entry = *asked;
    }
    if (entry.quantity > line.quantity)
        return shown(tooMany());
    const ReturnAsks asks = returnAsks(db, session.terminal());
    const QString note = asks.note ? questions.note({QStringLiteral("DIKKAT"),
                                                     QString(),
                                                     QStringLiteral("Iade Açıklamasını Yazınız"),
                                                     QStringLiteral("Iade Açıklamasını Yazınız"),
                                                     {QStringLiteral("Tamam")}})
                                   : QString();
    // The question is put only where the terminal's settings call for it; otherwise the answer is
    // no.
    const bool waste =
        asks.waste && questions.waste({QStringLiteral("D I K K A T"),
                                       QStringLiteral("Iade Edilen Ürün Zayi Islensin mi"),
                                       line.name,
                                       QString(),
                                       {QStringLiteral("Evet"), QStringLiteral("Hayır")}});

    // From here on the table is locked first and compared second; comparing before the lock would
    // leave a gap for another terminal to write in.
    db::Transaction tx(db);
    const Outcome<sales::TableHeader> locked = sales::lockTableHeader(db, hall, table);
    if (!locked.ok())
        return shown(*locked.refusal);
    // Holds the figures from before the return. The audit text and newTotal rely on that, though
    // the row in the database changes below.
    const sales::TableHeader &header = *locked.value;
    // What the questions were about must still be so: another terminal may have returned,
    // moved or changed the line meanwhile.
    if (readLine(db, hall, table, lineId) != line)
        return shown(lineChanged());
    if (header.total < line.total)
        return quiet(belowLine);

    ReturnDone done;
    done.quantity = entry.quantity;
    // Price times quantity, so 2 items at 12.50 take back 25. This one value goes to the table
    // totals, the line, the register mirror and the audit row.
    done.value = line.price * entry.quantity;
    done.autoPrint = settings.autoPrint;
    if (waste)
        done.wasted = sales::writeWasteOf(db, hall, line.code, entry.quantity, header.waiter, now);
    // The bill printed before no longer holds: it must be printed again.
    db::Binds flags = place(hall, table);
    flags.insert(QStringLiteral("off"), false);
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET on_odeme = 0, adisyaz = :off WHERE "
                            "hall_name = :h AND Masa = :m"),
             flags);
    // Subtracted before servis_auto runs, so the recomputation starts from the lowered totals.
    sales::addToTableTotals(db, hall, table, -done.value);
    done.lineRemoved = lowerLine(db, hall, table, lineId, line, entry.quantity, done.value);
    queueReturn(db, hall, table, line, entry.quantity, done.value);
    // The user who passed the prompt is named if there was one; the session's cashier is recorded
    // beside them.
    AuditPlace where{hall, table, entry.user.isEmpty() ? session.actingUser() : entry.user};
    where.operatorName = session.cashier();
    // The text joins the amount due before the return with the operator's note, for example
    // "Önceki Tutar: 80  soğuk".
    AuditSlots audit{QStringLiteral("Iade"),
                     line.name,
                     entry.quantity,
                     QStringLiteral("Önceki Tutar: ") + header.subtotal.plainText() +
                         QStringLiteral("  ") + note,
                     {},
                     {}};
    audit.amount = done.value;
    writeAuditRow(db, where, audit, now);
    givePortionsBack(db, line.code, entry.quantity);
    // 80 less 25 leaves 55 and is recomputed; 25 less 25, or a mere residue, is not, and the
    // totals stay as the subtraction left them.
    const Decimal newTotal = header.total - done.value;
    if (newTotal > Decimal(0) && !nearZero(newTotal))
        billing::servis_auto(db, hall, table);
    // As the recomputation left it: a cover charge, say, is no line.
    done.offerCancel = cancelOffered(sales::readTableHeader(db, hall, table));
    // Everything is kept together or not at all; the result is filled only after this.
    tx.commit();
    ReturnResult result;
    result.done = done;
    return result;
}

// Has three outcomes: cancelled, refused with a text, or an empty result when the table does not
// qualify or the operator says no. btnIadeClick uses the last to decide whether the ticket is sent
// now.
CancelResult cancelAfterReturn(const Session &session, ReturnQuestions &questions,
                               const QDateTime &now) {
    const QSqlDatabase db = session.db();
    const QString hall = session.hall();
    const QString table = session.table();
    // Checked afresh, as the return has committed and released its lock, and another terminal may
    // have added something since.
    if (table.isEmpty() || !cancelOffered(sales::readTableHeader(db, hall, table)))
        return {};
    // Taken before the question, so an item entered while the dialog is open shows up as a
    // difference later.
    const auto seen = lineQuantities(db, hall, table);
    if (!questions.cancelTable({QStringLiteral("D I K K A T"),
                                QStringLiteral("Masada hiç ürün Kalmadı Masa İptal Edilsinmi"),
                                table,
                                QString(),
                                {QStringLiteral("Evet"), QStringLiteral("Hayır")}}))
        return {};

    // Opened only after the answer, so the table is not locked while the operator decides.
    db::Transaction tx(db);
    const Outcome<sales::TableHeader> locked = sales::lockTableHeader(db, hall, table);
    if (!locked.ok())
        return {false, locked.refusal};
    // These values were read before the reset below, which lets the audit row still name the hall
    // and table.
    const sales::TableHeader &header = *locked.value;
    // What was confirmed is what goes: nothing added, billed or changed meanwhile.
    if (!cancelOffered(header) || lineQuantities(db, hall, table) != seen)
        return {false, tableChanged()};
    // The header is reset and not deleted here; the rows that hang on the table are removed next,
    // all within the same transaction.
    sales::resetTableHeader(db, hall, table);
    const db::Binds key = place(hall, table);
    // Its lines, the register's mirror of its returns, its discount grant and held courses.
    for (const QString &remove :
         {QStringLiteral("DELETE FROM Q_master_detay WHERE hall_name = :h AND masa = :m"),
          QStringLiteral("DELETE FROM Q_master_detay_MA WHERE hall_name = :h AND masa = :m"),
          QStringLiteral("DELETE FROM Q_disc_mdy WHERE hall_name = :h AND masa = :m"),
          QStringLiteral("DELETE FROM Q_mars WHERE hall_name = :h AND Masa = :m")})
        db::exec(db, remove, key);
    // New items of deleted lines must not print; the cancellation tickets stay for the
    // kitchen.
    db::exec(db,
             QStringLiteral("DELETE FROM Q_master_delete WHERE hall_name = :h AND masa = :m AND "
                            "coalesce(iade, 0) = 0"),
             key);
    // Booked on the acting user, since no prompt is passed for the cancel itself. The bill number
    // in the text is 0 at this point, as cancelOffered demands it.
    writeAuditRow(db, {hall, table, session.actingUser()},
                  {QStringLiteral("Masa Iptal--Iade"),
                   QString(),
                   {},
                   QStringLiteral("Ads: ") + header.billNumber.plainText() +
                       QStringLiteral("  Pos ") + header.hall + QStringLiteral(" Masa: ") +
                       header.table,
                   {},
                   {}},
                  now);
    tx.commit();
    // Reported as cancelled only once the commit is through.
    return {true, std::nullopt};
}

} // namespace kavrano::voids
