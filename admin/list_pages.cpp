/*
 * Builds the settings pages that consist of lists, and passes reload, commit and discard from a
 * page on to its grids. listPages() creates the pages; most are a single grid, while the menu page
 * puts two behind tabs and two others add a panel of their own below the grid. A saved or deleted
 * row of a list that feeds pick-lists is announced as listsChanged, so that choices elsewhere can
 * be read again.
 */
#include "admin/list_pages.h"

#include "admin/list_grid.h"
#include "admin/printer_routes.h"
#include "common/widgets/background_work.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/notice.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kavrano::admin {

namespace {

// A page of one or more lists, each in its grid.
class GridPage : public SettingsPage {
public:
    GridPage(Session &session, const QString &caption, const QString &name, QWidget *parent)
        : SettingsPage(parent), session_(session), caption_(caption) {
        setObjectName(name);
    }

    QString caption() const override { return caption_; }

    void reload() override {
        for (ListGrid *grid : grids_)
            grid->reload();
    }

    // Stops at the first grid that refuses. Grids before it have already posted their rows, so
    // false does not mean that nothing was written.
    bool commit() override {
        for (ListGrid *grid : grids_)
            if (!grid->commit())
                return false;
        return true;
    }

    void discard() override {
        for (ListGrid *grid : grids_)
            grid->discard();
    }

protected:
    // Registers the grid for reload, commit and discard, in the order of the calls. Placing its
    // page() in a layout is left to the subclass.
    ListGrid *addGrid(ListId list, const QString &name) {
        auto *grid = new ListGrid(session_, list, name, this);
        if (grid->definition().feedsPickLists)
            // After the post has run to its end: the reload clears the rows being posted.
            connect(grid, &ListGrid::saved, this, &SettingsPage::listsChanged,
                    Qt::QueuedConnection);
        grids_ << grid;
        return grid;
    }

    Session &session_;

private:
    QString caption_;
    // Not owned through this list: the grids are children of the page, and Qt deletes them with
    // it.
    QList<ListGrid *> grids_;
};

// A page that is one grid.
class SingleListPage : public GridPage {
public:
    SingleListPage(Session &session, const QString &caption, const QString &name, ListId list,
                   QWidget *parent)
        : GridPage(session, caption, name, parent) {
        // The grid's name derives from the page's: "depolar" gives "depolar_liste".
        grid_ = addGrid(list, name + QStringLiteral("_liste"));
        // Subclasses cast layout() to QVBoxLayout to add their panels, so the type here must not
        // change without them.
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid_->page(), 1);
    }

protected:
    ListGrid *grid_ = nullptr;
};

// "Menu Tanımları": which group prints where, and the products' order.
class MenuPage : public GridPage {
public:
    MenuPage(Session &session, QWidget *parent)
        : GridPage(session, QStringLiteral("Menu Tanımları"), QStringLiteral("menu_tanimlari"),
                   parent),
          tabs_(new QTabWidget(this)) {
        menus_ = addGrid(ListId::Menus, QStringLiteral("menuler"));
        products_ = addGrid(ListId::MenuProducts, QStringLiteral("urunler"));
        tabs_->setObjectName(QStringLiteral("menu_sekmeler"));
        tabs_->addTab(menus_->page(), QStringLiteral("Menüler"));
        tabs_->addTab(products_->page(), QStringLiteral("Ürünler"));
        // The grid left behind posts its row first; a refused row keeps it shown.
        connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
            // currentChanged arrives after the switch, so the grid left behind is found through
            // shown_ and not through index.
            ListGrid *left = shown_ == 0 ? menus_ : products_;
            if (index != shown_ && !left->commit()) {
                // Keeps the step back from being announced as another tab change. Example: shown_
                // is 0, tab 1 is tapped and menus_ refuses its row; the tabs return to 0 and
                // shown_ stays 0.
                const QSignalBlocker block(tabs_);
                tabs_->setCurrentIndex(shown_);
                return;
            }
            shown_ = index;
        });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tabs_, 1);
    }

private:
    QTabWidget *tabs_;
    ListGrid *menus_ = nullptr;
    ListGrid *products_ = nullptr;
    // Index of the last tab accepted, in the order of the addTab calls: 0 is menus_, 1 is
    // products_. It differs from the tabs' own index while a switch is being decided.
    int shown_ = 0;
};

// "Siparis Yazıcıları": the kitchen printer routes, with a test slip for the chosen one.
class PrinterRoutesPage : public SingleListPage {
public:
    PrinterRoutesPage(Session &session, QWidget *parent)
        : SingleListPage(session, QStringLiteral("Siparis Yazıcıları"),
                         QStringLiteral("siparis_yazicilari"), ListId::PrinterRoutes, parent) {
        QPushButton *test = touchButton(QStringLiteral("Test"), this, 56);
        test->setObjectName(QStringLiteral("btnTest"));
        test->setAutoDefault(false);
        connect(test, &QPushButton::clicked, this,
                [this] { guarded(this, [this] { runTest(); }); });
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(test);
        static_cast<QVBoxLayout *>(layout())->addLayout(buttons);
    }

private:
    // Posts the row being edited first, so the slip is tested with the route as saved; a refused
    // row ends the test before anything is printed.
    void runTest() {
        if (!grid_->commit())
            return;
        EditableRows *rows = grid_->rows();
        const int row = rows->currentRow();
        // No current row, the line for a new entry and a row with key 0 all count as no route
        // chosen.
        if (row < 0 || rows->isNewLine(row) || rows->key(row) == 0) {
            TaskDialog::ask(
                {texts::Title, QString(), chooseRouteText(), QString(), {QStringLiteral("Tamam")}},
                this);
            return;
        }
        // Columns are looked up by name, so reordering the list's description does not disturb the
        // test. The texts are copied out before the work starts, which keeps the background
        // function away from the widgets.
        const ListDefinition &definition = grid_->definition();
        const QString hall = rows->text(row, definition.column("hall_name"));
        const QString department = rows->text(row, definition.column("DEPARTMENT"));
        const QString path = rows->text(row, definition.column("PRNT_PATH"));
        const QString programDir = session_.programDir();
        // Filled in by the background function through a reference and read right after the call,
        // so this relies on runInBackground returning only once the work has ended.
        PrintResult result;
        runInBackground(session_.db(), QStringLiteral("Yazıcı testi: %1").arg(path), this,
                        [&](const QSqlDatabase &) {
                            result = printTestSlip(hall, department, path, programDir,
                                                   QDateTime::currentDateTime());
                        });
        Notice::show(this, result.ok ? testSucceededText(path) : result.message, result.ok);
    }
};

// "Indirimsiz Urunler": products without percentage discounts, and the fixed-menu rule.
class UndiscountedPage : public SingleListPage {
public:
    UndiscountedPage(Session &session, QWidget *parent)
        : SingleListPage(session, QStringLiteral("Indirimsiz Urunler"),
                         QStringLiteral("indirimsiz_urunler"), ListId::UndiscountedProducts,
                         parent),
          constant_(new QLineEdit(this)), keyboard_(new ScreenKeyboard(this)) {
        // The positions are looked up once and captured by value, since the lambda outlives the
        // constructor.
        const int name = grid_->definition().column("ADI");
        const int price = grid_->definition().column("SFIYAT");
        // A product chosen brings its sales price along.
        connect(grid_, &ListGrid::cellEdited, this, [this, name, price](int row, int column) {
            // Also ends the second round: the setText below is itself reported as an edit, but of
            // the price column.
            if (column != name)
                return;
            guarded(this, [&] {
                const std::optional<Decimal> sfiyat =
                    soldProductPrice(session_.db(), grid_->rows()->text(row, name));
                // A product without a price found leaves the cell as it was. The figure is written
                // in the locale's form, like the constant below.
                if (sfiyat)
                    grid_->rows()->setText(row, price, sfiyat->plainText(QLocale()));
            });
        });

        constant_->setObjectName(QStringLiteral("edConstant"));
        constant_->setMinimumHeight(48);
        keyboard_->attach(constant_);
        QPushButton *ok = touchButton(QStringLiteral("Ok"), this, 48);
        ok->setObjectName(QStringLiteral("btnOk"));
        ok->setAutoDefault(false);
        connect(ok, &QPushButton::clicked, this, [this] { guarded(this, [this] { saveRule(); }); });
        auto *label = new QLabel(QStringLiteral("CONSTANT"), this);
        auto *hint =
            new QLabel(QStringLiteral("0 Deaktif / -1 Bedelsiz / Tutar = Ürün Fiyatı"), this);
        hint->setObjectName(QStringLiteral("lblConstantHint"));
        hint->setWordWrap(true);
        theme::setRole(hint, theme::Role::Caption);
        auto *panel = new QHBoxLayout;
        panel->addWidget(label);
        panel->addWidget(constant_, 1);
        panel->addWidget(hint, 2);
        panel->addWidget(ok);
        static_cast<QVBoxLayout *>(layout())->addLayout(panel);
    }

    // Reads the constant afresh along with the rows, replacing text typed but not confirmed.
    // commit() covers the grid alone; the constant is written by its own button.
    void reload() override {
        SingleListPage::reload();
        constant_->setText(readConstant(session_.db()).plainText(QLocale()));
    }

private:
    // An empty field saves nothing and leaves the stored constant alone. A refusal is shown and
    // the typed text stays for correction; on success the field takes the value saveConstant gives
    // back, formatted as in reload().
    void saveRule() {
        if (constant_->text().trimmed().isEmpty())
            return;
        const Outcome<Decimal> saved = saveConstant(session_.db(), constant_->text());
        if (!saved.ok()) {
            TaskDialog::ask(*saved.refusal, this);
            return;
        }
        constant_->setText(saved.value->plainText(QLocale()));
    }

    QLineEdit *constant_;
    ScreenKeyboard *keyboard_;
};

} // namespace

// The pages are created with the given parent, which owns them. The order of the list below is the
// order the caller receives.
QList<SettingsPage *> listPages(Session &session, QWidget *parent) {
    // The object name is read as Latin-1, so it must stay plain ASCII; captions with Turkish
    // letters come as QString.
    const auto single = [&](const QString &caption, const char *name, ListId list) {
        return new SingleListPage(session, caption, QLatin1String(name), list, parent);
    };
    return {
        new MenuPage(session, parent),
        new PrinterRoutesPage(session, parent),
        single(QStringLiteral("Ödeme Tip"), "odeme_tip", ListId::PaymentTypes),
        single(QStringLiteral("Depolar"), "depolar", ListId::Departments),
        single(QStringLiteral("Hit Ürünler"), "hit_urunler", ListId::HitProducts),
        single(QStringLiteral("Masraf Yerleri"), "masraf_yerleri", ListId::ExpensePlaces),
        single(QStringLiteral("Kur Girisi"), "kur_girisi", ListId::ExchangeRates),
        single(QStringLiteral("Süreli Ayar"), "sureli_ayar", ListId::TimedItems),
        single(QStringLiteral("Terazi Ayarları"), "terazi_ayarlari", ListId::ScaleBarcodes),
        new UndiscountedPage(session, parent),
    };
}

} // namespace kavrano::admin
