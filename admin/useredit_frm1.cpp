/*
 * Shows the users and the service staff and saves changes to them. The editors at the top add a
 * new user, or show one taken from the list by a double tap so that it can be deleted. The list
 * saves cell by cell: names and codes through a CellEntry dialog, roles and rights through
 * userCellChanged(). Users live in users_, and grid_ shows them through the sorting proxy sorted_,
 * so a row from the grid is mapped back before it is used. loading_ tells userCellChanged() that
 * the program, not the operator, is changing cells, and takenKey_ names the user in the editors.
 * Staff rows are posted when their tab is left or the screen closes.
 */
#include "admin/useredit_frm1.h"

#include "admin/users.h"
#include "common/turkish_text.h"
#include "common/widgets/editable_rows.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrano::admin {

namespace {

constexpr int KeyRole = Qt::UserRole + 1;  // on the name cell: auto_no
constexpr int SortRole = Qt::UserRole + 2; // what a column sorts by

// What the "Kodu" column shows for a user with a code: never the code, nor its hash.
const QString HiddenCode = QStringLiteral("••••");

// The star admits an empty text, so the field can be cleared; the validator matches the whole
// text, so one other character is enough to reject it.
const QString CodeDigits = QStringLiteral("[0-9]*");

QLineEdit *entryField(const QString &name, QWidget *parent) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumHeight(56);
    QFont big = edit->font();
    big.setPointSize(16);
    edit->setFont(big);
    return edit;
}

// A code typed on the keypad: digits only ("." has no place in a code).
void connectCodeKeypad(Keypad *keypad, QLineEdit *field) {
    // insert() replaces the selection and respects the field's validator and maximum length, so
    // the keypad is held to the same limits as a keyboard. A disabled field would still accept
    // insert() from code, hence the test.
    QObject::connect(keypad, &Keypad::keyPressed, field, [field](const QString &key) {
        if (key != QLatin1String(".") && field->isEnabled())
            field->insert(key);
    });
    QObject::connect(keypad, &Keypad::backspacePressed, field, &QLineEdit::backspace);
    QObject::connect(keypad, &Keypad::clearPressed, field, &QLineEdit::clear);
}

// The entry of one cell of the list: a user's name on the on-screen keyboard, or a new code
// on the keypad, masked. `confirm` runs the action and shows a refusal itself, over the
// entry, which stays open until the action succeeds or "Kapat" is pressed.
class CellEntry : public QDialog {
public:
    // `user` is the title and `text` what the field starts with. Both forms set `ok` and `cancel`,
    // from the keypad or as separate buttons, and the common wiring follows below.
    CellEntry(bool code, const QString &user, const QString &text,
              std::function<bool(const QString &, QWidget *)> confirm, QWidget *parent)
        : QDialog(parent), code_(code), confirm_(std::move(confirm)) {
        setObjectName(code ? QStringLiteral("kodGirisi") : QStringLiteral("adGirisi"));
        setWindowTitle(code ? QStringLiteral("Kodu") : QStringLiteral("Kullanıcı Adı"));
        setModal(true);
        auto *title = new QLabel(user, this);
        theme::setRole(title, theme::Role::Title);
        entry_ = entryField(QStringLiteral("giris"), this);
        entry_->setText(text);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(title);
        layout->addWidget(entry_);
        QPushButton *ok = nullptr;
        QPushButton *cancel = nullptr;
        if (code) {
            entry_->setEchoMode(QLineEdit::Password);
            entry_->setMaxLength(18);
            entry_->setValidator(
                new QRegularExpressionValidator(QRegularExpression(CodeDigits), entry_));
            auto *keypad = new Keypad(this);
            connectCodeKeypad(keypad, entry_);
            keypad->key(QStringLiteral("."))->hide();
            ok = keypad->addActionKey(QStringLiteral("Onayla"), QStringLiteral("btnOnayla"));
            cancel = keypad->addActionKey(QStringLiteral("Kapat"), QStringLiteral("btnKapat"));
            layout->addWidget(keypad);
        } else {
            entry_->setMaxLength(50);
            keyboard_ = new ScreenKeyboard(this);
            keyboard_->attach(entry_);
            ok = touchButton(QStringLiteral("Onayla"), this);
            ok->setObjectName(QStringLiteral("btnOnayla"));
            cancel = touchButton(QStringLiteral("Kapat"), this);
            cancel->setObjectName(QStringLiteral("btnKapat"));
            auto *buttons = new QHBoxLayout;
            buttons->addStretch();
            buttons->addWidget(ok);
            buttons->addWidget(cancel);
            layout->addLayout(buttons);
        }
        theme::setRole(ok, theme::Role::Accent);
        connect(ok, &QPushButton::clicked, this, &CellEntry::confirm);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(entry_, &QLineEdit::returnPressed, this, &CellEntry::confirm);
    }

protected:
    void showEvent(QShowEvent *event) override {
        QDialog::showEvent(event);
        entry_->setFocus();
        entry_->selectAll();
        // Queued until the dialog's show has been handled. The dialog may be closed by then, so
        // the keyboard and the entry are checked before it pops up.
        if (keyboard_) // a name is typed on the screen: the keyboard comes up with the entry
            QTimer::singleShot(0, this, [keyboard = QPointer(keyboard_), entry = entry_] {
                if (keyboard && entry->isVisible())
                    keyboard->popUp(entry);
            });
    }

private:
    // The on-screen keyboard goes first, because confirm_ may open a message over the dialog.
    // After a failure a code is cleared, as masked digits cannot be corrected by eye, while a name
    // stays to be edited.
    void confirm() {
        if (keyboard_)
            keyboard_->hide();
        if (confirm_(entry_->text(), this)) {
            accept();
            return;
        }
        if (code_)
            entry_->clear();
        entry_->setFocus();
    }

    bool code_;
    std::function<bool(const QString &, QWidget *)> confirm_;
    QLineEdit *entry_;
    // Null in the code form, which has the keypad instead.
    ScreenKeyboard *keyboard_ = nullptr;
};

// "Görevi" in the list: one of the stored roles, the list opened at once.
class RoleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("gorevSecimi"));
        box->addItems(userRoles());
        // createEditor() is const but the delegate's signals are not, so the cast is needed to
        // emit them.
        auto *self = const_cast<RoleDelegate *>(this);
        // activated comes when the operator picks an entry, not when setEditorData() sets the
        // index, so opening the editor saves nothing. The pick is committed and the editor closed
        // at once, without waiting for the focus to leave.
        connect(box, &QComboBox::activated, self, [self, box] {
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        // The view places and shows the box after this function returns, so the popup waits for
        // the next turn of the event loop.
        QTimer::singleShot(0, box, [box] {
            if (box->isVisible())
                box->showPopup();
        });
        return box;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        auto *box = static_cast<QComboBox *>(editor);
        box->setCurrentIndex(qMax(0, box->findText(index.data().toString())));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override {
        const QString role = static_cast<QComboBox *>(editor)->currentText();
        // Picking the role already stored writes nothing, so no itemChanged follows and nothing is
        // saved.
        if (role != index.data().toString())
            model->setData(index, role);
    }
};

} // namespace

// The list of users. A tap on the current row's name, code or role edits that cell; a double
// tap copies the row into the editors instead, so the tap waits until no second one came.
class UserGrid : public QTableView {
public:
    // When the wait ends without a second tap, the cell is edited if it is still the current one.
    // AllEditTriggers makes edit() below open it instead of starting the wait again.
    explicit UserGrid(QWidget *parent) : QTableView(parent) {
        tap_.setSingleShot(true);
        tap_.setInterval(QApplication::doubleClickInterval());
        connect(&tap_, &QTimer::timeout, this, [this] {
            if (tapped_.isValid() && tapped_ == currentIndex())
                edit(tapped_, AllEditTriggers, nullptr);
        });
    }

    // The name and the code are typed in an entry of their own.
    std::function<void(const QModelIndex &)> openEntry;

protected:
    // A tap on a selected name, code or role cell starts the wait and reports the event as
    // handled. Once the wait is over, or the edit key is pressed, names and codes go to openEntry
    // and a role goes to the base, which opens the RoleDelegate. Other triggers and columns, the
    // ticks of the rights among them, keep the base's behaviour.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override {
        const int column = index.column();
        const bool entry =
            column == useredit_frm1::NameColumn || column == useredit_frm1::CodeColumn;
        if (trigger == SelectedClicked && (entry || column == useredit_frm1::RoleColumn)) {
            tapped_ = index;
            tap_.start();
            return true;
        }
        if (entry && (trigger == EditKeyPressed || trigger == AllEditTriggers)) {
            // The entry is modal, so it opens after the view has finished with the current event.
            // The persistent index follows the cell if rows move meanwhile and turns invalid if
            // the row is removed.
            if (openEntry)
                QTimer::singleShot(0, this, [this, at = QPersistentModelIndex(index)] {
                    if (at.isValid() && openEntry)
                        openEntry(at);
                });
            return true;
        }
        return QTableView::edit(index, trigger, event);
    }

    // The first tap of the two has already started the wait; it is stopped before the base emits
    // doubleClicked, or the cell would open for editing as well.
    void mouseDoubleClickEvent(QMouseEvent *event) override {
        tap_.stop();
        QTableView::mouseDoubleClickEvent(event);
    }

private:
    QTimer tap_;
    // Persistent, as the list may be sorted or reloaded while the wait runs.
    QPersistentModelIndex tapped_;
};

useredit_frm1::useredit_frm1(Session &session, QWidget *parent)
    : QDialog(parent), session_(session), username_(entryField(QStringLiteral("username"), this)),
      pwd_(entryField(QStringLiteral("pwd"), this)), bolum_(new QComboBox(this)),
      keypad_(new Keypad(this)), keyboard_(new ScreenKeyboard(this)),
      kaydet_(touchButton(QStringLiteral("&Kaydet"), this)),
      sil_(touchButton(QStringLiteral("Kayıt &Sil"), this)),
      cikis_(touchButton(QStringLiteral("Çıkış"), this)), tabs_(new QTabWidget(this)),
      users_(new QStandardItemModel(this)), sorted_(new QSortFilterProxyModel(this)),
      grid_(new UserGrid(this)),
      staff_(new EditableRows(
          {{QStringLiteral("Personel"), EditableRows::Column::Text, 50, false, {}}}, this)) {
    setObjectName(QStringLiteral("useredit_frm1"));
    setWindowTitle(QStringLiteral("Kullanıcı Tanımlama"));
    theme::markFullScreen(this);

    // The editors of a new user.
    username_->setMaxLength(50);
    keyboard_->attach(username_);
    pwd_->setEchoMode(QLineEdit::Password);
    pwd_->setMaxLength(18); // as long as the prompt takes a code
    pwd_->setValidator(new QRegularExpressionValidator(QRegularExpression(CodeDigits), pwd_));
    connectCodeKeypad(keypad_, pwd_);
    keypad_->key(QStringLiteral("."))->hide(); // a code has no point
    bolum_->setObjectName(QStringLiteral("bolum"));
    bolum_->addItems(userRoles());
    bolum_->setMinimumHeight(56);
    auto *fields = new QGridLayout;
    const std::pair<const char *, QWidget *> rows[] = {
        {"Kullanıcı Adı", username_}, {"Kodu", pwd_}, {"Görevi", bolum_}};
    int r = 0;
    // After the loop `r` is the first row below the editors; it takes the spare height, so the
    // three rows stay together at the top.
    for (const auto &[caption, editor] : rows) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(editor);
        fields->addWidget(label, r, 0);
        fields->addWidget(editor, r++, 1);
    }
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(r, 1);

    kaydet_->setObjectName(QStringLiteral("btnKaydet"));
    sil_->setObjectName(QStringLiteral("btnKayitSil"));
    cikis_->setObjectName(QStringLiteral("btnCikis"));
    theme::setRole(kaydet_, theme::Role::Accent);
    theme::setRole(sil_, theme::Role::Danger);
    // In a dialog Enter would press an auto-default button; here it moves to the next field
    // instead, see keyPressEvent().
    for (QPushButton *b : {kaydet_, sil_, cikis_})
        b->setAutoDefault(false);
    connect(kaydet_, &QPushButton::clicked, this, &useredit_frm1::KaydetClick);
    connect(sil_, &QPushButton::clicked, this, &useredit_frm1::KayitSilClick);
    connect(cikis_, &QPushButton::clicked, this, &useredit_frm1::CikisClick);
    // "Çıkış" only clears the editors; a touch screen without a keyboard needs a way out
    // other than Escape.
    QPushButton *kapat = touchButton(QStringLiteral("Kapat"), this);
    kapat->setObjectName(QStringLiteral("btnKapat"));
    kapat->setAutoDefault(false);
    connect(kapat, &QPushButton::clicked, this, &useredit_frm1::reject);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(kaydet_);
    buttons->addWidget(cikis_);
    buttons->addStretch();
    buttons->addWidget(sil_);
    buttons->addWidget(kapat);

    auto *entry = new QHBoxLayout;
    entry->addLayout(fields, 3);
    entry->addWidget(keypad_, 2);
    entry->addLayout(buttons, 1);

    // Page "Liste": rows are neither added nor deleted here; cells are edited in place.
    QStringList captions{QStringLiteral("Kullanıcı Adı"), QStringLiteral("Görevi"),
                         QStringLiteral("Kodu")};
    // One column per right, after the three fixed ones. reloadUsers() builds its cells in this
    // order and userCellChanged() finds the right from the column, so the three must change
    // together.
    for (const RightColumn &right : rightColumns())
        captions << right.caption;
    users_->setColumnCount(int(captions.size()));
    users_->setHorizontalHeaderLabels(captions);
    sorted_->setSourceModel(users_);
    // Sorting by the displayed text would ignore the Turkish alphabet and could not order the
    // ticks, which have no text.
    sorted_->setSortRole(SortRole);
    grid_->setObjectName(QStringLiteral("liste"));
    grid_->setModel(sorted_);
    grid_->setItemDelegateForColumn(RoleColumn, new RoleDelegate(grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click is no edit trigger here, as it takes the user into the editors.
    grid_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    grid_->setSortingEnabled(true);
    // Column -1 makes the proxy keep the order of users_.
    grid_->sortByColumn(-1, Qt::AscendingOrder); // by name, as loaded, until a column is tapped
    grid_->verticalHeader()->setDefaultSectionSize(44);
    grid_->verticalHeader()->hide(); // the width goes to the rights
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->openEntry = [this](const QModelIndex &index) { openEntry(index); };
    connect(grid_, &QAbstractItemView::doubleClicked, this, &useredit_frm1::gridDoubleClick);
    connect(users_, &QStandardItemModel::itemChanged, this, &useredit_frm1::userCellChanged);

    // Page "Servis Personeli".
    staff_->post = [this](int row) -> std::optional<Refusal> {
        // The key that comes back is put on the row, so a later save of the same row finds the
        // stored record.
        const Outcome<qint64> saved =
            saveStaff(session_.db(), staff_->key(row), staff_->text(row, 0));
        if (!saved.ok())
            return saved.refusal;
        staff_->setKey(row, *saved.value);
        return std::nullopt;
    };
    staff_->remove = [this](int row) -> std::optional<Refusal> {
        deleteStaff(session_.db(), staff_->key(row));
        return std::nullopt;
    };

    tabs_->setObjectName(QStringLiteral("sayfalar"));
    tabs_->addTab(grid_, QStringLiteral("Liste"));
    tabs_->addTab(staff_->addPage(QStringLiteral("personel"), {0}),
                  QStringLiteral("Servis Personeli"));
    // currentChanged arrives when the tab has already switched, so a refused staff row means
    // switching back. shownTab_ remembers where to, and the blocker keeps that step from entering
    // this handler again.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == shownTab_)
            return;
        if (!staff_->commit()) { // a refused staff row keeps its page
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(shownTab_);
            return;
        }
        shownTab_ = index;
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addWidget(tabs_, 1);
}

QTableView *useredit_frm1::userGrid() const {
    return grid_;
}

void useredit_frm1::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when the window is restored.
    // Reloading then would wipe what is half typed in the editors.
    if (event->spontaneous())
        return;
    tabs_->setCurrentIndex(0);
    guarded(this, [this] {
        reloadUsers();
        reloadStaff();
    });
    // Runs even when loading failed, so the editors start out ready for a new user.
    resetEntry();
    username_->setFocus();
}

// Keeps a plain Enter from reaching QDialog, which would press a default button. With a modifier
// the key is passed on.
void useredit_frm1::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and "Kapat" both arrive here. A staff row still pending is posted first, and a refusal
// keeps the screen open.
void useredit_frm1::reject() {
    keyboard_->hide();
    if (!staff_->commit())
        return;
    QDialog::reject();
}

// `row` counts in users_, not in the sorted grid.
qint64 useredit_frm1::keyOf(int row) const {
    return users_->item(row, NameColumn)->data(KeyRole).toLongLong();
}

// Rebuilds the list from the database and selects the user with `selectKey`; when no row has that
// key, nothing is selected. It is also how a failed edit is undone on screen.
void useredit_frm1::reloadUsers(qint64 selectKey) {
    // Read before anything is touched: if this throws, the old list stays and loading_ has not
    // been raised.
    const QList<UserRow> users = readUsers(session_.db());
    ++loading_;
    users_->removeRows(0, users_->rowCount());
    int select = -1;
    for (const UserRow &user : users) {
        QList<QStandardItem *> cells;
        const auto text = [&](const QString &shown, bool editable) {
            auto *cell = new QStandardItem(shown);
            // Users with a code show the same dots and so share one sort key; sorting this column
            // separates them from those without a code and reveals nothing more.
            cell->setData(turkishSortKey(shown), SortRole);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                           (editable ? Qt::ItemIsEditable : Qt::NoItemFlags));
            cells << cell;
        };
        text(user.name, true);
        cells.first()->setData(user.key, KeyRole);
        text(user.role, true);
        text(user.hasCode ? HiddenCode : QString(), true);
        for (const RightColumn &right : rightColumns()) {
            // A right is a tick without text. It can be checked but not edited, and sorts as 1 or
            // 0.
            auto *cell = new QStandardItem;
            const bool on = user.rights.value(right.right);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            cell->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            cell->setData(on ? 1 : 0, SortRole);
            cells << cell;
        }
        users_->appendRow(cells);
        if (user.key == selectKey)
            select = users_->rowCount() - 1;
    }
    --loading_;
    // `select` is a row of users_; the grid needs the matching row of the proxy, which differs
    // once a column is sorted.
    if (select >= 0)
        grid_->setCurrentIndex(sorted_->mapFromSource(users_->index(select, NameColumn)));
    // The user taken into the editors is shown as the list now has it.
    for (int row = 0; takenKey_ != 0 && row < users_->rowCount(); ++row)
        if (keyOf(row) == takenKey_) {
            username_->setText(users_->item(row, NameColumn)->text());
            bolum_->setCurrentIndex(
                qMax(0, bolum_->findText(users_->item(row, RoleColumn)->text())));
        }
}

void useredit_frm1::reloadStaff() {
    staff_->clear();
    for (const StaffRow &row : readStaff(session_.db()))
        staff_->setText(staff_->appendRow(row.key), 0, row.name);
    // Called after the last row, to end the load that clear() began.
    staff_->finishLoading();
}

// Puts the editors in the state for a new user: fields and "Kaydet" on, "Çıkış" and "Kayıt Sil"
// off. gridDoubleClick() sets the opposite, so a control added to one belongs in the other too.
void useredit_frm1::resetEntry() {
    keyboard_->hide();
    username_->clear();
    pwd_->clear();
    bolum_->setCurrentIndex(-1); // a role is chosen, never taken by default
    takenKey_ = 0;
    // A user taken from the list is shown, not edited: the list edits it.
    for (QWidget *w : {static_cast<QWidget *>(username_), static_cast<QWidget *>(pwd_),
                       static_cast<QWidget *>(bolum_), static_cast<QWidget *>(keypad_)})
        w->setEnabled(true);
    kaydet_->setEnabled(true);
    cikis_->setEnabled(false);
    sil_->setEnabled(false);
}

void useredit_frm1::showRefusal(const UserRefusal &refusal) {
    // The message is modal, so the focus is set after it closes, on the field that has to be
    // corrected.
    TaskDialog::ask(refusal.refusal, this);
    switch (refusal.field) {
    case UserField::Name:
        username_->setFocus();
        username_->selectAll();
        break;
    case UserField::Code:
        pwd_->setFocus();
        pwd_->selectAll();
        break;
    case UserField::Role:
        bolum_->setFocus();
        break;
    }
}

void useredit_frm1::KaydetClick() {
    keyboard_->hide();
    std::optional<UserRefusal> refusal;
    // A database failure is shown by the boundary; the editors keep what was typed.
    if (!guarded(this, [&] {
            refusal =
                addUser(session_.db(), username_->text(), pwd_->text(), bolum_->currentText());
        }))
        return;
    if (refusal) {
        showRefusal(*refusal);
        return;
    }
    // The user is stored by now, so a failure to read the list again must not skip resetEntry():
    // with the fields still filled, another "Kaydet" would try to add the same user twice.
    guarded(this, [this] { reloadUsers(); });
    resetEntry();
    username_->setFocus();
}

void useredit_frm1::KayitSilClick() {
    // Deletion goes by name. The field is locked while a user is taken, and reloadUsers()
    // refreshes it after a rename in the list, so it holds the name as last loaded.
    const QString name = username_->text();
    // Any answer other than 0 leaves the user alone.
    if (TaskDialog::ask(deleteUserQuestion(name), this, 1) != 0)
        return;
    UserDeletion done;
    if (!guarded(this, [&] { done = deleteUser(session_.db(), name); }))
        return;
    // Guarded on its own, so that the notice and the reset below still follow when the list cannot
    // be read.
    guarded(this, [this] { reloadUsers(); });
    if (done.permissionsDeleted)
        TaskDialog::ask(permissionsDeletedNotice(), this);
    resetEntry();
}

void useredit_frm1::CikisClick() {
    resetEntry();
    username_->setFocus();
}

void useredit_frm1::gridDoubleClick(const QModelIndex &index) {
    if (!index.isValid())
        return;
    // The index belongs to the proxy, while keyOf() and item() count in users_.
    const int row = sorted_->mapToSource(index).row();
    keyboard_->hide();
    takenKey_ = keyOf(row);
    username_->setText(users_->item(row, NameColumn)->text());
    bolum_->setCurrentIndex(qMax(0, bolum_->findText(users_->item(row, RoleColumn)->text())));
    pwd_->clear(); // a code is never shown
    for (QWidget *w : {static_cast<QWidget *>(username_), static_cast<QWidget *>(pwd_),
                       static_cast<QWidget *>(bolum_), static_cast<QWidget *>(keypad_)})
        w->setEnabled(false);
    kaydet_->setEnabled(false);
    cikis_->setEnabled(true);
    sil_->setEnabled(true);
}

// A right ticked or a role chosen in the list is saved at once; when it cannot be, the list
// shows again what is stored.
void useredit_frm1::userCellChanged(QStandardItem *item) {
    // Cells written by the program raise the same signal as the operator's; without this test they
    // would be saved back.
    if (loading_ > 0)
        return;
    const int column = item->column();
    const qint64 key = keyOf(item->row());
    std::optional<Refusal> refusal;
    bool done = false;
    if (column >= FirstRightColumn) {
        // The rights start at FirstRightColumn, so a cell's distance from there is its place in
        // rightColumns(): the third right column gives at(2).
        const Right right = rightColumns().at(column - FirstRightColumn).right;
        const bool on = item->checkState() == Qt::Checked;
        // Updating the sort value raises itemChanged for this same cell. The raised counter makes
        // that nested call return at once, so the right is saved once and not a second time from
        // within itself. The role below needs the same.
        ++loading_;
        item->setData(on ? 1 : 0, SortRole);
        --loading_;
        done = guarded(this, [&] { refusal = setUserRights(session_.db(), key, {{right, on}}); });
    } else if (column == RoleColumn) {
        ++loading_;
        item->setData(turkishSortKey(item->text()), SortRole);
        --loading_;
        done = guarded(this, [&] { refusal = setUserRole(session_.db(), key, item->text()); });
    } else {
        // Names and codes are saved by openEntry(), before the list is loaded again.
        return;
    }
    if (refusal)
        TaskDialog::ask(*refusal, this);
    // Queued, because reloadUsers() removes all rows and so deletes the very item whose change is
    // being handled. The key is captured by value and selects the same user again.
    if (!done || refusal)
        QTimer::singleShot(0, this, [this, key] { guarded(this, [&] { reloadUsers(key); }); });
}

// Runs the dialog for one name or code. The key and the name are copied first, so nothing depends
// on the list's rows while the dialog is open.
void useredit_frm1::openEntry(const QModelIndex &index) {
    const int row = sorted_->mapToSource(index).row();
    if (row < 0)
        return;
    const qint64 key = keyOf(row);
    const QString name = users_->item(row, NameColumn)->text();
    const bool code = index.column() == CodeColumn;
    // Gives true when the change is stored, which closes the dialog. A failure or a refusal is
    // shown over the dialog and gives false, which keeps it open for another try.
    const auto confirm = [this, key, code](const QString &typed, QWidget *over) {
        std::optional<UserRefusal> refusal;
        if (!guarded(over, [&] {
                refusal = code ? setUserCode(session_.db(), key, typed)
                               : renameUser(session_.db(), key, typed);
            }))
            return false;
        if (refusal) {
            TaskDialog::ask(refusal->refusal, over);
            return false;
        }
        return true;
    };
    // A stored code cannot be shown, so its entry starts empty; a name starts with the present
    // one.
    CellEntry entry(code, name, code ? QString() : name, confirm, this);
    // Reads the list again, since a new name or a first code changes what the row shows; the user
    // stays selected through the key.
    if (entry.exec() == QDialog::Accepted)
        guarded(this, [&] { reloadUsers(key); });
}

} // namespace kavrano::admin
