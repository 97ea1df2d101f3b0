// The authorisation prompt's rules: what each numbered mode shows, what "Onayla" checks and
// what the caller learns. The screen (sifresor_frm) only draws this state and passes keys.
#pragma once

#include "common/decimal.h"
#include "common/session.h"
#include "voids/user_check.h"

#include <QString>
#include <optional>

namespace kavrano {

// The modes callers open the prompt in.
namespace prompt {
inline constexpr int WaiterCode = 100;         // table pick, "Yeni Masa"
inline constexpr int TransferWaiter = 102;     // item transfer
inline constexpr int CoverCount = 200;         // also follows WaiterCode
inline constexpr int Discount = 300;           // right `ind`
inline constexpr int SplitDiscount = 3001;     // role Admin
inline constexpr int ServiceCharge = 400;      // right `servis`
inline constexpr int Transfer = 401;           // right `htrans`
inline constexpr int ProductPrice = 501;       // a price, at most 5000000000
inline constexpr int Return = 600;             // right `iade`, then ReturnQuantity
inline constexpr int ReturnQuantity = 601;     // a quantity above 0
inline constexpr int HallPassword = 998;       // the session's hall password
inline constexpr int Complimentary = 1111;     // right `uikram`
inline constexpr int PriceChange = 1200;       // right `fdegis`, then NewPrice
inline constexpr int NewPrice = 1201;          // a price, at most 50000
inline constexpr int Management = 1903;        // right `yonetim`
inline constexpr int Maintenance = 3456;       // the site's maintenance code
inline constexpr int Payment = 4048;           // right `hesap`
inline constexpr int ClosedBills = 4447;       // Admin or Kasiyer
inline constexpr int CashierReport = 44478;    // Admin or Kasiyer
inline constexpr int TerminalLock = 5000;      // role Kasiyer; cannot be closed
inline constexpr int Accounts = 5858;          // right `cari`
inline constexpr int AdminOnly = 9990;         // role Admin
inline constexpr int CoverPrice = 9991;        // any number
inline constexpr int OrderWaiter = 9992;       // any user
inline constexpr int ChangeTableWaiter = 9993; // role Garson; sets the table's waiter
inline constexpr int AdminScreenMode = 11;     // follow-up screens opened by an Admin
inline constexpr int CashierScreenMode = 12;   // ... and by a cashier

// Whether a prompt in `mode` is about the selected table (a price, a discount, its waiter),
// rather than about the terminal, a hall or a screen.
bool actsOnTable(int mode);
} // namespace prompt

// What a key press or "Onayla"/"Kapat" leads to. While `closes` is false the prompt stays
// open and nothing else is meaningful.
struct PromptOutcome {
    bool closes = false;
    bool passed = false; // false when closed by "Kapat" or by a failed maintenance code
    // Who passed the check: the authoriser (300, 3001, 400, 401, 600, 1111, 1200; the caller
    // runs the action inside AuthorisedAction), the waiter (100, 9992; the caller sets
    // Session::setOrderWaiter), the cashier (5000; the caller sets Session::setCashier), ...
    std::optional<MatchedUser> user;
    // The number entered in a number mode, including the second step of 100, 600 and 1200.
    std::optional<Decimal> number;
    // 4447 and 44478: the mode the follow-up screen opens in (prompt::AdminScreenMode for an
    // Admin, prompt::CashierScreenMode for a cashier); 0 otherwise.
    int screenMode = 0;
    // Confirmed but refused: a code that matched nobody, a number out of range. The prompt
    // stays open and says nothing; the screen shakes the entry.
    bool refused = false;

    QString userName() const { return user ? user->name : QString(); }
};

class AuthorisationPrompt {
public:
    // `maintenanceCode` is the site's code that mode 3456 compares with; empty never passes.
    explicit AuthorisationPrompt(Session &session, QString maintenanceCode = {});

    // Prepares the prompt for a caller: title, masking and entry of the mode. Throws
    // std::invalid_argument for a mode the prompt does not know.
    void start(int mode);

    int mode() const { return mode_; }
    QString title() const { return title_; }
    QString entry() const { return entry_; }
    bool masked() const { return masked_; }
    // Mode 5000 locks the terminal: only a cashier's code leaves it.
    bool canClose() const { return mode_ != prompt::TerminalLock; }

    // A keypad key ("0".."9", "00", "."). An entry that reaches exactly 18 characters is
    // confirmed at once, so the result may close the prompt.
    PromptOutcome press(const QString &key);
    PromptOutcome backspace();
    void clear(); // "Sil"
    // "Onayla". Throws db::Error on a database failure; the prompt then stays as it was.
    PromptOutcome confirm();
    // "Kapat": closes without passing, except in mode 5000 where it does nothing.
    PromptOutcome close();

    // The title a mode shows when a caller opens it; empty for the modes that keep the
    // title of the previous use.
    static QString titleOf(int mode);

private:
    PromptOutcome afterEdit();
    PromptOutcome checkUser(const UserCheck &check);
    PromptOutcome checkNumber();
    PromptOutcome switchTo(int mode, const QString &title, const MatchedUser &user);
    PromptOutcome refuse(bool reset);
    PromptOutcome pass(std::optional<MatchedUser> user);
    bool hallAsksCovers() const;

    Session &session_;
    QString maintenanceCode_;
    int mode_ = 0;
    QString title_ = QStringLiteral("Master Password ");
    QString entry_ = QStringLiteral("0");
    bool masked_ = true;
    std::optional<MatchedUser> firstStep_; // who passed the step before a switch
};

// Compares two texts in a time that does not depend on where they differ.
bool sameCodeConstantTime(const QString &a, const QString &b);

} // namespace kavrano
