/*
 * Settles a whole table in a single payment type. settle() opens a screen with one card per type,
 * while payWithButton() takes the type set for the terminal and shows no cards. Both begin with
 * openingPasses() and end in payOnScreen(), which gets a settlement made from the bill. settled_
 * carries the outcome from the touched card back to settle().
 */
#include "payment/hizlihesap_frm.h"

#include "common/database.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"
#include "payment/hesap_frm.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrano::payment {

hizlihesap_frm::hizlihesap_frm(Session &session, const QString &accountField, QWidget *parent)
    : QDialog(parent), session_(session), accountField_(accountField) {
    setObjectName(QStringLiteral("hizlihesap_frm"));
    setWindowTitle(QStringLiteral("Payment"));
    // The screen reads the bill for itself; the amount shown and the settlement sent by
    // settleWith() both come from this one reading.
    bill_ = readTableBill(session_.db(), session_.hall(), session_.table());
    // The amount the touch settles, above the cards that settle it.
    auto *layout = new QVBoxLayout(this);
    auto *table = new QLabel(session.tableTitle(), this);
    table->setObjectName(QStringLiteral("masaBaslik"));
    table->setAlignment(Qt::AlignCenter);
    theme::setRole(table, theme::Role::Banner);
    layout->addWidget(table);
    auto *dueRow = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("G.Toplam"), this);
    theme::setRole(caption, theme::Role::Caption);
    auto *due = new QLabel(bill_.subtotal.plainText(), this);
    due->setObjectName(QStringLiteral("tutar_ed"));
    theme::setRole(due, theme::Role::Figure);
    dueRow->addWidget(caption);
    dueRow->addStretch();
    dueRow->addWidget(due);
    layout->addLayout(dueRow);
    auto *cards = new QGridLayout;
    cards->setObjectName(QStringLiteral("DBAdvCardList1"));
    const QStringList types = quickPaymentTypes(session_.db());
    constexpr int Columns = 3;
    for (int i = 0; i < types.size(); ++i) {
        const QString type = types.at(i);
        QPushButton *card = touchButton(type, this, 96);
        card->setObjectName(QStringLiteral("card_%1").arg(type));
        card->setMinimumWidth(150);
        connect(card, &QPushButton::clicked, this, [this, type] { settleWith(type); });
        // Fills row by row: with three columns the fifth type (i = 4) goes to row 4 / 3 = 1,
        // column 4 % 3 = 1.
        cards->addWidget(card, i / Columns, i % Columns);
    }
    layout->addLayout(cards);
}

bool hizlihesap_frm::settle(Session &session, const QString &accountField, QWidget *parent) {
    TableBill bill;
    HallSettings hall;
    if (!openingPasses(session, Opener::QuickPayment, parent, bill, hall))
        return false;
    hizlihesap_frm screen(session, accountField, parent);
    screen.exec();
    // Announced over the parent, since the cards have closed by now.
    if (screen.settled())
        announceSettled(parent, session.table(), bill.subtotal);
    return screen.settled();
}

void hizlihesap_frm::settleWith(const QString &type) {
    // When the payment does not go through, the cards stay open and another type can be touched.
    if (!payOnScreen(session_, {PayKind::Card, settlementOf(bill_, accountField_), {}, type},
                     this))
        return;
    settled_ = true;
    accept();
}

bool hizlihesap_frm::payWithButton(Session &session, const QString &accountField, QWidget *parent) {
    TableBill bill;
    HallSettings hall;
    if (!openingPasses(session, Opener::PaymentButton, parent, bill, hall))
        return false;
    QString type;
    // A failed read stops here, so the table is not settled with an empty type.
    if (!guarded(parent,
                 [&] { type = readTerminalPayment(session.db(), session.terminal()).buttonType; }))
        return false;
    return payOnScreen(session, {PayKind::Button, settlementOf(bill, accountField), {}, type},
                       parent);
}

} // namespace kavrano::payment
