/*
 * Edits one terminal's settings row at a time, with editors made from terminalFields(). reload()
 * reads the rows and halls and picks the current row, showRow() fills the editors from it, and
 * pendingChanges() compares the editors with the values read, so that a save writes just the
 * settings that differ. Moving, adding and closing go through leaveRow() first, which asks about
 * unsaved edits, because the reload that follows overwrites the editors. Numbers and the waiter
 * code are typed on the keypad into numberTarget_, which follows the field last touched or
 * focused.
 */
#include "admin/clayar_frm.h"

#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/notice.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kavrano::admin {

namespace {

const QString Hall = QStringLiteral("dpos");

// reload(): this terminal's own row, the one mostly come for.
constexpr qint64 OwnRow = -1;

// The settings take three columns where the window is wide enough for them side by side.
constexpr int ThreeColumnWidth = 1250;

} // namespace

// The order matters: keyboard_ exists before buildFields() attaches text fields to it, and
// clearCode_ before setKeypadTarget() uses it at the end. No row is read here, so the form stays
// empty and disabled until showEvent() loads it.
clayar_frm::clayar_frm(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), key_(new QLineEdit(this)), counter_(new QLabel(this)),
      keypadTarget_(new QLabel(this)), keyboard_(new ScreenKeyboard(this)),
      first_(touchButton(QStringLiteral("İlk"), this)),
      previous_(touchButton(QStringLiteral("Önceki"), this)),
      next_(touchButton(QStringLiteral("Sonraki"), this)),
      last_(touchButton(QStringLiteral("Son"), this)),
      save_(touchButton(QStringLiteral("Kaydet"), this)),
      delete_(touchButton(QStringLiteral("Sil"), this)),
      addTerminal_(touchButton(QStringLiteral("Bu Terminali Ekle"), this)) {
    setObjectName(QStringLiteral("clayar_frm"));
    theme::markFullScreen(this);
    setWindowTitle(QStringLiteral("Kullanıcı Ayarları"));

    auto *title = new QLabel(QStringLiteral("Kullanıcı Ayarları"), this);
    theme::setRole(title, theme::Role::Title);
    auto *keyCaption = new QLabel(QStringLiteral("ID_MS"), this);
    key_->setObjectName(QStringLiteral("ID_MS"));
    key_->setReadOnly(true);
    key_->setFocusPolicy(Qt::NoFocus);
    key_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    counter_->setObjectName(QStringLiteral("kayitSayaci"));
    theme::setRole(counter_, theme::Role::Figure);
    auto *head = new QHBoxLayout;
    head->addWidget(title);
    head->addStretch();
    head->addWidget(keyCaption);
    head->addWidget(key_);
    head->addSpacing(16);
    head->addWidget(counter_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ayarlar"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(buildFields());

    // Numbers (and the waiter code) are typed on the keypad into the field last touched.
    auto *keypad = new Keypad(this);
    keypad->setObjectName(QStringLiteral("tusTakimi"));
    connect(keypad, &Keypad::keyPressed, this, &clayar_frm::keypadKey);
    // Under the keypad rather than in it: its caption would widen the keypad's columns.
    clearCode_ = touchButton(QStringLiteral("Kodu Kaldır"), this);
    clearCode_->setObjectName(QStringLiteral("btnKoduKaldir"));
    clearCode_->setAutoDefault(false);
    // Nothing is written yet: the flag lets pendingChanges() tell a code taken away from one left
    // alone, since the field is empty in both cases. The cleared placeholder keeps
    // setKeypadTarget() from enabling the button again before showRow() resets the row.
    connect(clearCode_, &QPushButton::clicked, this, [this] {
        codeCleared_ = true;
        code_->clear();
        code_->setPlaceholderText(QString());
        clearCode_->setEnabled(false);
    });
    connect(keypad, &Keypad::clearPressed, this, [this] {
        if (numberTarget_)
            numberTarget_->clear();
    });
    connect(keypad, &Keypad::backspacePressed, this, [this] {
        // Backspace keeps what the field shows and ends the replace mode, so the next digit joins
        // the shortened figure: with the cursor at the end, 125, backspace and 7 give 127.
        if (numberTarget_) {
            replaceOnKey_ = false;
            numberTarget_->backspace();
        }
    });
    keypadTarget_->setObjectName(QStringLiteral("tusTakimiAlani"));
    keypadTarget_->setWordWrap(true);
    theme::setRole(keypadTarget_, theme::Role::Caption);
    auto *side = new QVBoxLayout;
    side->addWidget(keypadTarget_);
    side->addWidget(keypad);
    side->addWidget(clearCode_);
    side->addStretch();

    auto *body = new QHBoxLayout;
    body->addWidget(scroll_, 1);
    body->addLayout(side);

    const std::pair<QPushButton *, const char *> names[] = {{first_, "btnIlk"},
                                                            {previous_, "btnOnceki"},
                                                            {next_, "btnSonraki"},
                                                            {last_, "btnSon"},
                                                            {save_, "btnKaydet"},
                                                            {delete_, "btnKayitSil"},
                                                            {addTerminal_, "btnTerminalEkle"}};
    for (const auto &[button, name] : names) {
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
    }
    theme::setRole(save_, theme::Role::Pay);
    theme::setRole(delete_, theme::Role::Danger);
    QPushButton *exit = touchButton(QStringLiteral("Çıkış"), this);
    exit->setObjectName(QStringLiteral("btnCikis"));
    exit->setAutoDefault(false);

    connect(first_, &QPushButton::clicked, this, [this] { moveTo(0); });
    connect(previous_, &QPushButton::clicked, this, [this] { moveTo(current_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { moveTo(current_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { moveTo(rowCount() - 1); });
    connect(save_, &QPushButton::clicked, this, &clayar_frm::saveClicked);
    connect(delete_, &QPushButton::clicked, this, &clayar_frm::removeClicked);
    connect(addTerminal_, &QPushButton::clicked, this, &clayar_frm::addClicked);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *foot = new QHBoxLayout;
    for (QPushButton *b : {first_, previous_, next_, last_})
        foot->addWidget(b);
    foot->addStretch();
    for (QPushButton *b : {addTerminal_, delete_, save_, exit})
        foot->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(body, 1);
    layout->addLayout(foot);
    setKeypadTarget(nullptr);
    updateButtons();
}

// Makes an editor per setting and names it after its column, which is how eventFilter() and
// showRow() get back to the setting. Nothing is placed here; arrange() does that once the width is
// known. terminalFields() must hold both the hall's column and a secret one, since later steps
// rely on hall_ and code_ being set.
QWidget *clayar_frm::buildFields() {
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("ayarAlanlari"));
    grid_ = new QGridLayout(page);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(6);
    for (const TerminalField &field : terminalFields()) {
        QWidget *editor = nullptr;
        if (field.kind == TerminalField::Flag) {
            auto *box = new QCheckBox(field.caption, page);
            flags_.insert(field.column, box);
            editor = box;
        } else if (field.column == Hall) {
            hall_ = new QComboBox(page);
            hall_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            hall_->setMinimumContentsLength(8);
            editor = hall_;
        } else {
            auto *edit = new QLineEdit(page);
            edit->installEventFilter(this);
            fields_.insert(field.column, edit);
            editor = edit;
            if (field.kind == TerminalField::Text)
                edit->setMaxLength(field.width);
            if (field.secret) {
                // The code is typed anew or taken away; what is stored never comes back.
                code_ = edit;
                edit->setEchoMode(QLineEdit::Password);
            } else if (field.kind == TerminalField::Text) {
                keyboard_->attach(edit);
            }
        }
        if (field.kind != TerminalField::Flag)
            captions_.insert(field.column, new QLabel(field.caption, page));
        editor->setObjectName(field.column);
        editors_.insert(field.column, editor);
    }
    return page;
}

// Lays the settings out top to bottom, then in the next column, in as many columns as the
// window's width gives.
void clayar_frm::arrange() {
    const int columns = scroll_->width() >= ThreeColumnWidth ? 3 : 2;
    if (columns == columns_)
        return;
    columns_ = columns;
    for (QWidget *editor : std::as_const(editors_))
        grid_->removeWidget(editor);
    for (QLabel *caption : std::as_const(captions_))
        grid_->removeWidget(caption);
    const QList<TerminalField> &fields = terminalFields();
    // Rounded up, so that the last column is the short one: 20 settings in 3 columns give (20 + 2)
    // / 3 = 7 rows, filled 7, 7 and 6.
    const int perColumn = int((fields.size() + columns - 1) / columns);
    for (int i = 0; i < fields.size(); ++i) {
        const TerminalField &field = fields.at(i);
        const int row = i % perColumn;
        // Each column of settings takes two grid columns, caption and editor. With 7 rows, the
        // setting at index 8 lands in row 1, its caption in grid column 2 and its editor in 3.
        const int column = 2 * (i / perColumn);
        if (QLabel *caption = captions_.value(field.column)) {
            grid_->addWidget(caption, row, column);
            grid_->addWidget(editors_.value(field.column), row, column + 1);
        } else {
            grid_->addWidget(editors_.value(field.column), row, column, 1, 2);
        }
    }
    for (int c = 0; c < 6; ++c)
        grid_->setColumnStretch(c, c % 2 == 1 && c < 2 * columns ? 1 : 0);
    grid_->setRowStretch(perColumn, 1);
}

void clayar_frm::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    arrange();
}

void clayar_frm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window returns; reading
    // the rows then would drop the operator's edits.
    if (event->spontaneous())
        return;
    arrange();
    guarded(this, [this] { reload(OwnRow); });
}

// Reads rows and halls afresh, then picks the row: by key, by this terminal's name for OwnRow,
// else at fallbackIndex, held within the rows. After deleting index 4 of 5 rows, qBound(0, 4, 3)
// shows index 3.
void clayar_frm::reload(qint64 key, int fallbackIndex) {
    rows_ = readTerminalRows(session_.db());
    halls_ = terminalHallChoices(session_.db());
    current_ = rows_.isEmpty() ? -1 : qBound(0, fallbackIndex, rowCount() - 1);
    // Runs from the end, so that the first of several matching rows wins.
    for (int i = int(rows_.size()) - 1; i >= 0; --i)
        if (rows_.at(i).key == key ||
            (key == OwnRow && rows_.at(i).terminal() == session_.terminal()))
            current_ = i;
    showRow();
}

// Fills the editors from current_, or blanks them through an empty TerminalRow when there is none.
// The editors must end up equal to the stored values, or pendingChanges() would report edits
// nobody made.
void clayar_frm::showRow() {
    const TerminalRow shown = current_ >= 0 ? rows_.at(current_) : TerminalRow{};
    key_->setText(current_ >= 0 ? QString::number(shown.key) : QString());
    for (auto it = flags_.cbegin(); it != flags_.cend(); ++it)
        it.value()->setChecked(shown.values.value(it.key()).toBool());
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it)
        it.value()->setText(shown.values.value(it.key()).toString());
    // A hall that is gone stays as stored rather than being changed by showing the row.
    const QString hall = shown.values.value(Hall).toString();
    // The blank entry stands for no hall. A stored hall missing from the list goes right after it:
    // halls Salon and Bar with Teras stored give blank, Teras, Salon, Bar, and index 1 is
    // selected.
    QStringList choices = QStringList{QString()} + halls_;
    if (!choices.contains(hall))
        choices.insert(1, hall);
    hall_->clear();
    hall_->addItems(choices);
    hall_->setCurrentIndex(int(choices.indexOf(hall)));
    // Reset for the new row, else a code taken away on one row would be removed from the next one
    // as well.
    codeCleared_ = false;
    code_->setPlaceholderText(shown.secretsStored.contains(code_->objectName())
                                  ? QStringLiteral("Kod kayıtlı")
                                  : QString());
    setKeypadTarget(nullptr);
    keyboard_->hide();
    scroll_->verticalScrollBar()->setValue(0);
    updateButtons();
}

void clayar_frm::updateButtons() {
    const bool any = current_ >= 0;
    counter_->setText(QStringLiteral("%1 / %2").arg(current_ + 1).arg(rowCount()));
    first_->setEnabled(current_ > 0);
    previous_->setEnabled(current_ > 0);
    next_->setEnabled(any && current_ < rowCount() - 1);
    last_->setEnabled(any && current_ < rowCount() - 1);
    save_->setEnabled(any);
    delete_->setEnabled(any);
    for (QWidget *editor : std::as_const(editors_))
        editor->setEnabled(any);
    bool own = false;
    for (const TerminalRow &row : rows_)
        own = own || row.terminal() == session_.terminal();
    addTerminal_->setVisible(!own);
}

// Compares the editors with the values last read, not with the database, so a save leaves unedited
// columns alone. Text is compared as text: 5,0 over a stored 5 counts as a change.
TerminalValues clayar_frm::pendingChanges() const {
    TerminalValues changes;
    if (current_ < 0)
        return changes;
    const TerminalValues &stored = rows_.at(current_).values;
    for (auto it = flags_.cbegin(); it != flags_.cend(); ++it)
        if (it.value()->isChecked() != stored.value(it.key()).toBool())
            changes.insert(it.key(), it.value()->isChecked());
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it)
        if (it.value() != code_ && it.value()->text() != stored.value(it.key()).toString())
            changes.insert(it.key(), it.value()->text());
    if (hall_->currentText() != stored.value(Hall).toString())
        changes.insert(Hall, hall_->currentText());
    // The code has no stored value to compare with. Empty means left alone, unless it was taken
    // away, and then the empty text is itself the change; a code typed after that wins over the
    // removal.
    if (!code_->text().isEmpty() || codeCleared_)
        changes.insert(code_->objectName(), code_->text());
    return changes;
}

void clayar_frm::moveTo(int index) {
    if (index < 0 || index >= rowCount() || index == current_)
        return;
    // Taken before leaveRow(). The row is then found by key in the fresh rows, so it is still the
    // right one if others came or went; the index serves if it is gone.
    const qint64 key = rows_.at(index).key;
    if (!leaveRow())
        return;
    guarded(this, [this, key, index] { reload(key, index); });
}

// The answers count from 0: save, drop, and anything else stays. Dropping changes nothing here;
// the edits go when the caller reloads or closes.
bool clayar_frm::leaveRow() {
    if (pendingChanges().isEmpty())
        return true;
    switch (TaskDialog::ask(unsavedChangesQuestion(), this)) {
    case 0:
        return save();
    case 1:
        return true;
    default:
        return false;
    }
}

// Writes the changes without reloading, so the caller must read the rows again or close, else
// pendingChanges() still reports them. A false from guarded() and a refusal both leave the editors
// as they are.
bool clayar_frm::save() {
    const TerminalValues changes = pendingChanges();
    if (changes.isEmpty())
        return true;
    const qint64 key = rows_.at(current_).key;
    std::optional<Refusal> refused;
    const bool ran = guarded(this, [&] { refused = saveTerminalRow(session_.db(), key, changes); });
    if (!ran)
        return false;
    if (refused) {
        TaskDialog::ask(*refused, this);
        return false;
    }
    return true;
}

void clayar_frm::saveClicked() {
    if (current_ < 0 || !save())
        return;
    const qint64 key = rows_.at(current_).key;
    if (guarded(this, [this, key] { reload(key, current_); }))
        Notice::show(this, QStringLiteral("Kaydedildi"));
}

void clayar_frm::removeClicked() {
    if (current_ < 0)
        return;
    const TerminalRow row = rows_.at(current_);
    if (TaskDialog::ask(deleteRowQuestion(row.terminal()), this, 1) != 0)
        return;
    const int index = current_;
    guarded(this, [this, row, index] {
        deleteTerminalRow(session_.db(), row.key);
        reload(0, index); // the row after it, or the one before at the end
    });
}

void clayar_frm::addClicked() {
    if (!leaveRow())
        return;
    guarded(this, [this] {
        const TerminalRowKey row = addTerminalRow(session_.db(), session_.terminal());
        reload(row.key);
    });
}

void clayar_frm::done(int result) {
    // Escape, the exit button and closing the window all come through here. Returning without
    // QDialog::done() keeps the dialog open; one that is not on screen is closed without a
    // question.
    if (isVisible() && !leaveRow())
        return;
    keyboard_->hide();
    QDialog::done(result);
}

// Watches touches as well as focus, because a tap on a field that already has focus sends no
// FocusIn. Plain text fields are passed over, so the keypad keeps its last target meanwhile.
bool clayar_frm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn)
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && edit->isEnabled()) {
            const TerminalField *field = terminalField(edit->objectName());
            if (field && (field->kind == TerminalField::Number || field->secret))
                setKeypadTarget(edit);
        }
    return QDialog::eventFilter(watched, event);
}

void clayar_frm::setKeypadTarget(QLineEdit *field) {
    // A second touch on the same field must not start the replace mode again in the middle of
    // typing; null goes through each time, so showRow() can reset the keypad.
    if (field == numberTarget_ && field)
        return;
    numberTarget_ = field;
    // Only a stored code can be taken away, and only while its field is the keypad's.
    clearCode_->setEnabled(field && field == code_ && !code_->placeholderText().isEmpty());
    // The first key typed replaces what the field shows; a figure is rarely changed digit
    // by digit.
    replaceOnKey_ = field != nullptr;
    const TerminalField *setting = field ? terminalField(field->objectName()) : nullptr;
    keypadTarget_->setText(setting ? setting->caption : QStringLiteral("Sayı alanı seçiniz"));
}

void clayar_frm::keypadKey(const QString &key) {
    if (!numberTarget_)
        return;
    const bool code = numberTarget_ == code_;
    // A code has no decimal point, and the key is ignored before the replace step so that it does
    // not empty the field.
    if (code && key == QLatin1String("."))
        return;
    if (replaceOnKey_) {
        numberTarget_->clear();
        replaceOnKey_ = false;
    }
    // The keypad sends a point and the field takes the locale's own decimal sign, so with a
    // Turkish locale 2.5 is entered as 2,5.
    numberTarget_->insert(key == QLatin1String(".") ? QString(QLocale().decimalPoint()) : key);
}

} // namespace kavrano::admin
