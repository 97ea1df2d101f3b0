#include "payment/hizlihesap_frm.h"

#include "common/database.h"
#include "common/widgets/keypad.h"
#include "common/widgets/task_dialog.h"
#include "payment/hesap_frm.h"

#include <QGridLayout>
#include <QPushButton>

namespace kavrano::payment {

namespace {

Settlement settlementOf(const TableBill &bill, const QString &accountField) {
    Settlement s;
    s.seen = bill.seen();
    s.now = QDateTime::currentDateTime();
    s.date = s.now.date();
    if (!accountField.isNull())
        s.account = accountField;
    return s;
}

bool shown(const Outcome<Settled> &outcome, QWidget *parent) {
    if (!outcome.ok())
        TaskDialog::ask(*outcome.refusal, parent);
    return outcome.ok();
}

} // namespace

hizlihesap_frm::hizlihesap_frm(Session &session, const QString &accountField, QWidget *parent)
    : QDialog(parent), session_(session), accountField_(accountField) {
    setObjectName(QStringLiteral("hizlihesap_frm"));
    setWindowTitle(QStringLiteral("Payment"));
    bill_ = readTableBill(session_.db(), session_.hall(), session_.table());
    hall_ = readHallSettings(session_.db(), session_.hall());
    auto *cards = new QGridLayout(this);
    cards->setObjectName(QStringLiteral("DBAdvCardList1"));
    const QStringList types = quickPaymentTypes(session_.db());
    constexpr int Columns = 3;
    for (int i = 0; i < types.size(); ++i) {
        const QString type = types.at(i);
        QPushButton *card = touchButton(type, this, 96);
        card->setObjectName(QStringLiteral("card_%1").arg(type));
        connect(card, &QPushButton::clicked, this, [this, type] { settleWith(type); });
        cards->addWidget(card, i / Columns, i % Columns);
    }
}

bool hizlihesap_frm::settle(Session &session, const QString &accountField, QWidget *parent) {
    TableBill bill;
    HallSettings hall;
    if (!openingPasses(session, Opener::QuickPayment, parent, bill, hall))
        return false;
    hizlihesap_frm screen(session, accountField, parent);
    screen.exec();
    return screen.settled();
}

void hizlihesap_frm::settleWith(const QString &type) {
    try {
        if (!registerAndReceipt(session_, bill_, hall_, accountField_,
                                registerPaymentOf(session_.db(), type, bill_.subtotal), type, true,
                                this))
            return;
        if (!shown(settleByCard(session_, settlementOf(bill_, accountField_), type), this))
            return;
        settled_ = true;
        accept();
    } catch (const db::Error &e) {
        TaskDialog::showError(e.message(), this);
    }
}

bool hizlihesap_frm::payWithButton(Session &session, const QString &accountField, QWidget *parent) {
    TableBill bill;
    HallSettings hall;
    if (!openingPasses(session, Opener::PaymentButton, parent, bill, hall))
        return false;
    try {
        const QString type = readTerminalPayment(session.db(), session.terminal()).buttonType;
        if (!registerAndReceipt(session, bill, hall, accountField,
                                paymentButtonRegisterPayment(bill.subtotal), type, false, parent))
            return false;
        return shown(settleByButton(session, settlementOf(bill, accountField), type), parent);
    } catch (const db::Error &e) {
        TaskDialog::showError(e.message(), parent);
        return false;
    }
}

} // namespace kavrano::payment
