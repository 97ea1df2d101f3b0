/*
 * Decides what a tap on a table of the map leads to and does the smaller writes on a table:
 * opening it with its covers, changing a line's price, storing a note, charging play time. A
 * table's state is derived from its Q_master_table row and the presence of Q_master_detay lines. A
 * tap reads that state without a lock, so openTable reads it again once the header is locked. A
 * price change moves line and header totals together in one transaction. Display and charging of
 * play time share one calculation, but only oyunekle writes the result.
 */
#include "sales/table_view.h"

#include "common/hall_settings.h"

#include "sales/table_header.h"

#include "common/business_time.h"
#include "common/database.h"
#include "voids/audit_log.h"
#include "voids/authorisation.h"
#include "voids/user_check.h"

#include <algorithm>
#include <cstdlib>

namespace kavrano {

namespace {

// The names must match the :h and :m placeholders of the statements; queries that need another
// value insert it into the returned binds.
db::Binds tableBinds(const QString &hall, const QString &table) {
    return {{QStringLiteral("h"), hall}, {QStringLiteral("m"), table}};
}

// The header row with the lowest Q_ID decides if there are several for one table. Whether the
// table is open depends on its lines alone, not on totals or the waiter.
TableState readState(const QSqlDatabase &db, const QString &hall, const QString &table) {
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT waiter, CASE WHEN EXISTS (SELECT 1 FROM "
                                          "Q_master_detay d WHERE d.hall_name = t.hall_name AND "
                                          "d.masa = t.Masa) THEN 1 ELSE 0 END FROM "
                                          "Q_master_table t WHERE t.hall_name = :h AND "
                                          "t.Masa = :m ORDER BY t.Q_ID"),
                           tableBinds(hall, table));
    if (!q.next())
        return TableState::Unknown;
    // Tested before the lines, so a blocked table counts as Blocked even when it has lines.
    if (q.value(0).toString() == QLatin1String("BLOKE"))
        return TableState::Blocked;
    return q.value(1).toInt() != 0 ? TableState::Open : TableState::Free;
}

Refusal notice(const QString &content) {
    return {
        QStringLiteral("D I K K A T"), QString(), content, QString(), {QStringLiteral("Tamam")}};
}

// Whole minutes between two times of day, however they are ordered.
int minutesBetween(QTime a, QTime b) {
    return std::abs(a.secsTo(b)) / 60;
}

// Drops the milliseconds, which would otherwise count in comparisons: 00:00:00.500 is later than
// midnight, while its whole second is not.
QTime wholeSeconds(QTime t) {
    return QTime(t.hour(), t.minute(), t.second());
}

} // namespace

// The answer holds only for the moment of the query, since no lock is taken; code that writes on
// the strength of it must check again under the header lock.
TableState tableState(const QSqlDatabase &db, const QString &hall, const QString &table) {
    return readState(db, hall, table);
}

Refusal blockedTableRefusal() {
    const QString text = QStringLiteral("Blokeli Masa");
    return {QStringLiteral("D I K K A T"), text, text, text, {QStringLiteral("Tamam")}};
}

Refusal unknownTableRefusal(const QString &table) {
    return sales::unknownTable(table);
}

Refusal tableAlreadyOpenRefusal(const QString &table) {
    return notice(QStringLiteral("Masa zaten açık: %1").arg(table));
}

// Mind the two meanings of open: a table in state Open already has lines and is selected, while a
// Free one gives the click Open. An empty name is a cell without a table and is answered without a
// query.
CellClick gridClickCell(const QSqlDatabase &db, const QString &hall, const QString &table) {
    if (table.isEmpty())
        return {CellClick::NewTable, QString(), std::nullopt};
    switch (tableState(db, hall, table)) {
    case TableState::Unknown:
        return {CellClick::Refused, table, unknownTableRefusal(table)};
    case TableState::Blocked:
        return {CellClick::Refused, table, blockedTableRefusal()};
    case TableState::Open:
        return {CellClick::Select, table, std::nullopt};
    case TableState::Free:
        break;
    }
    return {CellClick::Open, table, std::nullopt};
}

CoverSettings readCoverSettings(const QSqlDatabase &db, const QString &hall) {
    const HallSettings settings = readHallSettings(db, hall);
    return {settings.askCovers, settings.coverPrice};
}

// An empty string means that no user matched the code.
QString fixedWaiterName(const QSqlDatabase &db, const QString &code) {
    const std::optional<MatchedUser> user = findUser(db, code, UserCheck{});
    return user ? user->name : QString();
}

// Hands back the opened table, or the refusal that stopped it; no refusal path reaches the commit.
// Only the cover amount and the cover count are written, while the waiter name is just passed
// through in the result.
Outcome<OpenedTable> openTable(const QSqlDatabase &db, const QString &hall, const QString &table,
                               const QString &waiterName, int covers) {
    db::Transaction tx(db);
    if (const Outcome<sales::TableHeader> locked = sales::lockTableHeader(db, hall, table);
        !locked.ok())
        return Outcome<OpenedTable>::refused(*locked.refusal);
    // Read after the lock, because another till may have opened or blocked the table since the
    // tap.
    switch (readState(db, hall, table)) {
    case TableState::Unknown:
        return Outcome<OpenedTable>::refused(unknownTableRefusal(table));
    case TableState::Blocked:
        return Outcome<OpenedTable>::refused(blockedTableRefusal());
    case TableState::Open:
        return Outcome<OpenedTable>::refused(tableAlreadyOpenRefusal(table));
    case TableState::Free:
        break;
    }
    const CoverSettings hallCovers = readCoverSettings(db, hall);
    OpenedTable opened;
    opened.table = table;
    opened.waiter = waiterName;
    // In a hall that does not ask for covers the argument is ignored and 1 is used; elsewhere 0 or
    // less is raised to 1. With a price of 5, covers of 3 give an amount of 15 where the hall asks
    // and 5 where it does not.
    opened.covers = hallCovers.askCovers ? std::max(covers, 1) : 1;
    opened.coverAmount = hallCovers.price * Decimal(opened.covers);
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET kuv_tut = :kuv, pax = :pax "
                            "WHERE Masa = :m AND hall_name = :h"),
             {{QStringLiteral("kuv"), opened.coverAmount.toVariant()},
              {QStringLiteral("pax"), opened.covers},
              {QStringLiteral("m"), table},
              {QStringLiteral("h"), hall}});
    tx.commit();
    return Outcome<OpenedTable>::done(opened);
}

// 0 means that the hall does not permit price changes, and changeLinePrice relies on this to
// refuse. Any other result is the prompt to show.
int priceChangePromptMode(const QSqlDatabase &db, const QString &hall) {
    const HallSettings settings = readHallSettings(db, hall);
    if (!settings.priceChange)
        return 0;
    return settings.priceChangeAsks ? prompt::PriceChange : prompt::NewPrice;
}

// Returns nullopt whenever nothing was changed, without saying why: no table, a price of 0 or
// less, a hall without price changes, a missing line, an unchanged price or a total that would not
// stay positive. It does not show the prompt itself.
std::optional<PriceChange> changeLinePrice(const Session &session, qint64 lineId,
                                           const Decimal &newPrice) {
    const QSqlDatabase db = session.db();
    const QString hall = session.hall();
    const QString table = session.table();
    if (table.isEmpty() || newPrice <= Decimal(0) || priceChangePromptMode(db, hall) == 0)
        return std::nullopt;

    db::Transaction tx(db);
    // The lock comes before the totals and the line are read, as the new header totals are
    // computed from these values and would overwrite a change made in between.
    const Outcome<sales::TableHeader> header = sales::lockTableHeader(db, hall, table);
    if (!header.ok())
        return std::nullopt;
    const Decimal total = header.value->total;
    const Decimal subtotal = header.value->subtotal;

    db::Binds lineBinds = tableBinds(hall, table);
    lineBinds.insert(QStringLiteral("id"), lineId);
    // Hall and table are part of the search, so an id belonging to another table finds nothing.
    // This is what lets the update below go by QD_ID alone.
    db::Rows line = db::exec(db,
                              QStringLiteral("SELECT ReceteAdi, adet, bfiyat, total FROM "
                                             "Q_master_detay WHERE QD_ID = :id AND "
                                             "hall_name = :h AND masa = :m"),
                              lineBinds);
    if (!line.next())
        return std::nullopt;
    const QString product = line.value(0).toString();
    const Decimal quantity = Decimal::fromVariantOr(line.value(1));
    const Decimal oldPrice = Decimal::fromVariantOr(line.value(2));
    const Decimal oldLineTotal = Decimal::fromVariantOr(line.value(3));
    if (newPrice == oldPrice)
        return std::nullopt;

    // The difference is taken from the stored line total, not from quantity times old price, so
    // the header moves by exactly what the line moves. For 2 pieces going from 10 to 12 with a
    // stored total of 20, the line becomes 24 and both header totals rise by 4.
    const Decimal newLineTotal = quantity * newPrice;
    PriceChange change{oldPrice, newPrice, newLineTotal - oldLineTotal, subtotal};
    const Decimal newTotal = total + change.difference;
    change.newSubtotal = subtotal + change.difference;
    // Checked before the first write. The difference can be zero despite a new price, for example
    // when the quantity is 0 and so is the stored total.
    if (newTotal <= Decimal(0) || change.newSubtotal <= Decimal(0) || change.difference.isZero())
        return std::nullopt;

    db::exec(db,
             QStringLiteral("UPDATE Q_master_detay SET bfiyat = :fiyat, total = :total "
                            "WHERE QD_ID = :id"),
             {{QStringLiteral("fiyat"), newPrice.toVariant()},
              {QStringLiteral("total"), newLineTotal.toVariant()},
              {QStringLiteral("id"), lineId}});
    // Any change after the bill was printed makes that bill invalid.
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET adisyaz = :printed, total = :total, "
                            "subtotal = :subtotal WHERE Masa = :m AND hall_name = :h"),
             {{QStringLiteral("printed"), false},
              {QStringLiteral("total"), newTotal.toVariant()},
              {QStringLiteral("subtotal"), change.newSubtotal.toVariant()},
              {QStringLiteral("m"), table},
              {QStringLiteral("h"), hall}});
    AuditSlots entry;
    entry.reason = QStringLiteral("Fiyat Değişim");
    entry.product = product + QStringLiteral(" F: ") + oldPrice.plainText();
    // The difference is written without its sign; whether the price rose or fell shows from the
    // amounts before and after it.
    entry.detail = QStringLiteral("Önceki:") + subtotal.plainText() + QStringLiteral(" Fark:") +
                   change.difference.abs().plainText() + QStringLiteral(" Yeni:") +
                   change.newSubtotal.plainText();
    // This slot carries the new price, not the number of pieces.
    entry.quantity = newPrice;
    // Comes before the commit, so an exception here leaves the price change uncommitted.
    gunluk(session, entry);
    tx.commit();
    return change;
}

// Replaces the whole note, and an empty one clears it. A table that does not exist matches no row,
// which goes unreported.
void writeTableNote(const QSqlDatabase &db, const QString &hall, const QString &table,
                    const QString &note) {
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET HESADI = :note "
                            "WHERE masa = :m AND hall_name = :h"),
             {{QStringLiteral("note"), note},
              {QStringLiteral("m"), table},
              {QStringLiteral("h"), hall}});
}

// The order matters: playTimeDisplay uses only the first rate, and oyunekle takes the first one
// whose product matches. The columns are read by position, so the select list and the reads below
// must change together.
QList<PlayTimeRate> readPlayTimeRates(const QSqlDatabase &db) {
    db::Rows q = db::exec(db, QStringLiteral("SELECT oyun, sure, fiyat, ekfiyat, herbirsure FROM "
                                             "Q_oyun ORDER BY oyun_id"));
    QList<PlayTimeRate> rates;
    while (q.next())
        rates << PlayTimeRate{q.value(0).toString(), Decimal::fromVariantOr(q.value(1)),
                              Decimal::fromVariantOr(q.value(2)),
                              Decimal::fromVariantOr(q.value(3)),
                              Decimal::fromVariantOr(q.value(4))};
    return rates;
}

// Whole minutes from start to now, where a now earlier than start is taken as the next day. Spans
// of 24 hours or more cannot be told apart from shorter ones, as only times of day come in.
int playMinutes(QTime start, QTime now) {
    start = wholeSeconds(start);
    now = wholeSeconds(now);
    // Both bounds are exclusive, so exactly 00:00:00 or 04:00:00 goes the general way below.
    const bool smallHours = now > QTime(0, 0) && now < QTime(4, 0);
    const bool evening = start > QTime(19, 0) && start < QTime(23, 59, 59);
    // An evening start read in the small hours is counted in two parts, up to 23:59 and from
    // 00:00, each cut to whole minutes: 23:00 to 01:00 gives 59 + 60 = 119.
    if (smallHours && evening)
        return minutesBetween(start, QTime(23, 59)) + minutesBetween(QTime(0, 0), now);
    int seconds = start.secsTo(now);
    // Past midnight the plain difference is negative: 18:00 to 01:00 is -17 hours, and adding a
    // day gives 7 hours, or 420 minutes.
    if (seconds < 0)
        seconds += 24 * 60 * 60;
    return seconds / 60;
}

// Time beyond the included minutes is charged in proportion, not per started step. With 60 minutes
// included for 100 and 30 for each further 15, 70 minutes cost 100 + 30 * 10 / 15 = 120. Rounding
// happens once, on the final sum.
Decimal playCharge(const PlayTimeRate &rate, int minutes) {
    const Decimal played(minutes);
    // The second condition also keeps the division below from meeting a zero; such a rate costs
    // its base price however long the play.
    if (played <= rate.includedMinutes || rate.minutesPerExtra <= Decimal(0))
        return rate.basePrice.roundHalfUp();
    return (rate.basePrice +
            rate.extraPrice * (played - rate.includedMinutes) / rate.minutesPerExtra)
        .roundHalfUp();
}

namespace {

// Gives nullopt when the stored start cannot be read as a time, so callers leave such a line out
// instead of charging it.
std::optional<PlayTime> playTimeOf(const PlayTimeRate &rate, qint64 lineId, const QString &start,
                                   QTime now) {
    const std::optional<QTime> begun = readTimeText(start);
    if (!begun)
        return std::nullopt;
    PlayTime played;
    played.lineId = lineId;
    played.start = start;
    played.elapsed = elapsedText(*begun, now);
    played.minutes = playMinutes(*begun, now);
    played.charge = playCharge(rate, played.minutes);
    return played;
}

} // namespace

// Considers only the first rate and, of the lines with its product, the one with the lowest QD_ID.
// Nothing is written, so it can be called repeatedly to refresh the display.
std::optional<PlayTime> playTimeDisplay(const QSqlDatabase &db, const QString &hall,
                                        const QString &table, QTime now) {
    const QList<PlayTimeRate> rates = readPlayTimeRates(db);
    if (rates.isEmpty())
        return std::nullopt;
    db::Binds binds = tableBinds(hall, table);
    binds.insert(QStringLiteral("oyun"), rates.first().product);
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT QD_ID, sip_time FROM Q_master_detay "
                                          "WHERE hall_name = :h AND masa = :m AND "
                                          "ReceteAdi = :oyun ORDER BY QD_ID"),
                           binds);
    if (!q.next())
        return std::nullopt;
    return playTimeOf(rates.first(), q.value(0).toLongLong(), q.value(1).toString(), now);
}

// Charges the lines whose product has a rate and returns what was charged. Each charge is computed
// afresh from the line's sip_time and replaces the previous one, so a second call does not add up.
// The totals in Q_master_table are not touched here.
QList<PlayTime> oyunekle(const QSqlDatabase &db, const QString &hall, const QString &table,
                         QTime now) {
    QList<PlayTime> charged;
    const QList<PlayTimeRate> rates = readPlayTimeRates(db);
    if (rates.isEmpty() || table.isEmpty())
        return charged;
    db::Transaction tx(db);
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT QD_ID, ReceteAdi, sip_time FROM Q_master_detay "
                                          "WHERE masa = :m AND hall_name = :h ORDER BY QD_ID"),
                           tableBinds(hall, table));
    while (q.next()) {
        const QString product = q.value(1).toString();
        const auto rate = std::find_if(rates.cbegin(), rates.cend(),
                                       [&](const PlayTimeRate &r) { return r.product == product; });
        if (rate == rates.cend())
            continue;
        if (auto played = playTimeOf(*rate, q.value(0).toLongLong(), q.value(2).toString(), now))
            charged << *played;
    }
    // Written in a second pass, after the select has been read to its end. The charge becomes the
    // line total as it stands, without regard to the line's quantity.
    for (const PlayTime &played : charged)
        db::exec(db,
                 QStringLiteral("UPDATE Q_master_detay SET ozellik = :zaman, mal = :charge, "
                                "total = :linetotal WHERE QD_ID = :id"),
                 {{QStringLiteral("zaman"), played.elapsed},
                  {QStringLiteral("charge"), played.charge.toVariant()},
                  {QStringLiteral("linetotal"), played.charge.toVariant()},
                  {QStringLiteral("id"), played.lineId}});
    tx.commit();
    return charged;
}

} // namespace kavrano
