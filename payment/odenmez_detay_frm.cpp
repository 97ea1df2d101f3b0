#include "payment/odenmez_detay_frm.h"

#include "common/widgets/keypad.h"
#include "common/widgets/theme.h"

#include <QLabel>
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
    // Wide enough for a sentence: the note says why the bill goes unpaid.
    note_->setMinimumWidth(420);
    QPushButton *ok = touchButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    theme::setRole(ok, theme::Role::Accent);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(note_, &QLineEdit::returnPressed, this, &QDialog::accept);
    // The title inside the prompt: a touch terminal often shows no window frame.
    auto *title = new QLabel(windowTitle(), this);
    theme::setRole(title, theme::Role::Title);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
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
