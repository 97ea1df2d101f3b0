// Stands in for the program's main screen actions: records which ones the screen asked for,
// in order, and sends the table with what the test gives it.
#pragma once

#include "sales/main_screen_actions.h"

#include <QStringList>
#include <functional>

namespace kavrano::test {

// Replaces the screen's outgoing actions with entries in one ordered string list, so a test can
// click a control and compare the list with the sequence it expects. Most overrides append their
// own name and drop their arguments; the closed-bills one keeps its mode in the entry. Only the
// send has behaviour of its own: it makes its entry, then hands the result to a function the test
// may supply. The list grows until a test clears it, so comparisons cover what was asked since
// construction or the last clear.
class MainScreenActionsDouble : public MainScreenActions {
public:
    QStringList calls;          // the actions asked for, by name
    std::function<bool()> send; // what sendTable does; unset: the tickets printed

    void openOrderEntry() override { calls << QStringLiteral("openOrderEntry"); }
    void openFireCourse() override { calls << QStringLiteral("openFireCourse"); }
    bool sendTable() override {
        // Recorded before the function runs, so the entry is there even when the send reports
        // failure.
        calls << QStringLiteral("sendTable");
        return send ? send() : true;
    }
    void servis_auto() override { calls << QStringLiteral("servis_auto"); }
    void printBill() override { calls << QStringLiteral("printBill"); }
    void printContinuousForm() override { calls << QStringLiteral("printContinuousForm"); }
    void printPageForm() override { calls << QStringLiteral("printPageForm"); }
    void discountPercent() override { calls << QStringLiteral("discountPercent"); }
    void discountAmount() override { calls << QStringLiteral("discountAmount"); }
    void servicePercent() override { calls << QStringLiteral("servicePercent"); }
    void serviceAmount() override { calls << QStringLiteral("serviceAmount"); }
    // The amount is dropped: a test can tell that the covers were set, but not to what value.
    void setCovers(Decimal) override { calls << QStringLiteral("setCovers"); }
    void setCoverPrice(Decimal) override { calls << QStringLiteral("setCoverPrice"); }
    void openPayment() override { calls << QStringLiteral("openPayment"); }
    void openQuickPayment() override { calls << QStringLiteral("openQuickPayment"); }
    void payWithButton() override { calls << QStringLiteral("payWithButton"); }
    void openSplit() override { calls << QStringLiteral("openSplit"); }
    // The line's id is dropped too, so the entry shows the kind of correction and not which line
    // it was for.
    void returnLine(qint64) override { calls << QStringLiteral("returnLine"); }
    void complimentaryLine(qint64) override { calls << QStringLiteral("complimentaryLine"); }
    void openClosedBills(int mode, const QString &) override {
        // Mode 11 becomes "openClosedBills 11", which lets a test tell the modes apart by
        // comparing strings.
        calls << QStringLiteral("openClosedBills %1").arg(mode);
    }
    // The overrides with an empty body leave no entry, so an empty list does not prove that the
    // screen asked for nothing.
    void openCashDesk() override {}
    void openExpenses() override {}
    void openCashierReport(int, const QString &) override {}
    void chooseCustomer() override { calls << QStringLiteral("chooseCustomer"); }
    void addCustomer() override { calls << QStringLiteral("addCustomer"); }
    void updateBalances() override { calls << QStringLiteral("updateBalances"); }
    void openAccountTransactions() override { calls << QStringLiteral("openAccountTransactions"); }
    void openLog() override { calls << QStringLiteral("openLog"); }
    void openReports() override {}
    void openSettings() override { calls << QStringLiteral("openSettings"); }
    void openUsers() override { calls << QStringLiteral("openUsers"); }
    void openProducts() override { calls << QStringLiteral("openProducts"); }
    void openTerminalSettings() override { calls << QStringLiteral("openTerminalSettings"); }
    void openRegisterSettings() override { calls << QStringLiteral("openRegisterSettings"); }
    void setRounding(bool) override { calls << QStringLiteral("setRounding"); }
    void connectRegister() override { calls << QStringLiteral("connectRegister"); }
};

} // namespace kavrano::test
