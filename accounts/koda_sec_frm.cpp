/*
 * Fills a grid with the cells of the room list file and gives back the text of the one that was
 * picked. A fresh show empties the earlier choice, reads the file again through readRoomList and
 * rebuilds the model, so the path has to be set before the dialog is shown. The button and a
 * double click both end in SecClick, which stores the text and accepts. The caller reads chosen()
 * once the dialog has closed.
 */
#include "accounts/koda_sec_frm.h"

#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/notice.h"
#include "common/widgets/theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kavrano::accounts {

koda_sec_frm::koda_sec_frm(QWidget *parent)
    : QDialog(parent), model_(new QStandardItemModel(this)), grid_(new QTableView(this)) {
    setObjectName(QStringLiteral("koda_sec_frm"));
    theme::markFullScreen(this);
    setWindowTitle(QStringLiteral("Oda Sec"));

    grid_->setObjectName(QStringLiteral("grdOdalar"));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    QFont big = grid_->font();
    big.setPointSize(14);
    grid_->setFont(big);
    grid_->verticalHeader()->setDefaultSectionSize(52);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The clicked index is not passed on: the press has already made that cell current, and
    // SecClick works from the current cell.
    connect(grid_, &QTableView::doubleClicked, this, [this] { SecClick(); });

    QPushButton *choose = touchButton(QStringLiteral("Seç"), this);
    choose->setObjectName(QStringLiteral("btnSec"));
    theme::setBig(choose);
    QPushButton *exit = touchButton(QStringLiteral("Çıkış"), this);
    exit->setObjectName(QStringLiteral("btnCikis"));
    theme::setRole(exit, theme::Role::Danger);
    // Push buttons in a dialog are auto-default, so without this Enter in the grid would press one
    // of them.
    for (QPushButton *b : {choose, exit})
        b->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &koda_sec_frm::SecClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(choose, 2);
    buttons->addStretch(1);
    buttons->addWidget(exit, 1);
    auto *title = new QLabel(windowTitle(), this); // a full-window screen has no title bar
    title->setObjectName(QStringLiteral("lblBaslik"));
    theme::setRole(title, theme::Role::Title);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
}

void koda_sec_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising; a reload
    // there would lose the user's selection.
    if (event->spontaneous())
        return;
    // Emptied before the read, so a cancelled dialog or an unreadable file cannot leave the
    // previous room in chosen().
    chosen_.clear();
    model_->clear();
    guarded(this, [this] {
        const RoomList list = readRoomList(roomListFile_);
        if (!list.found) {
            Notice::show(this, roomListMissingText(list.path), false);
            return;
        }
        // Rows may differ in length. The model grows to the widest one, and the gaps in shorter
        // rows hold no item, so their text reads as empty.
        for (const QStringList &cells : list.rows) {
            QList<QStandardItem *> row;
            for (const QString &cell : cells)
                row << new QStandardItem(cell);
            model_->appendRow(row);
        }
        // parseRoomList drops lines without cells, so a first row has a cell at column 0.
        if (model_->rowCount() > 0)
            grid_->setCurrentIndex(model_->index(0, 0));
    });
}

void koda_sec_frm::SecClick() {
    const QModelIndex at = grid_->currentIndex();
    const QString text = at.isValid() ? at.data().toString() : QString();
    // Covers an empty grid as well as a gap at the end of a short row; the dialog stays open.
    if (text.isEmpty())
        return;
    chosen_ = text;
    accept();
}

} // namespace kavrano::accounts
