// The main screen: the hall's table map, the status of the selected table, the hall list,
// the management page, and the buttons that open the other screens.
#pragma once

#include "common/session.h"
#include "sales/main_screen_data.h"
#include "sales/order_entry.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;

namespace kavrano {

class TableMapView;

// What the authorisation prompt answered: passed or not, and who.
struct PromptAnswer {
    bool passed = false;
    QString entry; // the number entered: covers after a waiter code, a price, ...
    QString user;
    QString role;
};

class anamenu_frm : public QWidget {
    Q_OBJECT
public:
    using Prompt = std::function<PromptAnswer(int mode)>;

    // `prompt` opens the authorisation prompt in a mode and tells whether it passed.
    anamenu_frm(Session &session, Prompt prompt, QWidget *parent = nullptr);

    // The start of the session, once the cashier has logged in.
    void FormShow(const QString &cashier, const QString &hall);
    // Rebuilds the map of the current hall.
    void sayfa();
    // Reloads the current table's status and buttons, then the map.
    void masa_yenile();

    Session &session() { return session_; }
    TableMapView *map() const { return map_; }
    QTimer *timer() const { return tmr_; }
    const TerminalSettings &settings() const { return settings_; }

    // Screens of other subsystems are opened through these hooks, set by the program at start.
    std::function<void()> openLog;              // "Loglar"
    std::function<void()> openTerminalSettings; // the hidden shortcut and "Kullanıcı Ayarları"
    std::function<void()> connectRegister;      // the register back office, when ibmaktar
    std::function<void()> openOrderEntry;       // order entry, after a free table is opened
    std::function<void()> openNewTable;         // "Yeni Masa", from the new-table cell
    std::function<void()> servis_auto;          // recompute the table's service and discount
    std::function<bool()> sendTable; // kitchen dispatch of the table; false: a ticket did not print
    std::function<QString()> askTableNote; // the note dialog; unset: a text dialog
    std::function<void()> openFireCourse;  // "Marş": the held items of the table

    // Billing, accounts and payment link this library, so the screen reaches them here. The
    // screen checks the table, stops the map around them and refreshes the table after.
    std::function<void()> printBill;            // "Adisyon"
    std::function<void()> openPayment;          // "Hesap"
    std::function<void()> openQuickPayment;     // "Hızlı Hesap"
    std::function<void()> payWithButton;        // the payment button btn1
    std::function<void()> discountPercent;      // "indirim %": prompt, keypad and action
    std::function<void()> discountAmount;       // "ind Tutar"
    std::function<void()> servicePercent;       // "Servis"
    std::function<void()> serviceAmount;        // "Servis Tutarı"
    std::function<void(Decimal)> setCovers;     // "Kuver", with the number the prompt took
    std::function<void(Decimal)> setCoverPrice; // "Kuver Fiyatı", with the price it took
    std::function<void()> chooseCustomer;       // "Cari Seç"
    std::function<void()> addCustomer;          // "Yeni Cari "
    std::function<void()> updateBalances;       // "Cari Data Güncelle"
    std::function<void()> printContinuousForm;  // "M / A"
    std::function<void()> printPageForm;        // "Resmi Adisyon"
    std::function<void()> openRegisterSettings; // "Yazarkasa Ayarları"
    std::function<void(bool)> setRounding;      // "Yuvarla"

    // The account field (cari_ed): the customer the bill names.
    QString accountField() const;

    // "Yazdırma" of the management page: dispatch forgets the queue instead of printing.
    bool discardPrinting() const;

    // Writes the running charge of the table's time-charged lines before the bill.
    void oyunekleClick();

signals:
    void exitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tmrTimer();
    void salonlisteSelectItem(QListWidgetItem *item);
    void kitlepcClick();
    void btn5Click();
    void tableClicked(const QString &masa);
    void openFreeTable(const QString &masa);
    void ekleClick();
    void quickCardDoubleClick(int index);
    void btn9Click();
    void gdeClick();
    void masabotClick();
    void btnGonderClick();
    void btn18Click();
    bool fireCourseOn() const;
    bool tableHasLines() const;
    // Runs a screen's hook with the map stopped; the map starts again however it ends.
    void withTimerStopped(const std::function<void()> &action);
    // A table action through a hook: nothing without a table (or lines, where it needs them).
    void tableAction(const std::function<void()> &hook, bool needsLines);
    void kvdgeClick();
    void kftClick();
    void showPlayTime();
    void haberverCanDeleteMessage();
    void openWithCheck(int mode, bool stopTimer, const std::function<void()> &open);
    void applySettings();
    void showGauges();
    void showMessage();
    void fillLines();
    // Runs an action; an error it does not handle ends it and shows the standard error box.
    void guarded(const std::function<void()> &action);
    QLineEdit *statusField(const char *name);

    Session &session_;
    Prompt prompt_;
    TerminalSettings settings_;
    int enterKeys_ = 0;
    qint64 shownMessage_ = 0;

    TableMapView *map_;
    QTimer *tmr_;
    QListWidget *salonliste_;
    QWidget *posPanel_;
    QWidget *quickPanel_;
    QListWidget *quickCards_;
    QList<sales::QuickCard> cards_;
    QWidget *hallBar_;
    QTabWidget *pager_;
    QWidget *syonet_;
    QTableView *lines_;
    QStandardItemModel *lineModel_;
    QTableView *totals_;
    QStandardItemModel *totalModel_;
    QLabel *haberver_;
    QToolButton *haberverDelete_;
    QCheckBox *kitlepc_;
    QPushButton *btn5_;
    QPushButton *logs_;
    QPushButton *btn9_;
    QPushButton *gde_;
    QPushButton *masabot_;
    QGridLayout *actions_;
    QPushButton *btnGonder_;
    QPushButton *btn18_;
    QPushButton *btnFis_;
    QPushButton *btnHesapKes_;
    QPushButton *btncokhizli_;
    QPushButton *btn1_;
    QPushButton *btn13_;
    QPushButton *btn12_;
    QPushButton *btn15_;
    QPushButton *btn11_;
    QPushButton *cariSec_;
    QPushButton *mayazz2_;
    QTabWidget *detail_;
    QCheckBox *yuvarla_;
    QCheckBox *yazdirma_;
    QProgressBar *openGauge_;
    QProgressBar *averageGauge_;
    QProgressBar *occupancyGauge_;
    QList<QProgressBar *> sellerBars_;
    QHash<QString, QLineEdit *> fields_;
};

} // namespace kavrano
