// The main screen: the hall's table map, the status of the selected table, the hall list,
// the management page, and the buttons that open the other screens.
#pragma once

#include "common/session.h"
#include "sales/main_screen_actions.h"
#include "sales/main_screen_data.h"
#include "sales/order_entry.h"
#include "sales/table_transfer.h"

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
class TabList;
class yenimasa_frm;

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
    // The Enter counter of the hidden terminal-settings shortcut starts again (after the
    // cashier report has printed).
    void resetEnterKeys() { enterKeys_ = 0; }
    using Prompt = std::function<PromptAnswer(int mode)>;

    // `prompt` opens the authorisation prompt in a mode and tells whether it passed.
    anamenu_frm(Session &session, Prompt prompt, QWidget *parent = nullptr);

    // The start of the session, once the cashier has logged in.
    void FormShow(const QString &cashier, const QString &hall);
    // Rebuilds the map of the current hall.
    void sayfa();
    // Reads the halls offered again (after the settings changed them), keeping the current one
    // where it is still offered.
    void fillHalls();
    // Reads the quick-sale cards again (after the products changed).
    void fillQuickCards();
    // Reloads the current table's status and buttons, then the map.
    void masa_yenile();

    Session &session() { return session_; }
    TableMapView *map() const { return map_; }
    QTimer *timer() const { return tmr_; }
    const TerminalSettings &settings() const { return settings_; }

    // What the buttons do beyond this screen; set once, before the screen is shown.
    void setActions(MainScreenActions &actions) { screenActions_ = &actions; }

    // The account field (cari_ed): the customer the bill names.
    QString accountField() const;

    // "Yazdırma" of the management page: dispatch forgets the queue instead of printing.
    bool discardPrinting() const;

    // Writes the running charge of the table's time-charged lines before the bill.
    void oyunekleClick();

    // A transfer waits for its target table (tests, and the banner says so).
    bool transferPending() const { return pending_.has_value(); }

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
    // "Yeni Masa": a table under a new name, then opened as a tap on a free table opens it.
    void btn14Click();
    void btnIadeClick();
    void btnurunikramClick();
    // "Masa Transfer", "Ürün Transfer": mark the source; the next tap on a table completes.
    void btn_hes_transClick();
    void btn_transClick();
    void markTransfer(sales::TransferKind kind, qint64 lineId);
    void completeTransfer(const QString &masa);
    // "iade", "Ürün Ikram": on the line selected in the line grid.
    void lineAction(void (MainScreenActions::*action)(qint64 lineId));
    // "Adisyon Kontrol": the prompt decides the screen's mode by the user's role.
    void adisyonKontrolClick();
    // "Kasa Raporu": the same, for the cashier report.
    void kasaRaporuClick();
    bool fireCourseOn() const;
    bool tableHasLines() const;
    // Runs an action with the map stopped; the map starts again however it ends.
    void withTimerStopped(const std::function<void()> &action);
    // An action on the current table: nothing without a table (or lines, where it needs them).
    void tableAction(void (MainScreenActions::*action)(), bool needsLines);
    // Throws when the program did not set the actions, rather than losing the buttons.
    MainScreenActions &actions() const;
    void kvdgeClick();
    void kftClick();
    void showPlayTime();
    void haberverCanDeleteMessage();
    void openWithCheck(int mode, bool stopTimer, const std::function<void()> &open);
    void applySettings();
    void showGauges();
    void showMessage();
    void fillLines();
    void showBanner();
    void fitLineColumns();
    // Runs an action; an error it does not handle ends it and shows the standard error box.
    void guarded(const std::function<void()> &action);
    QLineEdit *statusField(const char *name);

    Session &session_;
    Prompt prompt_;
    MainScreenActions *screenActions_ = nullptr;
    TerminalSettings settings_;
    int enterKeys_ = 0;
    qint64 shownMessage_ = 0;

    TableMapView *map_;
    QTimer *tmr_;
    TabList *salonliste_;
    QWidget *posPanel_;
    QWidget *quickPanel_;
    TabList *quickCards_;
    QList<sales::QuickCard> cards_;
    QTabWidget *pager_;
    QWidget *syonet_;
    QTableView *lines_;
    QStandardItemModel *lineModel_;
    QTableView *totals_;
    QStandardItemModel *totalModel_;
    QLabel *haberver_;
    QLabel *banner_;
    QToolButton *haberverDelete_;
    QCheckBox *kitlepc_;
    QPushButton *btn5_;
    QPushButton *logs_;
    QPushButton *cashDesk_;    // "Kasa Işlemleri"
    QPushButton *expenses_;    // "Masraf Girisi"
    QPushButton *cashierReport_; // "Kasa Raporu"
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
    yenimasa_frm *yenimasa_;
    QPushButton *btnHesTrans_;
    QPushButton *btnTrans_;
    QPushButton *btnHesapBol_;
    QPushButton *btnIade_;
    QPushButton *btnUrunIkram_;
    // The pending transfer (edtmasa/edtsalon, edtumasa/edtpos/edturun) and who authorised it.
    struct PendingTransfer {
        sales::TransferKind kind = sales::TransferKind::Table;
        sales::TablePlace source;
        qint64 lineId = 0;
        QString authoriser;
    };
    std::optional<PendingTransfer> pending_;
};

} // namespace kavrano
