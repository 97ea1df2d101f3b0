/*
 * Lets the user pick one held item of the session's table and have its ticket printed. The
 * constructor builds an empty dialog; FormShow fills the list and has to be called for the items
 * to appear. The button passes the chosen row's id to sales::fireHeldItem through runInBackground.
 * A printed ticket closes the dialog as accepted, while a failed one shows a message and leaves
 * the dialog open.
 */
#include "sales/mars_frm.h"

#include "common/widgets/background_work.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/theme.h"
#include "common/widgets/task_dialog.h"
#include "sales/fire_course.h"

#include <QFont>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrano {

mars_frm::mars_frm(Session &session, QString programDir, QWidget *parent)
    : QDialog(parent), session_(session), programDir_(std::move(programDir)) {
    setObjectName(QStringLiteral("mars_frm"));
    setWindowTitle(QStringLiteral("Marş"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    items_ = new QListWidget(this);
    items_->setObjectName(QStringLiteral("cxGrid1"));
    items_->setSpacing(4);
    layout->addWidget(items_, 1);
    auto *buttons = new QHBoxLayout;
    btn1_ = touchButton(QStringLiteral("Marş"), this);
    btn1_->setObjectName(QStringLiteral("btn1"));
    theme::setRole(btn1_, theme::Role::Send); // the held course goes to the kitchen
    connect(btn1_, &QPushButton::clicked, this, [this] { guarded(this, [this] { btn1Click(); }); });
    QPushButton *close = touchButton(QStringLiteral("Kapat"), this);
    close->setObjectName(QStringLiteral("btnKapat"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btn1_, 1);
    buttons->addWidget(close, 1);
    layout->addLayout(buttons);
}

void mars_frm::FormShow() {
    items_->clear();
    for (const sales::HeldItem &item :
         sales::heldItems(session_.db(), session_.hall(), session_.table())) {
        auto *row = new QListWidgetItem(
            QStringLiteral("%1    x %2").arg(item.product, item.quantity.plainText()), items_);
        // The id travels with the row, so btn1Click does not depend on the row's text or position.
        row->setData(Qt::UserRole, item.id);
        row->setSizeHint(QSize(0, 56));
    }
    // Preselecting the first row lets a single press fire it. An empty list has no current item,
    // and btn1Click then just closes the dialog.
    if (items_->count() > 0)
        items_->setCurrentRow(0);
}

void mars_frm::btn1Click() {
    QListWidgetItem *chosen = items_->currentItem();
    if (!chosen) {
        accept();
        return;
    }
    const qint64 id = chosen->data(Qt::UserRole).toLongLong();
    sales::FireResult fired;
    const QString hall = session_.hall();
    const QString table = session_.table();
    // The lambda captures locals by reference and fired is read right after the call, so this
    // relies on the work being finished when runInBackground returns.
    runInBackground(session_.db(), QStringLiteral("Yazdırılıyor..."), this,
                    [&](const QSqlDatabase &db) {
                        fired = sales::fireHeldItem(db, hall, table, id, programDir_);
                    });
    if (!fired.printed) {
        TaskDialog::ask({QStringLiteral("D I K K A T"),
                         QStringLiteral("Masa %1: fiş yazdırılamadı").arg(table),
                         fired.message,
                         QString(),
                         {QStringLiteral("Tamam")}},
                        this);
        return;
    }
    accept();
}

} // namespace kavrano
