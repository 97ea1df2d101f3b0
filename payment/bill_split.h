// "Hesap Bölme": guests of one table pay their part. The cashier picks lines (or part of a
// line's quantity), may give a discount on that part, chooses a payment type and takes the
// money; the part becomes a closed bill of its own under a new number and the table keeps
// the rest. The screen and `kavranoctl split` build a SplitSelection and call hesapBol.
#pragma once

#include "common/printer_port.h"
#include "payment/settlement.h"

namespace kavrano::payment {

// One entry of the selection: a table line, whole or part of its quantity.
struct SplitPick {
    qint64 line = 0; // QD_ID of the table line (`id`, `dd`)
    QString product; // urun
    QString code;    // kodu
    QString department;
    QString waiter;  // the line's waiter: the stock row's note
    Decimal quantity; // adet: what is taken
    Decimal price;    // fiyat: the unit price
    Decimal amount;   // toplam
    Decimal cost;     // mal: the line's cost for the quantity taken
    bool whole = false; // the line's whole quantity: the line goes from the table

    friend bool operator==(const SplitPick &, const SplitPick &) = default;
};

// The pick of `quantity` of `line` (its whole quantity when nullopt): the whole line keeps its
// own total and cost, a part is quantity x unit price and line cost / line quantity x
// quantity. nullopt for a quantity not above 0 or above the line's.
std::optional<SplitPick> pickOf(const sales::TableLine &line,
                                std::optional<Decimal> quantity = std::nullopt);

// What the cashier has picked, in memory only: each line at most once, and the split
// discount D on it.
class SplitSelection {
public:
    // A line of quantity 1 is taken whole; any other asks for the quantity (prompt mode 601).
    static bool asksQuantity(const sales::TableLine &line);
    // "Ürün zaten eklenmiş" when the line is in the list already.
    std::optional<Refusal> alreadyPicked(qint64 line) const;
    // Adds the pick of pickOf. Refused when the line is in the list already; false (nothing
    // added) for a quantity pickOf does not take.
    Outcome<bool> pick(const sales::TableLine &line,
                       std::optional<Decimal> quantity = std::nullopt);
    // Removes the entry at `index`; the discount goes with the last entry.
    void remove(qsizetype index);
    void clear();

    // The discount may be given only on a list that is not empty ("Indirim Tutarı").
    bool discountAllowed() const { return !picks_.isEmpty(); }
    // D above the list's sum is refused; `grantedBy` is who allowed it (the audit row's user).
    std::optional<Refusal> setDiscount(const Decimal &discount, const QString &grantedBy);

    const QList<SplitPick> &picks() const { return picks_; }
    bool isEmpty() const { return picks_.isEmpty(); }
    Decimal sum() const; // of the entries' amounts
    bool discounted() const { return discounted_; }
    Decimal discount() const { return discounted_ ? discount_ : Decimal(); }
    QString discountGrantedBy() const { return grantedBy_; }
    // A: the sum less the discount.
    Decimal amount() const { return sum() - discount(); }

private:
    QList<SplitPick> picks_;
    bool discounted_ = false;
    Decimal discount_;
    QString grantedBy_;
};

// ---- Opening ------------------------------------------------------------------------------------

// "Hesap Bölme": refused with "Yazar Kasa Aktifken Kullanılmaz" while a fiscal register is
// configured, otherwise the checks of "Hesap" (checkOpening). The caller asks the prompt of
// mode 4048 afterwards when the terminal's askPayment is set. Throws db::Error.
OpeningCheck checkSplitOpening(const QSqlDatabase &db, const TableBill &bill,
                               const HallSettings &hall);

// The payment types the split offers, in their order: every type of the payment screen but
// "KREDI" and "OTEL_KREDI" ("GENIUS" is offered).
QStringList splitPaymentTypes(const QSqlDatabase &db);

// ---- Paying a part ------------------------------------------------------------------------------

struct SplitRequest {
    SplitSelection selection;
    QString type; // the chosen payment type; empty = none chosen
    QDateTime now; // invalid = the current time
    // The split receipt prints at the end; a screen that prints it off its thread says false
    // and prints SplitPaid::receipt itself.
    bool print = true;
};

struct SplitPaid {
    Decimal billNumber;  // the new bill's number
    Decimal amount;      // A
    Decimal remaining;   // the table's amount due after the split
    bool tableCleared = false; // the split took the table's last line: the table is free
    QString kind;        // the stock rows' movement kind
    PrintResult printed = PrintResult::done(); // the split receipt; a failure keeps the payment
    QByteArray receipt;   // its bytes
    QString receiptPort;  // the hall's receipt device
};

// "Hesap Al" of the split screen, the whole part in one transaction on the session's table:
// the new bill, the cash, account, audit and stock rows, the table's lines and header
// reduced (the table cleared when nothing is left); then the split receipt on the hall's
// printer. Refusals: "ödeme Tipi Seçiniz", a discount above the sum, "Tutar Sıfır", a fiscal
// register configured meanwhile, a table being settled elsewhere, and changedMeanwhile() when
// a picked line is gone or no longer holds what was picked; nothing is written then. Throws
// db::Error.
Outcome<SplitPaid> hesapBol(const Session &session, const SplitRequest &request);

// The texts the split refuses with.
Refusal fiscalRegisterActive();
Refusal noPaymentType();
Refusal zeroAmount();
Refusal discountTooLarge();
Refusal alreadyPickedRefusal();

} // namespace kavrano::payment
