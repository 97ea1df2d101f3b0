/*
 * Hosts the settings pages behind a tab list and keeps their pending edits from being lost on the
 * way. Tab list, stack and pages_ share one index, and shown_ holds the page on display. Leaving a
 * page commits it, and closing through reject commits them all; a refusal keeps the user on the
 * page that refused. A page that reports changed lists causes one delayed reload of all pages.
 */
#include "admin/ayarlar_frm.h"

#include "admin/hall_pages.h"
#include "admin/list_pages.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/tab_list.h"
#include "common/widgets/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrano::admin {

ayarlar_frm::ayarlar_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), tabs_(new TabList(3, 180, 48, this)),
      stack_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("ayarlar_frm"));
    theme::markFullScreen(this);
    setWindowTitle(QStringLiteral("Ayarlar"));
    tabs_->setObjectName(QStringLiteral("sayfalar"));
    stack_->setObjectName(QStringLiteral("sayfaYigini"));

    // The order here fixes the shared index: hall pages come first, then list pages.
    pages_ = hallPages(session_, this) + listPages(session_, this);
    for (SettingsPage *page : pages_) {
        tabs_->addItem(page->caption());
        stack_->addWidget(page);
        // Later, not inside the handler that saved: the page that emitted reloads too.
        connect(page, &SettingsPage::listsChanged, this, [this] {
            // Several signals before the timer fires collapse into one reload: three saves in a
            // row still call reloadAll() once.
            if (reloadQueued_)
                return;
            reloadQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                reloadQueued_ = false;
                reloadAll();
            });
        });
    }
    tabs_->fit();
    tabs_->setCurrentRow(0);
    // Connected after the first row is set, so that building the dialog does not run pageChosen.
    connect(tabs_, &TabList::currentRowChanged, this, &ayarlar_frm::pageChosen);

    QPushButton *exit = touchButton(QStringLiteral("Çıkış"), this);
    exit->setObjectName(QStringLiteral("btnCikis"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &ayarlar_frm::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(stack_, 1);
    layout->addLayout(buttons);
}

void ayarlar_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    {
        // Blocked because pageChosen would otherwise commit the page left from the last showing;
        // shown_ and the stack are set by hand below.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentRow(0);
    }
    stack_->setCurrentIndex(0);
    shown_ = 0;
    reloadAll();
}

void ayarlar_frm::reloadAll() {
    // The guard sits inside the loop, so an error in one page does not keep the others from
    // reloading.
    for (SettingsPage *page : pages_)
        guarded(this, [page] { page->reload(); });
}

void ayarlar_frm::pageChosen(int index) {
    if (index < 0 || index == shown_)
        return;
    // The tab has already moved at this point but the stack has not, so a refusal needs just the
    // tab put back.
    if (!pages_.at(shown_)->commit()) {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentRow(shown_);
        return;
    }
    shown_ = index;
    stack_->setCurrentIndex(index);
}

// Stops at the first refusal and brings that page up. If page 2 refuses, pages 0 and 1 stay
// committed and later ones are not asked.
bool ayarlar_frm::commitAll() {
    for (SettingsPage *page : pages_)
        if (!page->commit()) {
            const int at = int(pages_.indexOf(page));
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentRow(at);
            stack_->setCurrentIndex(at);
            shown_ = at;
            return false;
        }
    return true;
}

// Escape reaches this slot as well as the exit button, so both commit before closing.
void ayarlar_frm::reject() {
    if (!commitAll())
        return;
    QDialog::reject();
}

// accept and reject both pass through here. After reject the pages have been committed already; a
// direct done() drops what is pending.
void ayarlar_frm::done(int result) {
    for (SettingsPage *page : pages_)
        page->discard();
    QDialog::done(result);
}

} // namespace kavrano::admin
