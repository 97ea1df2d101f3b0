/*
 * Enters a transfer of money between two cash desks, or shows a saved one so that it can be
 * deleted. FormShow sets the mode, refills the lists from the database and, for 'm' and 't', loads
 * the handover by its number. KaydetClick gathers the fields and leaves judging them to
 * saveHandover; SilClick deletes by the number shown in number_, which is empty while a new
 * handover is entered. Accepting and rejecting both end in done(), which tells the opener through
 * closed().
 */
#include "cash/kasiyerdevir_frm.h"

#include "cash/cash_handover.h"
#include "common/keypad_entry.h"
#include "common/widgets/day_field.h"
#include "common/widgets/time_field.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kavrano::cash {

namespace {

void makeLarge(QWidget *field) {
    field->setMinimumHeight(56);
    // A copy of the field's own font is enlarged and set back, so its family and weight stay.
    QFont big = field->font();
    big.setPointSize(14);
    field->setFont(big);
}

QComboBox *choice(const QString &name, QWidget *parent) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    // The lists are empty until FormShow fills them; the minimum of 16 characters gives the boxes
    // a usable width even then.
    box->setMinimumContentsLength(16);
    makeLarge(box);
    return box;
}

QLabel *caption(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    theme::setRole(label, theme::Role::Caption);
    return label;
}

// Fills a list afresh, keeping nothing chosen.
void refill(QComboBox *box, const QStringList &items) {
    box->clear();
    box->addItems(items);
    // Adding items to an empty combo box makes the first one current. Index -1 undoes that, so no
    // desk or payment type looks chosen before the operator picks one.
    box->setCurrentIndex(-1);
}

// A shown value that the list no longer has (a desk renamed since) is still shown.
void showChoice(QComboBox *box, const QString &text) {
    int at = box->findText(text);
    // With three desks listed and another name saved, the name is appended and count() - 1 gives
    // its index, 3. An empty text is not added, so the box then shows no choice.
    if (at < 0 && !text.isEmpty()) {
        box->addItem(text);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

} // namespace

kasiyerdevir_frm::kasiyerdevir_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), number_(new QLineEdit(this)),
      fromDesk_(choice(QStringLiteral("cbKasaDan"), this)),
      toDesk_(choice(QStringLiteral("cbKasaYa"), this)),
      type_(choice(QStringLiteral("cbOdemeTipi"), this)), date_(new QDateEdit(this)),
      time_(new QTimeEdit(this)), amount_(new QLineEdit(this)), note_(new QLineEdit(this)),
      keypad_(new Keypad(this)), keyboard_(new ScreenKeyboard(this)) {
    setObjectName(QStringLiteral("kasiyerdevir_frm"));
    setWindowTitle(QStringLiteral("Kasa Devir"));

    number_->setObjectName(QStringLiteral("edSiraNo"));
    // SilClick deletes by this text, so it must come only from a loaded handover and never be
    // typed.
    number_->setReadOnly(true);
    number_->setFocusPolicy(Qt::NoFocus);
    makeLarge(number_);
    date_->setObjectName(QStringLiteral("dtTarih"));
    makeTouchDayField(date_);
    time_->setObjectName(QStringLiteral("tmSaat"));
    // The amount comes from the keypad only.
    amount_->setObjectName(QStringLiteral("edTutar"));
    amount_->setReadOnly(true);
    amount_->setFocusPolicy(Qt::NoFocus);
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    makeLarge(amount_);
    theme::setRole(amount_, theme::Role::Display);
    note_->setObjectName(QStringLiteral("edAciklama"));
    note_->setMaxLength(50); // Detay
    makeLarge(note_);
    keyboard_->attach(note_);

    keypad_->setObjectName(QStringLiteral("tusTutar"));
    connect(keypad_, &Keypad::keyPressed, this, &kasiyerdevir_frm::amountKey);
    // Clearing leaves "0" rather than an empty text, the same start value that clearFields sets.
    connect(keypad_, &Keypad::clearPressed, this, [this] { amount_->setText(QStringLiteral("0")); });
    connect(keypad_, &Keypad::backspacePressed, this,
            [this] { amount_->setText(keypadBackspace(amount_->text())); });

    auto *form = new QFormLayout;
    form->addRow(caption(QStringLiteral("Sıra No"), this), number_);
    form->addRow(caption(QStringLiteral("Kasa dan"), this), fromDesk_);
    form->addRow(caption(QStringLiteral("Kasa ya"), this), toDesk_);
    form->addRow(caption(QStringLiteral("Ödeme Tipi"), this), type_);
    form->addRow(caption(QStringLiteral("İşlem Tarihi"), this), date_);
    form->addRow(caption(QStringLiteral("Saat"), this), touchTimeRow(time_, QStringLiteral("Saat"), this));
    form->addRow(caption(QStringLiteral("Tutar"), this), amount_);
    form->addRow(caption(QStringLiteral("Açıklama"), this), note_);

    save_ = touchButton(QStringLiteral("&Kaydet"), this);
    save_->setObjectName(QStringLiteral("btnKaydet"));
    theme::setRole(save_, theme::Role::Pay);
    connect(save_, &QPushButton::clicked, this, &kasiyerdevir_frm::KaydetClick);
    delete_ = touchButton(QStringLiteral("Sil"), this);
    delete_->setObjectName(QStringLiteral("btnSil"));
    theme::setRole(delete_, theme::Role::Danger);
    connect(delete_, &QPushButton::clicked, this, &kasiyerdevir_frm::SilClick);
    QPushButton *close = touchButton(QStringLiteral("Kapat"), this);
    close->setObjectName(QStringLiteral("btnKapat"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Push buttons in a QDialog are auto-default, so Enter in the note field would press one of
    // them. With this off, Enter neither saves nor deletes.
    for (QPushButton *b : {save_, delete_, close})
        b->setAutoDefault(false);

    auto *fields = new QHBoxLayout;
    fields->addLayout(form, 1);
    fields->addWidget(keypad_);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(delete_);
    buttons->addStretch(1); // "Sil" apart from the main action
    buttons->addWidget(save_);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    clearFields();
}

// Any mode other than 'm' and 't' counts as a new handover, and `number` is then ignored. The
// lists are read anew at each opening and must be filled before showChoice looks up the saved
// names in them.
void kasiyerdevir_frm::FormShow(QChar mode, const QString &number) {
    mode_ = mode;
    keyboard_->hide();
    // Cleared before reading, so that nothing of the handover shown last remains when the new one
    // is not found.
    clearFields();
    guarded(this, [&] {
        refill(fromDesk_, handoverDesks(session_.db()));
        refill(toDesk_, handoverDesks(session_.db()));
        refill(type_, handoverPaymentTypes(session_.db()));
        if (mode == QLatin1Char('m') || mode == QLatin1Char('t')) {
            const std::optional<ShownHandover> h = readHandover(
                session_.db(), number,
                mode == QLatin1Char('m') ? HandoverSide::MoneyIn : HandoverSide::MoneyOut);
            // Leaves only the lambda: the form still opens, with empty fields, "Kaydet" disabled
            // and no number for "Sil" to act on.
            if (!h)
                return;
            number_->setText(h->number);
            showChoice(fromDesk_, h->fromDesk);
            showChoice(toDesk_, h->toDesk);
            showChoice(type_, h->type);
            date_->setDate(h->date);
            // The same format KaydetClick writes. A text that does not fit it gives an invalid
            // time, which the field ignores, keeping the 00:00 from clearFields.
            time_->setTime(QTime::fromString(h->time, QStringLiteral("HH:mm:ss")));
            amount_->setText(h->amount.plainText());
            note_->setText(h->note);
        }
    });
    // Saved handovers are not edited: deleted and entered again.
    save_->setEnabled(mode != QLatin1Char('m') && mode != QLatin1Char('t'));
    show();
    raise();
    activateWindow();
}

// "Kapat", Esc, the window's close button and the accept() after a deletion all pass through here,
// so closed() needs no other place. The base class runs first: the dialog is already hidden when
// the opener starts to reload.
void kasiyerdevir_frm::done(int result) {
    keyboard_->hide();
    QDialog::done(result);
    emit closed();
}

// Resets the choices but keeps the items of the lists, so the next handover can be entered without
// another FormShow. The time starts at 00:00, not at the present time; the date is today's.
void kasiyerdevir_frm::clearFields() {
    number_->clear();
    fromDesk_->setCurrentIndex(-1);
    toDesk_->setCurrentIndex(-1);
    type_->setCurrentIndex(-1);
    date_->setDate(QDate::currentDate());
    time_->setTime(QTime(0, 0));
    amount_->setText(QStringLiteral("0"));
    note_->clear();
}

// With "12.5" shown, another "." is dropped here; with "12" it goes on to keypadPress like any
// digit.
void kasiyerdevir_frm::amountKey(const QString &key) {
    // One separator: a second "." would make the amount no number.
    if (key == QLatin1String(".") && amount_->text().contains(QLatin1Char('.')))
        return;
    amount_->setText(keypadPress(amount_->text(), key, KeypadRules{13, false}));
}

// Nothing is checked here. A list with no choice gives an empty text, which goes into the entry as
// it is. After a refusal the fields keep their contents, so the operator can correct them and save
// again.
void kasiyerdevir_frm::KaydetClick() {
    keyboard_->hide();
    HandoverEntry entry;
    entry.fromDesk = fromDesk_->currentText();
    entry.toDesk = toDesk_->currentText();
    entry.type = type_->currentText();
    entry.date = date_->date();
    entry.time = time_->time().toString(QStringLiteral("HH:mm:ss"));
    entry.amount = Decimal::fromString(amount_->text());
    entry.note = note_->text();
    guarded(this, [&] {
        const Outcome<SavedHandover> saved = saveHandover(session_.db(), entry);
        if (saved.refusal) {
            TaskDialog::ask(*saved.refusal, this);
            return;
        }
        // The dialog stays open, so several handovers can be entered in a row; the opener hears of
        // them together, when the form closes.
        clearFields(); // ready for the next handover
    });
}

void kasiyerdevir_frm::SilClick() {
    keyboard_->hide();
    const QString number = number_->text();
    if (number.isEmpty())
        return; // a new handover has nothing to delete yet
    // Only answer 0 goes on to delete; any other leaves the handover and the form as they are.
    if (TaskDialog::ask(deleteHandoverQuestion(), this, 1) != 0)
        return;
    // The form closes only when guarded() returns true. Otherwise it stays open with the handover
    // still shown.
    if (guarded(this, [&] { deleteHandover(session_.db(), number); }))
        accept();
}

} // namespace kavrano::cash
