/*
 * Collects the fields of a new customer, passes them to addCustomer and turns the result into
 * focus, a message or a closed dialog. A refused entry leaves the form open with its text, so the
 * user can correct it and try again. added_ is reset on a fresh show and set after a successful
 * insert, and run() returns it once the modal loop ends.
 */
#include "accounts/yenimusteri_frm.h"

#include "accounts/new_customer.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/task_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kavrano::accounts {

// keyboard_ is created in the initialiser list because field() attaches the edits to it in the
// body.
yenimusteri_frm::yenimusteri_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), keyboard_(new ScreenKeyboard(this)) {
    setObjectName(QStringLiteral("yenimusteri_frm"));
    setWindowTitle(QStringLiteral("Yeni Müşteri Kaydı"));
    code_ = field("edHesapKodu", 20);
    name_ = field("edMusteriAdi", 40);
    phone_ = field("edTelefon", 15);
    fax_ = field("edFax", 20);
    address_ = field("edAdres", 240);
    taxOffice_ = field("edVDairesi", 19);
    taxNumber_ = field("edVNosu", 19);
    phoneAsCode_ = new QCheckBox(QStringLiteral("Cari Kodu"), this);
    phoneAsCode_->setObjectName(QStringLiteral("chkCariKodu"));
    phoneAsCode_->setChecked(true);
    phoneAsCode_->setMinimumHeight(44);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Hesap Kodu"), code_);
    form->addRow(QStringLiteral("Müsteri Adı"), name_);
    form->addRow(QStringLiteral("Telefon"), phone_);
    form->addRow(QStringLiteral("Fax"), fax_);
    form->addRow(QStringLiteral("Adres"), address_);
    form->addRow(QStringLiteral("V.Dairesi"), taxOffice_);
    form->addRow(QStringLiteral("V.Nosu"), taxNumber_);
    form->addRow(QString(), phoneAsCode_);

    QPushButton *add = touchButton(QStringLiteral("Ekle"), this);
    add->setObjectName(QStringLiteral("btnEkle"));
    connect(add, &QPushButton::clicked, this, &yenimusteri_frm::EkleClick);
    QPushButton *close = touchButton(QStringLiteral("Kapat"), this);
    close->setObjectName(QStringLiteral("btnKapat"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Otherwise Enter in a line edit would press an auto-default button and could submit a
    // half-filled form.
    for (QPushButton *b : {add, close})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// Builds one touch-sized edit, owned by the dialog and attached to the screen keyboard.
// setMaxLength counts characters and cuts longer input, so a name stops at 40.
QLineEdit *yenimusteri_frm::field(const char *name, int maxLength) {
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    edit->setMinimumHeight(44);
    QFont big = edit->font();
    big.setPointSize(14);
    edit->setFont(big);
    keyboard_->attach(edit);
    return edit;
}

// Returns added_ and not the dialog code from exec(), so callers need not know about accept and
// reject.
bool yenimusteri_frm::run() {
    exec();
    return added_;
}

// The form lives on the stack for this one call, so nothing typed carries over to the next.
bool yenimusteri_frm::add(Session &session, QWidget *parent) {
    yenimusteri_frm form(session, parent);
    return form.run();
}

void yenimusteri_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A window restored by the system keeps what has been typed so far; the clearing below is for
    // a fresh show.
    if (event->spontaneous())
        return;
    added_ = false;
    for (QLineEdit *edit : {code_, name_, phone_, fax_, address_})
        edit->clear();
    name_->setFocus();
}

void yenimusteri_frm::EkleClick() {
    keyboard_->hide();
    NewCustomer customer;
    customer.code = code_->text();
    customer.name = name_->text();
    customer.phone = phone_->text();
    customer.fax = fax_->text();
    customer.address = address_->text();
    customer.taxOffice = taxOffice_->text();
    customer.taxNumber = taxNumber_->text();
    customer.phoneAsCode = phoneAsCode_->isChecked();
    NewCustomerResult result;
    // result starts out as Added, its default kind, so a failed call has to leave here; the switch
    // would take it for a stored customer.
    if (!guarded(this, [&] { result = addCustomer(session_.db(), customer); }))
        return;
    switch (result.kind) {
    case NewCustomerResult::NameMissing:
    case NewCustomerResult::NameTaken:
        name_->setFocus();
        return;
    case NewCustomerResult::PhoneMissing:
        // Dereferencing is allowed for this kind because addCustomer fills refusal whenever it
        // returns PhoneMissing.
        TaskDialog::ask(*result.refusal, this);
        return;
    case NewCustomerResult::Added:
        break;
    }
    // Set before accept(), since run() reads it as soon as exec() returns.
    added_ = true;
    for (QLineEdit *edit : {code_, name_, fax_, address_})
        edit->clear();
    accept();
}

} // namespace kavrano::accounts
