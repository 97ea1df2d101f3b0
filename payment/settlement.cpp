/*
 * Settles a table's bill from the first check to the cleared table. The check functions work on a
 * bill, an account and the entered amounts already in memory, and give back a refusal, a question
 * or nothing. While the cashier types, the amounts live in Q_sanal under terminal, hall and table;
 * the split for the fiscal register is prepared from such entries. Each of the four post functions
 * takes a Claimed (bill, account and hall settings), writes the money side first, then the stock
 * rows, and clears the table last. They open no transaction themselves, unlike openWorkingRows and
 * writeFiscalSplit, so a caller that wants all or nothing has to hold one around them.
 */
#include "payment/settlement.h"

#include "accounts/account_postings.h"

#include "billing/bill_printing.h"
#include "common/business_time.h"
#include "common/database.h"
#include "schema/row_batch.h"
#include "payment/room_charge.h"
#include "payment/stock_posting.h"
#include "payment/table_clearing.h"
#include "voids/audit_log.h"

#include <QSqlQuery>

namespace kavrano::payment {

using schema::RowBatch;
using schema::fitted;

namespace {

const QString Attention = QStringLiteral("D I K K A T");

// The one-button notice most refusals here are built from. The two empty texts stay blank unless
// the caller fills them, as totalsRefusal does with the instruction.
Refusal message(const QString &text, const QString &title = Attention) {
    return {title, QString(), text, QString(), {QStringLiteral("Tamam")}};
}

// Reads by position, so it fits only a query that starts with accountColumns. Setting `named` here
// is what tells a stored customer account from the blank Account of a walk-in and from
// hallAccount, and the checks and postings branch on it.
Account readAccount(const db::Rows &q) {
    Account a;
    a.named = true;
    a.key = q.value(0).toLongLong();
    a.code = q.value(1).toString();
    a.name = q.value(2).toString();
    a.group = q.value(3).toString();
    a.creditLimit = Decimal::fromVariantOr(q.value(4));
    a.creditUsed = Decimal::fromVariantOr(q.value(5));
    a.allowance = Decimal::fromVariantOr(q.value(6));
    a.allowanceUsed = Decimal::fromVariantOr(q.value(7));
    return a;
}

// The column order is the one readAccount counts on. The text ends in a blank because callers
// append their WHERE directly.
const QString accountColumns =
    QStringLiteral("SELECT CARIHESAP_ID, HESNO, HESADI, Grup, ustlimit, usedkredi, "
                   "garson_maxodenmez, garson_maxodenmez1 FROM Q_Customer ");

// Adds up every entry of the type, so a type entered twice counts in full. A type that is absent
// gives zero, which the credit checks treat as no credit wanted.
Decimal amountOf(const QList<PaymentEntry> &entries, const QString &type) {
    Decimal sum;
    for (const PaymentEntry &e : entries)
        if (e.type == type)
            sum += e.amount;
    return sum;
}

// A credit limit or allowance of exactly -1 switches the check off. Zero is a real limit: with
// nothing used yet, even a credit of 1 is over it.
const Decimal noLimit(-1);

accounts::AccountRef refOf(const Account &account) {
    return {account.code, account.name, account.group};
}

// The account movements of one bill.
accounts::AccountMovements movementsOf(const QSqlDatabase &db, const TableBill &bill,
                                       const Settlement &s) {
    return accounts::AccountMovements(
        db, {bill.covers, s.now, s.date, bill.billNumber, bill.waiter, bill.hall, bill.discount});
}

QString tablePlace(const TableBill &bill) {
    return QStringLiteral("P.O.S.: ") + bill.hall + QStringLiteral(" MasaNo:") + bill.table;
}

// The cash-desk row of one payment; `branchFlag` only where the payment screen writes it.
void addCashRow(RowBatch &rows, const Session &session, const TableBill &bill, const Settlement &s,
                const QString &type, const Decimal &amount, bool branchFlag) {
    // The values follow the column order of cashRows; a column added or moved there must be
    // matched here.
    rows.add({session.cashier(), timeText(s.now.time()), db::dateTimeText(s.date),
              bill.billText() + QStringLiteral(".Adisyon"), type, amount.toVariant(), bill.hall,
              bill.billNumber.toVariant(), branchFlag});
}

RowBatch cashRows(const QSqlDatabase &db) {
    return RowBatch(db, QStringLiteral("Q_kasa_detay"),
                    {QStringLiteral("HESADI"), QStringLiteral("Saat"), QStringLiteral("Tarih"),
                     QStringLiteral("Detay"), QStringLiteral("Q_odemetipi"),
                     QStringLiteral("Alacak"), QStringLiteral("AADI"), QStringLiteral("ADEGIS"),
                     QStringLiteral("subeonay")});
}

// The stock rows of the locked bill, in the given style (term, waste rows, branch flags).
void postStock(const QSqlDatabase &db, const Claimed &locked, const Settlement &s,
               const QString &movementKind, StockPosting style) {
    // `style` is a copy: the caller's term, waste rows and branch flags are kept, and the fields
    // that follow from the bill are filled in here, so callers need not set them.
    style.hall = locked.bill.hall;
    style.account = stockAccountOf(locked.account, locked.bill.hall);
    style.billNumber = locked.bill.billNumber;
    style.kind = movementKind;
    style.date = s.date;
    style.now = s.now;
    style.note = s.note;
    // The same kind goes to the style and to the line selection, so the two cannot disagree.
    writeStockMovements(db, style, stockLines(locked.bill, movementKind));
}

// The printed bill's number placeholder becomes the closed bill: the whole amount due in one
// payment type, for `cari`.
void closePlaceholder(const QSqlDatabase &db, const Session &session, const TableBill &bill,
                      const Settlement &s, const QString &type, const QString &cari,
                      const Decimal &service) {
    // The row is found by its bill number and a still empty `islem`. Filling `islem` is what turns
    // the placeholder into a closed bill, so a second run with the same number no longer matches
    // it.
    db::exec(db,
             QStringLiteral("UPDATE Q_adisyon SET pax = :pax, kuver = :kuver, detay = '0', islem "
                            "= :islem, tarih = :tarih, saat = :saat, kasiyer = :kasiyer, garson = "
                            ":garson, cari = :cari, tutar = :tutar, ind = :ind, servis = :servis, "
                            "hall_name = :h, masa = :m WHERE islem IS NULL AND adisyon = :n"),
             {{QStringLiteral("pax"), bill.covers.toVariant()},
              {QStringLiteral("kuver"), bill.coverCharge.toVariant()},
              {QStringLiteral("islem"),
               fitted(QStringLiteral("Q_adisyon"), QStringLiteral("islem"), type)},
              {QStringLiteral("tarih"), db::dateTimeText(s.date)},
              {QStringLiteral("saat"), timeText(s.now.time())},
              {QStringLiteral("kasiyer"),
               fitted(QStringLiteral("Q_adisyon"), QStringLiteral("kasiyer"), session.cashier())},
              {QStringLiteral("garson"),
               fitted(QStringLiteral("Q_adisyon"), QStringLiteral("garson"), bill.waiter)},
              {QStringLiteral("cari"), fitted(QStringLiteral("Q_adisyon"), QStringLiteral("cari"), cari)},
              {QStringLiteral("tutar"), bill.subtotal.toVariant()},
              {QStringLiteral("ind"), bill.discount.toVariant()},
              {QStringLiteral("servis"), service.toVariant()},
              {QStringLiteral("h"), bill.hall},
              {QStringLiteral("m"), bill.table},
              {QStringLiteral("n"), bill.billNumber.toVariant()}});
}

// Stock rows, then the clearing: the end of the payment screen's settlements.
void stok_yaz(const QSqlDatabase &db, const Claimed &locked, const Settlement &s,
              const QString &movementKind) {
    // Differs from quick payment in two places: the branch flags are set, and the last option
    // given to temizle is true where postQuickly passes false.
    StockPosting style;
    style.branchFlags = true;
    postStock(db, locked, s, movementKind, style);
    temizle(db, locked.bill.hall, locked.bill.table, {locked.hall.openByName, true});
}

} // namespace

// Quick payment: the whole amount due in one type, without the payment screen's rows.
Settled postQuickly(const Session &session, const Settlement &s, const Claimed &locked,
                    const QString &type, bool card) {
    const QSqlDatabase db = session.db();
    const TableBill &bill = locked.bill;
    const Account &account = locked.account;

    RowBatch cash = cashRows(db);
    addCashRow(cash, session, bill, s, type, bill.subtotal, false);
    cash.flush();

    accounts::AccountMovements accounts = movementsOf(db, bill, s);
    const QString detail = QStringLiteral("Pos Ödeme");
    // A bill of 100 on a named account gives that account 100 and 100, and the hall the same pair,
    // so the customer is left with no open debt. For a walk-in the hall alone gets a row, with 100
    // and 0.
    if (account.named) {
        accounts.add(refOf(account), detail, type, bill.subtotal, bill.subtotal);
        accounts.add(refOf(hallAccount(bill.hall)), detail, type, bill.subtotal, bill.subtotal);
    } else {
        accounts.add(refOf(hallAccount(bill.hall)), detail, type, bill.subtotal, Decimal());
    }
    accounts.flush();

    gunluk(session,
           {QStringLiteral("HESAP ODEME"), tablePlace(bill), Decimal(),
            QStringLiteral("Toplam:") + bill.subtotal.plainText(), Decimal(), Decimal()},
           s.now);

    // A card books the discount as the rows' term and the recipes' waste; the button neither.
    StockPosting style;
    // With a card, a 10 percent discount becomes the term -10; the minus sign marks it as a
    // reduction.
    style.term = card ? -bill.discountPercent : Decimal();
    style.wasteRows = card;
    postStock(db, locked, s, kind::Sale, style);

    // Only the placeholder: the closed rows of other bills never printed share the number 0.
    closePlaceholder(db, session, bill, s, type, bill.account, bill.serviceAmount());

    temizle(db, bill.hall, bill.table, {locked.hall.openByName, false});
    return {kind::Sale, bill.billNumber, locked.hall.openByName};
}

namespace {

// The quick list leaves out three types. postQuickly books a named account's amount on both sides
// whatever the type is, so it has no way to leave part of a bill owing. The order by SIRA, then
// auto_no, is the order in which the types are offered.
QStringList typesOffered(const QSqlDatabase &db, bool quick) {
    QStringList types;
    db::Rows q = db::exec(
        db,
        QStringLiteral("SELECT odemetipi FROM Q_odemetipi WHERE POS = :on") +
            (quick ? QStringLiteral(" AND odemetipi NOT IN ('KREDI', 'OTEL_KREDI', 'GENIUS')")
                   : QString()) +
            QStringLiteral(" ORDER BY SIRA, auto_no"),
        {{QStringLiteral("on"), true}});
    while (q.next())
        types << q.value(0).toString();
    return types;
}

// The terminal is part of the key, so two terminals working on the same table keep separate rows.
// The bind names must match those in workingWhere; setWorkingAmount adds two more of its own.
db::Binds workingKey(const Session &session) {
    return {{QStringLiteral("t"), session.terminal()},
            {QStringLiteral("h"), session.hall()},
            {QStringLiteral("m"), session.table()}};
}

const QString workingWhere =
    QStringLiteral(" WHERE terminal = :t AND hall_name = :h AND Masa = :m");

} // namespace

// ---- The table ---------------------------------------------------------------------------------

SeenBill TableBill::seen() const {
    SeenBill s;
    s.subtotal = subtotal;
    s.billNumber = billNumber;
    s.account = account;
    s.lineCount = lines.size();
    for (const sales::TableLine &line : lines) {
        // Takes the highest id rather than the last line's, so the result does not depend on the
        // order in which the lines were read.
        s.lastLineId = std::max(s.lastLineId, line.id);
        s.lineSum += line.total;
    }
    return s;
}

// A fixed service wins over a percentage. The percentage is taken from the sum of the lines, not
// from the subtotal, and is not rounded: lines of 200 at 10 percent give 20, while a fixed service
// of 15 gives 15 whatever the lines are.
Decimal TableBill::serviceAmount() const {
    if (fixedService > Decimal())
        return fixedService;
    if (servicePercent <= Decimal())
        return Decimal();
    Decimal sum;
    for (const sales::TableLine &line : lines)
        sum += line.total;
    return sum / Decimal(100) * servicePercent;
}

TableBill readTableBill(const QSqlDatabase &db, const QString &hall, const QString &table) {
    TableBill bill;
    // Assigns only the header part of the bill through its base type; the lines are read
    // separately, and only for a table that was found. Otherwise `found` stays false with no
    // lines, which is what checkOpening tests first.
    static_cast<sales::TableHeader &>(bill) = sales::readTableHeader(db, hall, table);
    if (bill.found)
        bill.lines = sales::readTableLines(db, hall, table);
    return bill;
}

TerminalPayment readTerminalPayment(const QSqlDatabase &db, const QString &terminal) {
    TerminalPayment t;
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT odemebutonu, sifreliodeme, ibmaktar FROM "
                                          "Q_admin_c WHERE clnum = :t ORDER BY ID_MS LIMIT 1"),
                           {{QStringLiteral("t"), terminal}});
    if (q.next()) {
        t.buttonType = q.value(0).toString().trimmed();
        t.askPayment = q.value(1).toBool();
        t.registerLink = q.value(2).toBool();
    }
    // Covers both a terminal without a row and one whose field is empty or only blanks, as the
    // value was trimmed above. Callers therefore do not get an empty button type.
    if (t.buttonType.isEmpty())
        t.buttonType = QStringLiteral("Ikram");
    return t;
}

QStringList paymentScreenTypes(const QSqlDatabase &db) {
    return typesOffered(db, false);
}

QStringList quickPaymentTypes(const QSqlDatabase &db) {
    return typesOffered(db, true);
}

// ---- Accounts ----------------------------------------------------------------------------------

Account accountOf(const QSqlDatabase &db, const QString &accountField) {
    // Gives an unnamed Account for an empty field, for the walk-in name and for a name that is not
    // on file, so callers test `named` instead of handling a missing account. When several
    // accounts share a name, the lowest CARIHESAP_ID is taken.
    if (accountField.isEmpty() || accountField == WalkInName)
        return Account();
    db::Rows q = db::exec(
        db, accountColumns + QStringLiteral("WHERE HESADI = :n ORDER BY CARIHESAP_ID LIMIT 1"),
        {{QStringLiteral("n"), accountField}});
    return q.next() ? readAccount(q) : Account();
}

std::optional<Account> findAccount(const QSqlDatabase &db, const QString &codeOrName) {
    // The code is tried before the name: a text that is one customer's code and another's name
    // finds the first. Only these two fixed column names go into the SQL text; the searched value
    // is bound.
    for (const char *column : {"HESNO", "HESADI"}) {
        db::Rows q = db::exec(db,
                               accountColumns + QStringLiteral("WHERE %1 = :n ORDER BY "
                                                               "CARIHESAP_ID LIMIT 1")
                                                    .arg(QLatin1String(column)),
                               {{QStringLiteral("n"), codeOrName}});
        if (q.next())
            return readAccount(q);
    }
    return std::nullopt;
}

// The account that stands for the hall itself. `named` is not set, so it is not mistaken for a
// customer's, and the code is cut to 19 characters while the name keeps its full length.
Account hallAccount(const QString &hall) {
    Account a;
    a.code = hall.left(19);
    a.name = hall;
    a.group = QStringLiteral("Kasa");
    return a;
}

// The pairs follow each other without a separator. postPayment looks at how this text starts, so
// leaving out zero amounts matters: with 0 in the first type and 50 in the second, the text begins
// with the second type.
QString paymentTypeText(const QList<PaymentEntry> &entries) {
    QString text;
    for (const PaymentEntry &e : entries)
        if (!e.amount.isZero())
            text += e.type + QLatin1Char(' ') + e.amount.plainText();
    return text;
}

// ---- Checks ------------------------------------------------------------------------------------

OpeningCheck checkOpening(const TableBill &bill, Opener opener, const HallSettings &hall) {
    // There are three results: `proceed` set, a refusal to show, or neither, which means stop
    // without a message. A missing table and a negative subtotal stop silently; a subtotal of
    // exactly zero passes this test.
    OpeningCheck check;
    // The hall's `aqua` setting does not hold back quick payment. For the other openers it does,
    // but at different points below.
    const bool aquaStops = opener != Opener::QuickPayment && hall.aqua;
    if (!bill.found || bill.subtotal.isNegative())
        return check;
    // The payment button is let past here so that a negative line is still reported to the
    // cashier; it stops after the loop instead. The remaining openers stop here and do not see
    // that message.
    if (opener != Opener::PaymentButton && aquaStops)
        return check;
    for (const sales::TableLine &line : bill.lines)
        if (line.total.isNegative()) {
            check.refusal = billing::negativeLineRefusal();
            return check;
        }
    if (aquaStops)
        return check;
    check.proceed = true;
    return check;
}

namespace {
Decimal enteredSum(const QList<PaymentEntry> &entries) {
    Decimal sum;
    for (const PaymentEntry &e : entries)
        sum += e.amount;
    return sum;
}
} // namespace

std::optional<Refusal> totalsRefusal(const QList<PaymentEntry> &entries, const Decimal &due) {
    // Each side is rounded to two places before comparing, so differences below that do not block
    // a payment: 99.999 entered against 100 gives no gap. With 95 entered against 100 the gap is
    // -5 and the message says "Eksik: 5"; with 105 it says "Fazla: 5".
    const Decimal gap = enteredSum(entries).round(2) - due.round(2);
    if (gap.isZero())
        return std::nullopt;
    // The cashier sees at once how much to add or take off.
    Refusal refusal = message(gap.isNegative() ? QStringLiteral("Eksik: ") + (-gap).plainText()
                                               : QStringLiteral("Fazla: ") + gap.plainText());
    refusal.instruction = QStringLiteral("Toplamları Kontrol Ediniz");
    return refusal;
}

// What is still open, not below zero: 60 entered against 100 leaves 40, and 120 entered leaves 0.
// An overpayment is therefore invisible here and shows only in totalsRefusal.
Decimal remainingDue(const Decimal &due, const QList<PaymentEntry> &entries) {
    const Decimal remaining = due - enteredSum(entries);
    return remaining.isNegative() ? Decimal() : remaining;
}

// Brings the entries to exactly the amount due by putting the whole difference on the last
// non-zero one. With 50 and 50 against 99.998, the last becomes 49.998. The difference is not
// limited in size, so the totals should have passed totalsRefusal first. If all amounts are zero,
// the list comes back unchanged.
QList<PaymentEntry> entriesAtDue(QList<PaymentEntry> entries, const Decimal &due) {
    Decimal sum;
    for (const PaymentEntry &e : entries)
        sum += e.amount;
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        if (!entries.at(i).amount.isZero()) {
            entries[i].amount += due - sum;
            break;
        }
    return entries;
}

// Change is counted against the cash part when there is one, as the rest is paid by other means.
// With 100 tendered on a bill of 80, of which 50 is cash, the change is 50; with no cash entered
// it is 20. A negative result means too little was tendered.
Decimal changeDue(const Decimal &tendered, const Decimal &due,
                  const QList<PaymentEntry> &entries) {
    Decimal cash;
    for (const PaymentEntry &e : entries)
        if (e.type == kind::Cash)
            cash += e.amount;
    return tendered - (cash.isZero() ? due : cash);
}

std::optional<Refusal> walkInCreditRefusal(const Account &account,
                                           const QList<PaymentEntry> &entries) {
    // A debt needs a customer to owe it, so only an unnamed account with a positive credit amount
    // is refused.
    if (account.named || amountOf(entries, kind::Credit) <= Decimal())
        return std::nullopt;
    return message(QStringLiteral("Günlük Müşteri Borcu Krediye Kaldırılamaz"));
}

std::optional<Refusal> creditQuestion(const Account &account, const QList<PaymentEntry> &entries) {
    // The counterpart of walkInCreditRefusal: the same entries can bring up one or the other, not
    // both. "Evet" is button 0.
    if (!account.named || amountOf(entries, kind::Credit) <= Decimal())
        return std::nullopt;
    return Refusal{QStringLiteral("D i K K A T"),
                   QStringLiteral("Kredi Tutarı Cari Hesaba Borç Bakiyesi"),
                   QStringLiteral("Olarak Aktarılacak Onaylıyor musunuz ?"),
                   QString(),
                   {QStringLiteral("Evet"), QStringLiteral("Hayır")}};
}

std::optional<Refusal> creditLimitRefusal(const Account &account,
                                          const QList<PaymentEntry> &entries) {
    const Decimal credit = amountOf(entries, kind::Credit);
    // Reaching the limit exactly is allowed: with a limit of 500 and 450 used, a credit of 50
    // passes and 51 is refused. Unnamed accounts pass here because walkInCreditRefusal deals with
    // them.
    if (!account.named || credit <= Decimal() || account.creditLimit == noLimit ||
        account.creditUsed + credit <= account.creditLimit)
        return std::nullopt;
    return creditLimitMessage();
}

// The first refusal found is the one shown. The totals come first, since the credit checks mean
// little while the entered amounts are still wrong. The credit question is not part of this; it
// has to be asked separately.
std::optional<Refusal> hesapAlRefusal(const TableBill &bill, const Account &account,
                                      const QList<PaymentEntry> &entries) {
    if (auto r = totalsRefusal(entries, bill.subtotal))
        return r;
    if (auto r = walkInCreditRefusal(account, entries))
        return r;
    return creditLimitRefusal(account, entries);
}

std::optional<Refusal> chooseAccountRefusal(const HallSettings &hall, const TableBill &bill) {
    if (hall.unpaidNeedsAccount && bill.account.isEmpty())
        return message(QStringLiteral("Cari Seçiniz"));
    return std::nullopt;
}

std::optional<Refusal> allowanceRefusal(const Account &account, const TableBill &bill) {
    // The whole subtotal counts against the allowance. With an allowance of 300 and 250 used, a
    // bill of 50 still passes and one of 60 does not.
    if (!account.named || account.allowance == noLimit ||
        account.allowanceUsed + bill.subtotal <= account.allowance)
        return std::nullopt;
    return allowanceMessage();
}

Refusal creditLimitMessage() {
    return message(QStringLiteral("Tanımlı Kredi Bakiyesi Yetersiz.. işlem Başarısız "));
}

Refusal allowanceMessage() {
    return message(
        QStringLiteral("Tanımlı Ödenmez-Ikram Kredi Bakiyesi Yetersiz.. işlem Başarısız"));
}

Refusal unpaidCancelled() {
    return message(QStringLiteral("Ödenmez Kapatma İsteği İptal Edildi"));
}

Refusal nothingToPay() {
    return message(QStringLiteral("Ödenecek hesap yok"));
}

Refusal alreadySettled() {
    return message(QStringLiteral("Bu masanın hesabı başka bir terminalde kapatıldı."));
}

Refusal changedMeanwhile() {
    return message(
        QStringLiteral("Masa siz hesabı açtıktan sonra değişti; hesabı yeniden açınız."));
}

// ---- Working rows ------------------------------------------------------------------------------

QStringList openWorkingRows(const Session &session) {
    // Rows left from an earlier opening are removed and one row per type is inserted in the same
    // transaction, so the screen does not start with old amounts or half a list. No amount is
    // written yet. This has to run before setWorkingAmount, which only updates.
    const QSqlDatabase db = session.db();
    db::Transaction tx(db);
    db::exec(db, QStringLiteral("DELETE FROM Q_sanal") + workingWhere, workingKey(session));
    const QStringList types = paymentScreenTypes(db);
    RowBatch rows(db, QStringLiteral("Q_sanal"),
                  {QStringLiteral("odeme"), QStringLiteral("hall_name"), QStringLiteral("Masa"),
                   QStringLiteral("terminal")});
    for (const QString &type : types)
        rows.add({type, session.hall(), session.table(), session.terminal()});
    rows.flush();
    tx.commit();
    return types;
}

// Changes an existing row only: for a type that openWorkingRows did not insert, nothing is stored
// and workingSum does not include it.
void setWorkingAmount(const Session &session, const QString &type, const Decimal &amount) {
    db::Binds binds = workingKey(session);
    binds.insert(QStringLiteral("o"), type);
    binds.insert(QStringLiteral("a"), amount.toVariant());
    db::exec(session.db(),
             QStringLiteral("UPDATE Q_sanal SET tutar = :a") + workingWhere +
                 QStringLiteral(" AND odeme = :o"),
             binds);
}

QList<PaymentEntry> workingRows(const Session &session) {
    QList<PaymentEntry> rows;
    // The order is looked up by a subquery instead of a join, so a type listed twice in
    // Q_odemetipi does not double its amount, and a type no longer listed there still comes back.
    db::Rows q = db::exec(session.db(),
                           QStringLiteral("SELECT s.odeme, s.tutar FROM Q_sanal s") + workingWhere +
                               QStringLiteral(" ORDER BY (SELECT min(o.SIRA) FROM Q_odemetipi o "
                                              "WHERE o.odemetipi = s.odeme), s.odeme"),
                           workingKey(session));
    while (q.next())
        rows.append({q.value(0).toString(), Decimal::fromVariantOr(q.value(1))});
    return rows;
}

Decimal workingSum(const Session &session) {
    Decimal sum;
    for (const PaymentEntry &e : workingRows(session))
        sum += e.amount;
    return sum;
}

void dropWorkingRows(const Session &session) {
    db::exec(session.db(), QStringLiteral("DELETE FROM Q_sanal") + workingWhere,
             workingKey(session));
}

// ---- Fiscal register ---------------------------------------------------------------------------

RegisterPayment registerPaymentOf(const QSqlDatabase &db, const QString &type,
                                  const Decimal &amount) {
    // The amount is set before the lookup, so a type without a row still gives a payment with the
    // right amount, but with no code from the table. If a type is listed twice, the lowest auto_no
    // decides.
    RegisterPayment p;
    p.amount = amount;
    db::Rows q = db::exec(db,
                           QStringLiteral("SELECT ask_pwd, kasasira FROM Q_odemetipi WHERE "
                                          "odemetipi = :t ORDER BY auto_no LIMIT 1"),
                           {{QStringLiteral("t"), type}});
    if (q.next()) {
        p.code = q.value(0).toString();
        p.bankIndex = q.value(1).toInt();
    }
    return p;
}

FiscalSplit writeFiscalSplit(const QSqlDatabase &db, const Decimal &billNumber,
                             const QList<PaymentEntry> &entries) {
    FiscalSplit split;
    QList<PaymentEntry> paid;
    for (const PaymentEntry &e : entries) {
        // Two counts are kept on purpose: nonZero includes negative amounts, while `paid` holds
        // only positive ones, the only ones that can become register payments.
        if (!e.amount.isZero())
            ++split.nonZero;
        if (e.amount > Decimal())
            paid.append(e);
    }
    db::Transaction tx(db);
    // Runs even when no new rows follow. Otherwise a bill first split in two and then paid in one
    // type would keep its old split rows beside the single payment.
    db::exec(db, QStringLiteral("DELETE FROM Q_yazarkasa_C WHERE adsno = :n"),
             {{QStringLiteral("n"), billNumber.toVariant()}});
    // One payment of 100 goes back in `single` and leaves the table empty for this bill. 60 and 40
    // in two types give two rows and splitRows 2. With only zero entries neither is set. A
    // negative entry beside a positive one makes nonZero 2, so the row form is used.
    if (split.nonZero == 1 && paid.size() == 1) {
        split.single = registerPaymentOf(db, paid.first().type, paid.first().amount);
    } else {
        RowBatch rows(db, QStringLiteral("Q_yazarkasa_C"),
                      {QStringLiteral("TUTAR"), QStringLiteral("adsno"),
                       QStringLiteral("odemetipi"), QStringLiteral("BankaIndex")});
        for (const PaymentEntry &e : paid) {
            const RegisterPayment p = registerPaymentOf(db, e.type, e.amount);
            rows.add({e.amount.plainText(), billNumber.toVariant(), p.code, p.bankIndex});
            ++split.splitRows;
        }
        rows.flush();
    }
    tx.commit();
    return split;
}

// Every kind other than the complimentary one gets the second code. The register is given the full
// amount due, although postUnpaid closes the bill with 0.
RegisterPayment unpaidRegisterPayment(const QString &unpaidKind, const Decimal &amountDue) {
    return {unpaidKind == kind::Complimentary ? QStringLiteral("PAYMENT_IKRAM")
                                              : QStringLiteral("PAYMENT_ODEMESIZ"),
            amountDue, 0};
}

RegisterPayment paymentButtonRegisterPayment(const Decimal &amountDue) {
    return {QStringLiteral("PAYMENT_CASH_TL"), amountDue, 0};
}

// ---- Postings ----------------------------------------------------------------------------------

Settled postPayment(const Session &session, const Settlement &s, const Claimed &locked,
                    const QList<PaymentEntry> &entries) {
    const QSqlDatabase db = session.db();
    const TableBill &bill = locked.bill;
    const Account &account = locked.account;

    const TerminalPayment terminal = readTerminalPayment(db, session.terminal());
    // The kind becomes Register in two ways: here, when the hall prints a closing receipt and the
    // first non-zero payment is of that type, or in the loop below, when the terminal has a
    // register link and any of the payments is of that type. It reaches the stock rows and the
    // result, so it must be settled before stok_yaz.
    QString movementKind = kind::Sale;
    if (locked.hall.closingReceipt && paymentTypeText(entries).startsWith(kind::Register))
        movementKind = kind::Register;

    // Dropping zero amounts first keeps empty rows out of the tables and makes the `last` test in
    // the loop right: of 60, 0, 40 and 0, the entry of 40 is the last and takes the discount and
    // service.
    QList<PaymentEntry> paid;
    for (const PaymentEntry &e : entries)
        if (!e.amount.isZero())
            paid.append(e);
    const bool serviceOn = bill.servicePercent > Decimal() || bill.fixedService > Decimal();
    const bool discountOn = bill.discount > Decimal() || bill.fixedDiscount > Decimal();
    const Account house = hallAccount(bill.hall);
    const QString cari = account.named ? account.name : bill.hall;
    const QString cariCode = account.named ? account.code : bill.hall;

    accounts::AccountMovements accounts = movementsOf(db, bill, s);
    // The account code goes in with each closed-bill row: setting it afterwards by bill number
    // would reach older bills never printed, which share the number 0.
    RowBatch closed(db, QStringLiteral("Q_adisyon"),
                    {QStringLiteral("islem"), QStringLiteral("tarih"), QStringLiteral("saat"),
                     QStringLiteral("kasiyer"), QStringLiteral("garson"), QStringLiteral("cari"),
                     QStringLiteral("tutar"), QStringLiteral("hall_name"), QStringLiteral("masa"),
                     QStringLiteral("adisyon"), QStringLiteral("carikod"), QStringLiteral("ind"),
                     QStringLiteral("servis")});
    RowBatch cash = cashRows(db);
    for (qsizetype i = 0; i < paid.size(); ++i) {
        const PaymentEntry &e = paid.at(i);
        // A named account paying 60 in cash and 40 on credit gets the pairs 60 and 60, then 40 and
        // 0, so 40 stays open. The hall gets both amounts in full on each side. For a walk-in the
        // hall's second figure is 0.
        if (account.named) {
            accounts.add(refOf(account), e.type, e.type, e.amount,
                         e.type == kind::Credit ? Decimal() : e.amount);
            accounts.add(refOf(house), e.type, e.type, e.amount, e.amount);
        } else {
            accounts.add(refOf(house), e.type, e.type, e.amount, Decimal());
        }
        // The row of the last type carries the bill's discount and service.
        const bool last = i == paid.size() - 1;
        closed.add({e.type, db::dateTimeText(s.date), timeText(s.now.time()), session.cashier(),
                    bill.waiter, cari, e.amount.toVariant(), bill.hall, bill.table,
                    bill.billNumber.toVariant(), cariCode,
                    (last && (serviceOn || discountOn) ? bill.discount : Decimal()).toVariant(),
                    (last && serviceOn ? bill.serviceAmount() : Decimal()).toVariant()});
        gunluk(session,
               {QStringLiteral("HESAP ODEME"), tablePlace(bill), Decimal(),
                QStringLiteral("Toplam: ") + e.type + QStringLiteral("  ") + e.amount.plainText(),
                Decimal(), Decimal()},
               s.now);
        addCashRow(cash, session, bill, s, e.type, e.amount, e.type == kind::Register);
        if (e.type == kind::Register && terminal.registerLink)
            movementKind = kind::Register;
    }
    accounts.flush();
    // These rows carry their payment type in `islem`, so the delete below, which looks for an
    // empty one, leaves them alone even though the bill number is the same.
    closed.flush();
    cash.flush();

    // The number placeholder of the printed bill; a bill never printed has none.
    db::exec(db, QStringLiteral("DELETE FROM Q_adisyon WHERE islem IS NULL AND adisyon = :n"),
             {{QStringLiteral("n"), bill.billNumber.toVariant()}});

    stok_yaz(db, locked, s, movementKind);
    return {movementKind, bill.billNumber, locked.hall.openByName};
}

Settled postUnpaid(const Session &session, const Settlement &s, const Claimed &locked,
                   const QString &unpaidKind) {
    const QSqlDatabase db = session.db();
    const TableBill &bill = locked.bill;
    const Account &account = locked.account;

    // The note goes to whoever the bill concerns: the named account if there is one, else the
    // hall. Both movements carry zero amounts, so the event is on record but nobody owes anything.
    const QString detail = unpaidKind + QStringLiteral("  ") + s.note;
    accounts::AccountMovements accounts = movementsOf(db, bill, s);
    if (account.named) {
        accounts.add(refOf(account), detail, unpaidKind, Decimal(), Decimal());
        accounts.add(refOf(hallAccount(bill.hall)), unpaidKind, unpaidKind, Decimal(), Decimal());
    } else {
        accounts.add(refOf(hallAccount(bill.hall)), detail, unpaidKind, Decimal(), Decimal());
    }
    accounts.flush();

    // Only the placeholder, as for quick payment.
    db::exec(db,
             QStringLiteral("UPDATE Q_adisyon SET detay = '0', islem = :islem, tarih = :tarih, "
                            "saat = :saat, kasiyer = :kasiyer, garson = :garson, cari = :cari, "
                            "tutar = 0, ind = :ind, servis = :servis, hall_name = :h, masa = :m "
                            "WHERE islem IS NULL AND adisyon = :n"),
             {{QStringLiteral("islem"), unpaidKind},
              {QStringLiteral("tarih"), db::dateTimeText(s.date)},
              {QStringLiteral("saat"), timeText(s.now.time())},
              {QStringLiteral("kasiyer"),
               fitted(QStringLiteral("Q_adisyon"), QStringLiteral("kasiyer"), session.cashier())},
              {QStringLiteral("garson"),
               fitted(QStringLiteral("Q_adisyon"), QStringLiteral("garson"), bill.waiter)},
              {QStringLiteral("cari"),
               fitted(QStringLiteral("Q_adisyon"), QStringLiteral("cari"), bill.account)},
              {QStringLiteral("ind"), bill.discount.toVariant()},
              {QStringLiteral("servis"), bill.serviceTotal.toVariant()},
              {QStringLiteral("h"), bill.hall},
              {QStringLiteral("m"), bill.table},
              {QStringLiteral("n"), bill.billNumber.toVariant()}});

    // The bill is closed with an amount of 0, so this entry states what it actually came to.
    gunluk(session,
           {unpaidKind + bill.hall, tablePlace(bill), Decimal(),
            QStringLiteral("Toplam:") + bill.subtotal.plainText(), Decimal(), Decimal()},
           s.now);

    stok_yaz(db, locked, s, unpaidKind);
    return {unpaidKind, bill.billNumber, locked.hall.openByName};
}

Settled postRoomCharge(const Session &session, const Settlement &s, const Claimed &locked,
                       const RoomStay &stay) {
    const QSqlDatabase db = session.db();
    const TableBill &bill = locked.bill;

    // The new totals are built on the figures in `stay`, so it must have been read with the lock
    // and in the same transaction. With 300 charged and 100 paid so far, a bill of 50 brings the
    // reservation to 350 charged and 250 remaining.
    writeFolioCharge(db, stay, bill.billNumber, bill.subtotal, s.date, session.cashier(),
                     bill.hall);

    // The hall's own account, under the room's name: the money is owed through the hotel.
    Account house = hallAccount(bill.hall);
    house.name = stay.room;
    accounts::AccountMovements accounts = movementsOf(db, bill, s);
    // Full amount against zero, as for credit: the sum stays open. A customer account set on the
    // table gets no movement here.
    accounts.add(refOf(house), kind::Credit, kind::Credit, bill.subtotal, Decimal());
    accounts.flush();

    // Only the placeholder, as for quick payment.
    closePlaceholder(db, session, bill, s, kind::Credit, stay.room, bill.serviceTotal);

    // For stock this is an ordinary sale; only the way of paying differs.
    stok_yaz(db, locked, s, kind::Sale);
    return {kind::Sale, bill.billNumber, locked.hall.openByName};
}

} // namespace kavrano::payment
