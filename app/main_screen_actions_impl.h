// The main screen's actions, joined to their logic and screens. Billing, accounts and payment
// link the main screen's library, so the program joins them here, once.
#pragma once

#include "sales/anamenu_frm.h"
#include "sales/main_screen_actions.h"

#include <functional>
#include <optional>

namespace kavrano {
class bugs_frm;
class ekle_frm;
class mars_frm;
} // namespace kavrano

namespace kavrano::cash {
class harcama_frm;
class kasaislem_frm;
class reeel_frm;
} // namespace kavrano::cash

namespace kavrano::reports {
class raporlar_frm;
} // namespace kavrano::reports

namespace kavrano::accounts {
class cariislemdetay_frm;
} // namespace kavrano::accounts

namespace kavrano::app {

// The screens of its own that the main screen opens; created once at start-up.
struct MainScreenParts {
    ekle_frm &orderEntry;
    mars_frm &fireCourse;
    bugs_frm &log;
    // Connects the register back office (the data module's ibmdata); throws when it cannot.
    std::function<void()> connectRegister;
    reports::raporlar_frm *reports = nullptr; // "Günsonu Raporları"; none: the button does nothing
    cash::kasaislem_frm *cashDesk = nullptr;  // "Kasa Işlemleri"; none: the button does nothing
    cash::harcama_frm *expenses = nullptr;    // "Masraf Girisi"; none: the button does nothing
    cash::reeel_frm *cashierReport = nullptr; // "Kasa Raporu"; none: the button does nothing
    // "Cari Işlem"; none: the button does nothing. Its "&Cari işlemler" is joined to the
    // account-side cash entry here.
    accounts::cariislemdetay_frm *accountTransactions = nullptr;
};

class MainScreenActionsImpl : public MainScreenActions {
public:
    // Sets itself as the actions of `main` and joins order entry to the same actions.
    // `programDir` holds the work files and the relative printer paths.
    MainScreenActionsImpl(anamenu_frm &main, Session &session, anamenu_frm::Prompt prompt,
                          QString programDir, MainScreenParts parts);

    void openOrderEntry() override;
    void openFireCourse() override;
    bool sendTable() override;
    void servis_auto() override;

    void printBill() override;
    void printContinuousForm() override;
    void printPageForm() override;
    void discountPercent() override;
    void discountAmount() override;
    void servicePercent() override;
    void serviceAmount() override;
    void setCovers(Decimal covers) override;
    void setCoverPrice(Decimal price) override;

    void openPayment() override;
    void openQuickPayment() override;
    void payWithButton() override;
    void openSplit() override;

    void returnLine(qint64 lineId) override;
    void complimentaryLine(qint64 lineId) override;
    void openClosedBills(int mode, const QString &user) override;

    void openCashDesk() override;
    void openExpenses() override;
    void openCashierReport(int mode, const QString &user) override;

    void chooseCustomer() override;
    void addCustomer() override;
    void updateBalances() override;
    void openAccountTransactions() override;

    void openLog() override;
    void openSettings() override;
    void openReports() override;
    void openUsers() override;
    void openProducts() override;
    void openTerminalSettings() override;
    void openRegisterSettings() override;
    void setRounding(bool on) override;
    void connectRegister() override;

private:
    // The authorisation prompt as the charge actions ask it: the user who passed, if any.
    std::function<std::optional<QString>(int mode)> authorise() const;
    // The send action; `waiter` names the tickets when the header no longer does.
    bool send(const QString &waiter);
    // A settled table is gone: the screen forgets it.
    void settled(bool done);

    anamenu_frm &main_;
    Session &session_;
    anamenu_frm::Prompt prompt_;
    QString programDir_;
    MainScreenParts parts_;
};

} // namespace kavrano::app
