/*
 * Runs the expense screen: one page to enter an expense, one to list and delete today's expenses
 * of the session's cashier. Showing the dialog reloads the places and empties the fields; saving
 * and deleting go to the database and then read the list again, so the table shows what is stored.
 * rows_ and the visible list are filled together, and the tag of a line leads back to its record.
 * lastClicked_ remembers which field the separate "." button writes to.
 */
#include "cash/harcama_frm.h"

#include "cash/cash_grid.h"
#include "common/keypad_entry.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/tab_list.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kavrano::cash {

namespace {
// Used both as the field's limit for typing and by NoktaClick, which adds its point without the
// keyboard.
constexpr int DetailLength = 50;
constexpr int AmountLength = 10;
} // namespace

// lastClicked_ starts at the amount, so a "." pressed before any field is touched goes there.
// Members are initialised in the order of their declaration, so tutar_ has to be declared before
// lastClicked_. The columns named here must match the order of the cells in reloadList.
harcama_frm::harcama_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), pages_(new QTabWidget(this)),
      places_(new TabList(3, 160, 56, this)), place_(new QLineEdit(this)),
      detay_(new QLineEdit(this)), tutar_(new QLineEdit(this)), lastClicked_(tutar_),
      list_(new CashGrid(QStringLiteral("grdMasraflar"),
                         {{QStringLiteral("Saat")},
                          {QStringLiteral("Tarih"), CashGrid::Column::Day},
                          {QStringLiteral("Detay")},
                          {QStringLiteral("Çıkış")},
                          {QStringLiteral("Tutar"), CashGrid::Column::Amount,
                           CashGrid::Column::Sum},
                          {QStringLiteral("Masraf")}},
                         this)) {
    setObjectName(QStringLiteral("harcama_frm"));
    setWindowTitle(QStringLiteral("Harcama Giriş"));
    theme::markFullScreen(this);

    places_->setObjectName(QStringLiteral("masrafyerleri"));
    connect(places_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { place_->setText(item->text()); });
    place_->setObjectName(QStringLiteral("edtMasrafYeri"));
    // The place is filled by tapping an entry of places_, not by typing, so its text comes from
    // that list.
    place_->setReadOnly(true);
    place_->setFocusPolicy(Qt::NoFocus);
    detay_->setObjectName(QStringLiteral("edtDetay"));
    detay_->setMaxLength(DetailLength);
    tutar_->setObjectName(QStringLiteral("edtTutar"));
    tutar_->setReadOnly(true); // typed on the keypad: only digits and "."
    tutar_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    theme::setRole(tutar_, theme::Role::Display);
    for (QLineEdit *f : {place_, detay_, tutar_}) {
        f->setMinimumHeight(48);
        f->installEventFilter(this);
    }
    (new ScreenKeyboard(this))->attach(detay_);

    auto *keys = new Keypad(this);
    keys->setObjectName(QStringLiteral("tutarTuslari"));
    connect(keys, &Keypad::keyPressed, this, [this](const QString &key) {
        // A keypad key makes the amount the target again: after touching the detail and then
        // typing 12, the "." button continues the amount and not the detail.
        lastClicked_ = tutar_;
        tutar_->setText(amountKey(tutar_->text(), key, AmountLength));
    });
    connect(keys, &Keypad::clearPressed, this, [this] { tutar_->clear(); });
    connect(keys, &Keypad::backspacePressed, this, [this] { tutar_->backspace(); });

    auto *entry = new QWidget(this);
    auto *fields = new QGridLayout;
    const auto caption = [&](const QString &text, int row) {
        auto *label = new QLabel(text, entry);
        theme::setRole(label, theme::Role::Caption);
        fields->addWidget(label, row, 0);
    };
    caption(QStringLiteral("Masraf Yeri"), 0);
    fields->addWidget(place_, 0, 1);
    caption(QStringLiteral("Detay"), 1);
    fields->addWidget(detay_, 1, 1);
    caption(QStringLiteral("Tutar"), 2);
    fields->addWidget(tutar_, 2, 1);
    fields->setColumnStretch(1, 1);

    // Makes a button whose click runs inside guarded, since an exception must not leave a slot
    // into Qt's event loop.
    const auto button = [&](const QString &text, const char *name, void (harcama_frm::*click)()) {
        QPushButton *b = touchButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Buttons in a QDialog are auto-default otherwise, and Enter in the detail field could
        // press one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                [this, click] { guarded(this, [this, click] { (this->*click)(); }); });
        return b;
    };
    QPushButton *nokta = button(QStringLiteral("."), "btnNokta", &harcama_frm::NoktaClick);
    QPushButton *kaydet = button(QStringLiteral("&Kaydet"), "btnKaydet", &harcama_frm::KaydetClick);
    theme::setRole(kaydet, theme::Role::Accent);
    QPushButton *kapat = touchButton(QStringLiteral("Ka&pat"), this);
    kapat->setObjectName(QStringLiteral("btnKapat"));
    kapat->setAutoDefault(false);
    // Closing does no database work, so it is connected directly and not through guarded.
    connect(kapat, &QPushButton::clicked, this, &QDialog::reject);

    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(keys);
    auto *actions = new QHBoxLayout;
    actions->addWidget(nokta);
    actions->addWidget(kaydet, 1);
    actions->addWidget(kapat);
    right->addLayout(actions);
    right->addStretch();
    auto *entryLayout = new QHBoxLayout(entry);
    auto *left = new QVBoxLayout;
    left->addWidget(places_);
    left->addStretch();
    entryLayout->addLayout(left, 1);
    entryLayout->addLayout(right, 1);
    pages_->addTab(entry, QStringLiteral("Masraf Giriş"));

    auto *listPage = new QWidget(this);
    auto *navigator = new QHBoxLayout;
    navigator->addWidget(button(QStringLiteral("Yenile"), "btnYenile", &harcama_frm::reloadList));
    QPushButton *sil = button(QStringLiteral("Sil"), "btnMasrafSil", &harcama_frm::SilClick);
    theme::setRole(sil, theme::Role::Danger);
    navigator->addWidget(sil);
    navigator->addStretch();
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->addLayout(navigator);
    listLayout->addWidget(list_, 1);
    pages_->addTab(listPage, QStringLiteral("Masraflar Listesi"));
    pages_->setObjectName(QStringLiteral("sayfalar"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
}

void harcama_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window returns.
    // Reloading then would wipe a half-typed entry.
    if (event->spontaneous())
        return;
    pages_->setCurrentIndex(0);
    guarded(this, [this] { reload(); });
}

// Only takes note of the field that was pressed and passes the event on, so the click still works
// normally. place_ has the filter too but is left out of the test, as it is not a target for ".".
bool harcama_frm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && (watched == detay_ || watched == tutar_))
        lastClicked_ = static_cast<QLineEdit *>(watched);
    return QDialog::eventFilter(watched, event);
}

void harcama_frm::reload() {
    places_->clear();
    places_->addItems(expensePlaces(session_.db()));
    places_->fit();
    place_->clear();
    detay_->clear();
    tutar_->clear();
    reloadList();
}

// The index `i` is stored as the tag of the line, so rows_ and list_ must be refilled together;
// SilClick looks up the record with it.
void harcama_frm::reloadList() {
    rows_ = expensesOf(session_.db(), session_.cashier(), QDate::currentDate());
    list_->clear();
    for (int i = 0; i < rows_.size(); ++i) {
        const CashRow &r = rows_.at(i);
        list_->addRow({r.time, r.date, r.detail, r.type, r.debit, r.accountName}, i);
    }
}

void harcama_frm::KaydetClick() {
    Expense e;
    e.desk = session_.cashier();
    e.place = place_->text();
    e.note = detay_->text();
    // An empty field leaves the amount unset, which is different from an entered 0.
    if (!tutar_->text().isEmpty())
        e.amount = Decimal::fromString(tutar_->text());
    const Outcome<qint64> saved = saveExpense(session_.db(), e);
    // Two separate tests: a message is shown whenever there is one, but only an outcome that is
    // not ok ends here and keeps the fields for correction.
    if (saved.refusal)
        TaskDialog::ask(*saved.refusal, this);
    if (!saved.ok())
        return;
    // The chosen place stays, so several expenses for the same place can be entered one after
    // another.
    tutar_->clear();
    detay_->clear();
    reloadList();
}

void harcama_frm::NoktaClick() {
    if (lastClicked_ == detay_) {
        // The point is added at the end of the text, wherever the cursor stands, and dropped once
        // the 50 characters are used up.
        if (detay_->text().size() < DetailLength)
            detay_->setText(detay_->text() + QLatin1Char('.'));
    } else {
        tutar_->setText(amountKey(tutar_->text(), QStringLiteral("."), AmountLength));
    }
}

void harcama_frm::SilClick() {
    const int tag = list_->tagOf(list_->view()->currentIndex().row());
    // Without a current line the view gives row -1; a tag outside rows_ ends the call before the
    // question is asked.
    if (tag < 0 || tag >= rows_.size())
        return;
    // 0 is the first answer of the question; any other result leaves the expense in place.
    if (TaskDialog::ask(deleteQuestion(), this) != 0)
        return;
    deleteExpense(session_.db(), rows_.at(tag).key);
    reloadList();
}

} // namespace kavrano::cash
