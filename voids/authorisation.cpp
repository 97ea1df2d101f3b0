/*
 * Runs the authorisation prompt as a small state machine around a mode, an entry and the user who
 * passed a first step. A caller begins with start(), key presses edit the entry, and confirm()
 * checks it against the database, a number range or the maintenance code, depending on the mode.
 * Some modes need two steps: the code is checked first, then the same prompt switches to a number
 * mode and hands back user and number together. Each step answers with a PromptOutcome, which
 * tells the caller whether the prompt stays open, refuses or closes.
 */
#include "voids/authorisation.h"

#include "common/hall_settings.h"

#include "common/database.h"
#include "common/keypad_entry.h"

#include <stdexcept>

namespace kavrano {

namespace {

// How a mode looks when it is opened. A new mode needs a row in the table below, or start()
// throws, and a case in confirm(), or confirming leaves the prompt open without effect.
struct ModeLook {
    int mode;
    const char16_t *title; // nullptr: the title of the previous use stays
    bool masked;
};

// Number modes show their entry; every mode that takes a code masks it.
const ModeLook looks[] = {
    {prompt::WaiterCode, u"Garson Kodu ", true},
    {prompt::TransferWaiter, u"Garson Kodu ", true},
    {prompt::CoverCount, u"Kuver Sayısı ", false},
    {prompt::Discount, u"Master Password ", true},
    {prompt::SplitDiscount, u"Master Password ", true},
    {prompt::ServiceCharge, u"Master Password ", true},
    {prompt::Transfer, u"Master Password ", true},
    {prompt::ProductPrice, u"Ürün Fiyatı ", false},
    {prompt::Return, u"Master Password ", true},
    {prompt::ReturnQuantity, u"iade Miktarı ", false},
    {prompt::HallPassword, u"P.O.S Şifresi ", true},
    {prompt::Complimentary, u"Master Password ", true},
    {prompt::PriceChange, u"Master Password ", true},
    {prompt::NewPrice, u"Yeni Fiyat ", false},
    {prompt::Management, u"Master Password ", true},
    {prompt::Maintenance, u"Master Password ", true},
    {prompt::Payment, u"Master Password ", true},
    {prompt::ClosedBills, u"Master Password ", true},
    {prompt::CashierReport, nullptr, true},
    {prompt::TerminalLock, u"Cashier ", true},
    {prompt::Accounts, nullptr, true},
    {prompt::AdminOnly, u"Master Password ", true},
    {prompt::CoverPrice, u"Kuver Fiyatı ", false},
    {prompt::OrderWaiter, u"Garson Kodu", true},
    {prompt::ChangeTableWaiter, u"Garson Kodu", true},
};

// Returns null for a mode without a row, which includes AdminScreenMode and CashierScreenMode:
// these are results handed to callers, not modes this prompt can start in. start() turns the null
// into an exception, titleOf() into an empty title.
const ModeLook *lookOf(int mode) {
    for (const ModeLook &look : looks)
        if (look.mode == mode)
            return &look;
    return nullptr;
}

UserCheck byRight(Right right) {
    return UserCheck{right, {}, {}};
}
UserCheck byRole(const QString &role) {
    return UserCheck{Right::None, role, {}};
}

// The default outcome: the prompt stays open and nothing was refused.
PromptOutcome stay() {
    return {};
}

} // namespace

// Lists the exceptions, so a mode added later counts as acting on the table until it is named
// here.
bool prompt::actsOnTable(int mode) {
    switch (mode) {
    case prompt::HallPassword:
    case prompt::Management:
    case prompt::Maintenance:
    case prompt::ClosedBills:
    case prompt::CashierReport:
    case prompt::TerminalLock:
    case prompt::Accounts:
    case prompt::AdminOnly:
    case prompt::AdminScreenMode:
    case prompt::CashierScreenMode:
        return false;
    default:
        return true;
    }
}

// Folds the differences of all byte pairs into one value and has no early exit. "12" against "13"
// leaves 1 from the last byte, so the result is false.
bool sameCodeConstantTime(const QString &a, const QString &b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const qsizetype n = std::max(x.size(), y.size());
    // The shorter text is padded with zero bytes in the loop, so a length difference has to be
    // recorded here; otherwise a text ending in a zero character could equal one without it.
    unsigned diff = x.size() == y.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const auto cx = static_cast<unsigned char>(i < x.size() ? x.at(i) : 0);
        const auto cy = static_cast<unsigned char>(i < y.size() ? y.at(i) : 0);
        diff |= static_cast<unsigned>(cx ^ cy);
    }
    return diff == 0;
}

// Only a reference to the session is kept, so the session must outlive the prompt. Later changes
// to its hall or table are seen at the next confirm().
AuthorisationPrompt::AuthorisationPrompt(Session &session, QString maintenanceCode)
    : session_(session), maintenanceCode_(std::move(maintenanceCode)) {}

QString AuthorisationPrompt::titleOf(int mode) {
    const ModeLook *look = lookOf(mode);
    return look && look->title ? QString::fromUtf16(look->title) : QString();
}

void AuthorisationPrompt::start(int mode) {
    const ModeLook *look = lookOf(mode);
    // Thrown before any member changes, so a failed start() leaves the prompt as it was.
    if (!look)
        throw std::invalid_argument("unknown authorisation prompt mode " + std::to_string(mode));
    mode_ = mode;
    if (look->title)
        title_ = QString::fromUtf16(look->title);
    masked_ = look->masked;
    entry_ = mode == prompt::CashierReport ? QString() : QStringLiteral("0");
    // Drops a user left from an earlier prompt. Otherwise a number mode opened directly would
    // report that person as having passed.
    firstStep_.reset();
}

PromptOutcome AuthorisationPrompt::press(const QString &key) {
    // A key that leaves the entry unchanged does not reach afterEdit(), so an entry already at
    // full length is not confirmed a second time.
    const QString before = entry_;
    entry_ = keypadPress(entry_, key, KeypadRules{});
    return entry_ != before ? afterEdit() : stay();
}

PromptOutcome AuthorisationPrompt::backspace() {
    const QString before = entry_;
    entry_ = keypadBackspace(entry_);
    return entry_ != before ? afterEdit() : stay();
}

// Resets only the entry. In the second step of a two-step mode, the user of the first step is
// kept.
void AuthorisationPrompt::clear() {
    entry_ = QStringLiteral("0");
}

PromptOutcome AuthorisationPrompt::afterEdit() {
    // A code of the full 18 characters needs no "Onayla".
    return entry_.size() == KeypadRules{}.maxLength ? confirm() : stay();
}

PromptOutcome AuthorisationPrompt::close() {
    if (!canClose())
        return stay();
    // A cancelled second step forgets the code and the user who passed the first one.
    entry_ = QStringLiteral("0");
    firstStep_.reset();
    PromptOutcome out;
    out.closes = true;
    return out;
}

// With `reset` the entry goes back to "0" for a new code; without it the entry stays so that it
// can be corrected.
PromptOutcome AuthorisationPrompt::refuse(bool reset) {
    if (reset)
        entry_ = QStringLiteral("0");
    PromptOutcome out = stay();
    out.refused = true;
    return out;
}

// Leaves entry, mode and first-step user in place; the next start() sets them anew.
PromptOutcome AuthorisationPrompt::pass(std::optional<MatchedUser> user) {
    PromptOutcome out;
    out.closes = true;
    out.passed = true;
    out.user = std::move(user);
    return out;
}

// Moves the open prompt to its number step. The entry is unmasked because a number follows, and
// the user is held until checkNumber() passes. As mode_ changes, the next confirm() takes the
// number branch and mode() reports the new step.
PromptOutcome AuthorisationPrompt::switchTo(int mode, const QString &title,
                                            const MatchedUser &user) {
    mode_ = mode;
    title_ = title;
    masked_ = false;
    entry_ = QStringLiteral("0");
    firstStep_ = user;
    return stay();
}

PromptOutcome AuthorisationPrompt::checkUser(const UserCheck &check) {
    std::optional<MatchedUser> user = findUser(session_.db(), entry_, check);
    return user ? pass(std::move(user)) : refuse(true);
}

PromptOutcome AuthorisationPrompt::checkNumber() {
    // Text that is not a number leaves the prompt open without marking it refused.
    const std::optional<Decimal> n = Decimal::fromString(entry_);
    if (!n)
        return stay();
    bool ok = true;
    // A cover count must be whole and at least 1: "2" passes, while "2.5" fails because it
    // truncates to 2. A return quantity may be a fraction such as 0.5. The two price limits are
    // inclusive, so a new price of 50000 passes and 50001 does not. A cover price has no range.
    switch (mode_) {
    case prompt::CoverCount:
        ok = *n >= Decimal(1) && n->truncated() == *n;
        break;
    case prompt::ProductPrice:
        ok = *n <= Decimal(5'000'000'000LL);
        break;
    case prompt::ReturnQuantity:
        ok = *n > Decimal(0);
        break;
    case prompt::NewPrice:
        ok = *n <= Decimal(50'000);
        break;
    default:
        break;
    }
    if (!ok)
        return refuse(false);
    // The first-step user is empty when the caller opened the number mode directly.
    PromptOutcome out = pass(firstStep_);
    out.number = n;
    return out;
}

bool AuthorisationPrompt::hallAsksCovers() const {
    return readHallSettings(session_.db(), session_.hall().trimmed()).askCovers;
}

// The database calls come before any change to the prompt's own members, so an exception leaves
// mode and entry as they were for another try.
PromptOutcome AuthorisationPrompt::confirm() {
    switch (mode_) {
    case prompt::WaiterCode: {
        const std::optional<MatchedUser> waiter =
            findUser(session_.db(), entry_, UserCheck{Right::None, {}, QStringLiteral("Kasiyer")});
        if (!waiter)
            return refuse(true);
        // When the hall asks for covers, the waiter is not reported yet but comes back together
        // with the count.
        if (hallAsksCovers())
            return switchTo(prompt::CoverCount, QStringLiteral("Kuver  "), *waiter);
        return pass(waiter);
    }
    case prompt::TransferWaiter:
    case prompt::OrderWaiter:
        return checkUser(UserCheck{});
    case prompt::CoverCount:
    case prompt::ProductPrice:
    case prompt::ReturnQuantity:
    case prompt::NewPrice:
    case prompt::CoverPrice:
        return checkNumber();
    case prompt::Discount:
        return checkUser(byRight(Right::Discount));
    case prompt::SplitDiscount:
    case prompt::AdminOnly:
        return checkUser(byRole(QStringLiteral("Admin")));
    case prompt::ServiceCharge:
        return checkUser(byRight(Right::Service));
    case prompt::Transfer:
        return checkUser(byRight(Right::Transfer));
    case prompt::Complimentary:
        return checkUser(byRight(Right::Complimentary));
    case prompt::Management:
        return checkUser(byRight(Right::Management));
    case prompt::Payment:
        return checkUser(byRight(Right::Payment));
    case prompt::Accounts:
        return checkUser(byRight(Right::Accounts));
    case prompt::TerminalLock:
        return checkUser(byRole(QStringLiteral("Kasiyer")));
    case prompt::Return:
    // First step of two. For a return, a valid code moves the prompt to ReturnQuantity; entering 2
    // there passes with the authorising user and the number 2.
    case prompt::PriceChange: {
        const Right right = mode_ == prompt::Return ? Right::Return : Right::PriceChange;
        const std::optional<MatchedUser> user = findUser(session_.db(), entry_, byRight(right));
        if (!user)
            return refuse(true);
        return mode_ == prompt::Return
                   ? switchTo(prompt::ReturnQuantity, QStringLiteral("İade Miktarı"), *user)
                   : switchTo(prompt::NewPrice, QStringLiteral("Yeni Fiyatı Giriniz"), *user);
    }
    case prompt::HallPassword:
        // Checks the hall's password and not a person, so the outcome carries no user.
        return hallPasswordMatches(session_.db(), session_.hall(), entry_) ? pass(std::nullopt)
                                                                           : refuse(true);
    case prompt::Maintenance: {
        // "0" is the entry of an untouched prompt, so confirming it does not count as an attempt.
        if (entry_ == QLatin1String("0"))
            return stay();
        PromptOutcome out;
        out.closes = true;
        // The prompt closes whether or not the code matched, so the caller has to read `passed`.
        out.passed = !maintenanceCode_.isEmpty() && sameCodeConstantTime(entry_, maintenanceCode_);
        return out;
    }
    case prompt::ClosedBills:
    case prompt::CashierReport: {
        // An Admin sees every cashier's figures, a cashier only their own.
        std::optional<MatchedUser> user =
            findUser(session_.db(), entry_, byRole(QStringLiteral("Admin")));
        // Admin is looked up first, so a code that matches both roles opens the Admin view.
        int screen = prompt::AdminScreenMode;
        if (!user) {
            user = findUser(session_.db(), entry_, byRole(QStringLiteral("Kasiyer")));
            screen = prompt::CashierScreenMode;
        }
        if (!user)
            return refuse(false);
        PromptOutcome out = pass(std::move(user));
        out.screenMode = screen;
        return out;
    }
    case prompt::ChangeTableWaiter: {
        const std::optional<MatchedUser> waiter =
            findUser(session_.db(), entry_, byRole(QStringLiteral("Garson")));
        if (!waiter)
            return refuse(true);
        // Without a selected table there is no row to change, so the prompt stays open even though
        // the code was valid.
        if (session_.table().isEmpty())
            return stay();
        // Runs before the prompt reports success, so a failed update throws and the caller never
        // sees a pass.
        db::exec(session_.db(),
                 QStringLiteral("UPDATE Q_master_table SET waiter = :w "
                                "WHERE Masa = :t AND hall_name = :h"),
                 {{QStringLiteral("w"), waiter->name},
                  {QStringLiteral("t"), session_.table()},
                  {QStringLiteral("h"), session_.hall()}});
        return pass(waiter);
    }
    default:
        break;
    }
    return stay();
}

} // namespace kavrano
