#include "payment/odenmez_detay_frm.h"

#include "common/widgets/keypad.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrano::payment {

odenmez_detay_frm::odenmez_detay_frm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("odenmez_detay_frm"));
    setWindowTitle(QStringLiteral("Açıklama"));
    note_ = new QLineEdit(this);
    note_->setObjectName(QStringLiteral("Edit1"));
    note_->setMaxLength(100);
    QPushButton *ok = touchButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(note_, &QLineEdit::returnPressed, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(ok);
}

QString odenmez_detay_frm::note() const {
    return note_->text().trimmed();
}

QString odenmez_detay_frm::askNote(QWidget *parent) {
    odenmez_detay_frm screen(parent);
    screen.exec();
    return screen.note();
}

} // namespace kavrano::payment
