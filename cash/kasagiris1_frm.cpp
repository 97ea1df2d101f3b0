/*
 * Shows one cash entry, gathers its fields into a CashEntry and saves or deletes it in the
 * database. The constructor builds the widgets without a query; reload() fills the lists whenever
 * the form is shown by the program and again at the start of startEdit(). number_ decides what a
 * save means: empty makes a new entry, a value replaces that row. accountSide_ turns the same code
 * into the narrower form, so the steps that differ test it. accept() and reject() both end in
 * done(), which tells the opener to reload.
 */
#include "cash/kasagiris1_frm.h"

#include "common/keypad_entry.h"
#include "common/widgets/day_field.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kavrano::cash {

namespace {

// The width comes from a fixed twelve characters instead of the longest item, so a long account
// name cannot stretch the form when reload() fills the box.
QComboBox *choiceBox(const char *name, QWidget *parent) {
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumHeight(44);
    box->setMinimumContentsLength(12);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

} // namespace

kasagiris1_frm::kasagiris1_frm(Session &session, QWidget *parent)
    : kasagiris1_frm(session, false, parent) {}

// sil_ starts as null and gets a button only when accountSide_ is false, so startNew(),
// startEdit() and KaydetClick() test it before use.
kasagiris1_frm::kasagiris1_frm(Session &session, bool accountSide, QWidget *parent)
    : QDialog(parent), session_(session), accountSide_(accountSide), siraNo_(new QLineEdit(this)),
      kasa_(choiceBox("cmbKasa", this)), cari_(choiceBox("cmbCari", this)),
      odemeTipi_(choiceBox("cmbOdemeTipi", this)), tarih_(new QDateEdit(this)),
      saat_(new QTimeEdit(this)), tutar_(new QLineEdit(this)), aciklama_(new QLineEdit(this)),
      tahsilat_(new QRadioButton(QStringLiteral("Tahsilat"), this)),
      tediye_(new QRadioButton(QStringLiteral("Tediye"), this)), grup_(new QLabel(this)),
      hesno_(new QLabel(this)), sonKayit_(new QLabel(this)), sil_(nullptr),
      keypad_(new Keypad(this)) {
    setObjectName(QStringLiteral("kasagiris1_frm"));
    setWindowTitle(QStringLiteral("Kasa Işlem"));
    setModal(true);

    siraNo_->setObjectName(QStringLiteral("edtSiraNo"));
    siraNo_->setReadOnly(true);
    siraNo_->setFocusPolicy(Qt::NoFocus);
    tarih_->setObjectName(QStringLiteral("dtTarih"));
    makeTouchDayField(tarih_);
    saat_->setObjectName(QStringLiteral("edtSaat"));
    makeTouchTimeField(saat_);
    saat_->setMinimumHeight(44);
    tutar_->setObjectName(QStringLiteral("edtTutar"));
    tutar_->setReadOnly(true); // typed on the keypad beside it
    tutar_->setFocusPolicy(Qt::NoFocus);
    tutar_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tutar_->setMinimumHeight(52);
    theme::setRole(tutar_, theme::Role::Display);
    aciklama_->setObjectName(QStringLiteral("edtAciklama"));
    aciklama_->setMaxLength(50);
    aciklama_->setMinimumHeight(44);
    (new ScreenKeyboard(this))->attach(aciklama_);
    tahsilat_->setObjectName(QStringLiteral("rbTahsilat"));
    tediye_->setObjectName(QStringLiteral("rbTediye"));
    for (QRadioButton *r : {tahsilat_, tediye_})
        r->setMinimumHeight(44);
    // Neither is chosen until the operator chooses, which a plain pair of radios cannot show.
    auto *kinds = new QButtonGroup(this);
    // An exclusive group would refuse to uncheck its last checked button, and startNew() has to
    // clear both. The handler below therefore keeps the two apart by hand.
    kinds->setExclusive(false);
    kinds->addButton(tahsilat_);
    kinds->addButton(tediye_);
    connect(kinds, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *clicked) {
        (clicked == tahsilat_ ? tediye_ : tahsilat_)->setChecked(false);
        // In a non-exclusive group a second click on a checked radio turns it off, so the clicked
        // one is set again. Example: Tediye is on and is clicked once more; Qt unchecks it and
        // this line restores it. setChecked() does not emit buttonClicked, so the handler does not
        // call itself.
        clicked->setChecked(true);
    });
    grup_->setObjectName(QStringLiteral("lblGrup"));
    hesno_->setObjectName(QStringLiteral("lblHesno"));
    sonKayit_->setObjectName(QStringLiteral("lblSonKayit"));
    connect(cari_, &QComboBox::currentIndexChanged, this, [this] { accountChanged(); });

    // The field is read-only, so each key passes its current text through amountKey() and writes
    // the result back. Clearing gives "0", not an empty text, the same start value clearFields()
    // uses.
    connect(keypad_, &Keypad::keyPressed, this,
            [this](const QString &key) { tutar_->setText(amountKey(tutar_->text(), key)); });
    connect(keypad_, &Keypad::clearPressed, this, [this] { tutar_->setText(QStringLiteral("0")); });
    connect(keypad_, &Keypad::backspacePressed, this,
            [this] { tutar_->setText(keypadBackspace(tutar_->text())); });

    auto *fields = new QGridLayout;
    fields->setVerticalSpacing(6);
    int row = 0;
    // Places a caption and its field on the next grid row. Without a widget beside it the field
    // spans columns 1 and 2; with one it keeps to column 1. The row counter is shared with the two
    // rows laid out by hand below, which must also advance it or the next field would land on top
    // of them.
    const auto add = [&](const QString &caption, QWidget *field, QWidget *beside = nullptr) {
        auto *label = new QLabel(caption, this);
        theme::setRole(label, theme::Role::Caption);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1, 1, beside ? 1 : 2);
        if (beside)
            fields->addWidget(beside, row, 2);
        ++row;
    };
    add(QStringLiteral("Sıra No"), siraNo_, sonKayit_);
    add(QStringLiteral("Kasa"), kasa_);
    add(QStringLiteral("CariHesap "), cari_);
    auto *accountInfo = new QHBoxLayout;
    accountInfo->addWidget(new QLabel(QStringLiteral("GRUP"), this));
    accountInfo->addWidget(grup_, 1);
    accountInfo->addWidget(new QLabel(QStringLiteral("HESNO"), this));
    accountInfo->addWidget(hesno_, 1);
    fields->addLayout(accountInfo, row++, 1, 1, 2);
    add(QStringLiteral("Ödeme Tipi"), odemeTipi_);
    add(QStringLiteral("İşlem Tarihi"), tarih_);
    add(QStringLiteral("Saat"), saat_);
    add(QStringLiteral("Açıklama"), aciklama_);
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(tahsilat_);
    kindRow->addWidget(tediye_);
    kindRow->addStretch();
    fields->addLayout(kindRow, row++, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    auto *amount = new QVBoxLayout;
    auto *amountCaption = new QLabel(QStringLiteral("Tutar"), this);
    theme::setRole(amountCaption, theme::Role::Caption);
    amount->addWidget(amountCaption);
    amount->addWidget(tutar_);
    amount->addWidget(keypad_);
    amount->addStretch();

    auto *body = new QHBoxLayout;
    body->addLayout(fields, 3);
    body->addLayout(amount, 2);

    auto *buttons = new QHBoxLayout;
    QPushButton *kaydet = touchButton(QStringLiteral("&Kaydet"), this);
    kaydet->setObjectName(QStringLiteral("btnKaydet"));
    theme::setRole(kaydet, theme::Role::Accent);
    connect(kaydet, &QPushButton::clicked, this, [this] { guarded(this, [this] { KaydetClick(); }); });
    buttons->addWidget(kaydet);
    if (!accountSide_) {
        sil_ = touchButton(QStringLiteral("Sil"), this);
        sil_->setObjectName(QStringLiteral("btnKayitSil"));
        theme::setRole(sil_, theme::Role::Danger);
        connect(sil_, &QPushButton::clicked, this, [this] { guarded(this, [this] { SilClick(); }); });
        buttons->addWidget(sil_);
    }
    buttons->addStretch();
    QPushButton *kapat = touchButton(QStringLiteral("Kapat"), this);
    kapat->setObjectName(QStringLiteral("btnKapat"));
    connect(kapat, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(kapat);
    // Push buttons in a QDialog are auto-default, so Enter could press one of them, even "Sil".
    // This has to run after the buttons are made, as findChildren() sees just those that exist by
    // now.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    // Comes last because it writes to the widgets created above. The lists are still empty here,
    // so the boxes simply stay without a choice.
    startNew();
}

// A spontaneous show comes from the window system, for example when a minimized window is
// restored. Skipping it avoids new queries while the operator is in the middle of an entry.
void kasagiris1_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded(this, [this] { reload(); });
}

// The base call hides the dialog first, so the listeners of finished() reload after it has closed.
// The signal carries no result, and the opener reloads after "Kapat" as well.
void kasagiris1_frm::done(int result) {
    QDialog::done(result);
    emit finished();
}

// Clears the kind here and not in clearFields(), so after a save the form keeps Tahsilat or Tediye
// as it was chosen for the next entry.
void kasagiris1_frm::startNew() {
    number_.reset();
    siraNo_->setText(QStringLiteral("yeni"));
    tahsilat_->setChecked(false);
    tediye_->setChecked(false);
    if (sil_)
        sil_->setEnabled(false);
    clearFields();
}

void kasagiris1_frm::startEdit(const CashEntry &e) {
    if (accountSide_)
        return startNew(); // this form only makes new entries
    // The boxes are set by looking up names, so they must hold their items first. The show that
    // follows reloads again and keeps these choices by their text.
    guarded(this, [this] { reload(); });
    number_ = e.replaces;
    siraNo_->setText(e.replaces ? QString::number(*e.replaces) : QStringLiteral("yeni"));
    if (sil_)
        sil_->setEnabled(e.replaces.has_value());
    // findText() gives -1 for a name that is not in the list, which leaves the box blank instead
    // of choosing another item.
    kasa_->setCurrentIndex(kasa_->findText(e.desk));
    cari_->setCurrentIndex(cari_->findText(e.account));
    odemeTipi_->setCurrentIndex(odemeTipi_->findText(e.type));
    tarih_->setDate(e.date.isValid() ? e.date : QDate::currentDate());
    saat_->setTime(e.time.isValid() ? e.time : QTime(0, 0));
    tutar_->setText(e.amount ? e.amount->plainText() : QStringLiteral("0"));
    aciklama_->setText(e.note);
    tahsilat_->setChecked(e.kind == EntryKind::Receipt);
    tediye_->setChecked(e.kind == EntryKind::Payment);
}

// Refills the three lists and puts the earlier choices back by name, since positions may have
// shifted. An empty box remembers an empty text, which normally matches no item, so it ends blank
// again and not on the first item that Qt selects while filling.
void kasagiris1_frm::reload() {
    const QSqlDatabase db = session_.db();
    // Keep what the opener put in the fields while the lists are filled anew.
    const QString desk = kasa_->currentText();
    const QString account = cari_->currentText();
    const QString type = odemeTipi_->currentText();
    kasa_->clear();
    for (const Desk &d : desks(db))
        kasa_->addItem(d.name);
    accounts_ = accountChoices(db);
    // Adding the first item to an empty box selects it and would signal accountChanged() in the
    // middle of the refill.
    cari_->blockSignals(true);
    cari_->clear();
    for (const AccountChoice &a : accounts_)
        cari_->addItem(a.name);
    cari_->blockSignals(false);
    odemeTipi_->clear();
    odemeTipi_->addItems(paymentTypes(db));
    kasa_->setCurrentIndex(kasa_->findText(desk));
    cari_->setCurrentIndex(cari_->findText(account));
    odemeTipi_->setCurrentIndex(odemeTipi_->findText(type));
    if (accountSide_) {
        // The operator's own desk, whether or not it is on the desk list.
        if (kasa_->findText(session_.cashier()) < 0)
            kasa_->addItem(session_.cashier());
        kasa_->setCurrentIndex(kasa_->findText(session_.cashier()));
        kasa_->setEnabled(false);
    }
    // Called outright because setCurrentIndex() signals nothing when the index stays the same. If
    // the kept account is item 0, already selected during the blocked refill, the labels would
    // otherwise go on showing the old group and code.
    accountChanged();
    sonKayit_->setText(QString::number(newestCashKey(db)));
}

void kasagiris1_frm::clearFields() {
    if (!accountSide_)
        kasa_->setCurrentIndex(-1);
    cari_->setCurrentIndex(-1);
    odemeTipi_->setCurrentIndex(-1);
    tarih_->setDate(QDate::currentDate());
    saat_->setTime(QTime(0, 0));
    aciklama_->clear();
    tutar_->setText(QStringLiteral("0"));
    accountChanged();
}

// The items of cari_ stand in the order of accounts_, so one index serves both. With no choice the
// index is -1 and both labels are emptied.
void kasagiris1_frm::accountChanged() {
    const int i = cari_->currentIndex();
    const bool known = i >= 0 && i < accounts_.size();
    grup_->setText(known ? accounts_.at(i).group : QString());
    hesno_->setText(known ? accounts_.at(i).code : QString());
}

// With neither radio checked, kind is left as a fresh CashEntry has it; no kind is assumed for the
// operator.
CashEntry kasagiris1_frm::entry() const {
    CashEntry e;
    e.replaces = number_;
    e.desk = kasa_->currentText();
    e.account = cari_->currentText();
    e.type = odemeTipi_->currentText();
    e.date = tarih_->date();
    e.time = saat_->time();
    e.amount = Decimal::fromString(tutar_->text());
    e.note = aciklama_->text();
    if (tahsilat_->isChecked())
        e.kind = EntryKind::Receipt;
    else if (tediye_->isChecked())
        e.kind = EntryKind::Payment;
    return e;
}

// number_ must be emptied after a successful save. If it stayed, the next entry typed into the
// open form would replace the row just saved instead of adding one.
void kasagiris1_frm::KaydetClick() {
    const Outcome<qint64> saved = saveCashEntry(session_.db(), entry());
    if (!saved.ok()) {
        if (!accountSide_)
            TaskDialog::ask(*saved.refusal, this);
        return;
    }
    if (accountSide_) {
        accept();
        return;
    }
    // The form stays open for the next entry.
    number_.reset();
    siraNo_->setText(QStringLiteral("yeni"));
    if (sil_)
        sil_->setEnabled(false);
    clearFields();
    sonKayit_->setText(QString::number(newestCashKey(session_.db())));
}

void kasagiris1_frm::SilClick() {
    if (!number_)
        return;
    // Answer 0 is the one that goes ahead; any other leaves the entry and the form as they are.
    if (TaskDialog::ask(deleteQuestion(), this) != 0)
        return;
    deleteCashEntry(session_.db(), *number_, session_.cashier());
    number_.reset();
    clearFields();
    accept();
}

} // namespace kavrano::cash
