/*
 * Lists settled bills, changes a bill's payment type, prints a copy of a bill, and deletes a bill
 * together with its bookings. The correction and the cancel follow one path: open a transaction,
 * read the settled rows under a lock, refuse when there are none, write the changes and one audit
 * row, commit. A bill can have several settled rows, one per payment type, so amounts are summed
 * over them while hall, table and account come from the row with the lowest ADS_NO. Bill, stock
 * and account rows are found by the bill number, but cash rows only by the text that cashDetail
 * builds.
 */
#include "voids/closed_bills.h"

#include "billing/bill_layouts.h"
#include "common/business_time.h"
#include "common/database.h"
#include "common/hall_settings.h"
#include "common/private_files.h"
#include "common/turkish_text.h"
#include "payment/settlement.h"
#include "schema/row_batch.h"

#include <QSet>
#include <algorithm>

namespace kavrano::voids {

using billing::field;
using schema::fitted;

namespace {

const QString Attention = QStringLiteral("D I K K A T");
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// The refusals here share this title and a single button; the questions of the cancel need two
// buttons and build their own Refusal.
Refusal message(const QString &text) {
    return {Attention, QString(), text, QString(), {QStringLiteral("Tamam")}};
}

// Bill numbers are whole: bound as integers, so that no engine compares them as text.
QVariant numberValue(const Decimal &number) {
    // Bill 120 is bound as the integer 120. The limit of 10^15 keeps toLongLong well inside its
    // range; a number it could not hold would come back as 0, which is the number of unnumbered
    // bills. Fractions and larger values go through toVariant instead.
    if (number == number.truncated() && number.abs() < Decimal(1'000'000'000'000'000LL))
        return QVariant(number.plainText().toLongLong());
    return number.toVariant();
}

// The detail every settlement gives a bill's cash rows. A part split off a table carries the
// table's own number in ADEGIS, so the detail, not ADEGIS, tells which bill a cash row is of.
QString cashDetail(const Decimal &billNumber) {
    // Bill 120 gives "120.Adisyon". The correction and the cancel compare this with Detay for
    // equality, so a change to the suffix or to the number's format would make them miss the cash
    // rows.
    return billNumber.plainText() + QStringLiteral(".Adisyon");
}

// readBill takes these columns by position, so a column added or moved here must be changed there
// too. The text ends in a space because the caller appends its WHERE directly.
const QString billColumns = QStringLiteral(
    "SELECT ADS_NO, zaman, tarih, saat, islem, adisyon, kasiyer, garson, cari, carikod, detay, "
    "tutar, ind, servis, hall_name, masa, kuver, pax FROM Q_Ads ");

ClosedBill readBill(const db::Rows &q) {
    ClosedBill b;
    b.key = q.value(0).toLongLong();
    b.moment = db::readDateTime(q.value(1));
    // Only the day of tarih is kept; a time of day stored with it is dropped, while saat keeps its
    // own text.
    b.date = db::readDateTime(q.value(2)).date();
    b.time = q.value(3).toString();
    b.type = q.value(4).toString();
    b.billNumber = Decimal::fromVariantOr(q.value(5));
    b.cashier = q.value(6).toString();
    b.waiter = q.value(7).toString();
    b.account = q.value(8).toString();
    b.accountCode = q.value(9).toString();
    b.detail = q.value(10).toString();
    b.amount = Decimal::fromVariantOr(q.value(11));
    b.discount = Decimal::fromVariantOr(q.value(12));
    b.service = Decimal::fromVariantOr(q.value(13));
    b.hall = q.value(14).toString();
    b.table = q.value(15).toString();
    b.coverCharge = Decimal::fromVariantOr(q.value(16));
    b.covers = Decimal::fromVariantOr(q.value(17));
    return b;
}

// The settled rows of a bill (not the number placeholder of a printed, unpaid bill), by key,
// locked for the transaction that changes them.
struct BillRow {
    // settledRows fills these fields by position, in the order of its SELECT.
    qint64 key = 0;
    QString type;
    QString account;
    Decimal amount;
    QString hall;
    QString table;
};
// With `type` only the rows settled in that payment type are returned, otherwise those of every
// type. The order by ADS_NO makes the first row the same on each read, and callers take hall,
// table and account from rows.first(), so they must rule out an empty list before that.
QList<BillRow> settledRows(const QSqlDatabase &db, const Decimal &billNumber, bool lock,
                           const std::optional<QString> &type = std::nullopt) {
    db::Binds binds{{QStringLiteral("n"), numberValue(billNumber)}};
    QString sql = QStringLiteral("SELECT ADS_NO, islem, cari, tutar, hall_name, masa FROM Q_adisyon "
                                 "WHERE adisyon = :n AND islem IS NOT NULL");
    if (type) {
        sql += QStringLiteral(" AND islem = :t");
        binds.insert(QStringLiteral("t"), *type);
    }
    // The lock clause is appended after ORDER BY, so a further condition has to be added above
    // this point.
    sql += QStringLiteral(" ORDER BY ADS_NO");
    if (lock)
        sql += db::lockClause(db);
    QList<BillRow> rows;
    db::Rows q = db::exec(db, sql, binds);
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                     Decimal::fromVariantOr(q.value(3)), q.value(4).toString(),
                     q.value(5).toString()});
    return rows;
}

// The audit row of a correction, written with the action: it names who authorised it, the
// bill's hall and table, the bill's amount and number (not the table header's, which a closed
// bill no longer has).
struct BillAudit {
    // Callers fill this struct by position, and most fields are strings: reordering them would
    // compile and put the texts in the wrong audit columns.
    QString reason;
    QString product;
    QString hall;
    QString table;
    Decimal total;
    Decimal billNumber;
    QString detail;
};
// Writes through the session's own database connection, so the row belongs to the transaction the
// caller has open and must be written before its commit. The acting user goes into both garson and
// username. ADET is 0 because the row is about a whole bill and not a quantity of a product.
void writeBillAudit(const Session &session, const BillAudit &a, const QDateTime &now) {
    const QString log = QStringLiteral("Q_bugs");
    const QString user = session.actingUser();
    db::exec(session.db(),
             QStringLiteral("INSERT INTO Q_bugs (GUN, ZAMAN, garson, sebep, URUN_ADI, ADET, "
                            "hall_name, masa, username, total, adisyon, item_trans, bill_trans, "
                            "deta) VALUES (:gun, :zaman, :garson, :sebep, :urun, :adet, :hall, "
                            ":masa, :username, :total, :adisyon, :itrans, :btrans, :deta)"),
             {{QStringLiteral("gun"), db::dateTimeText(now.date())},
              {QStringLiteral("zaman"), timeText(now.time())},
              {QStringLiteral("garson"), fitted(log, QStringLiteral("garson"), user)},
              {QStringLiteral("sebep"), fitted(log, QStringLiteral("sebep"), a.reason)},
              {QStringLiteral("urun"), fitted(log, QStringLiteral("URUN_ADI"), a.product)},
              {QStringLiteral("adet"), 0},
              {QStringLiteral("hall"), fitted(log, QStringLiteral("hall_name"), a.hall)},
              {QStringLiteral("masa"), fitted(log, QStringLiteral("masa"), a.table)},
              {QStringLiteral("username"), fitted(log, QStringLiteral("username"), user)},
              {QStringLiteral("total"), a.total.toVariant()},
              {QStringLiteral("adisyon"), numberValue(a.billNumber)},
              {QStringLiteral("itrans"), QString()},
              {QStringLiteral("btrans"), QString()},
              {QStringLiteral("deta"), fitted(log, QStringLiteral("deta"), a.detail)}});
}

// Serves as the product text of the audit row and as the start of its detail, for example "Ads:
// 120".
QString billText(const Decimal &billNumber) {
    return QStringLiteral("Ads: ") + billNumber.plainText();
}

// An empty list gives zero, so a zero sum does not tell whether the bill exists; callers test the
// list itself.
Decimal sum(const QList<BillRow> &rows) {
    Decimal total;
    for (const BillRow &r : rows)
        total += r.amount;
    return total;
}

// Both days are included: for 5 to 7 March the bounds are 5 March and 8 March, the second
// excluded. A row without islem is left out as well, because NULL <> :k is not true in SQL. When
// `first` is after `last` the range is empty and so is the list.
QList<ClosedBill> listed(const QSqlDatabase &db, const QDate &first, const QDate &last) {
    // A day is its midnight; the range also takes a date written with a time of day.
    db::Rows q = db::exec(db,
                           billColumns +
                               QStringLiteral("WHERE tarih >= :from AND tarih < :to AND islem <> "
                                              ":k ORDER BY adisyon DESC, ADS_NO"),
                           {{QStringLiteral("from"), db::dateTimeText(first)},
                            {QStringLiteral("to"), db::dateTimeText(last.addDays(1))},
                            {QStringLiteral("k"), payment::kind::Credit}});
    QList<ClosedBill> rows;
    while (q.next())
        rows.append(readBill(q));
    return rows;
}

} // namespace

// One day is a range that starts and ends on it, so both lists keep the same filter and order.
QList<ClosedBill> closedBillsOf(const QSqlDatabase &db, const QDate &day) {
    return listed(db, day, day);
}

QList<ClosedBill> closedBillsBetween(const QSqlDatabase &db, const QDate &first,
                                     const QDate &last) {
    return listed(db, first, last);
}

// Two rows of bill 120 with 50 and 30 and one row of bill 121 with 20 give 2 bills and an amount
// of 100.
ClosedBillSums sumsOf(const QList<ClosedBill> &rows) {
    ClosedBillSums sums;
    QSet<QString> bills;
    for (const ClosedBill &b : rows) {
        // The set holds each number once, which collapses the rows of a bill paid in several
        // types, while the sums below still take every row.
        bills.insert(b.billNumber.exactText());
        sums.discount += b.discount;
        sums.service += b.service;
        sums.amount += b.amount;
    }
    sums.bills = int(bills.size());
    return sums;
}

QList<BillProduct> billProducts(const QSqlDatabase &db, const Decimal &billNumber) {
    if (billNumber.isZero())
        return {};
    // Holds the sort key so that it is built once per product and not in each comparison; key and
    // id are dropped again when the result is copied out.
    struct Sorted {
        QString key;
        qint64 id;
        BillProduct product;
    };
    QList<Sorted> sorted;
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT StokAdi, Grup, department, Adet, Maliyet, Fiyat, "
                                          "Tutar, S_ID FROM Q_ITEMS_MOVE_PRODUCT WHERE adsno = :n"),
                           {{QStringLiteral("n"), numberValue(billNumber)}});
    while (q.next()) {
        BillProduct p{q.value(0).toString(),
                      q.value(1).toString(),
                      q.value(2).toString(),
                      Decimal::fromVariantOr(q.value(3)),
                      Decimal::fromVariantOr(q.value(4)),
                      Decimal::fromVariantOr(q.value(5)),
                      Decimal::fromVariantOr(q.value(6))};
        sorted.append({turkishSortKey(p.product), q.value(7).toLongLong(), p});
    }
    // By name in Turkish order on both engines, whatever the server's collation.
    std::sort(sorted.begin(), sorted.end(), [](const Sorted &a, const Sorted &b) {
        // S_ID decides between equal names. std::sort does not keep the order of equal elements,
        // so without it a product sold twice on the bill could change places between reads.
        return a.key != b.key ? a.key < b.key : a.id < b.id;
    });
    QList<BillProduct> products;
    for (const Sorted &s : sorted)
        products.append(s.product);
    return products;
}

QStringList correctionTypes(const QSqlDatabase &db) {
    QStringList types;
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT odemetipi FROM Q_odemetipi WHERE odemetipi <> :k "
                                          "AND POS = :on ORDER BY SIRA, auto_no"),
                           {{QStringLiteral("k"), payment::kind::Credit},
                            {QStringLiteral("on"), true}});
    while (q.next())
        types << q.value(0).toString();
    // The first occurrence stays, so a type entered twice keeps the place of its lowest SIRA.
    types.removeDuplicates();
    return types;
}

// ---- Correction ---------------------------------------------------------------------------

Outcome<Corrected> correctPaymentType(const Session &session, const Correction &c) {
    // Tested before everything else, so a request that changes nothing succeeds with `changed`
    // false even for an unnumbered or a credit bill. Trimming only serves the test for emptiness;
    // the type is compared and written as it was given.
    if (c.to.trimmed().isEmpty() || c.to == c.from)
        return Outcome<Corrected>::done({});
    if (c.billNumber.isZero())
        return Outcome<Corrected>::refused(
            message(QStringLiteral("Numarası olmayan adisyonun ödeme tipi değiştirilemez")));
    if (c.from == payment::kind::Credit)
        return Outcome<Corrected>::refused(
            message(QStringLiteral("Cari hesaba (KREDI) kapatılan ödeme değiştirilemez")));
    const QSqlDatabase db = session.db();
    // This also keeps a bill from being moved to credit, since correctionTypes leaves that type
    // out. The account rows depend on it: their debit and credit stay as they are below.
    if (!correctionTypes(db).contains(c.to))
        return Outcome<Corrected>::refused(
            message(QStringLiteral("Bu ödeme tipi seçilemez: ") + c.to));

    // From here the rows are read under a lock and changed before the commit, so the amount in the
    // audit row is that of the rows updated. The refusal below returns before anything is written.
    db::Transaction tx(db);
    const QList<BillRow> rows = settledRows(db, c.billNumber, true, c.from);
    if (rows.isEmpty())
        return Outcome<Corrected>::refused(message(
            QStringLiteral("%1 nolu adisyonda %2 ödemesi yok").arg(c.billNumber.plainText(), c.from)));

    Corrected done;
    done.changed = true;
    // Only the rows of the old type were read, so a bill with 50 in the old type and 30 in another
    // reports 50.
    done.amount = sum(rows);
    const db::Binds binds{{QStringLiteral("n"), numberValue(c.billNumber)},
                          {QStringLiteral("f"), c.from},
                          {QStringLiteral("t"), c.to}};
    // The cash statement finds the bill by its detail text and has no :n, so the number is swapped
    // for :d while both types stay bound.
    db::Binds cash = binds;
    cash.remove(QStringLiteral("n"));
    cash.insert(QStringLiteral("d"), cashDetail(c.billNumber));
    done.billRows =
        db::exec(db,
                 QStringLiteral("UPDATE Q_adisyon SET islem = :t WHERE adisyon = :n AND islem = :f"),
                 binds)
            .numRowsAffected();
    // Every cash row of the old type, not only the first: a bill paid in two types has one
    // per type, and the other type's row keeps its own.
    done.cashRows = db::exec(db,
                             QStringLiteral("UPDATE Q_kasa_detay SET Q_odemetipi = :t WHERE "
                                            "Detay = :d AND Q_odemetipi = :f"),
                             cash)
                        .numRowsAffected();
    // The account rows keep their debit and credit: neither type is a charge to credit, so
    // only the type (and the description that repeats it) changes.
    done.accountRows =
        db::exec(db,
                 QStringLiteral("UPDATE Q_Customer_details SET Q_odemetipi = :t, Detay = CASE WHEN "
                                "Detay = :f THEN :t ELSE Detay END WHERE ads = :n AND "
                                "Q_odemetipi = :f"),
                 binds)
            .numRowsAffected();
    // The detail records both types, for example "Ads: 120  NAKIT -> KART", because afterwards the
    // bill's own rows hold only the new one. rows.first() is valid here since an empty list was
    // refused above.
    writeBillAudit(session,
                   {CorrectionReason, billText(c.billNumber), rows.first().hall,
                    rows.first().table, done.amount, c.billNumber,
                    billText(c.billNumber) + QStringLiteral("  ") + c.from +
                        QStringLiteral(" -> ") + c.to},
                   c.now);
    tx.commit();
    return Outcome<Corrected>::done(done);
}

// ---- Bill copy ----------------------------------------------------------------------------

QByteArray billCopyBytes(const BillCopy &b, const QLocale &locale) {
    QByteArray out;
    // Text goes through printerLine, whereas control sequences are appended as raw bytes and get
    // their line end here. A sequence sent through `text` would be treated as printable text.
    const auto text = [&out](const QString &line) { out += printerLine(line); };
    // A control sequence is a line of its own.
    const auto control = [&out](const char *bytes) {
        out += bytes;
        out += "\r\n";
    };
    const auto blank = [&out] { out += "\r\n"; };
    const auto amount = [&locale](const Decimal &d) { return d.amountText(locale); };

    // The second caption depends on the first: caption2 alone prints nothing, and neither do the
    // control lines around the captions.
    if (!b.caption1.isEmpty()) {
        control("\x1b!\x1a");
        text(printerText(b.caption1));
        if (!b.caption2.isEmpty())
            text(printerText(b.caption2));
        control("\x1b!\x14");
    }
    text(withoutControls(b.hall) + QStringLiteral("   ") + withoutControls(b.table));
    blank();
    control("\x1b!\x0e");
    text(QStringLiteral("Tarih  : ") + b.date.toString(DateFormat));
    text(QStringLiteral("Garson : ") + printerText(b.waiter));
    // The name takes the first part of the line, followed by the quantity in a field of 3 and the
    // amount in a field of 18, the same width the total below uses.
    for (const BillProduct &p : b.products)
        text(billing::itemName(p.product, 20, 21) + field(p.quantity.plainText(locale), 3) +
             field(amount(p.amount), 18));
    control("\x1b!\x14");
    text(QStringLiteral("   GENEL   TOPLAM  : ") + field(amount(b.amount), 18));
    control("\x1b!\x0e");
    blank();
    blank();
    control("\x1b!");
    control("\x1b");
    control("\x1bi");
    blank();
    blank();
    return out;
}

namespace {

// Keeps the printer port next to the copy, so that one read of the hall settings serves both;
// readBillCopy hands out only the copy.
struct CopySource {
    BillCopy copy;
    QString port;
};

// Reads the bill, its products and the hall settings in one go for both the preview and the
// printing. An unnumbered bill is turned away before the query, because 0 would match the rows of
// unrelated bills.
std::optional<CopySource> readCopySource(const QSqlDatabase &db, const Decimal &billNumber,
                                         const QString &printingHall) {
    if (billNumber.isZero())
        return std::nullopt;
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT tarih, garson, tutar, hall_name, masa FROM "
                                          "Q_adisyon WHERE adisyon = :n AND islem IS NOT NULL "
                                          "ORDER BY ADS_NO"),
                           {{QStringLiteral("n"), numberValue(billNumber)}});
    CopySource source;
    BillCopy &copy = source.copy;
    // A separate flag is needed because the amount cannot show whether a row was read: a settled
    // bill may add up to zero.
    bool found = false;
    while (q.next()) {
        // Date, waiter, hall and table come from the first row alone, but each row adds its
        // amount: rows of 50 and 30 give a copy over 80.
        if (!found) {
            copy.date = db::readDateTime(q.value(0)).date();
            copy.waiter = q.value(1).toString();
            copy.hall = q.value(3).toString();
            copy.table = q.value(4).toString();
            found = true;
        }
        // The copy lists every product of the bill, so its total is the whole bill's.
        copy.amount += Decimal::fromVariantOr(q.value(2));
    }
    if (!found)
        return std::nullopt;
    // The printing hall decides only the captions and the port; the hall named on the copy remains
    // the bill's own.
    const HallSettings hall =
        readHallSettings(db, printingHall.isEmpty() ? copy.hall : printingHall);
    copy.caption1 = hall.caption1;
    copy.caption2 = hall.caption2;
    source.port = hall.billPort;
    copy.products = billProducts(db, billNumber);
    return source;
}

} // namespace

std::optional<BillCopy> readBillCopy(const QSqlDatabase &db, const Decimal &billNumber,
                                     const QString &printingHall) {
    const std::optional<CopySource> source = readCopySource(db, billNumber, printingHall);
    if (!source)
        return std::nullopt;
    return source->copy;
}

Outcome<PrintResult> adisyonYaz(const QSqlDatabase &db, const CopyRequest &request) {
    const std::optional<CopySource> source =
        readCopySource(db, request.billNumber, request.printingHall);
    if (!source)
        return Outcome<PrintResult>::refused(billNotFound(request.billNumber));
    const QByteArray bytes = billCopyBytes(source->copy);
    // The file is kept before printing starts, so the copy is on disk even when the printer then
    // fails. Such a failure is still a `done` outcome with the error inside the PrintResult; only
    // a bill that was not found is refused.
    keepWorkFile(request.programDir, QLatin1String(BillCopyFile), bytes);
    return Outcome<PrintResult>::done(
        PrinterPort::resolve(source->port, request.programDir).print(bytes));
}

// ---- Cancel -------------------------------------------------------------------------------

std::optional<BillSummary> findBill(const QSqlDatabase &db, const Decimal &billNumber) {
    if (billNumber <= Decimal())
        return std::nullopt;
    // Read without a lock, since this only feeds a question. The bill can change until the user
    // answers, which is why cancelBill reads the rows again under a lock and does not take a
    // BillSummary.
    const QList<BillRow> rows = settledRows(db, billNumber, false);
    if (rows.isEmpty())
        return std::nullopt;
    return BillSummary{billNumber, rows.first().account, sum(rows), rows.first().hall,
                       rows.first().table};
}

// A Refusal carries the question here. The order of the buttons matters to whoever reads the
// answer by its index.
Refusal billNumberQuestion() {
    return {QStringLiteral("Dikkat"),
            QString(),
            QStringLiteral("Adisyon Numarasını Giriniz"),
            QStringLiteral("Adisyona ait tüm bilgiler silinecek"),
            {QStringLiteral("Tamam"), QStringLiteral("Vazgeç")}};
}

Refusal cancelQuestion(const BillSummary &bill, const QLocale &locale) {
    return {QStringLiteral("D I K K A T  ") + bill.billNumber.plainText() +
                QStringLiteral(" Nolu adisyon"),
            QStringLiteral("Seçilen Adisyon iptal edilsin mi ?"),
            QStringLiteral("Cari:. ") + bill.account + QStringLiteral("Tutar:. ") +
                bill.amount.plainText(locale) + QStringLiteral("Pos:. ") + bill.hall,
            QString(),
            {QStringLiteral("Evet"), QStringLiteral("Hayır")}};
}

Refusal billNotFound(const Decimal &billNumber) {
    return message(QStringLiteral("Adisyon bulunamadı: ") + billNumber.plainText());
}

Outcome<Cancelled> cancelBill(const Session &session, const Decimal &billNumber,
                              const QDateTime &now) {
    if (billNumber <= Decimal())
        return Outcome<Cancelled>::refused(billNotFound(billNumber));
    const QSqlDatabase db = session.db();
    db::Transaction tx(db);
    // A bill that another user cancelled after the question was shown is found missing here and
    // refused, with no audit row written.
    const QList<BillRow> rows = settledRows(db, billNumber, true);
    if (rows.isEmpty())
        return Outcome<Cancelled>::refused(billNotFound(billNumber));
    Cancelled done;
    // Taken before the deletes, because afterwards neither the amount nor the account could be
    // read from the bill.
    done.bill = {billNumber, rows.first().account, sum(rows), rows.first().hall,
                 rows.first().table};
    writeBillAudit(session,
                   {CancelReason, billText(billNumber), done.bill.hall, done.bill.table,
                    done.bill.amount, billNumber,
                    billText(billNumber) + QStringLiteral("Cari: ") + done.bill.account},
                   now);
    // Exactly this bill's rows, the number bound as a number. Balances are sums over the
    // movements, so removing the rows is the whole correction of the desks and accounts.
    const db::Binds n{{QStringLiteral("n"), numberValue(billNumber)}};
    // There is no test of islem here, unlike in settledRows, so rows of this number without a
    // payment type go too. billRows can therefore be higher than the number of rows that made up
    // the amount.
    done.billRows =
        db::exec(db, QStringLiteral("DELETE FROM Q_adisyon WHERE adisyon = :n"), n)
            .numRowsAffected();
    // Deletes by bill number from the movements themselves, without regard to which of them
    // billProducts would list.
    done.stockRows =
        db::exec(db, QStringLiteral("DELETE FROM Q_Items_mov WHERE adsno = :n"), n)
            .numRowsAffected();
    // Exact equality matters: "120.Adisyon" does not touch the cash rows of bill 1120, as a search
    // for part of the text would.
    done.cashRows = db::exec(db, QStringLiteral("DELETE FROM Q_kasa_detay WHERE Detay = :d"),
                             {{QStringLiteral("d"), cashDetail(billNumber)}})
                        .numRowsAffected();
    done.accountRows =
        db::exec(db, QStringLiteral("DELETE FROM Q_Customer_details WHERE ads = :n"), n)
            .numRowsAffected();
    // Audit row and deletes become permanent together; an error thrown earlier never reaches this
    // line.
    tx.commit();
    return Outcome<Cancelled>::done(done);
}

} // namespace kavrano::voids
