// Settling a table: what the payment screen ("Hesap Al", "Ödenmez", "Ikram"), the quick
// payment cards and the main screen's payment button read, check and post. The order of a
// settlement (claim, register and receipt, post) is the pay flow's, in pay_flow.h.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"
#include "common/hall_settings.h"
#include "common/session.h"
#include "sales/table_header.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kavrano::payment {

// Payment types and movement kinds with fixed meanings.
namespace kind {
inline const QString Sale = QStringLiteral("Satış");
inline const QString Unpaid = QStringLiteral("ODENMEZ");
inline const QString Complimentary = QStringLiteral("IKRAM");
inline const QString Register = QStringLiteral("GENIUS");
inline const QString Waste = QStringLiteral("Zayi");
inline const QString Credit = QStringLiteral("KREDI");
inline const QString Cash = QStringLiteral("NAKIT");
} // namespace kind

// The account text that always means a walk-in guest.
inline const QString WalkInName = QStringLiteral("Günlük Müsteri");

// ---- The table as the screens show it and the postings find it --------------------------------


// What a screen saw of the bill; the claim refuses when the table no longer matches it.
struct SeenBill {
    Decimal subtotal;
    Decimal billNumber;
    QString account;
    qsizetype lineCount = 0;
    qint64 lastLineId = 0;
    Decimal lineSum;
    friend bool operator==(const SeenBill &, const SeenBill &) = default;
};

// The header and the lines of a table.
struct TableBill : sales::TableHeader {
    QList<sales::TableLine> lines; // by QD_ID

    SeenBill seen() const;
    QString billText() const { return billNumber.plainText(); }
    // The service amount the closed bill records: line sum / 100 x servpercent, or manser
    // when that is above 0; 0 when the bill has neither.
    Decimal serviceAmount() const;
};

// Header and lines of a table (found = false when the hall has no such table). Throws db::Error.
TableBill readTableBill(const QSqlDatabase &db, const QString &hall, const QString &table);

// The terminal's settings a settlement reads.
struct TerminalPayment {
    QString buttonType;        // the payment button's type: odemebutonu, else "Ikram"
    bool askPayment = false;   // sifreliodeme: prompt mode 4048 before paying
    bool registerLink = false; // ibmaktar
};
TerminalPayment readTerminalPayment(const QSqlDatabase &db, const QString &terminal);

// The payment types of the payment screen's grid, and of the quick-payment cards (never
// "KREDI", "OTEL_KREDI" or "GENIUS"), in their order.
QStringList paymentScreenTypes(const QSqlDatabase &db);
QStringList quickPaymentTypes(const QSqlDatabase &db);

// ---- Who pays -----------------------------------------------------------------------------------

// A named customer's card, or the walk-in guest (named = false) whose account rows go to the
// hall's own pseudo-account.
struct Account {
    bool named = false;
    qint64 key = 0;        // CARIHESAP_ID of the card
    QString code;          // HESNO
    QString name;          // HESADI
    QString group;         // Grup
    Decimal creditLimit;   // ustlimit; -1 = no limit
    Decimal creditUsed;    // usedkredi
    Decimal allowance;     // garson_maxodenmez; -1 = no limit
    Decimal allowanceUsed; // garson_maxodenmez1
};

// The account of the main screen's account field: walk-in when it is empty, "Günlük Müsteri",
// or a text (a table note) that no customer card carries as its name.
Account accountOf(const QSqlDatabase &db, const QString &accountField);
// A customer card by code (HESNO) or, failing that, by name; nullopt when there is none.
std::optional<Account> findAccount(const QSqlDatabase &db, const QString &codeOrName);
// The hall's pseudo-account: HESNO = the first 19 characters of the hall, HESADI = the hall,
// group "Kasa".
Account hallAccount(const QString &hall);

// ---- Amounts entered per payment type -----------------------------------------------------------

struct PaymentEntry {
    QString type; // odemetipi
    Decimal amount;
};

// The main screen's payment-type text a closing receipt prints: type + " " + amount of every
// entry that is not 0, one after the other.
QString paymentTypeText(const QList<PaymentEntry> &entries);

// ---- Checks, before anything is printed or sent to the register -------------------------------

// Who opens the settlement: the payment screen ("Hesap"), "Hızlı Hesap", or the payment button.
enum class Opener { PaymentScreen, QuickPayment, PaymentButton };

struct OpeningCheck {
    bool proceed = false;
    std::optional<Refusal> refusal; // "FIYAT GIRISI YAPINIZ"; none when nothing happens quietly
};
// Nothing happens without a table or with an amount due below 0, nor (except for "Hızlı
// Hesap") in an aqua hall; a line below 0 is refused. The screen asks the prompt of mode 4048
// afterwards when the terminal's `askPayment` is set.
OpeningCheck checkOpening(const TableBill &bill, Opener opener, const HallSettings &hall);

// "Hesap Al", in this order: totalsRefusal, walkInCreditRefusal, then the question of
// creditQuestion (button 0 "Evet" goes on), then creditLimitRefusal.
// The sum entered is compared with the due at the kuruş, as the bill prints it: 43.31 pays a
// due of 43.305. The refusal says by how much: "Eksik: 0.01" or "Fazla: 0.01".
std::optional<Refusal> totalsRefusal(const QList<PaymentEntry> &entries, const Decimal &due);
// "Kalan": what is still to be entered, the due less the entries, never below 0.
Decimal remainingDue(const Decimal &due, const QList<PaymentEntry> &entries);
// The entries as posted: the last one not 0 takes the sub-kuruş difference, so that the rows
// add up to the exact due.
QList<PaymentEntry> entriesAtDue(QList<PaymentEntry> entries, const Decimal &due);
// "Para Üstü": the tendered amount less the cash ("NAKIT") entered, or less the whole due when
// no cash is entered.
Decimal changeDue(const Decimal &tendered, const Decimal &due, const QList<PaymentEntry> &entries);
std::optional<Refusal> walkInCreditRefusal(const Account &account,
                                           const QList<PaymentEntry> &entries);
std::optional<Refusal> creditQuestion(const Account &account, const QList<PaymentEntry> &entries);
std::optional<Refusal> creditLimitRefusal(const Account &account,
                                          const QList<PaymentEntry> &entries);
// The refusals above in their order, the question taken as answered "Evet".
std::optional<Refusal> hesapAlRefusal(const TableBill &bill, const Account &account,
                                      const QList<PaymentEntry> &entries);

// "Ödenmez" and "Ikram": "Cari Seçiniz" (the hall wants an account and the table has none),
// then the customer's allowance. The screen asks the prompt of mode 401 in between when the
// hall's `unpaidNeedsAuthorisation` is set, and shows unpaidCancelled() when it is refused.
std::optional<Refusal> chooseAccountRefusal(const HallSettings &hall, const TableBill &bill);
std::optional<Refusal> allowanceRefusal(const Account &account, const TableBill &bill);
Refusal unpaidCancelled();
// What a card whose limit is reached at the claim gives.
Refusal creditLimitMessage();
Refusal allowanceMessage();

// A table without lines: free, or paid already.
Refusal nothingToPay();
// What a posting says when another terminal settled or changed the table first.
Refusal alreadySettled();
Refusal changedMeanwhile();

// ---- The payment screen's working rows (Q_sanal), this terminal's own -------------------------

// Replaces the terminal's rows of the session's table by one row per payment type offered on
// the payment screen, in their order; gives the types.
QStringList openWorkingRows(const Session &session);
void setWorkingAmount(const Session &session, const QString &type, const Decimal &amount);
// The rows in payment-type order.
QList<PaymentEntry> workingRows(const Session &session);
Decimal workingSum(const Session &session);
// "&Kapat": the terminal's rows of the table go.
void dropWorkingRows(const Session &session);

// ---- The fiscal register's payment split, written before the register exchange ---------------

struct RegisterPayment {
    QString code; // ask_pwd of the type, or a fixed code
    Decimal amount;
    int bankIndex = 0; // kasasira
};
struct FiscalSplit {
    int nonZero = 0;                       // entries whose amount is not 0
    std::optional<RegisterPayment> single; // the one payment handed to the register directly
    int splitRows = 0;                     // Q_yazarkasa_C rows written for several payments
};
// Replaces the bill's Q_yazarkasa_C rows: with one payment nothing is written and the
// payment comes back in `single`; with several, one row per amount above 0.
FiscalSplit writeFiscalSplit(const QSqlDatabase &db, const Decimal &billNumber,
                             const QList<PaymentEntry> &entries);
// The register payment of one type (its ask_pwd and kasasira).
RegisterPayment registerPaymentOf(const QSqlDatabase &db, const QString &type,
                                  const Decimal &amount);
// The fixed register codes: "PAYMENT_ODEMESIZ", "PAYMENT_IKRAM", and the payment button's
// "PAYMENT_CASH_TL". These hand the bill's amount due and bank index 0.
RegisterPayment unpaidRegisterPayment(const QString &unpaidKind, const Decimal &amountDue);
RegisterPayment paymentButtonRegisterPayment(const Decimal &amountDue);

// ---- Postings -----------------------------------------------------------------------------------

// What every posting takes. The session names the hall, the table, the cashier and who is
// authorising (for the audit rows).
struct Settlement {
    SeenBill seen; // the bill as the screen showed it
    QDate date;    // the payment screen's date
    QDateTime now; // the time written with every row
    // The main screen's account field; nullopt = the table's HESADI.
    std::optional<QString> account;
    QString note; // the note screen's text ("Ödenmez" / "Ikram")
};

struct Settled {
    QString kind; // the movement kind of the stock rows
    Decimal billNumber;
    bool headerRemoved = false; // masaac hall: the table's header row went too
};

// What the claim found and the posting writes from: the table as it stood under its lock.
struct Claimed {
    TableBill bill;
    HallSettings hall;
    Account account;
};

// The postings, each inside the pay flow's posting transaction with the table claimed (see
// pay_flow.h); every check that can refuse ran at the claim.
// "Hesap Al": per entry not 0 the account rows, the closed-bill row, the audit row and the
// cash row; the placeholder of the printed bill goes, the last row carries discount and
// service; then the stock rows and the clearing.
Settled postPayment(const Session &session, const Settlement &settlement, const Claimed &claimed,
                    const QList<PaymentEntry> &entries);
// "Ödenmez" (kind::Unpaid) or "Ikram" (kind::Complimentary).
Settled postUnpaid(const Session &session, const Settlement &settlement, const Claimed &claimed,
                   const QString &unpaidKind);
// A card of "Hızlı Hesap" (`card`) or the payment button: the whole amount due in `type`.
Settled postQuickly(const Session &session, const Settlement &settlement, const Claimed &claimed,
                    const QString &type, bool card);
struct RoomStay;
// "Oda Kredi" on `stay` (room_charge.h): the folio rows, the movement on the hall's
// pseudo-account named after the room, the closed bill "KREDI", then the stock rows and the
// clearing. No cash-desk row.
Settled postRoomCharge(const Session &session, const Settlement &settlement, const Claimed &claimed,
                       const RoomStay &stay);

} // namespace kavrano::payment
