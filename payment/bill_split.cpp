/*
 * Settles part of an open table as a bill of its own. Lines are gathered in a SplitSelection, and
 * hesapBol then locks the table, figures the same picks again from the lines it finds there and
 * refuses if one no longer matches. In one transaction it closes a new bill, writes the cash,
 * account, audit and stock rows and takes the picks off the table, which is cleared when no line
 * is left. Every refusal is returned before a bill number is taken. The receipt is put together
 * before the commit and printed after it.
 */
#include "payment/bill_split.h"

#include "accounts/account_postings.h"
#include "billing/bill_printing.h"
#include "billing/bill_totals.h"
#include "billing/fiscal_register.h"
#include "common/business_time.h"
#include "common/database.h"
#include "payment/split_receipt.h"
#include "payment/stock_posting.h"
#include "payment/table_clearing.h"
#include "schema/row_batch.h"
#include "voids/audit_log.h"

namespace kavrano::payment {

using schema::fitted;

namespace {

// These two formats are for the printed receipt; the database rows get their dates and times from
// db::dateTimeText and timeText.
const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString TimeFormat = QStringLiteral("HH:mm:ss");

// The refusals worded here share one heading and a single Tamam button; only the text differs.
Refusal attention(const QString &text) {
    return {QStringLiteral("D I K K A T"), QString(), text, QString(), {QStringLiteral("Tamam")}};
}

// Binds the :h and :m that pick out the table in a statement; callers add their own values to the
// result.
db::Binds tableKey(const QString &hall, const QString &table) {
    return {{QStringLiteral("h"), hall}, {QStringLiteral("m"), table}};
}

// The refusals of "Hesap Al" that need nothing but the selection, in the order the cashier
// meets them.
std::optional<Refusal> selectionRefusal(const SplitRequest &r) {
    if (r.type.isEmpty())
        return noPaymentType();
    // setDiscount has tested this already, but removing a pick later lowers the sum and keeps the
    // discount. A discount of 50 on 80 is accepted; once a pick of 40 is removed, the sum is 40
    // and the part is refused here.
    if (r.selection.discount() > r.selection.sum())
        return discountTooLarge();
    if (r.selection.amount().isZero())
        return zeroAmount();
    return std::nullopt;
}

// A pick and its line, as the locked table holds them.
struct LockedPick {
    // Figured anew from the locked line, so whole reflects the table as it is now and not as the
    // screen showed it.
    SplitPick pick;
    // The line before the split; reduceTable subtracts the pick from these figures.
    sales::TableLine line;
};

// The picks on the locked table; nullopt when a line is gone or would no longer give what the
// cashier picked (less of it, another price).
std::optional<QList<LockedPick>> picksOnTable(const QList<SplitPick> &picks,
                                              const QList<sales::TableLine> &lines) {
    QList<LockedPick> locked;
    for (const SplitPick &picked : picks) {
        const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const sales::TableLine &l) {
            return l.id == picked.line;
        });
        if (line == lines.cend())
            return std::nullopt;
        // Asks for the picked quantity, not for the whole line. If a line of 2 at price 10 has
        // meanwhile grown to 3, a pick of 2 still comes to 20 and is accepted, but no longer as
        // whole, so one piece stays on the table. If the price has become 12, the pick comes to 24
        // instead of 20 and the split is refused.
        const std::optional<SplitPick> again = pickOf(*line, picked.quantity);
        if (!again || again->amount != picked.amount)
            return std::nullopt;
        locked.append({*again, *line});
    }
    return locked;
}

// "Indirim Tut." of a split discount: the row of the table's own discount, with the part's
// figures: A as servis and ADET, the list's sum as total, empty texts for the rest.
void writeDiscountAudit(const QSqlDatabase &db, const QString &hall, const QString &table,
                        const SplitSelection &selection, const QDateTime &now) {
    billing::writeDiscountAudit(
        db,
        {hall, table, QStringLiteral("Indirim Tut."),
         fitted(QStringLiteral("Q_bugs"), QStringLiteral("garson"), selection.discountGrantedBy()),
         selection.amount(), selection.amount(), selection.sum(), QStringLiteral("")},
        now);
}

// The bill number's reserved row becomes the part's closed bill.
void closeBill(const QSqlDatabase &db, const Session &session, const sales::TableHeader &table,
               qint64 bill, const SplitRequest &r, const Decimal &amount, const QDateTime &now) {
    // The condition on islem limits the update to a row that is still reserved; setting islem
    // closes it, so a bill that is already closed cannot be overwritten this way.
    const QString closed = QStringLiteral("Q_adisyon");
    db::exec(db,
             QStringLiteral("UPDATE Q_adisyon SET pax = 1, kuver = 1, detay = '0', islem = :islem, "
                            "tarih = :tarih, saat = :saat, kasiyer = :kasiyer, garson = :garson, "
                            "tutar = :tutar, ind = :ind, servis = 0, hall_name = :h, masa = :m "
                            "WHERE islem IS NULL AND adisyon = :n"),
             {{QStringLiteral("islem"), fitted(closed, QStringLiteral("islem"), r.type)},
              {QStringLiteral("tarih"), db::dateTimeText(now.date())},
              {QStringLiteral("saat"), timeText(now.time())},
              {QStringLiteral("kasiyer"),
               fitted(closed, QStringLiteral("kasiyer"), session.cashier())},
              {QStringLiteral("garson"), fitted(closed, QStringLiteral("garson"), table.waiter)},
              {QStringLiteral("tutar"), amount.toVariant()},
              {QStringLiteral("ind"), r.selection.discount().toVariant()},
              {QStringLiteral("h"), table.hall},
              {QStringLiteral("m"), table.table},
              {QStringLiteral("n"), bill}});
}

// The row carries two bill numbers: Detay names the part's new bill, such as 123.Adisyon, while
// ADEGIS keeps the number of the table the part was taken from.
void writeCashRow(const QSqlDatabase &db, const Session &session, const sales::TableHeader &table,
                  qint64 bill, const QString &type, const Decimal &amount, const QDateTime &now) {
    const QString cash = QStringLiteral("Q_kasa_detay");
    db::exec(db,
             QStringLiteral("INSERT INTO Q_kasa_detay (HESADI, Saat, Tarih, Detay, Q_odemetipi, "
                            "Alacak, AADI, ADEGIS) VALUES (:hesadi, :saat, :tarih, :detay, "
                            ":tip, :alacak, :aadi, :adegis)"),
             {{QStringLiteral("hesadi"), fitted(cash, QStringLiteral("HESADI"), session.cashier())},
              {QStringLiteral("saat"), timeText(now.time())},
              {QStringLiteral("tarih"), db::dateTimeText(now.date())},
              {QStringLiteral("detay"), QString::number(bill) + QStringLiteral(".Adisyon")},
              {QStringLiteral("tip"), fitted(cash, QStringLiteral("Q_odemetipi"), type)},
              {QStringLiteral("alacak"), amount.toVariant()},
              {QStringLiteral("aadi"), fitted(cash, QStringLiteral("AADI"), table.hall)},
              {QStringLiteral("adegis"), table.billNumber.toVariant()}});
}

// Each pick leaves the table: the line goes when taken whole, else it keeps the rest, figured
// from the line as the lock found it.
void reduceTable(const QSqlDatabase &db, const sales::TableHeader &table,
                 const QList<LockedPick> &picks, const Decimal &amount) {
    Decimal gross;
    // The new figures are worked out here and written as they are, not subtracted in SQL. This
    // relies on each line being picked at most once, which alreadyPicked() ensures: a second pick
    // of the same line would start from the old figures and overwrite the first.
    for (const auto &[p, line] : picks) {
        gross += p.amount;
        db::Binds binds = tableKey(table.hall, table.table);
        binds.insert(QStringLiteral("id"), p.line);
        if (p.whole) {
            db::exec(db,
                     QStringLiteral("DELETE FROM Q_master_detay WHERE hall_name = :h AND masa = "
                                    ":m AND QD_ID = :id"),
                     binds);
            continue;
        }
        // Taking 1 from a line of 3 at price 10 leaves adet 2 and total 20.
        binds.insert(QStringLiteral("mal"), (line.cost - p.cost).toVariant());
        binds.insert(QStringLiteral("adet"), (line.quantity - p.quantity).toVariant());
        binds.insert(QStringLiteral("total"), (line.total - p.amount).toVariant());
        db::exec(db,
                 QStringLiteral("UPDATE Q_master_detay SET mal = :mal, adet = :adet, total = "
                                ":total WHERE hall_name = :h AND masa = :m AND QD_ID = :id"),
                 binds);
    }
    // The header's two sums fall by different figures: total by the picks' own amounts added up,
    // subtotal by the amount the part is billed at. A sum that is NULL counts as zero.
    db::Binds binds = tableKey(table.hall, table.table);
    binds.insert(QStringLiteral("off"), false);
    binds.insert(QStringLiteral("gross"), gross.toVariant());
    binds.insert(QStringLiteral("a"), amount.toVariant());
    // Cast: PostgreSQL will not subtract text from numeric.
    db::exec(db,
             QStringLiteral("UPDATE Q_master_table SET adisyaz = :off, total = coalesce(total, 0) "
                            "- CAST(:gross AS NUMERIC), subtotal = coalesce(subtotal, 0) - "
                            "CAST(:a AS NUMERIC) WHERE hall_name = :h AND Masa = :m"),
             binds);
}

// The last line went with the split: the table is cleared as a payment clears it, and its own
// bill number, never to be closed now, gives back its reserved row.
void clearTable(const QSqlDatabase &db, const sales::TableHeader &table,
                const HallSettings &hall) {
    // A table whose number is not above zero has no reserved row to give back. The condition on
    // islem keeps a closed bill from being deleted.
    if (table.billNumber > Decimal())
        db::exec(db, QStringLiteral("DELETE FROM Q_adisyon WHERE islem IS NULL AND adisyon = :n"),
                 {{QStringLiteral("n"), table.billNumber.toVariant()}});
    temizle(db, table.hall, table.table, {hall.openByName, true});
}

// Works from the header and picks as they were locked, so the receipt can list the items although
// reduceTable has already taken them off the table.
SplitReceipt receiptOf(const HallSettings &hall, const sales::TableHeader &table,
                       const QList<LockedPick> &picks, const SplitRequest &r, const Decimal &amount,
                       const QDateTime &now) {
    SplitReceipt receipt;
    receipt.caption1 = hall.caption1;
    receipt.caption2 = hall.caption2;
    receipt.hall = table.hall;
    receipt.table = table.table;
    receipt.date = now.toString(DateFormat);
    receipt.time = now.toString(TimeFormat);
    receipt.waiter = table.waiter;
    receipt.covers = table.covers;
    for (const LockedPick &p : picks)
        receipt.entries.append({p.pick.product, p.pick.quantity, p.pick.amount});
    receipt.amount = amount;
    receipt.type = r.type;
    return receipt;
}

} // namespace

// ---- The selection -----------------------------------------------------------------------------

std::optional<SplitPick> pickOf(const sales::TableLine &line, std::optional<Decimal> quantity) {
    // No quantity means the whole line. Zero, a negative quantity or more than the line holds
    // gives nullopt, which also means that line.quantity is above zero when the cost is divided by
    // it below.
    const Decimal taken = quantity.value_or(line.quantity);
    if (taken <= Decimal() || taken > line.quantity)
        return std::nullopt;
    SplitPick p;
    p.line = line.id;
    p.product = line.name;
    p.code = line.code;
    p.department = line.department;
    p.waiter = line.waiter;
    p.quantity = taken;
    p.price = line.price;
    p.whole = taken == line.quantity;
    // The whole line keeps its own figures, so that the parts of a table add up to it.
    p.amount = p.whole ? line.total : taken * line.price;
    // A part bears its share of the cost by quantity: 3 taken from a line of 4 that cost 10 in all
    // bear 7.5.
    p.cost = p.whole ? line.cost : line.cost / line.quantity * taken;
    return p;
}

// A line of exactly one piece can be taken without asking; every other quantity, a fraction below
// one included, has to be asked for.
bool SplitSelection::asksQuantity(const sales::TableLine &line) {
    return line.quantity != Decimal(1);
}

// Matches by line id, so a line counts as picked even when only part of it was taken. To change
// the quantity, the pick has to be removed first.
std::optional<Refusal> SplitSelection::alreadyPicked(qint64 line) const {
    for (const SplitPick &p : picks_)
        if (p.line == line)
            return alreadyPickedRefusal();
    return std::nullopt;
}

// Has three results: a refusal for a line already picked, false when the quantity does not fit the
// line, and true when the pick was added. The list changes only in the last case.
Outcome<bool> SplitSelection::pick(const sales::TableLine &line, std::optional<Decimal> quantity) {
    if (auto refusal = alreadyPicked(line.id))
        return Outcome<bool>::refused(*refusal);
    const std::optional<SplitPick> p = pickOf(line, quantity);
    if (!p)
        return Outcome<bool>::done(false);
    picks_.append(*p);
    return Outcome<bool>::done(true);
}

// An index outside the list is ignored. The discount goes with the last pick, so that it cannot
// carry over to the next selection; while other picks remain, it is kept unchanged.
void SplitSelection::remove(qsizetype index) {
    if (index < 0 || index >= picks_.size())
        return;
    picks_.removeAt(index);
    if (picks_.isEmpty())
        clear();
}

void SplitSelection::clear() {
    picks_.clear();
    discounted_ = false;
    discount_ = Decimal();
    grantedBy_.clear();
}

// Measured against the picks as they stand now; a discount equal to their sum is accepted. A
// refused one leaves the earlier discount and its grantor in place. Setting zero still marks the
// selection as discounted.
std::optional<Refusal> SplitSelection::setDiscount(const Decimal &discount,
                                                   const QString &grantedBy) {
    if (discount > sum())
        return discountTooLarge();
    discounted_ = true;
    discount_ = discount;
    grantedBy_ = grantedBy;
    return std::nullopt;
}

// The picks' amounts before any discount; zero when nothing is picked.
Decimal SplitSelection::sum() const {
    Decimal sum;
    for (const SplitPick &p : picks_)
        sum += p.amount;
    return sum;
}

// ---- Opening ------------------------------------------------------------------------------------

OpeningCheck checkSplitOpening(const QSqlDatabase &db, const TableBill &bill,
                               const HallSettings &hall) {
    // Asked before the table's own checks, so an active register is the refusal shown even when
    // the bill would be refused too.
    if (billing::readFiscalRegisterSettings(db).has_value()) {
        OpeningCheck check;
        check.refusal = fiscalRegisterActive();
        return check;
    }
    return checkOpening(bill, Opener::PaymentScreen, hall);
}

// Lists the types flagged POS in the order of SIRA, with auto_no deciding ties. The credit type
// and OTEL_KREDI are left out; hesapBol books each part on the hall's account and not on a
// customer's.
QStringList splitPaymentTypes(const QSqlDatabase &db) {
    QStringList types;
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT odemetipi FROM Q_odemetipi WHERE POS = :on AND "
                                          "odemetipi <> :credit AND odemetipi <> :room ORDER BY "
                                          "SIRA, auto_no"),
                           {{QStringLiteral("on"), true},
                            {QStringLiteral("credit"), kind::Credit},
                            {QStringLiteral("room"), QStringLiteral("OTEL_KREDI")}});
    while (q.next())
        types << q.value(0).toString();
    return types;
}

// ---- Paying a part ------------------------------------------------------------------------------

Outcome<SplitPaid> hesapBol(const Session &session, const SplitRequest &r) {
    // Needs no database, so an incomplete selection is turned away before the table is locked.
    if (auto refusal = selectionRefusal(r))
        return Outcome<SplitPaid>::refused(*refusal);
    const QSqlDatabase db = session.db();
    // A register configured while the screen was open: the split cannot hand the part to it.
    if (billing::readFiscalRegisterSettings(db).has_value())
        return Outcome<SplitPaid>::refused(fiscalRegisterActive());
    // A caller may fix the time through r.now. It is read once, so that the bill, cash, audit and
    // stock rows and the receipt all carry the same moment.
    const QDateTime now = r.now.isValid() ? r.now : QDateTime::currentDateTime();
    const Decimal amount = r.selection.amount();

    db::Transaction tx(db);
    // The header is locked before the lines are read; the other way round, a line could change
    // between the comparison and the update.
    const Outcome<sales::TableHeader> locked =
        sales::lockTableHeader(db, session.hall(), session.table());
    if (!locked.ok())
        return Outcome<SplitPaid>::refused(*locked.refusal);
    const sales::TableHeader &table = *locked.value;
    const std::optional<QList<LockedPick>> picks = picksOnTable(
        r.selection.picks(), sales::readTableLines(db, table.hall, table.table));
    if (!picks)
        return Outcome<SplitPaid>::refused(changedMeanwhile());
    const HallSettings hall = readHallSettings(db, table.hall);

    SplitPaid paid;
    paid.amount = amount;
    // Only the register type keeps its own kind; every other payment type counts as a sale.
    paid.kind = r.type == kind::Register ? kind::Register : kind::Sale;
    // Taken after the last refusal, so a refused split uses up no number. closeBill needs the row
    // reserved under this number.
    const qint64 bill = billing::takeBillNumber(db);
    paid.billNumber = Decimal(bill);
    closeBill(db, session, table, bill, r, amount, now);
    writeCashRow(db, session, table, bill, r.type, amount, now);

    // The split never books on a named customer: the hall's own pseudo-account.
    const Account house = hallAccount(table.hall);
    accounts::AccountMovements movements(
        db, {Decimal(1), now, now.date(), paid.billNumber, table.waiter, table.hall, Decimal()});
    movements.add({house.code, house.name, house.group}, QStringLiteral("Pos Ödeme"), r.type,
                  amount, amount);
    movements.flush();

    if (r.selection.discounted())
        writeDiscountAudit(db, table.hall, table.table, r.selection, now);
    // Written for every split, whereas the discount's audit row above appears only when a discount
    // was set.
    writeAuditRow(db, {table.hall, table.table, session.actingUser()},
                  {QStringLiteral("HESAP BÖLME"),
                   QStringLiteral("P.O.S.: ") + table.hall + QStringLiteral(" MasaNo:") +
                       table.table,
                   Decimal(), QStringLiteral("Toplam:") + amount.plainText(), Decimal(), Decimal()},
                  now);

    StockPosting stock;
    stock.hall = table.hall;
    // An empty Account stands for no named customer, in line with the account movement above.
    stock.account = stockAccountOf(Account(), table.hall);
    stock.billNumber = paid.billNumber;
    stock.kind = paid.kind;
    stock.date = now.date();
    stock.now = now;
    stock.branchFlags = true;
    QList<StockLine> sold;
    // Quantity, amount and cost come from the pick and not from the line, so only the part taken
    // is posted to stock.
    for (const auto &[p, line] : *picks)
        sold.append({p.code, p.product, p.department, p.waiter, p.quantity, p.price, p.amount,
                     p.cost});
    writeStockMovements(db, stock, sold);

    reduceTable(db, table, *picks, amount);
    // The lines are read again after the reduction, because only then does it show whether the
    // split took the last one.
    if (sales::readTableLines(db, table.hall, table.table).isEmpty()) {
        clearTable(db, table, hall);
        paid.tableCleared = true;
    } else {
        // Has to run on the reduced table and before the header is read back, so that
        // paid.remaining is the subtotal it leaves behind.
        billing::servis_auto(db, table.hall, table.table);
        paid.remaining = sales::readTableHeader(db, table.hall, table.table).subtotal;
    }
    const SplitReceipt receipt = receiptOf(hall, table, *picks, r, amount, now);
    // The commit comes before printing, so a slow or failing printer neither holds the table's
    // lock nor undoes the payment.
    tx.commit();

    // The bytes and the port are returned even when r.print is off, which lets the caller print
    // the receipt itself.
    paid.receipt = splitReceiptBytes(receipt);
    paid.receiptPort = hall.billPort;
    if (r.print)
        paid.printed = printSplitReceipt(paid.receipt, paid.receiptPort, session.programDir());
    return Outcome<SplitPaid>::done(paid);
}

Refusal fiscalRegisterActive() {
    return attention(QStringLiteral("Yazar Kasa Aktifken Kullanılmaz"));
}

Refusal noPaymentType() {
    return attention(QStringLiteral("ödeme Tipi Seçiniz"));
}

Refusal zeroAmount() {
    return attention(QStringLiteral("Tutar Sıfır"));
}

// Used when the discount is set and again when the part is paid.
Refusal discountTooLarge() {
    return attention(QStringLiteral("İndirim Tutarı Seçilen Tutardan Büyük Olamaz"));
}

Refusal alreadyPickedRefusal() {
    return attention(QStringLiteral("Ürün zaten eklenmiş"));
}

} // namespace kavrano::payment
