/*
 * Shows the bills closed on one day in a sortable grid with their sums beneath, and runs the
 * operator's actions on them. A load reads the day into bills_, which the cells, the sums and most
 * actions share; each grid row carries its index into that list, so a sorted view still leads back
 * to the right bill. Making a row current reads that bill's products into the second tab. FormShow
 * has to run before the screen lists anything, because the mode decides whether a load reads at
 * all and whom corrections and cancels are booked on. A change made here is followed by a fresh
 * load, never by patching cells.
 */
#include "voids/kapaliadisyon_frm.h"

#include "common/widgets/day_field.h"
#include "common/widgets/grid_footer.h"

#include "common/turkish_text.h"
#include "common/widgets/background_work.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/notice.h"
#include "common/widgets/tab_list.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"
#include "voids/authorisation.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kavrano::voids {

namespace {

// The values index the cells, the captions and the footer alike, so a new column needs its caption
// at the same position. Date has to stay first: the bill index is stored on its cell and looked up
// through column 0.
enum Column {
    Date,
    Time,
    Hall,
    Table,
    Type,
    Cashier,
    Amount,
    Waiter,
    Account,
    Detail,
    Discount,
    Service,
    Bill,
    ColumnCount
};

const QStringList captions{QStringLiteral("Tarih"),      QStringLiteral("Saat"),
                           QStringLiteral("P.O.S"),      QStringLiteral("Masa"),
                           QStringLiteral("islem"),      QStringLiteral("Kasiyer"),
                           QStringLiteral("Tutar"),      QStringLiteral("Garson"),
                           QStringLiteral("Cari Hesap"), QStringLiteral("Detay"),
                           QStringLiteral("indirim"),    QStringLiteral("Servis"),
                           QStringLiteral("ID")};

// The proxy sorts by this role instead of the shown text, so every cell of the bill grid has to
// fill it.
constexpr int SortRole = Qt::UserRole;
constexpr int BillRole = Qt::UserRole + 1; // index into the loaded bills

// The sort key is made by turkishSortKey, so the order does not hang on raw character codes.
QStandardItem *textCell(const QString &text) {
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(turkishSortKey(text), SortRole);
    return item;
}

// Sorted as a number, since as text "100" would come before "20". The double serves the ordering
// alone; the text shown comes from the exact Decimal. `amount` picks the money format, and false
// suits quantities and bill numbers.
QStandardItem *figureCell(const Decimal &value, bool amount) {
    auto *item = new QStandardItem(amount ? value.amountText() : value.plainText(QLocale()));
    item->setEditable(false);
    item->setData(value.toDouble(), SortRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Shared by the bill grid and the product grid. One whole row at a time is selected, which fits
// actions that work on a single bill.
QTableView *readOnlyGrid(const QString &name, QWidget *parent) {
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide(); // the footer lines up with the columns
    grid->verticalHeader()->setDefaultSectionSize(44);
    return grid;
}

// The payment types as large tabs: a tap takes one, "Vazgeç" keeps the old.
class TypePicker : public QDialog {
public:
    TypePicker(const QString &heading, const QStringList &types, QWidget *parent)
        : QDialog(parent) {
        setObjectName(QStringLiteral("odemetipi_frm"));
        setWindowTitle(QStringLiteral("Ödeme Tipi"));
        setModal(true);
        auto *title = new QLabel(heading, this);
        title->setObjectName(QStringLiteral("lblBaslik"));
        title->setAlignment(Qt::AlignCenter);
        theme::setRole(title, theme::Role::Title);
        auto *list = new TabList(4, 200, 64, this);
        list->setObjectName(QStringLiteral("odemetipleri"));
        list->addItems(types);
        // The width follows the list's own spacing: with a spacing of 6 it comes to 400 + 24 + 8 =
        // 432.
        list->setMinimumWidth(2 * 200 + 4 * list->spacing() + 8);
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
            // Stored before accept(), which ends exec(); the caller reads it right afterwards.
            chosen_ = item->text();
            accept();
        });
        QPushButton *back = touchButton(QStringLiteral("Vazgeç"), this);
        back->setObjectName(QStringLiteral("btnVazgec"));
        back->setAutoDefault(false);
        connect(back, &QPushButton::clicked, this, &QDialog::reject);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(title);
        layout->addWidget(list);
        layout->addWidget(back);
    }
    // Stays empty after "Vazgeç" or a closed window. correctType passes it on without looking at
    // the result of exec(), so this is how a withdrawn choice is told.
    QString chosen() const { return chosen_; }

private:
    QString chosen_; // empty: nothing taken
};

// "Adisyon Numarasını Giriniz" on a touch keypad.
class BillNumberEntry : public QDialog {
public:
    // Collects digits only; whether they name a bill is settled by adisyonIptalClick after the
    // dialog is accepted.
    explicit BillNumberEntry(QWidget *parent) : QDialog(parent), display_(new QLabel(this)) {
        const Refusal texts = billNumberQuestion();
        setObjectName(QStringLiteral("adisyonno_frm"));
        setWindowTitle(texts.title);
        setModal(true);
        auto *title = new QLabel(texts.title, this);
        title->setAlignment(Qt::AlignCenter);
        theme::setRole(title, theme::Role::Title);
        auto *content = new QLabel(texts.content, this);
        content->setObjectName(QStringLiteral("lblIcerik"));
        content->setAlignment(Qt::AlignCenter);
        display_->setObjectName(QStringLiteral("pnlSonuc"));
        display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        display_->setMinimumHeight(64);
        theme::setRole(display_, theme::Role::Display);
        auto *footer = new QLabel(texts.details, this);
        footer->setObjectName(QStringLiteral("lblAlt"));
        footer->setAlignment(Qt::AlignCenter);
        theme::setRole(footer, theme::Role::Caption);

        auto *keys = new Keypad(this);
        connect(keys, &Keypad::keyPressed, this, [this](const QString &key) {
            // A bill number is whole.
            if (key == QLatin1String("."))
                return;
            // At most 18 characters. The key's own length counts, so with 17 entered a key of two
            // characters is dropped whole, not cut in half.
            if (entry_.size() + key.size() <= 18)
                entry_ += key;
            refresh();
        });
        connect(keys, &Keypad::clearPressed, this, [this] {
            entry_.clear();
            refresh();
        });
        connect(keys, &Keypad::backspacePressed, this, [this] {
            // chop on an empty string does nothing, so backspace needs no check.
            entry_.chop(1);
            refresh();
        });
        // Button 0 of the texts accepts and button 1 rejects. value() gives an empty caption
        // instead of failing if the list is shorter.
        QPushButton *ok = keys->addActionKey(texts.buttons.value(0), QStringLiteral("btnTamam"));
        theme::setRole(ok, theme::Role::Accent);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(keys->addActionKey(texts.buttons.value(1), QStringLiteral("btnVazgec")),
                &QPushButton::clicked, this, &QDialog::reject);

        auto *layout = new QVBoxLayout(this);
        layout->addWidget(title);
        layout->addWidget(content);
        layout->addWidget(display_);
        layout->addWidget(keys);
        layout->addWidget(footer);
        refresh();
    }
    // The raw text, possibly empty or with leading zeros; the caller turns it into a number.
    QString entry() const { return entry_; }

private:
    void refresh() { display_->setText(entry_); }

    QString entry_;
    QLabel *display_;
};

} // namespace

// Builds the widgets without reading any bills: mode_ is still 0 here, and FormShow makes the
// first load. The models and the dialogs' parent is this window, so Qt frees them with it.
kapaliadisyon_frm::kapaliadisyon_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), day_(new QDateEdit(this)),
      tabs_(new QTabWidget(this)), rows_(new QStandardItemModel(0, ColumnCount, this)),
      sorted_(new QSortFilterProxyModel(this)), footerModel_(new QStandardItemModel(1, ColumnCount, this)),
      lines_(new QStandardItemModel(0, 7, this)) {
    setObjectName(QStringLiteral("kapaliadisyon_frm"));
    setWindowTitle(QStringLiteral("Kapalı Adisyonlar"));
    theme::markFullScreen(this);

    // The day: large, a day back or on with one tap, or picked on the calendar.
    auto *dayLabel = new QLabel(QStringLiteral("Tarih:"), this);
    dayLabel->setObjectName(QStringLiteral("lblTarih"));
    theme::setRole(dayLabel, theme::Role::Caption);
    day_->setObjectName(QStringLiteral("dtTarih"));
    makeTouchDayField(day_);
    // Set before dateChanged is connected. The other way round the handler would call load() while
    // grid_ and footer_ do not exist yet.
    day_->setDate(QDate::currentDate());
    connect(day_, &QDateEdit::dateChanged, this, [this] { load(); });
    QPushButton *before = touchButton(QStringLiteral("◀"), this, 56);
    before->setObjectName(QStringLiteral("btnOncekiGun"));
    // Only the date is changed here; dateChanged does the loading, so arrows and calendar take the
    // same path.
    connect(before, &QPushButton::clicked, this, [this] { day_->setDate(day_->date().addDays(-1)); });
    QPushButton *after = touchButton(QStringLiteral("▶"), this, 56);
    after->setObjectName(QStringLiteral("btnSonrakiGun"));
    connect(after, &QPushButton::clicked, this, [this] { day_->setDate(day_->date().addDays(1)); });

    QPushButton *print = touchButton(QStringLiteral("Adisyon Yaz"), this, 56);
    print->setObjectName(QStringLiteral("btnAdisyonYaz"));
    connect(print, &QPushButton::clicked, this, &kapaliadisyon_frm::adisyonYazClick);
    cancel_ = touchButton(QStringLiteral("Adisyon İptal"), this, 56);
    cancel_->setObjectName(QStringLiteral("btnAdisyonIptal"));
    theme::setRole(cancel_, theme::Role::Danger);
    // Hidden until FormShow finds the administrator's mode.
    cancel_->hide();
    connect(cancel_, &QPushButton::clicked, this, &kapaliadisyon_frm::adisyonIptalClick);
    QPushButton *close = touchButton(QStringLiteral("Kapat"), this, 56);
    close->setObjectName(QStringLiteral("btnKapat"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Push buttons in a QDialog otherwise react to Enter, so finishing a date on the keyboard
    // could print a bill or close the screen.
    for (QPushButton *b : {before, after, print, cancel_, close})
        b->setAutoDefault(false);

    // "Genel": the bills, the payment type corrected with a tap on its cell.
    rows_->setHorizontalHeaderLabels(captions);
    sorted_->setSourceModel(rows_);
    sorted_->setSortRole(SortRole);
    grid_ = readOnlyGrid(QStringLiteral("grdGenel"), this);
    grid_->setModel(sorted_);
    grid_->setSortingEnabled(true);
    grid_->sortByColumn(Date, Qt::AscendingOrder); // a stable sort: newest bill first in a day
    // The index belongs to the sorted view, so its row number says nothing about bills_. The
    // stored BillRole of the row's first cell does.
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == Type)
            correctType(sorted_->data(index.siblingAtColumn(0), BillRole).toInt());
    });
    // Connected after setModel, because setModel installs the selection model; one fetched earlier
    // would not be the one in use.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showStockLines(); });

    footer_ = gridFooter(grid_, footerModel_, this);

    auto *general = new QWidget(this);
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->setContentsMargins(0, 0, 0, 0);
    generalLayout->setSpacing(0);
    generalLayout->addWidget(grid_, 1);
    generalLayout->addWidget(footer_);

    // "Detay": the selected bill's products, read only.
    lines_->setHorizontalHeaderLabels({QStringLiteral("Stok Adı"), QStringLiteral("Grup"),
                                       QStringLiteral("Departman"), QStringLiteral("Adet"),
                                       QStringLiteral("Maliyet"), QStringLiteral("Fiyat"),
                                       QStringLiteral("Tutar")});
    lineGrid_ = readOnlyGrid(QStringLiteral("grdDetay"), this);
    lineGrid_->setModel(lines_);
    lineGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->addTab(general, QStringLiteral("Genel"));
    tabs_->addTab(lineGrid_, QStringLiteral("Detay"));

    auto *top = new QHBoxLayout;
    top->addWidget(dayLabel);
    top->addWidget(before);
    top->addWidget(day_);
    top->addWidget(after);
    top->addStretch(1);
    top->addWidget(print);
    top->addWidget(cancel_);
    top->addSpacing(24); // "Kapat" apart from the actions
    top->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs_, 1);
}

// Without a prompt of its own the screen books its actions on whoever the session names at the
// moment of opening; a later change of acting user is not followed.
void kapaliadisyon_frm::FormShow(int mode) {
    FormShow(mode, session_.actingUser());
}

// The mode and the user are stored first, as load() reads mode_. Each opening starts on the first
// tab and on today, whatever was left from the last time.
void kapaliadisyon_frm::FormShow(int mode, const QString &authorisedBy) {
    mode_ = mode;
    authorisedBy_ = authorisedBy;
    cancel_->setVisible(mode == prompt::AdminScreenMode);
    tabs_->setCurrentIndex(0);
    const QDate today = QDate::currentDate();
    // setDate emits dateChanged only when the date really differs. With today already shown
    // nothing would fire and the list would keep its old state, so it is loaded directly; doing
    // both always would read the day twice.
    if (day_->date() == today)
        load();
    else
        day_->setDate(today); // loads through dateChanged
}

QAbstractItemModel *kapaliadisyon_frm::shownRows() const {
    return sorted_;
}

QAbstractItemModel *kapaliadisyon_frm::footerRow() const {
    return footerModel_;
}

QAbstractItemModel *kapaliadisyon_frm::stockLines() const {
    return lines_;
}

// Rebuilds rows, sums and footer widths from one read. Any mode but the two listed ones skips the
// read and goes on with an empty list, which clears the screen.
void kapaliadisyon_frm::load() {
    // Read into a local first: if the query fails, the function leaves with bills_ and the rows
    // still matching each other.
    QList<ClosedBill> read;
    const bool listed =
        mode_ == prompt::AdminScreenMode || mode_ == prompt::CashierScreenMode;
    if (listed && !guarded(this, [&] { read = closedBillsOf(session_.db(), day_->date()); }))
        return;
    bills_ = read;
    rows_->removeRows(0, rows_->rowCount());
    for (int i = 0; i < bills_.size(); ++i) {
        const ClosedBill &b = bills_.at(i);
        QList<QStandardItem *> cells(ColumnCount);
        cells[Date] = textCell(b.date.toString(QStringLiteral("dd.MM.yyyy")));
        // Replaces the text key set by textCell. As text "01.02.2025" would come before
        // "31.01.2025"; the Julian day puts them in calendar order.
        cells[Date]->setData(b.date.toJulianDay(), SortRole);
        // The index into bills_, the link that currentBill and the click on a type cell follow
        // back. It holds until the next load.
        cells[Date]->setData(i, BillRole);
        cells[Time] = textCell(b.time);
        cells[Hall] = textCell(b.hall);
        cells[Table] = textCell(b.table);
        cells[Type] = textCell(b.type);
        cells[Cashier] = textCell(b.cashier);
        cells[Amount] = figureCell(b.amount, true);
        cells[Waiter] = textCell(b.waiter);
        cells[Account] = textCell(b.account);
        cells[Detail] = textCell(b.detail);
        cells[Discount] = figureCell(b.discount, true);
        cells[Service] = figureCell(b.service, true);
        cells[Bill] = figureCell(b.billNumber, false);
        // Appended only when its sort keys are set, so the proxy can put it in place at once.
        rows_->appendRow(cells);
    }
    grid_->resizeColumnsToContents();

    // Summed from the bills themselves, not from the formatted cells, so no rounding for display
    // enters the totals.
    const ClosedBillSums sums = sumsOf(bills_);
    const auto put = [this](int column, const QString &text) {
        auto *item = new QStandardItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // setItem takes ownership and deletes the item it replaces, so repeated loads do not pile
        // up cells.
        footerModel_->setItem(0, column, item);
    };
    put(Bill, QString::number(sums.bills));
    put(Discount, sums.discount.amountText());
    put(Service, sums.service.amountText());
    put(Amount, sums.amount.amountText());
    // Copied after the grid has fitted its columns to the new contents; done earlier, the sums
    // would stand under the widths of the previous day.
    for (int c = 0; c < ColumnCount; ++c)
        footer_->setColumnWidth(c, grid_->columnWidth(c));
    // The rows are new, so products still on the second tab would belong to a row that is gone.
    showStockLines();
}

// Goes from the current row of the sorted view to the index in bills_, so printing and the product
// list act on the row the operator sees marked.
int kapaliadisyon_frm::currentBill() const {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return -1;
    const int bill = sorted_->data(current.siblingAtColumn(0), BillRole).toInt();
    // The range check covers the moments when grid and list are out of step: load() replaces
    // bills_ before it removes the old rows.
    return bill >= 0 && bill < bills_.size() ? bill : -1;
}

// Clears first and reads afterwards, so with no current bill, or after a failed read, the tab is
// empty and does not show another bill's products.
void kapaliadisyon_frm::showStockLines() {
    lines_->removeRows(0, lines_->rowCount());
    const int bill = currentBill();
    if (bill < 0)
        return;
    QList<BillProduct> products;
    if (!guarded(this, [&] { products = billProducts(session_.db(), bills_.at(bill).billNumber); }))
        return;
    for (const BillProduct &p : products)
        lines_->appendRow({textCell(p.product), textCell(p.group), textCell(p.department),
                           figureCell(p.quantity, false), figureCell(p.cost, true),
                           figureCell(p.price, true), figureCell(p.amount, true)});
    lineGrid_->resizeColumnsToContents();
    // The first column takes the width left over once the others fit their contents.
    lineGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

// Offers the payment types for one bill and writes the choice. An index outside bills_ is ignored.
void kapaliadisyon_frm::correctType(int bill) {
    if (bill < 0 || bill >= bills_.size())
        return;
    // A copy, because the dialog runs its own event loop and load() replaces the list a reference
    // would point into.
    const ClosedBill b = bills_.at(bill);
    guarded(this, [&] {
        TypePicker picker(QStringLiteral("%1 Nolu adisyon: %2").arg(b.billNumber.plainText(), b.type),
                          correctionTypes(session_.db()), this);
        // The result is not looked at; a withdrawn choice reaches correctPaymentType as an empty
        // type. The authorised user is put in place only after the dialog has closed.
        picker.exec();
        // Nothing taken, or the same type: nothing changes.
        const AuthorisedAction authorised(session_, authorisedBy_);
        const Outcome<Corrected> corrected =
            correctPaymentType(session_, {b.billNumber, b.type, picker.chosen()});
        if (corrected.refusal) {
            TaskDialog::ask(*corrected.refusal, this);
            return;
        }
        // Reloading rebuilds the rows and loses the marked one, so it is left out when nothing
        // changed.
        if (corrected.value->changed)
            load();
    });
}

// Prints a copy of the marked bill; without one the button does nothing.
void kapaliadisyon_frm::adisyonYazClick() {
    const int bill = currentBill();
    if (bill < 0)
        return;
    // Gathered up front, so the background work needs neither bills_ nor the session.
    const CopyRequest request{bills_.at(bill).billNumber, session_.hall(), session_.programDir()};
    guarded(this, [&] {
        // Filled by the background work and read straight after the call, which therefore has to
        // last until the work is over. The work uses the connection handed to it, since a
        // QSqlDatabase may only be used in the thread that opened it.
        std::optional<Outcome<PrintResult>> outcome;
        // A slow or stalled printer must not freeze the screen.
        runInBackground(session_.db(), QStringLiteral("Yazdırılıyor..."), this,
                        [&](const QSqlDatabase &db) { outcome = adisyonYaz(db, request); });
        if (outcome->refusal) {
            TaskDialog::ask(*outcome->refusal, this);
            return;
        }
        // A second kind of failure: there was no refusal, but the print did not succeed and has
        // only a message to show.
        if (!outcome->value->ok) {
            TaskDialog::showError(outcome->value->message, this);
            return;
        }
        Notice::show(this, QStringLiteral("Adisyon yazıldı: %1").arg(request.billNumber.plainText()));
    });
}

// Cancels the bill whose number is typed in, not the marked row. The day on screen plays no part,
// so a bill of another day can be named too. The mode is checked here as well as by hiding the
// button.
void kapaliadisyon_frm::adisyonIptalClick() {
    if (mode_ != prompt::AdminScreenMode)
        return;
    BillNumberEntry entry(this);
    if (entry.exec() != QDialog::Accepted)
        return;
    // Text that is no number becomes 0 and so ends at the check below, like an empty entry.
    const Decimal number = Decimal::fromString(entry.entry()).value_or(Decimal());
    // An empty entry, "0" and a number no bill has end the cancel silently.
    if (number <= Decimal())
        return;
    guarded(this, [&] {
        // Looked up before the question, which shows the bill's details for the operator to
        // confirm.
        const std::optional<BillSummary> bill = findBill(session_.db(), number);
        if (!bill)
            return;
        // Only answer 0, the first button, goes on; every other answer leaves the bill alone.
        if (TaskDialog::ask(cancelQuestion(*bill), this, 1) != 0)
            return;
        const AuthorisedAction authorised(session_, authorisedBy_);
        const Outcome<Cancelled> cancelled = cancelBill(session_, number);
        // Cancelled meanwhile on another terminal: nothing left to do.
        if (cancelled.ok())
            Notice::show(this, QStringLiteral("%1 nolu adisyon iptal edildi")
                                   .arg(number.plainText()));
        // Runs after a refused cancel too, so a bill that another terminal has already cancelled
        // leaves this list as well.
        load();
    });
}

} // namespace kavrano::voids
