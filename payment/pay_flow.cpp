/*
 * Settles a table's bill from the first check to the printed receipt. `pay` first checks the bill
 * as shown and asks its questions without a lock. `claim` then repeats the checks under the header
 * lock, reserves credit or allowance and marks the table as settling. The `Claim` it returns
 * carries the locked bill, the reserved amounts and the register payment to the register exchange,
 * the receipt and `post`. No transaction of `claim` or `post` is open while the register runs; the
 * settling mark holds the table in between. Until `post` commits, a failure or refusal goes
 * through `release`.
 */
#include "payment/pay_flow.h"

#include "accounts/account_postings.h"
#include "billing/bill_printing.h"
#include "common/database.h"
#include "payment/room_charge.h"

namespace kavrano::payment {

namespace {

// Both kinds share the account checks, the allowance reservation, the note and the posting; they
// differ in the text from `unpaidKindOf`.
bool isUnpaid(PayKind kind) {
    return kind == PayKind::Unpaid || kind == PayKind::Complimentary;
}

// Every kind but Complimentary comes out as Unpaid here, so ask `isUnpaid` or switch on the kind
// before calling.
QString unpaidKindOf(PayKind kind) {
    return kind == PayKind::Complimentary ? kind::Complimentary : kind::Unpaid;
}

// Entries of 60 in cash and 40 on credit give 40. Without a credit entry the sum stays at zero,
// and `claim` then reserves nothing.
Decimal creditOf(const QList<PaymentEntry> &entries) {
    Decimal sum;
    for (const PaymentEntry &e : entries)
        if (e.type == kind::Credit)
            sum += e.amount;
    return sum;
}

// All texts are empty on purpose: `silent` recognises the refusal by that, and no second message
// follows an answer the operator has just given.
Refusal stopped() {
    return Refusal{QString(), QString(), QString(), QString(), {}};
}

// Tells a settled table from a changed one. If the screen showed three lines and the table now has
// no lines and no waiter, it counts as settled; if it now has four lines, the bill has changed and
// the operator must look again.
std::optional<Refusal> stillTheSameBill(const TableBill &bill, const SeenBill &seen) {
    if (!bill.found)
        return alreadySettled();
    if (bill.seen() == seen)
        return std::nullopt;
    if (bill.lines.isEmpty() && bill.waiter.isEmpty())
        return alreadySettled();
    return changedMeanwhile();
}

// The refusals that depend on the bill and the account, in the order the operator meets them.
// They run on the bill as shown, before any question, and again under the claim's lock.
std::optional<Refusal> refusalOf(const PayRequest &r, const TableBill &bill,
                                 const HallSettings &hall, const Account &account) {
    // Card, Button and RoomCharge have no refusal here. For the unpaid kinds the choice of account
    // comes before the allowance, because the allowance is checked on that account.
    if (r.kind == PayKind::Payment)
        return hesapAlRefusal(bill, account, r.entries);
    if (isUnpaid(r.kind)) {
        if (auto refusal = chooseAccountRefusal(hall, bill))
            return refusal;
        return allowanceRefusal(account, bill);
    }
    return std::nullopt;
}

// What the claim took, and what the outside steps need.
struct Claim {
    // The bill, hall settings and account as read under the lock. Later steps use these and not
    // what `pay` read for the screen.
    Claimed claimed;
    Decimal reservedCredit;    // on claimed.account
    Decimal reservedAllowance; // on claimed.account
    QList<PaymentEntry> entries; // as posted: adding up to the exact due
    bool fiscal = false;       // a fiscal register is in use
    // Stays empty without a register and for a room charge; `fiscalRequestOf` then leaves the
    // payment fields as they are.
    std::optional<RegisterPayment> registerPayment;
};

// The text goes on the closing receipt and also decides in `prepareReceipt` whether there is one.
// Card and Button leave the switch and use the request's own type.
QString paymentTextOf(const PayRequest &r) {
    switch (r.kind) {
    case PayKind::Payment:
        return paymentTypeText(r.entries);
    case PayKind::Unpaid:
    case PayKind::Complimentary:
        return unpaidKindOf(r.kind);
    case PayKind::RoomCharge:
        return kind::Credit;
    case PayKind::Card:
    case PayKind::Button:
        break;
    }
    return r.type;
}

// Every refusal returns before `tx.commit()`. The header lock must come first: the lines, the
// account and the reservations below are only meaningful while no other terminal can change the
// table.
Outcome<Claim> claim(const Session &session, const PayRequest &r) {
    const QSqlDatabase db = session.db();
    const Settlement &s = r.settlement;
    db::Transaction tx(db);
    Outcome<sales::TableHeader> header =
        sales::lockTableHeader(db, session.hall(), session.table(), session.terminal());
    if (!header.ok()) {
        // An unknown table is recognised by its message: the text made for an empty name must be
        // the beginning of the text made for a real one. Wording that continues after the name
        // would break this match, and the operator would see the raw refusal.
        if (header.refusal->content.startsWith(sales::unknownTable(QString()).content))
            return Outcome<Claim>::refused(alreadySettled());
        return Outcome<Claim>::refused(*header.refusal);
    }
    Claim c;
    TableBill &bill = c.claimed.bill;
    // Assigns just the header part of the bill; the lines are read separately below, under the
    // same lock. `bill` refers into `c`, so both end up in the claim.
    static_cast<sales::TableHeader &>(bill) = *header.value;
    bill.lines = sales::readTableLines(db, bill.hall, bill.table);
    if (auto refusal = stillTheSameBill(bill, s.seen))
        return Outcome<Claim>::refused(*refusal);
    c.claimed.hall = readHallSettings(db, bill.hall);
    // An account given with the settlement goes before the table's own.
    c.claimed.account = accountOf(db, s.account.value_or(bill.account));
    const Account &account = c.claimed.account;
    if (auto refusal = refusalOf(r, bill, c.claimed.hall, account))
        return Outcome<Claim>::refused(*refusal);
    // Must come before `creditOf`, so that the credit reserved is the credit that will be posted.
    c.entries = entriesAtDue(r.entries, bill.subtotal);
    // Looked up without a lock, to refuse before anything is marked. `post` looks again with the
    // lock, since the stay can end in between.
    if (r.kind == PayKind::RoomCharge && !findStay(db, roomOf(r.room)))
        return Outcome<Claim>::refused(roomNotFound());

    if (account.named && r.kind == PayKind::Payment) {
        const Decimal credit = creditOf(c.entries);
        if (credit > Decimal()) {
            // The reservation is itself the limit check: false means the limit does not allow it.
            // The amount is kept so that `release` can return exactly what was taken.
            if (!accounts::reserveCredit(db, account.key, credit))
                return Outcome<Claim>::refused(creditLimitMessage());
            c.reservedCredit = credit;
        }
    }
    if (account.named && isUnpaid(r.kind)) {
        // An unpaid bill takes its whole subtotal from the allowance, as there are no entries to
        // split it.
        if (!accounts::reserveAllowance(db, account.key, bill.subtotal))
            return Outcome<Claim>::refused(allowanceMessage());
        c.reservedAllowance = bill.subtotal;
    }

    // A room charge is no sale on the register: the hotel bills the guest.
    c.fiscal = r.kind != PayKind::RoomCharge && billing::readFiscalRegisterSettings(db).has_value();
    if (c.fiscal) {
        // Card, Button and the unpaid kinds register the whole subtotal; a Payment registers what
        // the split of its entries gives. A new kind needs a case here, in `paymentTextOf` and in
        // `post`.
        switch (r.kind) {
        case PayKind::Payment:
            c.registerPayment = writeFiscalSplit(db, bill.billNumber, c.entries).single;
            break;
        case PayKind::Unpaid:
        case PayKind::Complimentary:
            c.registerPayment = unpaidRegisterPayment(unpaidKindOf(r.kind), bill.subtotal);
            break;
        case PayKind::Card:
            c.registerPayment = registerPaymentOf(db, r.type, bill.subtotal);
            break;
        case PayKind::Button:
            c.registerPayment = paymentButtonRegisterPayment(bill.subtotal);
            break;
        case PayKind::RoomCharge:
            break;
        }
    }
    // The real clock, not the settlement's date: staleness is measured against it.
    sales::markSettling(db, bill.hall, bill.table, session.terminal(),
                        QDateTime::currentDateTime());
    tx.commit();
    // `bill` and `account` refer into `c` and must not be used after this move.
    return Outcome<Claim>::done(std::move(c));
}

// Gives the claim and the reservations back: nothing was posted.
void release(const Session &session, const Claim &c) {
    // Runs in its own transaction, after the claim's has committed. Amounts that were not reserved
    // are still zero and are skipped.
    const QSqlDatabase db = session.db();
    db::Transaction tx(db);
    const TableBill &bill = c.claimed.bill;
    // Another terminal may have taken over a stale claim: the reservations go back all the
    // same, the claim only when it is still this terminal's.
    sales::lockTableHeader(db, bill.hall, bill.table, session.terminal());
    if (c.reservedCredit > Decimal())
        accounts::returnCredit(db, c.claimed.account.key, c.reservedCredit);
    if (c.reservedAllowance > Decimal())
        accounts::returnAllowance(db, c.claimed.account.key, c.reservedAllowance);
    sales::clearSettling(db, bill.hall, bill.table, session.terminal());
    tx.commit();
}

billing::FiscalRequest fiscalRequestOf(const Claim &c, const Settlement &s) {
    const TableBill &bill = c.claimed.bill;
    billing::FiscalRequest request;
    request.hall = bill.hall;
    request.table = bill.table;
    // `toLongLong` reads whole numbers only: a text such as "1207.00" would give 0, so the
    // fraction is cut off first.
    request.billNumber = bill.billNumber.truncated().plainText().toLongLong();
    request.screenTotal = bill.subtotal;
    request.account = s.account.value_or(bill.account);
    if (c.registerPayment) {
        request.paymentCode = c.registerPayment->code;
        request.paymentAmount = c.registerPayment->amount;
        request.bankIndex = c.registerPayment->bankIndex;
    }
    return request;
}

// Prepared before the posting, because a settled table has no lines left to print; `pay` prints it
// after the commit.
std::optional<billing::ClosingPrint> prepareReceipt(const Session &session, const PayRequest &r,
                                                     const Claim &c) {
    const QString paymentText = paymentTextOf(r);
    // No receipt for a room charge, for a hall that has it switched off, or for a payment text
    // beginning with `kind::Register`.
    if (r.kind == PayKind::RoomCharge || !c.claimed.hall.closingReceipt ||
        paymentText.startsWith(kind::Register))
        return std::nullopt;
    billing::BillSource source;
    source.hall = c.claimed.bill.hall;
    source.table = c.claimed.bill.table;
    source.terminal = session.terminal();
    source.cashier = session.cashier();
    source.account = r.settlement.account;
    source.paymentText = paymentText;
    const bool fiscalCopy = isUnpaid(r.kind) || r.kind == PayKind::Card;
    return billing::prepareClosingReceipt(session.db(), source, session.programDir(), fiscalCopy);
}

Outcome<Settled> post(const Session &session, const PayRequest &r, const Claim &c) {
    const QSqlDatabase db = session.db();
    const Settlement &s = r.settlement;
    const TableBill &bill = c.claimed.bill;
    db::Transaction tx(db);
    const Outcome<sales::TableHeader> header =
        sales::lockTableHeader(db, bill.hall, bill.table, session.terminal());
    // Only a claim that went stale and was taken over by another terminal ends here.
    if (!header.ok())
        return Outcome<Settled>::refused(*header.refusal);
    // The lock alone does not prove the claim is still held; the terminal in the settling mark
    // must be this one.
    if (header.value->settlingTerminal != session.terminal())
        return Outcome<Settled>::refused(alreadySettled());
    Settled settled;
    switch (r.kind) {
    case PayKind::Payment:
        settled = postPayment(session, s, c.claimed, c.entries);
        break;
    case PayKind::Unpaid:
    case PayKind::Complimentary:
        settled = postUnpaid(session, s, c.claimed, unpaidKindOf(r.kind));
        break;
    case PayKind::Card:
    case PayKind::Button:
        // The last argument tells a quick card from the main screen's button; the rest of the
        // posting call is the same.
        settled = postQuickly(session, s, c.claimed, r.type, r.kind == PayKind::Card);
        break;
    case PayKind::RoomCharge: {
        // Locked: two tables charged to one room add up.
        const std::optional<RoomStay> stay = findStay(db, roomOf(r.room), true);
        if (!stay)
            return Outcome<Settled>::refused(roomNotFound());
        settled = postRoomCharge(session, s, c.claimed, *stay);
        break;
    }
    }
    tx.commit();
    return Outcome<Settled>::done(settled);
}

} // namespace

bool silent(const Refusal &refusal) {
    return refusal.text().isEmpty();
}

// The register's questions are answered from `fiscal`, which the caller fills before calling
// `pay`.
billing::FiscalResult AnsweredQuestions::registerSale(const QSqlDatabase &db,
                                                      const billing::FiscalRequest &request) {
    return billing::runFiscalExchange(db, request, fiscal);
}

Outcome<Settled> pay(const Session &session, const PayRequest &request, PayQuestions &questions) {
    const QSqlDatabase db = session.db();
    // A copy, because the note is filled in below.
    PayRequest r = request;

    // The operator hears the refusals before any question, as on the bill shown.
    {
        // Read without a lock and good only for early refusals and questions. The block ends
        // before the claim, so these values cannot be used for the posting by mistake.
        const TableBill shown = readTableBill(db, session.hall(), session.table());
        // The bill on the screen had lines: another terminal settled it meanwhile.
        if (shown.lines.isEmpty())
            return Outcome<Settled>::refused(r.settlement.seen.lineCount > 0 ? alreadySettled()
                                                                             : nothingToPay());
        const HallSettings hall = readHallSettings(db, session.hall());
        const Account account = accountOf(db, r.settlement.account.value_or(shown.account));
        if (r.kind == PayKind::Payment) {
            if (auto refusal = totalsRefusal(r.entries, shown.subtotal))
                return Outcome<Settled>::refused(*refusal);
            if (auto refusal = walkInCreditRefusal(account, r.entries))
                return Outcome<Settled>::refused(*refusal);
            if (const auto question = creditQuestion(account, r.entries))
                if (!questions.confirm(*question))
                    return Outcome<Settled>::refused(stopped());
        }
        if (r.kind == PayKind::RoomCharge) {
            if (!findStay(db, roomOf(r.room)))
                return Outcome<Settled>::refused(roomNotFound());
            if (!questions.confirm(roomChargeQuestion()))
                return Outcome<Settled>::refused(stopped());
        }
        if (isUnpaid(r.kind)) {
            // Checked before the authorisation, so that nobody is asked to authorise a bill that
            // still lacks its account.
            if (auto refusal = chooseAccountRefusal(hall, shown))
                return Outcome<Settled>::refused(*refusal);
            if (hall.unpaidNeedsAuthorisation && !questions.authoriseUnpaid())
                return Outcome<Settled>::refused(unpaidCancelled());
        }
        if (auto refusal = refusalOf(r, shown, hall, account))
            return Outcome<Settled>::refused(*refusal);
        // Asked last, once the checks on the shown bill have passed. It replaces any note the
        // settlement brought along.
        if (isUnpaid(r.kind))
            r.settlement.note = questions.unpaidNote();
    }

    Outcome<Claim> claimed = claim(session, r);
    if (!claimed.ok())
        return Outcome<Settled>::refused(*claimed.refusal);
    const Claim &c = *claimed.value;

    // Until the posting commits, a failure gives the claim and the reservations back; a claim
    // that cannot be given back either (the database is gone) expires.
    std::optional<billing::ClosingPrint> receipt;
    // A placeholder until `post` assigns the real outcome.
    Outcome<Settled> settled = Outcome<Settled>::refused(stopped());
    try {
        if (c.fiscal) {
            const billing::FiscalResult registered =
                questions.registerSale(db, fiscalRequestOf(c, r.settlement));
            // The register comes before the posting, so a sale it refuses leaves no rows behind. A
            // result without a message becomes a silent refusal.
            if (!registered.registered()) {
                release(session, c);
                return Outcome<Settled>::refused(registered.message.value_or(stopped()));
            }
        }
        receipt = prepareReceipt(session, r, c);
        settled = post(session, r, c);
    } catch (...) {
        // A failure of `release` is swallowed here so that the `throw` below passes on the first
        // error, the one that explains what went wrong.
        try {
            release(session, c);
        } catch (const std::exception &) {
        }
        throw;
    }
    if (!settled.ok()) {
        release(session, c);
        return settled;
    }
    // Outside the `try`: the posting has committed, and a printer failure must not lead to
    // `release`.
    if (receipt) {
        const PrintResult printed = billing::printClosingReceipt(*receipt, session.programDir());
        if (!printed.ok)
            questions.report(printed.message);
    }
    return settled;
}

Outcome<Settled> hesapAl(const Session &session, const Settlement &settlement,
                         const QList<PaymentEntry> &entries) {
    AnsweredQuestions answers;
    return pay(session, {PayKind::Payment, settlement, entries, QString()}, answers);
}

// Any text other than `kind::Complimentary` settles as Unpaid. The note is handed over as an
// answer, because `pay` overwrites the settlement's note with what `unpaidNote` returns.
Outcome<Settled> odenmezIkram(const Session &session, const Settlement &settlement,
                              const QString &unpaidKind) {
    AnsweredQuestions answers;
    answers.note = settlement.note;
    const PayKind kind =
        unpaidKind == kind::Complimentary ? PayKind::Complimentary : PayKind::Unpaid;
    return pay(session, {kind, settlement, {}, QString()}, answers);
}

Outcome<Settled> settleByCard(const Session &session, const Settlement &settlement,
                              const QString &type) {
    AnsweredQuestions answers;
    return pay(session, {PayKind::Card, settlement, {}, type}, answers);
}

// Unlike a card, the button asks for no fiscal copy of the receipt, and its register payment
// depends on the amount alone.
Outcome<Settled> settleByButton(const Session &session, const Settlement &settlement,
                                const QString &type) {
    AnsweredQuestions answers;
    return pay(session, {PayKind::Button, settlement, {}, type}, answers);
}

} // namespace kavrano::payment
