/*
 * Lists the receipts, payments, expenses and balances of the cash desks on eight tabs and opens
 * the forms that change them. Two values steer the detail tabs: desk_, the desk clicked, and day_,
 * empty when no day is chosen. The handlers through which the operator changes them first commit
 * the open expense line, then call reloadDetails() to query and refill. A CashGrid row carries as
 * its tag the index of its record in the list it was filled from, so list and grid must be
 * refilled together. Each opening starts again at today but keeps desk_.
 */
#include "cash/kasaislem_frm.h"

#include "cash/cash_grid.h"
#include "cash/kasagiris1_frm.h"
#include "common/widgets/day_field.h"
#include "common/widgets/editable_rows.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/grid_footer.h"
#include "common/widgets/keypad.h"
#include "common/widgets/tab_list.h"
#include "common/widgets/theme.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kavrano::cash {

namespace {

using C = CashGrid::Column;

C text(const char *caption, C::Footer footer = C::None) {
    return C{QString::fromUtf8(caption), C::Text, footer};
}
C day(const char *caption) {
    return C{QString::fromUtf8(caption), C::Day, C::None};
}
C amount(const char *caption, C::Footer footer = C::None) {
    return C{QString::fromUtf8(caption), C::Amount, footer};
}

// The columns of "Tahsilatlar" and "Tediyeler"; the amount column is the tab's own.
QList<C> entryColumns(const char *amountCaption) {
    // The order must match the values fillRows() passes to addRow(). The date has to stay in
    // column 0, which the today filter and the sorting of the payments both address by number.
    return {day("Tarih"),          text("Saat"),       text("Detay"),
            text("Ödemetipi"),     amount(amountCaption, C::Sum),
            text("Cari Hesap Kodu"), text("Cari Hesap"), text("Grup")};
}

// The list is sized first and filled by enum value, so the columns follow the enum whatever the
// order of these lines. A new enum value needs its own line here, or its column keeps an empty
// definition.
QList<EditableRows::Column> expenseColumns() {
    using E = EditableRows::Column;
    QList<E> c(kasaislem_frm::ExpenseColumnCount);
    c[kasaislem_frm::ETarih] = E{QStringLiteral("Tarih"), E::Date, 0, false, {}};
    c[kasaislem_frm::ESaat] = E{QStringLiteral("Saat"), E::Text, 8, true, {}};
    c[kasaislem_frm::EDetay] = E{QStringLiteral("Detay"), E::Text, 49, false, {}};
    c[kasaislem_frm::EAadi] = E{QStringLiteral("Masraf Yeri"), E::Choice, 0, false, {}};
    c[kasaislem_frm::ETip] = E{QStringLiteral("Ödeme Tipi"), E::Choice, 0, false, {}};
    c[kasaislem_frm::EBorc] = E{QStringLiteral("Tutar"), E::Number, 0, false, {}};
    return c;
}

// The grid takes all spare height; a widget above it keeps its natural size.
QWidget *page(QWidget *content, QWidget *parent, QWidget *above = nullptr) {
    auto *w = new QWidget(parent);
    auto *layout = new QVBoxLayout(w);
    if (above)
        layout->addWidget(above);
    layout->addWidget(content, 1);
    return w;
}

} // namespace

kasaislem_frm::kasaislem_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), tabs_(new QTabWidget(this)),
      tahTar_(new QDateEdit(this)),
      onlyToday_(new QCheckBox(QStringLiteral("Tarih = Bugün"), this)),
      kasalar_(new CashGrid(QStringLiteral("Kasalar"), {text("Kasa Adı"), text("Açıklama")}, this)),
      tahsilat_(new CashGrid(QStringLiteral("Tahsilatlar"), entryColumns("Tahsilat"), this)),
      tediye_(new CashGrid(QStringLiteral("Tediyeler"), entryColumns("Tutar"), this)),
      genel_(new CashGrid(QStringLiteral("Kasalar Genel Durum"),
                          {text("Kasa"), text("işlem Tipi"), amount("Borc"), amount("Alacak"),
                           amount("Bakiye")},
                          this)),
      gunluk_(new CashGrid(QStringLiteral("Günlük Durum"),
                           {text("Kasa"), text("P.Birim"), day("Tarih"), amount("Borc"),
                            amount("Alacak"), amount("Bakiye")},
                           this)),
      sorgu_(new CashGrid(QStringLiteral("Kasa Sorgu"),
                          {text("KAYIT_NO"), text("Kasa"), text("Ödemetipi", C::Count),
                           text("Saat"), day("Tarih"), text("Detay"), amount("Borc", C::Sum),
                           amount("Alacak", C::Sum), text("Dty", C::Count)},
                          this)),
      tarih_(new CashGrid(QStringLiteral("Tarih"),
                          {day("Tarih"), text("Ödeme Tipi"), amount("Borc", C::Sum),
                           amount("Alacak", C::Sum), amount("Bakiye", C::Sum)},
                          this)),
      expenses_(new EditableRows(expenseColumns(), this)), entry_(new kasagiris1_frm(session, this)),
      expenseFooter_(new QStandardItemModel(1, ExpenseColumnCount, this)) {
    setObjectName(QStringLiteral("kasaislem_frm"));
    setWindowTitle(QStringLiteral("Kasa Işlemleri Listesi"));
    theme::markFullScreen(this);

    tabs_->setObjectName(QStringLiteral("sayfalar"));
    onlyToday_->setObjectName(QStringLiteral("chkBugun"));
    onlyToday_->setMinimumHeight(44);
    // Filters the receipts already loaded, without a query. The day field in the top row works
    // differently: it changes day_ and reads the rows anew.
    connect(onlyToday_, &QCheckBox::toggled, this, [this](bool on) {
        tahsilat_->setOnlyDay(0, on ? std::optional<QDate>(QDate::currentDate()) : std::nullopt);
    });
    QWidget *expensePage = expenses_->addPage(
        QStringLiteral("Masraflar"), {ETarih, ESaat, EDetay, EAadi, ETip, EBorc});
    QTableView *expenseFooter = gridFooter(expenses_->view(0), expenseFooter_, this);
    // Both headers stretch in the same way, so that each footer cell stays under its column.
    expenseFooter->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    expenses_->view(0)->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto *expenseTab = new QWidget(this);
    auto *expenseLayout = new QVBoxLayout(expenseTab);
    expenseLayout->addWidget(expensePage, 1);
    expenseLayout->addWidget(expenseFooter);
    // EditableRows leaves saving and deleting to these two callbacks. An empty result means the
    // step went through; a Refusal means it did not.
    expenses_->post = [this](int row) { return postExpense(row); };
    expenses_->remove = [this](int row) -> std::optional<Refusal> {
        deleteExpense(session_.db(), expenses_->key(row));
        return std::nullopt;
    };
    // These two signals share one signature and can go through a loop; dataChanged has another and
    // is connected separately. The refresh writes to the footer's own model, not to this one, so
    // it does not set itself off again.
    for (auto signal : {&QStandardItemModel::rowsInserted, &QStandardItemModel::rowsRemoved})
        connect(expenses_->model(), signal, this, [this] { refreshExpenseFooter(); });
    connect(expenses_->model(), &QStandardItemModel::dataChanged, this,
            [this] { refreshExpenseFooter(); });

    tabs_->addTab(page(kasalar_, this), QStringLiteral("Kasalar"));
    tabs_->addTab(page(tahsilat_, this, onlyToday_), QStringLiteral("Tahsilatlar"));
    tabs_->addTab(page(tediye_, this), QStringLiteral("Tediyeler"));
    tabs_->addTab(expenseTab, QStringLiteral("Masraflar"));
    tabs_->addTab(page(genel_, this), QStringLiteral("Kasalar Genel Durum"));
    tabs_->addTab(page(gunluk_, this), QStringLiteral("Günlük Durum"));
    tabs_->addTab(page(sorgu_, this), QStringLiteral("Kasa Sorgu"));
    tabs_->addTab(page(tarih_, this), QStringLiteral("Tarih"));
    // Eight tabs do not fit one row on a small terminal: large tabs that wrap instead.
    tabs_->tabBar()->hide();
    auto *tabList = new TabList(2, 170, 48, this);
    tabList->setObjectName(QStringLiteral("sekmeler"));
    // The large tabs are made from the texts of the real ones, so both have the same indexes and
    // can drive each other. The two connections do not circle endlessly, because setting an index
    // that is already current emits nothing.
    for (int i = 0; i < tabs_->count(); ++i)
        tabList->addItem(tabs_->tabText(i));
    connect(tabList, &QListWidget::currentRowChanged, tabs_, &QTabWidget::setCurrentIndex);
    connect(tabs_, &QTabWidget::currentChanged, tabList, [tabList](int index) {
        tabList->setCurrentRow(index);
    });

    // The commit must come before desk_ changes: postExpense() books a line to whatever desk_
    // holds, so a line typed for the old desk would otherwise land on the new one. If the commit
    // is refused, desk_ and the lists stay as they are.
    connect(kasalar_, &CashGrid::rowClicked, this, [this](int tag) {
        if (tag < 0 || tag >= desks_.size() || !expenses_->commit())
            return;
        desk_ = desks_.at(tag).name;
        setWindowTitle(desk_);
        guarded(this, [this] { reloadDetails(day_); });
    });
    connect(tahsilat_, &CashGrid::rowActivated, this, [this](int tag) {
        guarded(this, [this, tag] { rowActivated(receipts_, tag, EntryKind::Receipt); });
    });
    connect(tediye_, &CashGrid::rowActivated, this, [this](int tag) {
        guarded(this, [this, tag] { rowActivated(payments_, tag, EntryKind::Payment); });
    });
    // What the entry form changed shows at once; a refresh that fails costs nothing more.
    connect(entry_, &kasagiris1_frm::finished, this, [this] {
        try {
            reloadDesks();
            reloadDetails(day_);
        } catch (const std::exception &) {
        }
    });

    tahTar_->setObjectName(QStringLiteral("tah_tar"));
    makeTouchDayField(tahTar_);
    // As with the desks, the open expense line is committed before the reload replaces the rows it
    // stands in.
    connect(tahTar_, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (!expenses_->commit())
            return;
        day_ = date;
        guarded(this, [this] { reloadDetails(day_); });
    });

    auto *top = new QHBoxLayout;
    top->addWidget(tahTar_);
    // Makes one button of the top row; buttons appear in the order of the calls. Each click runs
    // inside guarded(), so the handlers passed in need no error handling of their own.
    const auto button = [&](const QString &caption, const char *name, auto click) {
        QPushButton *b = touchButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, click] { guarded(this, click); });
        top->addWidget(b);
        return b;
    };
    button(QStringLiteral("Tümü"), "btnTumu", [this] { TumuClick(); });
    // startNew() comes first because the form is kept between uses and would still show the last
    // entry. Its lists are filled when exec() shows it.
    QPushButton *ekle = button(QStringLiteral("&Ekle (Tah.Ted.)"), "btnEkle", [this] {
        entry_->startNew();
        entry_->exec();
    });
    theme::setRole(ekle, theme::Role::Accent);
    button(QStringLiteral("Kasa &Raporları"), "btnKasaRapor", [this] {
        if (openCashReports_)
            openCashReports_();
    });
    // Opened from here there is no row to show, so the kind and the number are passed empty;
    // rowActivated() passes both.
    button(QStringLiteral("&Kasa Devir"), "btnKasaDevir", [this] {
        if (openHandover_)
            openHandover_(QChar(), QString());
    });
    // The stretch between the buttons pushes "Kapat" to the right edge.
    top->addStretch();
    QPushButton *kapat = button(QStringLiteral("Ka&pat"), "btnKapat", [this] { reject(); });
    Q_UNUSED(kapat);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabList);
    layout->addWidget(tabs_, 1);
    tabList->setCurrentRow(0);
    tabList->fit();
}

// Finds a grid by its object name. The expenses tab is an EditableRows and not among these grids,
// so its name gives null, as an unknown one does.
CashGrid *kasaislem_frm::grid(const QString &tab) const {
    for (CashGrid *g : {kasalar_, tahsilat_, tediye_, genel_, gunluk_, sorgu_, tarih_})
        if (g->objectName() == tab)
            return g;
    return nullptr;
}

void kasaislem_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    tabs_->setCurrentIndex(0);
    onlyToday_->setChecked(true);
    // setChecked() signals just on a change. If the box was left checked yesterday, toggled stays
    // silent and the filter would still hold yesterday's date, so today's is set directly.
    tahsilat_->setOnlyDay(0, QDate::currentDate());
    // Blocked so that setting the date does not start the dateChanged handler, which would commit
    // and reload before reload() below does its own work. day_ is therefore set by hand.
    tahTar_->blockSignals(true);
    tahTar_->setDate(QDate::currentDate());
    tahTar_->blockSignals(false);
    day_ = QDate::currentDate();
    guarded(this, [this] { reload(); });
}

void kasaislem_frm::reload() {
    const QSqlDatabase db = session_.db();
    expenses_->setChoices(EAadi, expensePlaces(db));
    expenses_->setChoices(ETip, paymentTypes(db));
    reloadDesks();
    // Runs while no desk has been chosen yet, and takes the one on top of the sorted grid. The row
    // shown is not the position in desks_, so tagOf() translates. Example: desks A, B, C are read
    // in that order and sorted descending; row 0 shows C with tag 2, and desks_.value(2) is C.
    if (!desks_.isEmpty() && desk_.isEmpty()) {
        desk_ = kasalar_->shown()->rowCount() > 0 ? desks_.value(kasalar_->tagOf(0)).name
                                                   : QString();
        kasalar_->view()->selectRow(0);
    }
    reloadDetails(day_);
    fillBalances();
    fillDates();
}

// The tag is the index in desks_, not the row, so a click still finds its desk after the sorting
// below.
void kasaislem_frm::reloadDesks() {
    desks_ = desks(session_.db());
    kasalar_->clear();
    for (int i = 0; i < desks_.size(); ++i)
        kasalar_->addRow({desks_.at(i).name, desks_.at(i).note}, i);
    kasalar_->sortBy(0, Qt::DescendingOrder);
}

// Receipts, payments and expenses are read for desk_, while "Kasa Sorgu" takes its rows from
// allRows(), which is given no desk. receipts_ and payments_ are kept because rowActivated() looks
// up the activated row in them. An empty day is handed on as it is.
void kasaislem_frm::reloadDetails(std::optional<QDate> day) {
    const QSqlDatabase db = session_.db();
    receipts_ = deskRows(db, RowKind::Receipts, desk_, day);
    payments_ = deskRows(db, RowKind::Payments, desk_, day);
    fillRows(tahsilat_, receipts_, 0);
    fillRows(tediye_, payments_, 1);
    tediye_->sortBy(0, Qt::DescendingOrder);
    fillExpenses(deskRows(db, RowKind::Expenses, desk_, day));
    const QList<CashRow> all = allRows(db, day);
    sorgu_->clear();
    for (int i = 0; i < all.size(); ++i) {
        const CashRow &r = all.at(i);
        sorgu_->addRow({QString::number(r.key), r.desk, r.type, r.time, r.date, r.detail, r.debit,
                        r.credit, r.accountName},
                       i);
    }
    fillBalances();
}

// The two tabs differ in one column: kind 0 shows the credit, the other kind the debit. A payment
// with debit 50 and credit 0 thus appears as 50.
void kasaislem_frm::fillRows(CashGrid *grid, const QList<CashRow> &rows, int kind) {
    grid->clear();
    for (int i = 0; i < rows.size(); ++i) {
        const CashRow &r = rows.at(i);
        grid->addRow({r.date, r.time, r.detail, r.type, kind == 0 ? r.credit : r.debit,
                      r.accountCode, r.accountName, r.accountGroup},
                     i);
    }
}

// Each row keeps the key of its record, which a later save or delete passes on. The amount is
// written in the format of the locale because postExpense() and the footer read it back with
// fromLocaleText().
void kasaislem_frm::fillExpenses(const QList<CashRow> &rows) {
    expenses_->clear();
    for (const CashRow &r : rows) {
        const int row = expenses_->appendRow(r.key);
        expenses_->setDate(row, ETarih, r.date);
        expenses_->setText(row, ESaat, r.time);
        expenses_->setText(row, EDetay, r.detail);
        expenses_->setText(row, EAadi, r.accountName);
        expenses_->setText(row, ETip, r.type);
        expenses_->setText(row, EBorc, r.debit.plainText(QLocale()));
    }
    expenses_->finishLoading();
    refreshExpenseFooter();
}

// Adds up the texts on screen, so the sum follows an edit before it is saved. A text that is not a
// number counts as zero: 12.50, an unreadable amount and 7.50 give 20.00.
void kasaislem_frm::refreshExpenseFooter() {
    Decimal sum;
    for (int row = 0; row < expenses_->rowCount(); ++row)
        sum += Decimal::fromLocaleText(expenses_->text(row, EBorc)).value_or(Decimal());
    expenseFooter_->setData(expenseFooter_->index(0, EBorc), sum.amountText());
}

void kasaislem_frm::fillBalances() {
    const QSqlDatabase db = session_.db();
    const QList<Balance> all = deskBalances(db);
    genel_->clear();
    for (int i = 0; i < all.size(); ++i) {
        const Balance &b = all.at(i);
        genel_->addRow({b.desk, b.type, b.debit, b.credit, b.balance()}, i);
    }
    // This tab needs a definite day, so after "Tümü" has emptied day_ it shows today.
    const QList<Balance> daily = dailyBalances(db, day_.value_or(QDate::currentDate()));
    gunluk_->clear();
    for (int i = 0; i < daily.size(); ++i) {
        const Balance &b = daily.at(i);
        gunluk_->addRow({b.desk, b.type, b.date, b.debit, b.credit, b.balance()}, i);
    }
}

// Depends on neither desk_ nor day_, so reloadDetails() leaves this tab alone.
void kasaislem_frm::fillDates() {
    const QList<Balance> dates = balancesByDate(session_.db());
    tarih_->clear();
    for (int i = 0; i < dates.size(); ++i) {
        const Balance &b = dates.at(i);
        tarih_->addRow({b.date, b.type, b.debit, b.credit, b.balance()}, i);
    }
}

void kasaislem_frm::rowActivated(const QList<CashRow> &rows, int tag, EntryKind kind) {
    if (tag < 0 || tag >= rows.size())
        return;
    // A reference into receipts_ or payments_. While exec() runs, closing the entry form reloads
    // both lists, so row must not be used after that call.
    const CashRow &row = rows.at(tag);
    // A row that belongs to a handover opens the handover form with its number, 'm' for a receipt
    // and 't' for a payment. It returns even when no opener is set, so such a row never reaches
    // the entry form.
    if (row.handover) {
        if (openHandover_)
            openHandover_(kind == EntryKind::Receipt ? QLatin1Char('m') : QLatin1Char('t'),
                          QString::number(*row.handover));
        return;
    }
    entry_->startEdit(entryOf(row, kind));
    entry_->exec();
}

// Saves one expense row to desk_ and reports back to EditableRows. A blank amount is left unset
// and not parsed, and a save that yields no key is answered with a Refusal whose texts are empty.
std::optional<Refusal> kasaislem_frm::postExpense(int row) {
    ExpenseLine line;
    line.desk = desk_;
    line.date = expenses_->date(row, ETarih);
    line.note = expenses_->text(row, EDetay);
    line.place = expenses_->text(row, EAadi);
    line.type = expenses_->text(row, ETip);
    const QString typed = expenses_->text(row, EBorc);
    if (!typed.trimmed().isEmpty())
        line.amount = Decimal::fromLocaleText(typed);
    const std::optional<qint64> key =
        saveExpenseLine(session_.db(), expenses_->key(row), line);
    // A line without type, amount or place stays unsaved, without a word.
    if (!key)
        return Refusal{QString(), QString(), QString(), QString(), {}};
    // From now on the row is tied to its record; without the key, a second edit of the same row
    // would be saved as if it were new.
    expenses_->setKey(row, *key);
    // Blank date and time cells are filled on screen once the save has gone through, so a refused
    // row keeps its blanks.
    if (!line.date.isValid())
        expenses_->setDate(row, ETarih, QDate::currentDate());
    if (expenses_->text(row, ESaat).isEmpty())
        expenses_->setText(row, ESaat, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    return std::nullopt;
}

void kasaislem_frm::TumuClick() {
    if (!expenses_->commit())
        return;
    // day_ stays empty until a date is picked or the list is opened again, so desk clicks and
    // reloads after an entry also show all days.
    day_.reset();
    reloadDetails(std::nullopt);
    fillDates();
}

} // namespace kavrano::cash
