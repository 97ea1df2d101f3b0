/*
 * Runs the main screen of a restaurant till: hall tabs, a map of tables, the selected table's
 * lines and figures, its action buttons and a management page. The session holds the current hall,
 * table and cashier; handlers change it or the database and then mostly call masa_yenile, which
 * reloads what is shown and ends in sayfa, which redraws the map. A two-second timer refreshes
 * settings, gauges, message and map, and is paused around many dialogs. Codes are asked through
 * prompt_, and other screens open through actions(), which must be set before FormShow.
 */
#include "sales/anamenu_frm.h"

#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/tab_list.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"
#include "sales/order_entry.h"
#include "sales/table_map_view.h"
#include "sales/table_view.h"
#include "sales/yenimasa_frm.h"
#include "billing/indt_frm.h"
#include "voids/authorisation.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>
#include <stdexcept>

namespace kavrano {

namespace {

// Both grids are read-only and select whole rows, so the row of the current index is enough for
// the line operations to find their line. The view does not take over the model; here the screen
// is the parent of both.
QTableView *makeGrid(QAbstractItemModel *model, QWidget *parent) {
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->setDefaultSectionSize(34);
    // Two lines in sight at the least: the buttons above come first on a small screen.
    view->setMinimumHeight(84);
    return view;
}

} // namespace

// Builds the widgets and wires them; halls, cards and settings are loaded in FormShow. The session
// is kept by reference and must outlive the screen. The click handlers run inside guarded(), so an
// exception from an action does not travel out into Qt's event loop. The two columns share the
// width 11 to 9, that is 55 and 45 percent.
anamenu_frm::anamenu_frm(Session &session, Prompt prompt, QWidget *parent)
    : QWidget(parent), session_(session), prompt_(std::move(prompt)) {
    setObjectName(QStringLiteral("anamenu_frm"));
    setWindowTitle(QStringLiteral("Kavrano"));
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(8);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    root->addLayout(left, 11);
    root->addLayout(right, 9);

    // A caption and its tabs, in a panel the settings show or hide whole.
    const auto tabPanel = [this](const QString &title, TabList *tabs) {
        auto *panel = new QWidget(this);
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *caption = new QLabel(title, panel);
        theme::setRole(caption, theme::Role::Caption);
        layout->addWidget(caption);
        layout->addWidget(tabs, 1);
        return panel;
    };

    // The halls as large tabs, all in sight.
    salonliste_ = new TabList(2, 120, 52, this);
    salonliste_->setObjectName(QStringLiteral("salonliste"));
    // Reacts to a tap, not to a change of the current row. fillHalls marks the session's hall with
    // setCurrentRow, and that must not count as choosing a hall, which would clear the table and
    // might ask for a password.
    connect(salonliste_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        guarded([this, item] { salonlisteSelectItem(item); });
    });
    posPanel_ = tabPanel(QStringLiteral("POS"), salonliste_);
    left->addWidget(posPanel_);

    // Operator messages above the map.
    auto *messageRow = new QHBoxLayout;
    haberver_ = new QLabel(this);
    haberver_->setObjectName(QStringLiteral("haberver"));
    // The text is read as markup, so whatever is set here has to be prepared for it; showMessage
    // passes it through messageMarkup. Label and button stay hidden until a message is waiting.
    haberver_->setTextFormat(Qt::RichText);
    haberver_->setWordWrap(true);
    theme::setRole(haberver_, theme::Role::Banner);
    haberverDelete_ = new QToolButton(this);
    haberverDelete_->setObjectName(QStringLiteral("haberverDelete"));
    haberverDelete_->setText(QStringLiteral("✕"));
    haberverDelete_->setMinimumSize(48, 48);
    connect(haberverDelete_, &QToolButton::clicked, this,
            [this] { guarded([this] { haberverCanDeleteMessage(); }); });
    messageRow->addWidget(haberver_, 1);
    messageRow->addWidget(haberverDelete_);
    haberver_->hide();
    haberverDelete_->hide();
    left->addLayout(messageRow);

    map_ = new TableMapView(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(map_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    left->addWidget(scroll, 1);
    // A double tap on an open table goes straight to order entry.
    connect(map_, &TableMapView::tableDoubleClicked, this, [this](const QString &masa) {
        guarded([this, masa] {
            // The double tap counts for the table already selected. If the single tap ended
            // otherwise, with a refusal for instance, the session holds another table or none and
            // nothing is opened.
            if (session_.table() == masa)
                ekleClick();
        });
    });
    // A tap on a table and on the new-table cell share one handler; an empty name stands for the
    // new table.
    connect(map_, &TableMapView::tableClicked, this,
            [this](const QString &masa) { guarded([this, masa] { tableClicked(masa); }); });
    connect(map_, &TableMapView::newTableClicked, this,
            [this] { guarded([this] { tableClicked(QString()); }); });

    // Below the map: the quick-sale cards (one double tap adds the product to the selected
    // table); then who works this terminal, the terminal lock and the exit.
    quickCards_ = new TabList(2, 110, 56, this);
    quickCards_->setObjectName(QStringLiteral("DBAdvCardList1"));
    connect(quickCards_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The list row doubles as the index into cards_, so fillQuickCards has to keep both in the
        // same order.
        guarded([this, item] { quickCardDoubleClick(quickCards_->row(item)); });
    });
    quickPanel_ = tabPanel(QStringLiteral("HIZLI SATIŞ"), quickCards_);
    left->addWidget(quickPanel_);
    auto *foot = new QHBoxLayout;
    auto *posCaption = new QLabel(QStringLiteral("P.O.S/CSH"), this);
    theme::setRole(posCaption, theme::Role::Caption);
    foot->addWidget(posCaption);
    auto *who = new QVBoxLayout; // the hall over the cashier, to leave the foot room
    who->setSpacing(2);
    for (const char *name : {"pos_ed", "cash_ed"}) {
        QLineEdit *f = statusField(name);
        f->setProperty("role", QStringLiteral("status"));
        // Sized by a sample name in the field's own font plus 20 pixels, so that a usual cashier's
        // name fits whatever font the terminal uses.
        f->setMinimumWidth(f->fontMetrics().horizontalAdvance(QStringLiteral("Kasiyer Ayşe")) + 20);
        who->addWidget(f);
    }
    foot->addLayout(who, 1);
    kitlepc_ = new QCheckBox(QStringLiteral("Kilit"), this);
    kitlepc_->setObjectName(QStringLiteral("kitlepc"));
    connect(kitlepc_, &QCheckBox::clicked, this, [this] { guarded([this] { kitlepcClick(); }); });
    btn5_ = touchButton(QStringLiteral("Çıkış"), this, 52);
    btn5_->setObjectName(QStringLiteral("btn5"));
    theme::setRole(btn5_, theme::Role::Danger);
    connect(btn5_, &QPushButton::clicked, this, [this] { guarded([this] { btn5Click(); }); });
    // The terminal's own settings, reachable before the terminal has any (a new terminal
    // starts without management): after the maintenance code.
    QPushButton *clayar = touchButton(QStringLiteral("Kullanıcı Ayarları"), this, 52);
    clayar->setObjectName(QStringLiteral("clayar"));
    connect(clayar, &QPushButton::clicked, this, [this] {
        guarded([this] {
            // actions() is asked for at the tap, not while the screen is being built, when no
            // actions have been set yet.
            if (prompt_(prompt::Maintenance).passed) // the prompt checks the code
                actions().openTerminalSettings();
        });
    });
    foot->addSpacing(8);
    foot->addWidget(clayar);
    foot->addWidget(kitlepc_);
    foot->addWidget(btn5_);
    left->addLayout(foot);

    // The table the actions act on, large, with its amount due.
    auto *head = new QHBoxLayout;
    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("seciliMasa"));
    banner_->setWordWrap(true); // a long hall name takes two lines rather than the total's room
    theme::setRole(banner_, theme::Role::Banner);
    head->addWidget(banner_, 1);
    auto *dueBox = new QVBoxLayout;
    dueBox->setSpacing(0);
    auto *dueCaption = new QLabel(QStringLiteral("Toplam "), this);
    theme::setRole(dueCaption, theme::Role::Caption);
    dueBox->addWidget(dueCaption, 0, Qt::AlignRight);
    QLineEdit *due = statusField("toplam_ed");
    due->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    due->setFrame(false);
    theme::setRole(due, theme::Role::Figure);
    dueBox->addWidget(due);
    head->addLayout(dueBox);
    right->addLayout(head);

    // Status panel.
    auto *status = new QGridLayout;
    status->setHorizontalSpacing(4);
    status->setVerticalSpacing(1);
    // Each row: its caption, its fields, and how many columns each field spans.
    const struct {
        const char *caption;
        std::initializer_list<const char *> fields;
        int span;
    } rows[] = {{"Garson", {"garsoncuk"}, 2},
                {"Cari", {"cari_ed"}, 3},
                {"No.KuverTtr", {"adi_ed", "kuv_ed", "ktp"}, 1},
                {"Saat / Fark", {"saat", "zaman", "onizlebl"}, 1},
                {"Servis/Gars.", {"servis_ed", "servis_yuz", "ser_man"}, 1},
                {"İndirim / %", {"indoran_ed", "ind_ed"}, 1}};
    for (int r = 0; r < int(std::size(rows)); ++r) {
        auto *caption = new QLabel(QString::fromUtf8(rows[r].caption), this);
        theme::setRole(caption, theme::Role::Caption);
        status->addWidget(caption, r, 0);
        // Column 0 holds the caption, so fields begin at 1. A single field with span 2 covers
        // columns 1 and 2, and three fields with span 1 take columns 1, 2 and 3. Spans in a row
        // must not add up to more than 3, as just columns 1 to 3 get a stretch below.
        int c = 1;
        for (const char *name : rows[r].fields) {
            QLineEdit *f = statusField(name);
            f->setProperty("role", QStringLiteral("status"));
            status->addWidget(f, r, c, 1, rows[r].span);
            c += rows[r].span;
        }
    }
    for (int c = 1; c < 4; ++c)
        status->setColumnStretch(c, 1);
    right->addLayout(status);

    // Pager: the table's detail, and the management page.
    pager_ = new QTabWidget(this);
    pager_->setObjectName(QStringLiteral("pager"));
    auto *detail = detail_ = new QTabWidget(this);
    detail->setObjectName(QStringLiteral("mssdetya"));
    // The column order is relied on elsewhere: fillLines builds its rows in it, and fitLineColumns
    // hides columns 6, 4 and 1 by number. Column 0 also carries the line's key in Qt::UserRole,
    // from which the line operations learn what they act on.
    lineModel_ = new QStandardItemModel(0, 7, this);
    lineModel_->setHorizontalHeaderLabels({QStringLiteral("Ürün Adı"), QStringLiteral("Extra"),
                                           QStringLiteral("Adet"), QStringLiteral("Toplam"),
                                           QStringLiteral("Saat"), QStringLiteral("SND"),
                                           QStringLiteral("Personel")});
    lines_ = makeGrid(lineModel_, this);
    lines_->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    lines_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lines_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Switches off what makeGrid set. The product name in column 0 is the one that stretches, and
    // the others follow their contents, which lets fitLineColumns work out the width they need.
    lines_->horizontalHeader()->setStretchLastSection(false);
    lines_->installEventFilter(this);
    lines_->viewport()->installEventFilter(this);
    detail->addTab(lines_, QStringLiteral("Detay"));
    // A double tap on a line does the same as the Marş button. The button's disabled state does
    // not hold this way back, so btn18Click checks the table and the hall's setting itself.
    connect(lines_, &QTableView::doubleClicked, this,
            [this] { guarded([this] { btn18Click(); }); });
    totalModel_ = new QStandardItemModel(0, 4, this);
    totalModel_->setHorizontalHeaderLabels({QStringLiteral("Ürün Adi"), QStringLiteral("Adet"),
                                            QStringLiteral("Maliyet"), QStringLiteral("Tutar")});
    totals_ = makeGrid(totalModel_, this);
    totals_->setObjectName(QStringLiteral("detaytop"));
    totals_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    totals_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    detail->addTab(totals_, QStringLiteral("Toplam"));
    auto *detailPage = new QWidget(this);
    auto *detailLayout = new QVBoxLayout(detailPage);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    auto *lineButtons = new QHBoxLayout;
    // Makes a button above the grid that calls a member function of this screen. The lambda copies
    // the member pointer, so the connection does not depend on the locals of the constructor.
    const auto lineButton = [&](const QString &caption, const char *name,
                                void (anamenu_frm::*click)()) {
        QPushButton *button = touchButton(caption, detailPage, 48);
        button->setObjectName(QLatin1String(name));
        connect(button, &QPushButton::clicked, this,
                [this, click] { guarded([this, click] { (this->*click)(); }); });
        lineButtons->addWidget(button);
        return button;
    };
    QPushButton *ekle = lineButton(QStringLiteral("Ekle"), "btnEkle", &anamenu_frm::ekleClick);
    theme::setRole(ekle, theme::Role::Accent);
    btn9_ = lineButton(QStringLiteral("Fiyat Değiştir"), "btn9", &anamenu_frm::btn9Click);
    // The corrections of a line sit with the line's other operations.
    btnIade_ = lineButton(QStringLiteral("iade"), "btnIade", &anamenu_frm::btnIadeClick);
    btnUrunIkram_ = lineButton(QStringLiteral("Ürün Ikram"), "btnurunikram",
                               &anamenu_frm::btnurunikramClick);
    masabot_ = lineButton(QStringLiteral("Masa Notu"), "masabot", &anamenu_frm::masabotClick);
    detailLayout->addLayout(lineButtons);
    // The table's actions, in the order of its road: send, fire, bill, pay; then its charges
    // and the moves between tables.
    actions_ = new QGridLayout;
    actions_->setSpacing(4);
    // Like lineButton, but with a fixed place in the grid and any callable as its action. The
    // callable is copied into the connection and so outlives the constructor; it may capture this
    // and values, but no reference to a local.
    const auto actionButton = [&](const QString &caption, const char *name, int gridRow, int column,
                                  const std::function<void()> &click) {
        QPushButton *button = touchButton(caption, detailPage, 48);
        button->setObjectName(QLatin1String(name));
        connect(button, &QPushButton::clicked, this, [this, click] { guarded(click); });
        actions_->addWidget(button, gridRow, column);
        return button;
    };
    // Wraps a call on the screen actions in tableAction, which wants a selected table, pauses the
    // timer and reloads the screen afterwards. needsLines asks for at least one line on the table
    // too, as for choosing a customer or splitting the bill.
    const auto hook = [this](void (MainScreenActions::*member)(), bool needsLines) {
        return [this, member, needsLines] { tableAction(member, needsLines); };
    };
    btnGonder_ =
        actionButton(QStringLiteral("Gönder"), "btnGonder", 0, 0, [this] { btnGonderClick(); });
    theme::setRole(btnGonder_, theme::Role::Send);
    btn18_ = actionButton(QStringLiteral("Marş"), "btn18", 0, 1, [this] { btn18Click(); });
    btnFis_ = actionButton(QStringLiteral("Adisyon"), "btnFis", 0, 2,
                           hook(&MainScreenActions::printBill, false));
    btnHesapKes_ = actionButton(QStringLiteral("Hesap"), "btnHesapKes", 0, 3,
                                hook(&MainScreenActions::openPayment, false));
    theme::setRole(btnHesapKes_, theme::Role::Pay);
    btncokhizli_ = actionButton(QStringLiteral("Hızlı Hesap"), "btncokhizli", 1, 0,
                                hook(&MainScreenActions::openQuickPayment, false));
    theme::setRole(btncokhizli_, theme::Role::Pay);
    btn1_ = actionButton(QStringLiteral("Ikram"), "btn1", 1, 1,
                         hook(&MainScreenActions::payWithButton, false));
    actionButton(QStringLiteral("M / A"), "btnC", 1, 2,
                 hook(&MainScreenActions::printContinuousForm, false));
    mayazz2_ = actionButton(QStringLiteral("Resmi Adisyon"), "mayazz2", 1, 3,
                            hook(&MainScreenActions::printPageForm, false));
    btn13_ = actionButton(QStringLiteral("indirim %"), "btn13", 2, 0,
                          hook(&MainScreenActions::discountPercent, false));
    btn12_ = actionButton(QStringLiteral("ind Tutar"), "btn12", 2, 1,
                          hook(&MainScreenActions::discountAmount, false));
    btn15_ = actionButton(QStringLiteral("Servis"), "btn15", 2, 2,
                          hook(&MainScreenActions::servicePercent, false));
    btn11_ = actionButton(QStringLiteral("Servis Tutarı"), "btn11", 2, 3,
                          hook(&MainScreenActions::serviceAmount, false));
    actionButton(QStringLiteral("Kuver"), "kvdge", 3, 0, [this] { kvdgeClick(); });
    actionButton(QStringLiteral("Kuver Fiyatı"), "kft", 3, 1, [this] { kftClick(); });
    cariSec_ = actionButton(QStringLiteral("Cari Seç"), "AdvGlowButton18", 3, 2,
                            hook(&MainScreenActions::chooseCustomer, true));
    // Goes around tableAction because adding a customer needs no selected table and changes
    // nothing that masa_yenile shows.
    actionButton(QStringLiteral("Yeni Cari "), "AdvGlowButton8", 3, 3,
                 [this] { withTimerStopped([this] { actions().addCustomer(); }); });
    // Moving guests: between tables, and paying a table in parts.
    btnHesTrans_ = actionButton(QStringLiteral("Masa Transfer"), "btn_hes_trans", 4, 1,
                                [this] { btn_hes_transClick(); });
    btnTrans_ = actionButton(QStringLiteral("Ürün Transfer"), "btn_trans", 4, 2,
                             [this] { btn_transClick(); });
    gde_ = actionButton(QStringLiteral("Garson Degistir"), "gde", 4, 3, [this] { gdeClick(); });
    btnHesapBol_ = actionButton(QStringLiteral("Hesap Bölme"), "btnhesapbol", 4, 0,
                                hook(&MainScreenActions::openSplit, true));
    theme::setRole(btnHesapBol_, theme::Role::Pay);
    // Start disabled as no table is selected yet. From here on masa_yenile decides what is
    // enabled, while applySettings decides what is visible; a button can be used when both agree.
    for (QPushButton *button :
         {btnGonder_, btn18_, btnFis_, btnHesapKes_, btncokhizli_, btn1_, btnHesapBol_})
        button->setEnabled(false);
    detailLayout->addLayout(actions_);
    detailLayout->addWidget(detail, 1);
    pager_->addTab(detailPage, QStringLiteral("Detay"));

    syonet_ = new QWidget(this);
    syonet_->setObjectName(QStringLiteral("syonet"));
    auto *management = new QGridLayout(syonet_);
    management->setVerticalSpacing(4);
    // The gauges two to a row, so that the tools below keep a finger's height.
    const auto gauge = [&](int at, const QString &caption, const char *name) {
        // Each gauge takes two columns, a label and its bar. Number 3 gives row 3 / 2 = 1 and
        // column (3 % 2) * 2 = 2, with the bar in column 3. The six gauges, 0 to 5, fill rows 0 to
        // 2, and the tools therefore start in row 3.
        const int r = at / 2;
        const int c = (at % 2) * 2;
        auto *label = new QLabel(caption, syonet_);
        label->setWordWrap(true);
        theme::setRole(label, theme::Role::Caption);
        management->addWidget(label, r, c);
        auto *bar = new QProgressBar(syonet_);
        bar->setObjectName(QLatin1String(name));
        bar->setMinimumHeight(24); // read, not touched: the tools below get the height
        management->addWidget(bar, r, c + 1);
        return bar;
    };
    openGauge_ = gauge(0, QStringLiteral("Açık Masa Tutarı"), "openGauge");
    openGauge_->setFormat(QStringLiteral("%v"));
    averageGauge_ = gauge(1, QStringLiteral("Ortalama Adisyon"), "averageGauge");
    averageGauge_->setFormat(QStringLiteral("%v"));
    occupancyGauge_ = gauge(2, QStringLiteral("Doluluk %"), "occupancyGauge");
    for (int i = 0; i < 3; ++i) {
        // The sellers' bars have an empty label, since showGauges writes the product's name into
        // the bar's own text. The list keeps them in order, so bar 0 shows the first of the top
        // sellers.
        auto *bar = gauge(3 + i, QString(), qPrintable(QStringLiteral("seller%1").arg(i)));
        sellerBars_ << bar;
    }
    // The management tools below the gauges, three to a row, five rows of them within the
    // smallest terminal's height: a caption takes two lines there.
    constexpr int ToolHeight = 56;
    constexpr int ToolColumns = 3;
    auto *tools = new QGridLayout;
    management->addLayout(tools, 3, 0, 1, 4);
    int placed = 0;
    // Tools fill the grid in the order they are placed, three to a row: the fifth finds placed at
    // 4 and goes to row 1, column 1. A tool inserted in between moves all later ones along.
    const auto place = [&](QWidget *tool) {
        tools->addWidget(tool, placed / ToolColumns, placed % ToolColumns);
        ++placed;
    };
    const auto opener = [&](const QString &caption, const char *name, int mode, bool stopTimer,
                            void (MainScreenActions::*open)()) {
        QPushButton *button = touchButton(caption, syonet_, ToolHeight);
        button->setObjectName(QLatin1String(name));
        // mode names the prompt that has to be passed first, and stopTimer tells whether the
        // refresh pauses while the screen is open. openWithCheck brings its own guarded(), so none
        // is needed here.
        connect(button, &QPushButton::clicked, this, [this, mode, stopTimer, open] {
            openWithCheck(mode, stopTimer, [this, open] { (actions().*open)(); });
        });
        place(button);
        return button;
    };
    logs_ = opener(QStringLiteral("Loglar"), "AdvGlowButton12", prompt::Management, true,
                   &MainScreenActions::openLog);
    opener(QStringLiteral("Ayarlar"), "AdvGlowButton9", prompt::Management, true,
           &MainScreenActions::openSettings);
    opener(QStringLiteral("Günsonu Raporları"), "AdvGlowButton10", prompt::Management, true,
           &MainScreenActions::openReports);
    opener(QStringLiteral("Kullanıcı Tanımları"), "AdvGlowButton7", prompt::Management, false,
           &MainScreenActions::openUsers);
    opener(QStringLiteral("Ürün - Grup Listesi"), "AdvGlowButton15", prompt::Accounts, true,
           &MainScreenActions::openProducts);
    QPushButton *closedBills =
        touchButton(QStringLiteral("Adisyon Kontrol"), syonet_, ToolHeight);
    closedBills->setObjectName(QStringLiteral("AdvGlowButton3"));
    connect(closedBills, &QPushButton::clicked, this,
            [this] { guarded([this] { adisyonKontrolClick(); }); });
    place(closedBills);
    QPushButton *registerSettings =
        touchButton(QStringLiteral("Yazarkasa Ayarları"), syonet_, ToolHeight);
    registerSettings->setObjectName(QStringLiteral("yazarkasa"));
    connect(registerSettings, &QPushButton::clicked, this, [this] {
        guarded([this] { withTimerStopped([this] { actions().openRegisterSettings(); }); });
    });
    place(registerSettings);
    QPushButton *balances =
        touchButton(QStringLiteral("Cari Data Güncelle"), syonet_, ToolHeight);
    balances->setObjectName(QStringLiteral("cariguncelle"));
    connect(balances, &QPushButton::clicked, this, [this] {
        guarded([this] { withTimerStopped([this] { actions().updateBalances(); }); });
    });
    place(balances);
    cashDesk_ = opener(QStringLiteral("Kasa Işlemleri"), "AdvGlowButton14", prompt::Accounts, true,
                       &MainScreenActions::openCashDesk);
    expenses_ = opener(QStringLiteral("Masraf Girisi"), "AdvGlowButton6", prompt::Accounts, false,
                       &MainScreenActions::openExpenses);
    opener(QStringLiteral("Cari Işlem"), "AdvGlowButton5", prompt::Accounts, true,
           &MainScreenActions::openAccountTransactions);
    cashierReport_ = touchButton(QStringLiteral("Kasa Raporu"), syonet_, ToolHeight);
    cashierReport_->setObjectName(QStringLiteral("AdvGlowButton4"));
    connect(cashierReport_, &QPushButton::clicked, this,
            [this] { guarded([this] { kasaRaporuClick(); }); });
    place(cashierReport_);
    yazdirma_ = new QCheckBox(QStringLiteral("Yazdırma"), syonet_);
    yazdirma_->setObjectName(QStringLiteral("yazdirma"));
    place(yazdirma_);
    // The house's rounding flag; nothing reads it, so the box stays out of sight.
    yuvarla_ = new QCheckBox(QStringLiteral("Yuvarla"), syonet_);
    yuvarla_->setObjectName(QStringLiteral("yuvarla"));
    yuvarla_->setVisible(false);
    connect(yuvarla_, &QCheckBox::clicked, this,
            [this](bool checked) { guarded([this, checked] { actions().setRounding(checked); }); });
    place(yuvarla_);
    management->setRowStretch(4, 1);
    management->setColumnStretch(1, 1);
    management->setColumnStretch(3, 1);
    pager_->addTab(syonet_, QStringLiteral("Yönetim"));
    right->addWidget(pager_, 1);

    // Created once and reused. btn14Click calls its FormShow before each exec(), so an earlier
    // entry should not be taken for a new one.
    yenimasa_ = new yenimasa_frm(session_, this);

    tmr_ = new QTimer(this);
    tmr_->setObjectName(QStringLiteral("tmr"));
    // Not started here. The first start comes from sayfa at the end of FormShow, when session and
    // settings are in place.
    tmr_->setInterval(2000);
    connect(tmr_, &QTimer::timeout, this, [this] { guarded([this] { tmrTimer(); }); });

    // Filters the events of the whole application, not just this widget's, because Enter goes to
    // whichever control has the focus. Keep it at the end: eventFilter compares against lines_,
    // which must exist by then.
    qApp->installEventFilter(this);
}

// The name serves both as object name and as key in fields_. Other methods look fields up by name
// and use the pointer at once, so a name used there must have been created here. Without focus the
// fields stay out of the tab order and take no key presses.
QLineEdit *anamenu_frm::statusField(const char *name) {
    auto *field = new QLineEdit(this);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    fields_.insert(QLatin1String(name), field);
    return field;
}

// Fails loudly when setActions has not run, instead of following a null pointer. FormShow calls it
// first for that reason.
MainScreenActions &anamenu_frm::actions() const {
    if (!screenActions_)
        throw std::logic_error("anamenu_frm: setActions was not called");
    return *screenActions_;
}

void anamenu_frm::guarded(const std::function<void()> &action) {
    // The qualification is needed: inside the class the member's name hides the free function of
    // the same name, which takes the parent widget as well.
    kavrano::guarded(this, action);
}

// The order matters. The session gets its hall before fillHalls marks it in the list, and the
// settings are read before fillQuickCards and applySettings use them. sayfa comes last because it
// starts the timer, whose handler expects all of this to be done.
void anamenu_frm::FormShow(const QString &cashier, const QString &hall) {
    actions(); // a screen without its actions is not shown at all
    session_.setHall(hall);
    session_.setCashier(cashier);
    for (const char *name : {"toplam_ed", "indoran_ed", "ind_ed", "servis_yuz"})
        fields_.value(QLatin1String(name))->setText(QStringLiteral("0"));
    fields_.value(QStringLiteral("pos_ed"))->setText(hall);
    fields_.value(QStringLiteral("cash_ed"))->setText(cashier);

    fillHalls();
    settings_ = readTerminalSettings(session_.db(), session_.terminal());
    fillQuickCards();
    applySettings();
    pager_->setCurrentIndex(0);
    // The register is optional for showing the screen. A failed connection is reported in a dialog
    // and the screen then opens as usual, so the exception ends here.
    if (settings_.registerLink) {
        try {
            actions().connectRegister();
        } catch (const std::exception &) {
            TaskDialog::ask({QStringLiteral("DIKKAT"),
                             QString(),
                             QStringLiteral("IBM Sunucu Baglantı Hatası"),
                             QString(),
                             {QStringLiteral("Tamam")}},
                            this);
        }
    }
    sayfa();
}

// Fills the tabs and marks the session's hall. Two halls show the panel; a single hall hides it
// once the session stands in that hall, but shows it while the session has none or another;
// without halls it is hidden.
void anamenu_frm::fillHalls() {
    salonliste_->clear();
    const QStringList halls = offeredHalls(session_.db());
    for (const QString &name : halls) {
        salonliste_->addItem(name);
        if (name == session_.hall())
            salonliste_->setCurrentRow(salonliste_->count() - 1);
    }
    // One hall needs no list, unless the terminal has no hall yet (a new terminal, a hall
    // added since): then it is chosen here.
    posPanel_->setVisible(halls.size() > 1 ||
                          (halls.size() == 1 && !halls.contains(session_.hall())));
    salonliste_->fit();
}

// cards_ and the list are filled together and in the same order, since quickCardDoubleClick uses
// the list row as an index into cards_. The panel's visibility comes from settings_, which has to
// be read beforehand.
void anamenu_frm::fillQuickCards() {
    cards_ = sales::quickCards(session_.db());
    quickCards_->clear();
    for (const sales::QuickCard &card : cards_)
        quickCards_->addItem(card.name + QLatin1Char('\n') + card.price.amountText());
    quickPanel_->setVisible(settings_.quickSale);
    quickCards_->fit();
}

// Shows or hides controls by the terminal's settings and touches nothing else, so it can run on
// each timer tick without disturbing a selection. Whether a visible button can be pressed is left
// to masa_yenile. settings_ must be up to date when it is called.
void anamenu_frm::applySettings() {
    // Management functions; the page itself only with yonetim.
    logs_->setVisible(settings_.management);
    cashDesk_->setVisible(settings_.management);
    // A terminal without mixedmod takes orders only: no cash functions.
    const bool cash = settings_.mixedMode;
    for (QWidget *w : {static_cast<QWidget *>(btn1_), static_cast<QWidget *>(btnHesapKes_),
                       static_cast<QWidget *>(btncokhizli_), static_cast<QWidget *>(btn18_),
                       static_cast<QWidget *>(mayazz2_), static_cast<QWidget *>(btnHesapBol_)})
        w->setVisible(cash);
    expenses_->setVisible(cash);
    cashierReport_->setVisible(cash);
    btnHesTrans_->setVisible(settings_.transfer);
    btnIade_->setVisible(settings_.returns);
    btnUrunIkram_->setVisible(settings_.complimentary);
    btnTrans_->setVisible(settings_.transfer);
    detail_->setTabVisible(detail_->indexOf(totals_), cash);
    // The discount right shows its buttons even on an order-taking terminal.
    for (QPushButton *b : {btn9_, btn13_, btn12_, btn15_, btn11_})
        b->setVisible(settings_.discount);
    cariSec_->setVisible(settings_.accounts);
    btn1_->setText(settings_.paymentButtonCaption.isEmpty() ? QStringLiteral("Ikram")
                                                            : settings_.paymentButtonCaption);
    // Hides the tab and not just the page: a hidden page would leave its tab standing. The index
    // is looked up each time, so it does not depend on the order of the tabs.
    const int index = pager_->indexOf(syonet_);
    pager_->setTabVisible(index, settings_.management);
}

// Rebuilds the map from the database. Stopping and starting the timer begins a fresh interval, so
// the next tick is two seconds from now rather than shortly after this redraw. It also means that
// a call here sets the timer running, whatever its state was before. Without a hall, as after a
// refused hall password, an empty map is shown and no query is made.
void anamenu_frm::sayfa() {
    tmr_->stop();
    const TableMap map = session_.hall().isEmpty()
                             ? TableMap{}
                             : buildTableMap(session_.db(), session_.hall(), settings_.columns,
                                             QTime::currentTime());
    map_->showMap(map);
    tmr_->start();
}

// Reads the settings anew, so a change made to them elsewhere shows within about two seconds. The
// selected table's lines, figures and button states are not reloaded here; that is left to
// masa_yenile. sayfa comes last, as it restarts the timer for the next round.
void anamenu_frm::tmrTimer() {
    settings_ = readTerminalSettings(session_.db(), session_.terminal());
    applySettings();
    if (settings_.management)
        showGauges();
    setWindowTitle(windowCaption(session_.db(), session_.hall(), session_.cashier(),
                                 QDateTime::currentDateTime()));
    showMessage();
    sayfa();
}

void anamenu_frm::showGauges() {
    try {
        const Gauges g = readGauges(session_.db());
        const auto whole = [](const Decimal &d) { return int(d.roundHalfUp().toDouble()); };
        // The maximum is at least 1, because a progress bar whose range is 0 to 0 shows a busy
        // animation instead of an empty bar. It is set before the value, since Qt ignores a value
        // outside the current range. Amount and maximum are the same, so the bar is full and its
        // text gives the figure.
        openGauge_->setMaximum(std::max(1, whole(g.openAmount)));
        openGauge_->setValue(whole(g.openAmount));
        averageGauge_->setMaximum(std::max(1, whole(g.averageBill)));
        averageGauge_->setValue(whole(g.averageBill));
        occupancyGauge_->setValue(g.occupancy);
        // The bars are shares of all the listed sellers: quantities of 10, 6 and 4 give a maximum
        // of 20, and the first bar stands at half. Bars without a seller are emptied, so that
        // names from an earlier reading do not remain.
        Decimal capacity;
        for (const Gauges::Seller &s : g.topSellers)
            capacity += s.quantity;
        for (int i = 0; i < sellerBars_.size(); ++i) {
            QProgressBar *bar = sellerBars_.at(i);
            bar->setMaximum(std::max(1, whole(capacity)));
            if (i < g.topSellers.size()) {
                bar->setValue(whole(g.topSellers.at(i).quantity));
                bar->setFormat(g.topSellers.at(i).name + QStringLiteral(": %v"));
            } else {
                bar->setValue(0);
                bar->setFormat(QString());
            }
        }
    } catch (const std::exception &) {
        occupancyGauge_->setValue(0); // the gauges never interrupt the refresh
    }
}

// Remembers the key of the message on screen, with 0 for none, so that the delete button removes
// the one the operator has read. The label keeps its old text when nothing is waiting, as it is
// hidden then.
void anamenu_frm::showMessage() {
    const std::optional<OperatorMessage> message = waitingMessage(session_.db());
    haberver_->setVisible(message.has_value());
    haberverDelete_->setVisible(message.has_value());
    shownMessage_ = message ? message->key : 0;
    if (message)
        haberver_->setText(messageMarkup(*message));
}

void anamenu_frm::haberverCanDeleteMessage() {
    // Deletes by the remembered key. Another message that arrives in the meantime is left alone,
    // and showMessage brings it up on the next tick. Setting the key back to 0 keeps a second tap
    // from deleting again.
    if (shownMessage_ != 0)
        deleteMessage(session_.db(), shownMessage_);
    shownMessage_ = 0;
    haberver_->hide();
    haberverDelete_->hide();
}

// The central reload after nearly every action: fields, lines, banner, buttons and map follow from
// the session and the database. Fields are reset before they are filled, so that with no table
// selected the figures of the last one do not stay. Handlers should set the session's table first
// and call this afterwards.
void anamenu_frm::masa_yenile() {
    // Stays at its defaults when no table is selected, and the button rules below then work
    // without a special case.
    TableStatus status;
    for (const char *name :
         {"kuv_ed", "indoran_ed", "ind_ed", "servis_ed", "toplam_ed", "servis_yuz", "onizlebl"})
        fields_.value(QLatin1String(name))->setText(QStringLiteral("0"));
    for (const char *name : {"cari_ed", "garsoncuk", "saat", "adi_ed", "ktp", "ser_man"})
        fields_.value(QLatin1String(name))->clear();
    fields_.value(QStringLiteral("pos_ed"))->setText(session_.hall());
    fields_.value(QStringLiteral("cash_ed"))->setText(session_.cashier());
    fillLines();
    if (!session_.table().isEmpty()) {
        const TableStatus s = readTableStatus(session_.db(), session_.hall(), session_.table());
        fields_.value(QStringLiteral("garsoncuk"))->setText(s.waiter);
        fields_.value(QStringLiteral("adi_ed"))->setText(s.billNumber);
        fields_.value(QStringLiteral("kuv_ed"))->setText(s.covers);
        fields_.value(QStringLiteral("ktp"))->setText(s.coverAmount);
        fields_.value(QStringLiteral("cari_ed"))->setText(s.customer);
        fields_.value(QStringLiteral("saat"))->setText(s.openedAt);
        fields_.value(QStringLiteral("indoran_ed"))->setText(s.discountPercent);
        fields_.value(QStringLiteral("servis_ed"))->setText(s.servicePercent);
        fields_.value(QStringLiteral("ser_man"))->setText(s.manualService);
        fields_.value(QStringLiteral("ind_ed"))->setText(s.discountAmount.amountText());
        fields_.value(QStringLiteral("toplam_ed"))->setText(s.amountDue.amountText());
        fields_.value(QStringLiteral("servis_yuz"))->setText(s.serviceAmount.amountText());
        // After the plain fields, because for a table with play time it replaces the opening time
        // and the value in onizlebl.
        showPlayTime();
        status = s;
    }
    // Must follow the fields, since the banner's room depends on the width of the amount just
    // written.
    showBanner();
    map_->setSelected(session_.table());
    // The buttons lead through one road. While lines are unsent, Gönder is open but bill and split
    // are not; once all is sent, bill and split open; once the bill is printed, the payment
    // buttons open.
    btnGonder_->setEnabled(status.unsent);
    btnFis_->setEnabled(status.found && !status.unsent);
    btnHesapBol_->setEnabled(status.found && !status.unsent);
    // Payment only for a printed bill.
    for (QPushButton *b : {btnHesapKes_, btn1_, btncokhizli_})
        b->setEnabled(status.found && status.billPrinted);
    // The hall's setting is read just for an open table, as the && stops before the query
    // otherwise.
    btn18_->setEnabled(status.found && fireCourseOn());
    sayfa();
}

void anamenu_frm::showBanner() {
    // The amount due is never cut, however large.
    QLineEdit *due = fields_.value(QStringLiteral("toplam_ed"));
    // Applies the style sheet's font now. Without it the first measurement could use the default
    // font and cut a figure that is drawn larger.
    due->ensurePolished();
    const int width = due->fontMetrics().horizontalAdvance(due->text()) + 20;
    due->setMinimumWidth(width);
    due->setMaximumWidth(width); // the banner beside it takes the rest
    const QString hall = session_.hall().isEmpty() ? QStringLiteral("—") : session_.hall();
    QString text = session_.table().isEmpty() ? hall : session_.tableTitle();
    // A marked transfer takes the banner over and names its source, which may lie in another hall
    // than the one on screen, until the transfer is completed or replaced.
    if (pending_) {
        const QString what = pending_->kind == sales::TransferKind::Table
                                 ? QStringLiteral("Masa Transfer")
                                 : QStringLiteral("Ürün Transfer");
        text = what + QStringLiteral(": ") + pending_->source.hall + QStringLiteral(" · Masa ") +
               pending_->source.table + QStringLiteral(" → Hedef Masayı Seçiniz");
    }
    banner_->setText(text);
}

void anamenu_frm::fitLineColumns() {
    // A narrow panel drops the columns a cashier needs least, rather than cut the figures.
    static const int dropped[] = {6, 4, 1}; // Personel, Saat, Extra
    // Starts again from all columns, so a panel that has grown gets them back. Example: with 400
    // pixels of room and 470 needed, hiding a Personel column of 60 leaves 410, hiding Saat of 50
    // leaves 360, and Extra may stay.
    for (int column : dropped)
        lines_->setColumnHidden(column, false);
    QHeaderView *header = lines_->horizontalHeader();
    const auto needed = [&] {
        // Column 0 stretches, so its present size says nothing about what it needs; the width of
        // its caption plus 24 stands in as the minimum. The remaining columns count with their
        // actual size.
        int width = header->fontMetrics().horizontalAdvance(
                        lineModel_->headerData(0, Qt::Horizontal).toString()) +
                    24;
        for (int c = 1; c < lineModel_->columnCount(); ++c)
            if (!lines_->isColumnHidden(c))
                width += header->sectionSize(c);
        return width;
    };
    for (int column : dropped)
        if (needed() > lines_->viewport()->width())
            lines_->setColumnHidden(column, true);
}

bool anamenu_frm::discardPrinting() const {
    return yazdirma_->isChecked();
}

bool anamenu_frm::fireCourseOn() const {
    return readHallChecks(session_.db(), session_.hall()).fireCourse;
}

QString anamenu_frm::accountField() const {
    return fields_.value(QStringLiteral("cari_ed"))->text();
}

bool anamenu_frm::tableHasLines() const {
    // Qualified because the member of the same name would otherwise hide the free function.
    return kavrano::tableHasLines(session_.db(), session_.hall(), session_.table());
}

// For actions that open dialogs. A modal dialog runs an event loop of its own, in which the timer
// would go on firing and redraw the screen behind the dialog. The timer is started again on both
// ways out, and an exception is passed on to guarded() at the top.
void anamenu_frm::withTimerStopped(const std::function<void()> &action) {
    tmr_->stop();
    try {
        action();
    } catch (...) {
        tmr_->start();
        throw;
    }
    tmr_->start();
}

// Quietly does nothing without a table, or without lines where they are required. Otherwise it
// reloads afterwards whether or not the action changed anything, because the action reports
// nothing back. If it throws, the reload is skipped and guarded() takes over.
void anamenu_frm::tableAction(void (MainScreenActions::*action)(), bool needsLines) {
    if (session_.table().isEmpty() || (needsLines && !tableHasLines()))
        return;
    withTimerStopped([this, action] { (actions().*action)(); });
    masa_yenile();
}

void anamenu_frm::btnGonderClick() {
    if (session_.table().isEmpty())
        return;
    actions().sendTable();
    masa_yenile();
}

void anamenu_frm::btn18Click() {
    // Tested here and not just through the button's enabled state, as a double tap on a line
    // arrives here too.
    if (session_.table().isEmpty() || !fireCourseOn())
        return;
    tmr_->stop();
    actions().openFireCourse();
    tmr_->start();
    masa_yenile();
}

// Empties both grids first and leaves them empty without a selected table. The selection in the
// grid is lost each time, so whoever needs the current line must read its key before the screen is
// reloaded.
void anamenu_frm::fillLines() {
    lineModel_->removeRows(0, lineModel_->rowCount());
    totalModel_->removeRows(0, totalModel_->rowCount());
    if (session_.table().isEmpty())
        return;
    for (const LineRow &line :
         kavrano::lineRows(session_.db(), session_.hall(), session_.table())) {
        // The order must match the headers of lineModel_. The items belong to the model once
        // appendRow has taken them.
        QList<QStandardItem *> row{new QStandardItem(line.name),
                                   new QStandardItem(line.extras),
                                   new QStandardItem(line.quantity),
                                   new QStandardItem(line.total.amountText()),
                                   new QStandardItem(line.orderedAt),
                                   new QStandardItem(line.sent ? QStringLiteral("✓") : QString()),
                                   new QStandardItem(line.waiter)};
        // Sent lines on lime; returned (negative) lines on yellow, which wins.
        const QColor background = line.total.isNegative() ? theme::colour::lineReturned()
                                  : line.sent             ? theme::colour::lineSent()
                                                          : QColor();
        for (QStandardItem *item : row)
            if (background.isValid()) {
                // The text goes black together with the background, so it stays readable on the
                // light colours even when the theme's own text is light. Lines without a colour
                // keep the theme's.
                item->setBackground(background);
                item->setForeground(QColor(Qt::black));
            }
        row.at(2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.at(3)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The line's key travels hidden in the first column. Transfer, price change, return and
        // complimentary read it back from there.
        row.at(0)->setData(line.key, Qt::UserRole);
        lineModel_->appendRow(row);
    }
    // After the rows, since the columns follow their contents and the widths are known just now.
    fitLineColumns();
    for (const ProductTotal &t :
         tableProductTotals(session_.db(), session_.hall(), session_.table()))
        totalModel_->appendRow({new QStandardItem(t.name), new QStandardItem(t.quantity),
                                new QStandardItem(t.cost.amountText()),
                                new QStandardItem(t.total.amountText())});
}

// Decides what a tap on the map means, in this order: the new-table cell, then the target of a
// marked transfer, then selecting or opening. The new-table cell comes before the transfer, which
// stays marked meanwhile. A pending transfer must be looked at before gridClickCell, or the target
// would be selected or opened instead.
void anamenu_frm::tableClicked(const QString &masa) {
    pager_->setCurrentIndex(0);
    if (masa.isEmpty()) {
        session_.setTable(QString());
        masa_yenile();
        btn14Click();
        return;
    }
    if (pending_) {
        completeTransfer(masa);
        return;
    }
    const CellClick click = gridClickCell(session_.db(), session_.hall(), masa);
    switch (click.kind) {
    case CellClick::Select:
        session_.setTable(masa);
        masa_yenile();
        return;
    case CellClick::Open:
        openFreeTable(masa);
        return;
    case CellClick::NewTable:
    case CellClick::Refused:
        break;
    }
    // The selection is dropped and the screen reloaded before the refusal is shown, so the dialog
    // does not stand over the figures of a table that is no longer chosen.
    session_.setTable(QString());
    masa_yenile();
    if (click.refusal)
        TaskDialog::ask(*click.refusal, this);
}

// Asks for refusals before the dialog opens, so nobody types a name in vain. A created table goes
// the same way as a free one tapped on the map; a cancelled dialog just redraws the map, which
// also starts the timer's interval afresh.
void anamenu_frm::btn14Click() {
    if (session_.hall().isEmpty())
        return;
    if (const auto refusal = sales::newTableRefusal(session_.db(), session_.hall())) {
        TaskDialog::ask(*refusal, this);
        return;
    }
    withTimerStopped([this] {
        yenimasa_->FormShow();
        yenimasa_->exec();
    });
    if (yenimasa_->created())
        openFreeTable(yenimasa_->createdTable());
    else
        sayfa();
}

void anamenu_frm::btn_hes_transClick() {
    markTransfer(sales::TransferKind::Table, 0);
}

void anamenu_frm::btn_transClick() {
    // An item transfer needs a line chosen in the grid. Its key is taken now, since the grid is
    // refilled with other lines before the target is tapped.
    const QModelIndex current = lines_->currentIndex();
    if (!current.isValid())
        return;
    markTransfer(sales::TransferKind::Item,
                 lineModel_->index(current.row(), 0).data(Qt::UserRole).toLongLong());
}

void anamenu_frm::btnIadeClick() {
    lineAction(&MainScreenActions::returnLine);
}

void anamenu_frm::btnurunikramClick() {
    lineAction(&MainScreenActions::complimentaryLine);
}

// The line's key is read before the action runs, as the reload at the end replaces the rows of the
// grid. Without a table or a chosen line nothing happens.
void anamenu_frm::lineAction(void (MainScreenActions::*action)(qint64 lineId)) {
    const QModelIndex current = lines_->currentIndex();
    if (session_.table().isEmpty() || !current.isValid())
        return;
    const qint64 lineId = lineModel_->index(current.row(), 0).data(Qt::UserRole).toLongLong();
    withTimerStopped([&] { (actions().*action)(lineId); });
    masa_yenile();
}

void anamenu_frm::adisyonKontrolClick() {
    // The prompt passes an administrator or a cashier; the role decides what the screen offers.
    const PromptAnswer answer = prompt_(prompt::ClosedBills);
    if (!answer.passed)
        return;
    // The comparison is exact, and any role other than "Admin" gets the cashier's view, so a role
    // added later starts with that one.
    actions().openClosedBills(answer.role == QLatin1String("Admin") ? prompt::AdminScreenMode
                                                                    : prompt::CashierScreenMode,
                              answer.user);
    masa_yenile();
}

void anamenu_frm::kasaRaporuClick() {
    const PromptAnswer answer = prompt_(prompt::CashierReport);
    if (!answer.passed)
        return;
    actions().openCashierReport(answer.role == QLatin1String("Admin") ? prompt::AdminScreenMode
                                                                      : prompt::CashierScreenMode,
                                answer.user);
}

// First half of a transfer: it notes what is to be moved, and the next tap on a table carries it
// out in completeTransfer. The source is stored with its hall, so the operator may change halls in
// between. Marking again replaces the earlier mark; with Nothing to transfer or a prompt not
// passed, an earlier mark stays as it was.
void anamenu_frm::markTransfer(sales::TransferKind kind, qint64 lineId) {
    const sales::TablePlace source{session_.hall(), session_.table()};
    const sales::TransferStart start = sales::transferStart(session_.db(), source, kind);
    if (start == sales::TransferStart::Nothing)
        return;
    QString authoriser;
    if (start == sales::TransferStart::AuthoriseThenMark) {
        PromptAnswer answer;
        withTimerStopped([&] { answer = prompt_(prompt::Transfer); });
        if (!answer.passed)
            return;
        // Kept with the mark, because the permission is asked now but used when the target is
        // tapped. It stays empty when no prompt was required.
        authoriser = answer.user;
    }
    pending_ = PendingTransfer{kind, source, lineId, authoriser};
    showBanner();
}

namespace {

// The questions of a transfer, asked on the main screen.
class TransferDialogs : public sales::TransferQuestions {
public:
    // Holds the prompt by reference and must not outlive the call that created it. target is the
    // text shown with the quantity question, so the operator sees where the goods go.
    TransferDialogs(QWidget *parent, const anamenu_frm::Prompt &prompt, QString target)
        : parent_(parent), prompt_(prompt), target_(std::move(target)) {}
    bool confirm(const Refusal &question) override {
        // The answer is the index of the chosen button: 0, the first, agrees, and any other result
        // counts as no.
        return TaskDialog::ask(question, parent_) == 0;
    }
    std::optional<MatchedUser> targetWaiter() override {
        const PromptAnswer answer = prompt_(prompt::TransferWaiter);
        // A passed prompt without a name is treated like a cancelled one, so no transfer goes on
        // with an empty waiter.
        if (!answer.passed || answer.user.isEmpty())
            return std::nullopt;
        return MatchedUser{0, answer.user, answer.role};
    }
    std::optional<Decimal> quantity(const Decimal &lineQuantity) override {
        return billing::indt_frm::ask(billing::amount::TransferQuantity, {Decimal(), lineQuantity},
                                      parent_, target_);
    }

private:
    QWidget *parent_;
    const anamenu_frm::Prompt &prompt_;
    QString target_;
};

} // namespace

// Second half of a transfer, with the tapped table in the current hall as its target. The mark is
// copied at the start, so the work does not depend on pending_, which may be reset further down.
void anamenu_frm::completeTransfer(const QString &masa) {
    const PendingTransfer pending = *pending_;
    const sales::TablePlace target{session_.hall(), masa};
    TransferDialogs questions(this, prompt_,
                              session_.hall() + QStringLiteral(" · Masa ") + masa);
    sales::TransferResult result;
    {
        // The block limits the authorisation to the transfer itself; it ends before the session's
        // table is changed and the screen reloaded.
        const AuthorisedAction authorised(session_, pending.authoriser);
        withTimerStopped([&] {
            result = pending.kind == sales::TransferKind::Table
                         ? sales::masatransfer(session_, pending.source, target, questions)
                         : sales::uruntransfer(session_, pending.source, pending.lineId, target,
                                               questions);
        });
    }
    // With keepPending the mark survives, and the operator can tap another target without marking
    // again. Otherwise it is gone, whether the transfer succeeded or not.
    if (!result.keepPending)
        pending_.reset();
    // The operator goes on with the table the guests went to.
    session_.setTable(result.done ? masa : QString());
    masa_yenile();
    if (result.refusal)
        TaskDialog::ask(*result.refusal, this);
}

namespace {

// Accepts whole numbers from 1 to 9999: "4" gives 4, while "0", "2.5", "10000" and text are
// refused. 2.5 fails because cutting off its fraction changes it. The upper bound also keeps the
// conversion to int within range.
std::optional<int> coverCount(const QString &entry) {
    const std::optional<Decimal> n = Decimal::fromString(entry);
    if (!n || *n < Decimal(1) || n->truncated() != *n || *n > Decimal(9999))
        return std::nullopt;
    return int(n->toDouble());
}

} // namespace

// Opens a free table in steps: who serves it, how many covers, the record in the database, then
// order entry. Nothing is written before openTable, so a cancelled prompt just has to clear the
// session's table, which leaveFree does. The settings are read anew, as the fixed waiter may have
// changed since the last tick.
void anamenu_frm::openFreeTable(const QString &masa) {
    const auto leaveFree = [this] {
        session_.setTable(QString());
        masa_yenile();
    };
    settings_ = readTerminalSettings(session_.db(), session_.terminal());
    session_.setTable(masa); // the prompts name the table they open
    const CoverSettings hallCovers = readCoverSettings(session_.db(), session_.hall());
    QString waiter;
    std::optional<int> covers;
    // A terminal with a fixed waiter skips the code prompt and takes the name that belongs to the
    // code.
    if (settings_.fixedWaiterCode.isEmpty()) {
        const PromptAnswer answer = prompt_(prompt::WaiterCode);
        if (!answer.passed)
            return leaveFree();
        waiter = answer.user;
        // The prompt goes on to the covers by itself when the hall asks them.
        if (hallCovers.askCovers)
            covers = coverCount(answer.entry);
    } else {
        waiter = fixedWaiterName(session_.db(), settings_.fixedWaiterCode);
    }
    // Asked separately when the first prompt gave no usable count, or when a fixed waiter meant
    // there was no first prompt. Here a cancelled or invalid entry gives the opening up.
    if (hallCovers.askCovers && !covers) {
        const PromptAnswer answer = prompt_(prompt::CoverCount);
        covers = answer.passed ? coverCount(answer.entry) : std::nullopt;
        if (!covers)
            return leaveFree();
    }
    const Outcome<OpenedTable> opened =
        openTable(session_.db(), session_.hall(), masa, waiter, covers.value_or(1));
    if (!opened.ok()) {
        // The screen goes back to no table before the refusal appears. Otherwise the session would
        // still name a table that was not opened.
        leaveFree();
        TaskDialog::ask(*opened.refusal, this);
        return;
    }
    // Quick cards are booked on this waiter from now on; until one is set they fall back to the
    // cashier.
    session_.setOrderWaiter(waiter);
    session_.setTable(masa);
    masa_yenile();
    actions().openOrderEntry();
}

// Wants a table that already has lines. A cancelled prompt or an entry refused by coverCount
// changes nothing, but the screen is reloaded in each case.
void anamenu_frm::kvdgeClick() {
    if (session_.table().isEmpty() || !tableHasLines())
        return;
    PromptAnswer answer;
    withTimerStopped([&] { answer = prompt_(prompt::CoverCount); });
    if (const std::optional<int> covers = answer.passed ? coverCount(answer.entry) : std::nullopt)
        actions().setCovers(Decimal(*covers));
    masa_yenile();
}

void anamenu_frm::kftClick() {
    if (session_.table().isEmpty())
        return;
    PromptAnswer answer;
    withTimerStopped([&] { answer = prompt_(prompt::CoverPrice); });
    // A cancelled prompt must leave before the entry is looked at, since an empty entry means a
    // price of 0 and would otherwise wipe the price. Text that is no number and negative prices
    // are ignored without a message.
    if (!answer.passed)
        return;
    // Nothing typed is a price of 0.
    const std::optional<Decimal> price = answer.entry.trimmed().isEmpty()
                                             ? std::optional<Decimal>(Decimal(0))
                                             : Decimal::fromString(answer.entry);
    if (!price || price->isNegative())
        return;
    actions().setCoverPrice(*price);
    masa_yenile();
}

// Without play time the fields keep what masa_yenile wrote. Otherwise the start replaces the
// opening time, and the elapsed time and charge are worked out for the present moment, so they
// move on with each reload and not with the timer.
void anamenu_frm::showPlayTime() {
    const std::optional<PlayTime> played =
        playTimeDisplay(session_.db(), session_.hall(), session_.table(), QTime::currentTime());
    if (!played)
        return;
    fields_.value(QStringLiteral("saat"))->setText(played->start);
    fields_.value(QStringLiteral("zaman"))->setText(played->elapsed);
    fields_.value(QStringLiteral("onizlebl"))->setText(played->charge.plainText());
}

void anamenu_frm::oyunekleClick() {
    if (session_.table().isEmpty())
        return;
    // An empty result means that no play time was added, and there is nothing to send. Otherwise
    // the steps are those after a quick card: servis_auto, sendTable, reload.
    if (oyunekle(session_.db(), session_.hall(), session_.table(), QTime::currentTime()).isEmpty())
        return;
    actions().servis_auto();
    actions().sendTable();
    masa_yenile();
}

// Adds one card's product to the selected table and sends it at once, without order entry. The
// index is checked because the list may give -1 for an item it does not hold.
void anamenu_frm::quickCardDoubleClick(int index) {
    if (session_.table().isEmpty() || index < 0 || index >= cards_.size())
        return;
    const QString waiter =
        session_.orderWaiter().isEmpty() ? session_.cashier() : session_.orderWaiter();
    // The bill number comes from the field on screen, so masa_yenile must have run for the
    // selected table before. It does so whenever a table is selected.
    const Outcome<sales::AddResult> added = sales::addQuickCard(
        session_.db(), session_.hall(), session_.table(), cards_.at(index), waiter,
        fields_.value(QStringLiteral("adi_ed"))->text(), QDateTime::currentDateTime());
    if (!added.ok()) {
        TaskDialog::ask(*added.refusal, this);
        return;
    }
    actions().servis_auto();
    actions().sendTable();
    masa_yenile();
}

// Some halls want the waiter's code for each order. The name is put into the session before order
// entry opens, and a cancelled prompt stops here with the former waiter unchanged.
void anamenu_frm::ekleClick() {
    if (session_.table().isEmpty())
        return;
    if (readHallChecks(session_.db(), session_.hall()).askWaiterCode) {
        const PromptAnswer answer = prompt_(prompt::OrderWaiter);
        if (!answer.passed)
            return;
        session_.setOrderWaiter(answer.user);
    }
    actions().openOrderEntry();
}

void anamenu_frm::btn9Click() {
    const QModelIndex current = lines_->currentIndex();
    if (session_.table().isEmpty() || !current.isValid())
        return;
    const qint64 lineId = lineModel_->index(current.row(), 0).data(Qt::UserRole).toLongLong();
    // The hall's settings decide which prompt guards the change; 0 means there is none to show and
    // ends the action.
    const int mode = priceChangePromptMode(session_.db(), session_.hall());
    if (mode == 0)
        return;
    const PromptAnswer answer = prompt_(mode);
    // One prompt gives both the permission and the price. It has to be passed and the entry has to
    // be a number, or the line keeps its price.
    const std::optional<Decimal> price = Decimal::fromString(answer.entry);
    if (!answer.passed || !price)
        return;
    // Lasts until the function returns, so the price change runs under the user who answered the
    // prompt, not under the cashier in the session.
    const AuthorisedAction authorised(session_, answer.user);
    if (!changeLinePrice(session_, lineId, *price))
        return;
    tmr_->start();
    actions().servis_auto();
    masa_yenile();
}

void anamenu_frm::gdeClick() {
    if (session_.table().isEmpty())
        return;
    prompt_(prompt::ChangeTableWaiter); // the prompt writes the new waiter itself
    masa_yenile();
}

void anamenu_frm::masabotClick() {
    if (session_.table().isEmpty())
        return;
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("notbrk"));
    dialog.setWindowTitle(QStringLiteral("DIKKAT"));
    dialog.setLabelText(QStringLiteral("Mesaj Yazınız"));
    dialog.setTextValue(QString());
    dialog.exec();
    const QString note = dialog.textValue(); // the answer is not asked: an empty note clears it
    writeTableNote(session_.db(), session_.hall(), session_.table(), note);
    masa_yenile();
}

// Drops the table first, as its name belongs to the hall being left. A marked transfer is kept on
// purpose of its use: its source names its own hall, and completeTransfer takes the hall on screen
// as the target's.
void anamenu_frm::salonlisteSelectItem(QListWidgetItem *item) {
    const QString hall = item->text();
    session_.setTable(QString());
    // A hall with a password is shown only once the password is given.
    const bool password = readHallChecks(session_.db(), hall).password;
    // The new hall is in the session while its password is asked. If the prompt is not passed, the
    // hall is cleared rather than set back, and sayfa then draws an empty map until a hall is
    // chosen.
    session_.setHall(hall);
    if (password && !prompt_(prompt::HallPassword).passed)
        session_.setHall(QString());
    masa_yenile();
}

void anamenu_frm::kitlepcClick() {
    const PromptAnswer answer = prompt_(prompt::TerminalLock); // closes only on a cashier's code
    // The box works as a button and not as a state, so its tick is removed once the prompt closes.
    // setChecked does not emit clicked, hence this does not call the handler again.
    kitlepc_->setChecked(false);
    // Whoever unlocks the terminal becomes its cashier. An answer without a name leaves the
    // present one in place.
    if (answer.passed && !answer.user.isEmpty())
        session_.setCashier(answer.user);
    masa_yenile();
}

void anamenu_frm::btn5Click() {
    const int answer =
        TaskDialog::ask({QStringLiteral("DIKKAT"),
                         QStringLiteral(" Programı Kapatmak İstiyor musunuz ? "),
                         QStringLiteral("Program Kapatılıyor"),
                         QStringLiteral("Devam Etmek İçin Onaylayınız"),
                         {QStringLiteral("Programdan Çıkış"), QStringLiteral("İşlemi İptal Et")}},
                        this, 0, settings_.dialogTimeoutMs);
    if (answer != 0)
        return; // cancelled, or closed by the time-out
    // Stopped before the signal, so that no refresh queries the database while the program is
    // closing down.
    tmr_->stop();
    emit exitRequested();
}

// The code is asked while the timer still runs, and the timer is touched just after it has been
// passed, so a refusal leaves the refresh as it was. Unlike tableAction it works without a
// selected table and does not reload the screen.
void anamenu_frm::openWithCheck(int mode, bool stopTimer, const std::function<void()> &open) {
    guarded([&] {
        if (!prompt_(mode).passed)
            return;
        if (stopTimer)
            tmr_->stop();
        open();
        if (stopTimer)
            tmr_->start();
    });
}

bool anamenu_frm::eventFilter(QObject *watched, QEvent *event) {
    // The grid's own size, and its viewport's when a scroll bar comes or goes.
    if ((watched == lines_ || watched == lines_->viewport()) && event->type() == QEvent::Resize)
        fitLineColumns();
    // The screen sees keys before its controls: the third Enter since the start opens the
    // terminal settings after the maintenance code.
    if (event->type() == QEvent::KeyPress && isActiveWindow()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The filter sees the same key press at several objects, such as the window and the
        // focused control, and again at parents when a control ignores it. Comparing with the
        // focus widget, or the window when nothing has the focus, counts each press once. A held
        // key repeats and is not counted.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat() &&
            watched == (QApplication::focusWidget()
                            ? static_cast<QObject *>(QApplication::focusWidget())
                            : static_cast<QObject *>(window()))) {
            // The first two presses pass on to their control, the third opens the prompt and is
            // swallowed. The test is for exactly 3 and the count goes on, so a fourth press is an
            // ordinary Enter again.
            if (++enterKeys_ == 3) {
                guarded([this] {
                    // The prompt itself checks the maintenance code.
                    if (prompt_(prompt::Maintenance).passed)
                        actions().openTerminalSettings();
                });
                return true;
            }
        }
    }
    // Other events go on untouched, a resize of the grid included, since its columns were fitted
    // as a side effect.
    return QWidget::eventFilter(watched, event);
}

} // namespace kavrano
