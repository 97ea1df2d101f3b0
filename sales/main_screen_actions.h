// What the main screen's buttons do beyond the screen itself. The screens and logic behind
// them (order entry, billing, accounts, payment, the log) link this library or are set up by
// the program, so the program implements this once and hands it to the screen. Every action
// is pure: a program that leaves one out does not build, rather than losing a button.
#pragma once

#include "common/decimal.h"

namespace kavrano {

class MainScreenActions {
public:
    virtual ~MainScreenActions() = default;

    // Order taking. The screen has checked that there is a table where one is needed, stops
    // the map around the actions that open a screen, and refreshes the table after.
    virtual void openOrderEntry() = 0; // after a free table is opened, "Ekle", a double tap
    virtual void openFireCourse() = 0; // "Marş": the held items of the table
    virtual bool sendTable() = 0;      // kitchen dispatch; false: a ticket did not print
    virtual void servis_auto() = 0;    // recompute the table's service and discount

    // Billing and charges of the current table.
    virtual void printBill() = 0;                  // "Adisyon"
    virtual void printContinuousForm() = 0;        // "M / A"
    virtual void printPageForm() = 0;              // "Resmi Adisyon"
    virtual void discountPercent() = 0;            // "indirim %": prompt, keypad and action
    virtual void discountAmount() = 0;             // "ind Tutar"
    virtual void servicePercent() = 0;             // "Servis"
    virtual void serviceAmount() = 0;              // "Servis Tutarı"
    virtual void setCovers(Decimal covers) = 0;    // "Kuver", with the number the prompt took
    virtual void setCoverPrice(Decimal price) = 0; // "Kuver Fiyatı", with the price it took

    // Payment of the current table.
    virtual void openPayment() = 0;      // "Hesap"
    virtual void openQuickPayment() = 0; // "Hızlı Hesap"
    virtual void payWithButton() = 0;    // the payment button btn1
    virtual void openSplit() = 0;        // "Hesap Bölme"

    // Corrections: of the current table's selected line, and of closed bills.
    virtual void returnLine(qint64 lineId) = 0;        // "iade"
    virtual void complimentaryLine(qint64 lineId) = 0; // "Ürün Ikram"
    // "Adisyon Kontrol" in the mode the prompt gave (prompt::AdminScreenMode for an
    // administrator, prompt::CashierScreenMode for a cashier), authorised by `user`.
    virtual void openClosedBills(int mode, const QString &user) = 0;

    // The cash desk.
    virtual void openCashDesk() = 0; // "Kasa Işlemleri"
    virtual void openExpenses() = 0; // "Masraf Girisi"
    // "Kasa Raporu" in the mode the prompt gave, authorised by `user` (as openClosedBills).
    virtual void openCashierReport(int mode, const QString &user) = 0;

    // Customer accounts.
    virtual void chooseCustomer() = 0; // "Cari Seç"
    virtual void addCustomer() = 0;    // "Yeni Cari "
    virtual void updateBalances() = 0; // "Cari Data Güncelle"
    virtual void openAccountTransactions() = 0; // "Cari Işlem"

    // Management and settings.
    virtual void openLog() = 0;              // "Loglar"
    virtual void openSettings() = 0;         // "Ayarlar"
    virtual void openReports() = 0;          // "Günsonu Raporları"
    virtual void openUsers() = 0;            // "Kullanıcı Tanımları"
    virtual void openProducts() = 0;         // "Ürün - Grup Listesi"
    virtual void openTerminalSettings() = 0; // the hidden shortcut and "Kullanıcı Ayarları"
    virtual void openRegisterSettings() = 0; // "Yazarkasa Ayarları"
    virtual void setRounding(bool on) = 0;   // "Yuvarla"
    // The register back office, when the terminal's ibmaktar is set; throws when it cannot.
    virtual void connectRegister() = 0;
};

} // namespace kavrano
