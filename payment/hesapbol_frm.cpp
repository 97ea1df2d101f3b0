/*
 * Lets the cashier move lines of a table into a part, takes payment for that part, and goes on
 * until the table is cleared or the screen is closed. settle() runs the opening checks and then
 * the modal screen. The picks live in selection_; showSelection() redraws the right grid and the
 * amount from it, so a change to the picks must be followed by that call. hesapAl() hands the
 * selection and the touched payment type to hesapBol(), then drops the picks and reads the table
 * again, because the payment has changed it.
 */
#include "payment/hesapbol_frm.h"

#include "billing/indt_frm.h"
#include "common/widgets/background_work.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/notice.h"
#include "common/widgets/tab_list.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"
#include "payment/split_receipt.h"
#include "voids/sifresor_frm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kavrano::payment {

namespace {

QStandardItemModel *rowsModel(QObject *parent) {
    auto *model = new QStandardItemModel(0, 3, parent);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Ürün Adı"), QStringLiteral("Adet"), QStringLiteral("Toplam")});
    return model;
}

// The view does not own its model, so the two are given the same parent by the constructor and go
// with the screen. The product column takes the width the other two leave.
QTableView *rowsGrid(QStandardItemModel *model, const QString &name, QWidget *parent) {
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(48);
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    return grid;
}

// The cells must stand in the order of the headings in rowsModel(). The model takes ownership of
// the items, so nothing here deletes them.
void addRow(QStandardItemModel *model, const QString &product, const Decimal &quantity,
            const Decimal &amount) {
    QList<QStandardItem *> cells{new QStandardItem(product),
                                 new QStandardItem(quantity.plainText()),
                                 new QStandardItem(amount.amountText())};
    cells.at(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cells.at(2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model->appendRow(cells);
}

// Gives -1 when no row is current, for instance in an empty grid; pickLine() turns back on it.
int currentRow(const QTableView *grid) {
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

} // namespace

// Both models, grids and para_ must exist before loadLines() and showSelection() run at the end,
// since those two write into them.
hesapbol_frm::hesapbol_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("hesapbol_frm"));
    setWindowTitle(QStringLiteral("Hesap Bölme / Ödeme"));
    theme::markFullScreen(this);

    const auto button = [this](const QString &caption, const QString &name,
                               theme::Role role = theme::Role::Normal) {
        QPushButton *b = touchButton(caption, this);
        b->setObjectName(name);
        theme::setRole(b, role);
        return b;
    };

    // The table's lines on the left, the part being paid on the right; each grid's "Aktar"
    // under it moves its current row across.
    lineModel_ = rowsModel(this);
    lineGrid_ = rowsGrid(lineModel_, QStringLiteral("tableLines"), this);
    pickModel_ = rowsModel(this);
    pickGrid_ = rowsGrid(pickModel_, QStringLiteral("splitLines"), this);
    QPushButton *take = button(QStringLiteral("Aktar"), QStringLiteral("solaat"));
    QPushButton *giveBack = button(QStringLiteral("Aktar"), QStringLiteral("AdvGlowButton3"));
    // The current row is read at the touch, not when the signal is connected. The double click
    // below passes its own row to the same method, so both ways keep the same rules.
    connect(take, &QPushButton::clicked, this, [this] { pickLine(currentRow(lineGrid_)); });
    connect(lineGrid_, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { pickLine(index.row()); });
    connect(giveBack, &QPushButton::clicked, this,
            [this] { removeEntry(currentRow(pickGrid_)); });
    connect(pickGrid_, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { removeEntry(index.row()); });

    auto *total = new QLabel(QStringLiteral("Toplam:.."), this);
    theme::setRole(total, theme::Role::Caption);
    para_ = new QLabel(this);
    para_->setObjectName(QStringLiteral("para"));
    para_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    theme::setRole(para_, theme::Role::Display);

    // The payment types as cards; the one touched stays lit.
    types_ = new TabList(2, 150, 56, this);
    types_->setObjectName(QStringLiteral("odemetipi"));
    types_->setSelectionMode(QAbstractItemView::SingleSelection);
    guarded(this, [this] { types_->addItems(splitPaymentTypes(session_.db())); });
    // type_ is empty until a card is touched. It is not reset after a payment, so the next part is
    // paid with the same type unless another card is touched, which matches the card still lit.
    connect(types_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { type_ = item->text(); });

    QPushButton *discount =
        button(QStringLiteral("Indirim Tutarı"), QStringLiteral("AdvGlowButton4"));
    QPushButton *pay = button(QStringLiteral("Hesap Al"), QStringLiteral("AdvGlowButton2"),
                              theme::Role::Pay);
    QPushButton *close =
        button(QStringLiteral("Kapat"), QStringLiteral("AdvGlowButton1"), theme::Role::Danger);
    theme::setBig(pay);
    connect(discount, &QPushButton::clicked, this, &hesapbol_frm::discountClick);
    connect(pay, &QPushButton::clicked, this, &hesapbol_frm::hesapAl);
    connect(close, &QPushButton::clicked, this, &hesapbol_frm::reject);

    auto *lines = new QVBoxLayout;
    lines->addWidget(lineGrid_, 1);
    lines->addWidget(take);
    auto *part = new QVBoxLayout;
    part->addWidget(pickGrid_, 1);
    part->addWidget(giveBack);
    auto *grids = new QHBoxLayout;
    grids->addLayout(lines, 1);
    grids->addLayout(part, 1);
    auto *amount = new QHBoxLayout;
    amount->addWidget(total);
    amount->addWidget(para_, 1);
    auto *actions = new QHBoxLayout;
    actions->addWidget(discount, 2);
    actions->addWidget(pay, 3);
    actions->addStretch(1);
    actions->addWidget(close, 2); // away from "Hesap Al"

    auto *page = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(grids, 1);
    pageLayout->addLayout(amount);
    pageLayout->addWidget(types_);
    pageLayout->addLayout(actions);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pager"));
    pages->addTab(page, QStringLiteral("Hızlı Hesap Bölme"));
    auto *table = new QLabel(session_.tableTitle(), this);
    table->setObjectName(QStringLiteral("masaBaslik"));
    theme::setRole(table, theme::Role::Banner);
    pages->setCornerWidget(table, Qt::TopRightCorner);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);

    guarded(this, [this] { loadLines(); });
    showSelection();
}

bool hesapbol_frm::settle(Session &session, QWidget *parent) {
    if (session.table().isEmpty())
        return false;
    bool passes = false;
    guarded(parent, [&] {
        const QSqlDatabase db = session.db();
        const TableBill bill = readTableBill(db, session.hall(), session.table());
        const OpeningCheck check =
            checkSplitOpening(db, bill, readHallSettings(db, session.hall()));
        if (check.refusal)
            TaskDialog::ask(*check.refusal, parent);
        // The message and the decision are separate: a check may show its text and still let the
        // screen open, so proceed decides here and not the absence of a refusal.
        passes = check.proceed;
        if (passes && readTerminalPayment(db, session.terminal()).askPayment)
            passes = sifresor_frm::ask(session, prompt::Payment, parent).passed;
    });
    if (!passes)
        return false;
    hesapbol_frm screen(session, parent);
    screen.exec();
    // The answer is paid(), not the result of exec(). A cashier who takes one part and then leaves
    // with "Kapat" ends the dialog as rejected, yet the table has changed and the caller must hear
    // true.
    return screen.paid();
}

// Qt calls this for the Escape key as well, so the picks are dropped either way. paid_ is left
// alone: parts already paid still count.
void hesapbol_frm::reject() {
    selection_.clear();
    QDialog::reject();
}

// lines_ and the left grid are filled in the same order, so a grid row is also the index into
// lines_. pickLine() depends on that; sorting the grid alone would pick the wrong line.
void hesapbol_frm::loadLines() {
    lines_ = sales::readTableLines(session_.db(), session_.hall(), session_.table());
    // Removes the rows only; clear() on the model would take the column headings away too.
    lineModel_->removeRows(0, lineModel_->rowCount());
    for (const sales::TableLine &line : std::as_const(lines_))
        addRow(lineModel_, line.name, line.quantity, line.total);
}

// Picking leaves the left grid as it was, so a picked line can be touched again; alreadyPicked()
// catches that by the line's id before a quantity is asked for.
void hesapbol_frm::pickLine(int row) {
    if (row < 0 || row >= lines_.size())
        return;
    const sales::TableLine line = lines_.at(row);
    if (const auto refusal = selection_.alreadyPicked(line.id)) {
        TaskDialog::ask(*refusal, this);
        return;
    }
    std::optional<Decimal> quantity;
    if (SplitSelection::asksQuantity(line)) {
        const PromptOutcome asked = sifresor_frm::ask(session_, prompt::ReturnQuantity, this);
        // A prompt that was closed, or that brought no number, ends the pick with the selection
        // unchanged.
        if (!asked.passed || !asked.number)
            return;
        quantity = asked.number;
    }
    selection_.pick(line, quantity);
    showSelection();
}

// The row is one of the right grid, which showSelection() fills in the order of
// selection_.picks(), so it is also the position of the pick.
void hesapbol_frm::removeEntry(int row) {
    selection_.remove(row);
    showSelection();
}

void hesapbol_frm::discountClick() {
    if (!selection_.discountAllowed())
        return;
    // The discount is recorded under the cashier's name unless the hall asks for authorisation;
    // then the name from the prompt replaces it.
    QString grantedBy = session_.cashier();
    bool asks = false;
    // A failed read must end the step. Going on with asks still false would give the discount
    // without the authorisation the hall may want.
    if (!guarded(this, [&] { asks = readHallSettings(session_.db(), session_.hall()).askDiscount; }))
        return;
    if (asks) {
        const PromptOutcome admin = sifresor_frm::ask(session_, prompt::SplitDiscount, this);
        if (!admin.passed)
            return;
        grantedBy = admin.userName();
    }
    const std::optional<Decimal> value =
        billing::indt_frm::ask(billing::amount::SplitDiscount, {}, this, session_.tableTitle());
    // "Close" gives 0: no discount.
    if (!value || value->isZero())
        return;
    if (const auto refusal = selection_.setDiscount(*value, grantedBy))
        TaskDialog::ask(*refusal, this);
    showSelection();
}

void hesapbol_frm::hesapAl() {
    guarded(this, [this] {
        const Outcome<SplitPaid> outcome =
            hesapBol(session_, {selection_, type_, QDateTime::currentDateTime(), false});
        // Other refusals leave the picks in place, so the cashier can put the matter right and
        // touch "Hesap Al" again. The case below is recognised by comparing texts, so it depends
        // on both sides using changedMeanwhile().
        if (!outcome.ok()) {
            TaskDialog::ask(*outcome.refusal, this);
            // The picks were of lines the table no longer holds: start again from the table.
            if (outcome.refusal->text() == changedMeanwhile().text()) {
                selection_.clear();
                loadLines();
                showSelection();
            }
            return;
        }
        // Set as soon as the payment has gone through and before printing, so that trouble in the
        // steps below cannot make settle() report an unchanged table.
        paid_ = true;
        SplitPaid paid = *outcome.value;
        // A slow or stalled receipt printer must not freeze the screen.
        runInBackground(session_.db(), QStringLiteral("Yazdırılıyor..."), this,
                        [&](const QSqlDatabase &) {
                            // Writes into the local `paid` by reference, so the background call
                            // has to be finished before it returns; the result is read further
                            // down.
                            paid.printed = printSplitReceipt(paid.receipt, paid.receiptPort,
                                                             session_.programDir());
                        });
        // The word stays where the cashier goes on: here, or the main window once the table
        // is free.
        QWidget *over = paid.tableCleared && parentWidget() ? parentWidget()->window() : this;
        Notice::show(over, QStringLiteral("Hesap alındı: Adisyon %1  %2")
                               .arg(paid.billNumber.plainText(), paid.amount.plainText()));
        // The payment stands whatever the printer did.
        if (!paid.printed.ok)
            TaskDialog::showError(paid.printed.message, this);
        // The picks name lines as they were before the payment. They are dropped and the lines
        // read afresh before the next part can be chosen, otherwise the same lines would still
        // stand in the selection.
        selection_.clear();
        loadLines();
        showSelection();
        // Nothing is left to split: the table is free.
        if (paid.tableCleared)
            accept();
    });
}

void hesapbol_frm::showSelection() {
    pickModel_->removeRows(0, pickModel_->rowCount());
    for (const SplitPick &p : selection_.picks())
        addRow(pickModel_, p.product, p.quantity, p.amount);
    para_->setText(selection_.amount().format(u"000.00"));
}

} // namespace kavrano::payment
