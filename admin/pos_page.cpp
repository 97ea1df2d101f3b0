/*
 * Shows one hall record at a time in editors built from hallSettings(), saves and deletes halls,
 * and adds numbered tables to them. addEditor() makes a widget for each setting, showHall() fills
 * the widgets from a record and fromEditors() reads them back into one. dirty() compares that
 * result with snapshot_, taken when the hall was shown, and commit() saves only if they differ.
 * Moving to another hall, starting a new one and adding tables all go through commit() first, so a
 * refused save keeps the user on the hall. NumberPad serves touch entry and FlowGrid the column
 * layout.
 */
#include "admin/pos_page.h"

#include "admin/colour_choice.h"
#include "admin/hall_setup.h"
#include "common/keypad_entry.h"
#include "common/widgets/editable_rows.h"
#include "common/widgets/error_boundary.h"
#include "common/widgets/keypad.h"
#include "common/widgets/notice.h"
#include "common/widgets/screen_keyboard.h"
#include "common/widgets/task_dialog.h"
#include "common/widgets/theme.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace kavrano::admin {

namespace {

using Kind = HallSettingKind;

// The shared keypad popped up under a figure field when it is touched; a masked field takes
// digits only.
class NumberPad : public QFrame {
public:
    // Qt::Popup closes the pad on a touch outside it, so a field never has to hide it. One pad
    // serves all attached fields; target_ tells which one the keys write to.
    explicit NumberPad(QWidget *parent) : QFrame(parent, Qt::Popup), keys_(new Keypad(this)) {
        setObjectName(QStringLiteral("sayiKlavye"));
        setFrameShape(QFrame::Box);
        QPushButton *done =
            keys_->addActionKey(QStringLiteral("Tamam"), QStringLiteral("sayiTamam"));
        connect(done, &QPushButton::clicked, this, &QWidget::hide);
        connect(keys_, &Keypad::keyPressed, this, [this](const QString &key) {
            if (!target_)
                return;
            // A masked field holds a code, not a figure: the key is inserted at the cursor as it
            // is, within the field's maximum length, and "." is dropped.
            if (masked()) {
                if (key != QLatin1String("."))
                    target_->insert(key);
                return;
            }
            // The pad's "." becomes the decimal sign of the default locale, for instance "," in a
            // Turkish one.
            const QString typed =
                key == QLatin1String(".") ? QString(QLocale().decimalPoint()) : key;
            target_->setText(keypadPress(target_->text(), typed, {}));
        });
        // chopped() must not be asked for more characters than the text has, so on an empty masked
        // field the count is 0 instead of 1.
        connect(keys_, &Keypad::backspacePressed, this, [this] {
            if (target_)
                target_->setText(
                    masked() ? target_->text().chopped(qMin<qsizetype>(1, target_->text().size()))
                             : keypadBackspace(target_->text()));
        });
        // A figure goes back to "0", but a masked field is emptied, since a "0" left there would
        // count as a newly typed password.
        connect(keys_, &Keypad::clearPressed, this, [this] {
            if (target_)
                target_->setText(masked() ? QString() : QStringLiteral("0"));
        });
        (new QVBoxLayout(this))->addWidget(keys_);
    }

    void attach(QLineEdit *field) { field->installEventFilter(this); }
    Keypad *keys() const { return keys_; }

protected:
    // Opens on the release of a touch and only for an enabled field, so the password field gets no
    // pad while "Şifreyi Kaldır" is ticked. The event is then passed on, which lets the field
    // handle the click itself.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonRelease)
            if (auto *field = qobject_cast<QLineEdit *>(watched); field && field->isEnabled())
                popUp(field);
        return QFrame::eventFilter(watched, event);
    }

private:
    // False without a target as well, so callers that go on to use target_ must test it
    // themselves.
    bool masked() const { return target_ && target_->echoMode() != QLineEdit::Normal; }

    void popUp(QLineEdit *target) {
        target_ = target;
        popUpUnder(this, target);
    }

    Keypad *keys_;
    // Turns null by itself when the field is destroyed, which is why each key handler tests it
    // before writing.
    QPointer<QLineEdit> target_;
};

// ---- Cells that flow into as many columns as the width takes ---------------------------------

class FlowGrid : public QWidget {
public:
    explicit FlowGrid(QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this)) {
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(16);
        grid_->setVerticalSpacing(8);
    }

    // Places the cell at once in the current number of columns. columns_ is still 0 before the
    // first cell and place() divides by the count, hence the lower bound of 1.
    void add(QWidget *cell) {
        cells_ << cell;
        place(qMax(1, columns_));
    }

    // Lays the cells out in as many columns as `width` holds at their widest.
    void fit(int width) {
        int widest = 1;
        for (const QWidget *cell : cells_)
            widest = qMax(widest, cell->minimumSizeHint().width());
        const int spacing = grid_->horizontalSpacing();
        // n columns need n widths and n - 1 gaps, so one gap is added to the width before
        // dividing. With width 1000, widest 360 and spacing 16 this is 1016 / 376 = 2 columns;
        // three would need 1112. A width too small for one cell still gives 1.
        const int columns = qMax(1, (width + spacing) / (widest + spacing));
        // Most resizes leave the count as it is, and then the grid is not rebuilt.
        if (columns != columns_)
            place(columns);
    }

private:
    void place(int columns) {
        // removeWidget() takes a cell out of the layout only; the widget lives on and is added
        // again below at its new place.
        for (QWidget *cell : cells_)
            grid_->removeWidget(cell);
        // Runs over the old columns too: going from 3 to 2 sets the stretch of column 2 back to 0,
        // otherwise the empty column would keep taking a share of the width.
        for (int c = 0; c < qMax(columns, columns_); ++c)
            grid_->setColumnStretch(c, c < columns ? 1 : 0);
        // Fills row by row: with 3 columns, cell 5 lands in row 1, column 2.
        for (int i = 0; i < cells_.size(); ++i)
            grid_->addWidget(cells_.at(i), i / columns, i % columns);
        columns_ = columns;
    }

    QGridLayout *grid_;
    QList<QWidget *> cells_;
    int columns_ = 0;
};

QLabel *fieldCaption(const QString &text, const QString &column, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lbl_") + column);
    theme::setRole(label, theme::Role::Caption);
    return label;
}

// A caption over its editor.
QWidget *captioned(const QString &caption, const QString &column, QWidget *editor,
                   QWidget *parent) {
    // The cell becomes the parent of both caption and editor, so the pair moves through a FlowGrid
    // as one widget and is destroyed as one.
    auto *cell = new QWidget(parent);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(fieldCaption(caption, column, cell));
    editor->setParent(cell);
    layout->addWidget(editor);
    return cell;
}

// ---- "Pos" -----------------------------------------------------------------------------------

class HallPage : public SettingsPage {
public:
    // Builds the widgets only and reads no hall; reload() does that and fills them.
    HallPage(Session &session, QWidget *parent)
        : SettingsPage(parent), session_(session), keyboard_(new ScreenKeyboard(this)),
          pad_(new NumberPad(this)) {
        setObjectName(QStringLiteral("sayfaPos"));

        auto *nav = new QHBoxLayout;
        const std::tuple<const char *, const char *, void (HallPage::*)()> buttons[] = {
            {"btnIlk", "İlk", &HallPage::first},
            {"btnOnceki", "Önceki", &HallPage::previous},
            {"btnSonraki", "Sonraki", &HallPage::next},
            {"btnSon", "Son", &HallPage::last},
            {"btnYeni", "Yeni", &HallPage::addNew},
            {"btnSil", "Sil", &HallPage::remove},
            {"btnKaydet", "Kaydet", &HallPage::saveClicked},
        };
        for (const auto &[objectName, caption, handler] : buttons) {
            QPushButton *b = touchButton(QString::fromUtf8(caption), this, 56);
            b->setObjectName(QLatin1String(objectName));
            b->setAutoDefault(false);
            // The member pointer is copied into the lambda, because the buttons array is gone once
            // the constructor has returned.
            connect(b, &QPushButton::clicked, this, [this, h = handler] { (this->*h)(); });
            buttons_.insert(QLatin1String(objectName), b);
            // The counter goes in just before "Yeni", between the moving buttons and the editing
            // ones, and takes the spare width of the row.
            if (QLatin1String(objectName) == QLatin1String("btnYeni")) {
                counter_ = new QLabel(this);
                counter_->setObjectName(QStringLiteral("kayitSayaci"));
                counter_->setAlignment(Qt::AlignCenter);
                counter_->setMinimumWidth(
                    counter_->fontMetrics().horizontalAdvance(QStringLiteral("Yeni / 0000")) + 16);
                nav->addWidget(counter_, 1);
            }
            nav->addWidget(b);
        }
        theme::setRole(buttons_.value(QStringLiteral("btnSil")), theme::Role::Danger);
        theme::setRole(buttons_.value(QStringLiteral("btnKaydet")), theme::Role::Accent);

        auto *content = new QWidget(this);
        content->setObjectName(QStringLiteral("posAyarlari"));
        // The three grids must exist before the loop below: addEditor() adds to them and takes its
        // parent widget from texts_.
        texts_ = new FlowGrid(content);
        figures_ = new FlowGrid(content);
        flags_ = new FlowGrid(content);
        for (const HallSetting &s : hallSettings())
            addEditor(s);
        auto *contentLayout = new QVBoxLayout(content);
        contentLayout->setSpacing(18);
        contentLayout->addWidget(texts_);
        contentLayout->addWidget(figures_);
        contentLayout->addWidget(flags_);
        contentLayout->addStretch();

        area_ = new QScrollArea(this);
        area_->setObjectName(QStringLiteral("posKaydirma"));
        area_->setWidgetResizable(true);
        area_->setFrameShape(QFrame::NoFrame);
        area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area_->setWidget(content);
        // The number of columns follows the size of the scroll area, which eventFilter() watches
        // for.
        area_->installEventFilter(this);

        // Kept out of editors_, so a table count typed here does not make the hall count as
        // changed.
        tableCount_ = new QLineEdit(QStringLiteral("0"), this);
        tableCount_->setObjectName(QStringLiteral("masaSayisi"));
        tableCount_->setAlignment(Qt::AlignRight);
        tableCount_->setMaximumWidth(160);
        pad_->attach(tableCount_);
        QPushButton *add = touchButton(QStringLiteral("Masa Ekle"), this, 56);
        add->setObjectName(QStringLiteral("btnMasaEkle"));
        add->setAutoDefault(false);
        theme::setRole(add, theme::Role::Send);
        connect(add, &QPushButton::clicked, this, [this] { addTablesClicked(); });
        auto *lower = new QHBoxLayout;
        lower->addWidget(
            fieldCaption(QStringLiteral("Masa Sayısı"), QStringLiteral("masaSayisi"), this));
        lower->addWidget(tableCount_);
        lower->addWidget(add);
        lower->addStretch();

        auto *layout = new QVBoxLayout(this);
        layout->addLayout(nav);
        layout->addWidget(area_, 1);
        layout->addLayout(lower);
    }

    QString caption() const override { return QStringLiteral("Pos"); }

    // Finds the hall on show again by its key, as its name or place in the list may have changed.
    // With key 0, as for a new hall, the session's hall is looked for by name. If neither is found
    // the first hall is shown, and with an empty list a new one.
    void reload() override {
        const qint64 key = shown_.key;
        halls_ = readHallRecords(session_.db());
        int at = -1;
        for (int i = 0; i < halls_.size(); ++i)
            if (key != 0 ? halls_.at(i).key == key : halls_.at(i).name() == session_.hall())
                at = i;
        if (at < 0 && !halls_.isEmpty())
            at = 0;
        showHall(at);
    }

    // True means the page may be left: nothing was changed or the save went through. False leaves
    // the entries standing.
    bool commit() override {
        if (!dirty())
            return true;
        return save();
    }

    // Fills the editors again from the list in memory, without reading the database; for a new
    // hall, index_ is -1 and the entries start afresh.
    void discard() override { showHall(index_); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == area_ && event->type() == QEvent::Resize) {
            const QMargins m = area_->widget()->layout()->contentsMargins();
            // The vertical bar's width is taken off whether or not the bar is showing, so its
            // appearance cannot leave the columns too wide. That matters because the horizontal
            // bar is switched off.
            const int width = area_->width() - area_->verticalScrollBar()->sizeHint().width() -
                              m.left() - m.right() - 2 * area_->frameWidth();
            for (FlowGrid *flow : {texts_, figures_, flags_})
                flow->fit(width);
        }
        return SettingsPage::eventFilter(watched, event);
    }

private:
    // Colour and password are kept in members of their own and not in editors_, so the loops in
    // showHall() and fromEditors() pass over them. Both functions use those members unchecked, so
    // hallSettings() has to contain one setting of each of these kinds.
    void addEditor(const HallSetting &s) {
        QWidget *content = texts_->parentWidget();
        switch (s.kind) {
        case Kind::Flag: {
            auto *box = new QCheckBox(s.caption, content);
            box->setObjectName(s.column);
            flags_->add(box);
            editors_.insert(s.column, box);
            return;
        }
        case Kind::Number:
        case Kind::Percent:
        case Kind::Whole: {
            // The three kinds share a plain field here; nothing in this page checks the figure,
            // and it goes to saveHall() as typed.
            auto *field = new QLineEdit(content);
            field->setObjectName(s.column);
            field->setAlignment(Qt::AlignRight);
            field->setMinimumWidth(150);
            pad_->attach(field);
            figures_->add(captioned(s.caption, s.column, field, content));
            editors_.insert(s.column, field);
            return;
        }
        case Kind::PriceLevel: {
            auto *spin = new QSpinBox(content);
            spin->setObjectName(s.column);
            // showHall() bounds stored levels to the same 1 to 4, so the two ranges must be
            // changed together.
            spin->setRange(1, 4);
            spin->setAlignment(Qt::AlignRight);
            spin->setMinimumWidth(150);
            figures_->add(captioned(s.caption, s.column, spin, content));
            editors_.insert(s.column, spin);
            return;
        }
        case Kind::Colour: {
            colour_ = touchButton(QStringLiteral("Renk Seç"), content, 48);
            colour_->setObjectName(s.column);
            colour_->setAutoDefault(false);
            colour_->setIconSize(QSize(28, 28));
            connect(colour_, &QPushButton::clicked, this, [this] {
                // No value means no colour was picked, and the old one stays. The choice lives in
                // colourValue_; the icon only displays it.
                if (const std::optional<QString> picked = pickColour(colourValue_, this)) {
                    colourValue_ = *picked;
                    colour_->setIcon(swatch(colourOf(colourValue_)));
                }
            });
            texts_->add(captioned(s.caption, s.column, colour_, content));
            return;
        }
        case Kind::Password: {
            auto *cell = new QWidget(content);
            password_ = new QLineEdit(cell);
            password_->setObjectName(s.column);
            password_->setEchoMode(QLineEdit::Password);
            password_->setPlaceholderText(QStringLiteral("Yeni Şifre"));
            password_->setMaxLength(s.width);
            password_->setMinimumWidth(160);
            pad_->attach(password_);
            clearPassword_ = new QCheckBox(QStringLiteral("Şifreyi Kaldır"), cell);
            clearPassword_->setObjectName(QStringLiteral("sifreKaldir"));
            // Removing the password and typing a new one exclude each other: ticking the box
            // empties and locks the field, unticking it opens the field again.
            connect(clearPassword_, &QCheckBox::toggled, password_, [this](bool on) {
                password_->setEnabled(!on);
                if (on)
                    password_->clear();
            });
            auto *row = new QHBoxLayout(cell);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(password_, 1);
            row->addWidget(clearPassword_);
            texts_->add(captioned(s.caption, s.column, cell, content));
            return;
        }
        case Kind::Name:
        case Kind::Text: {
            auto *field = new QLineEdit(content);
            field->setObjectName(s.column);
            field->setMaxLength(s.width);
            field->setMinimumWidth(360);
            keyboard_->attach(field);
            texts_->add(captioned(s.caption, s.column, field, content));
            editors_.insert(s.column, field);
            return;
        }
        }
    }

    // Shows the hall at `index` of the list, or a new hall (-1).
    void showHall(int index) {
        // An index outside the list is turned into -1, a new hall, so callers may pass size() - 1
        // even for an empty list.
        index_ = index >= 0 && index < halls_.size() ? index : -1;
        shown_ = index_ >= 0 ? halls_.at(index_) : newHallRecord();
        for (const HallSetting &s : hallSettings()) {
            // Null for the colour and password settings; none of the casts below then matches and
            // the setting is skipped.
            QWidget *editor = editors_.value(s.column);
            const QString value = shown_.value(s.column);
            if (auto *box = qobject_cast<QCheckBox *>(editor))
                box->setChecked(value == QLatin1String("1"));
            else if (auto *spin = qobject_cast<QSpinBox *>(editor))
                spin->setValue(qBound(1, QLocale().toInt(value), 4));
            else if (auto *field = qobject_cast<QLineEdit *>(editor))
                field->setText(value);
        }
        colourValue_ = shown_.value(QStringLiteral("RNK"));
        colour_->setIcon(swatch(colourOf(colourValue_)));
        password_->clear();
        // Unticking also re-enables the password field through the toggled handler, in case the
        // hall shown before had the box ticked.
        clearPassword_->setChecked(false);
        clearPassword_->setEnabled(shown_.hasPassword);
        password_->setPlaceholderText(shown_.hasPassword ? QStringLiteral("Şifre Var: Yeni Şifre")
                                                         : QStringLiteral("Yeni Şifre"));
        // What the editors show is what counts as unchanged: a stored level 0 shows as 1.
        snapshot_ = fromEditors();
        // The counter is 1-based: index 2 of 12 halls reads "3 / 12", a new hall "Yeni / 12".
        counter_->setText(index_ >= 0 ? QStringLiteral("%1 / %2").arg(index_ + 1).arg(halls_.size())
                                      : QStringLiteral("Yeni / %1").arg(halls_.size()));
        // On a new hall index_ is -1, so "İlk", "Önceki" and "Son" work as long as there are
        // halls, while "Sonraki" is off.
        buttons_.value(QStringLiteral("btnIlk"))->setEnabled(index_ != 0 && !halls_.isEmpty());
        buttons_.value(QStringLiteral("btnOnceki"))->setEnabled(index_ != 0 && !halls_.isEmpty());
        buttons_.value(QStringLiteral("btnSonraki"))
            ->setEnabled(index_ >= 0 && index_ + 1 < halls_.size());
        buttons_.value(QStringLiteral("btnSon"))
            ->setEnabled(!halls_.isEmpty() && index_ != halls_.size() - 1);
    }

    HallRecord fromEditors() const {
        // Starts from the record on show, so its key, its stored name and whatever has no editor
        // are carried along into the save.
        HallRecord r = shown_;
        for (const HallSetting &s : hallSettings()) {
            QWidget *editor = editors_.value(s.column);
            if (auto *box = qobject_cast<QCheckBox *>(editor))
                r.set(s.column, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            else if (auto *spin = qobject_cast<QSpinBox *>(editor))
                r.set(s.column, QString::number(spin->value()));
            else if (auto *field = qobject_cast<QLineEdit *>(editor))
                r.set(s.column, field->text());
        }
        r.set(QStringLiteral("RNK"), colourValue_);
        // A ticked box wins over typed text, and an empty field means the stored password is kept,
        // never that it is emptied.
        r.password = clearPassword_->isChecked()   ? HallRecord::Password::Clear
                     : password_->text().isEmpty() ? HallRecord::Password::Keep
                                                   : HallRecord::Password::Set;
        r.newPassword = password_->text();
        return r;
    }

    bool dirty() const {
        const HallRecord now = fromEditors();
        // The password is tested apart from the values: any wish to set or clear it counts as a
        // change.
        return now.values != snapshot_.values || now.password != HallRecord::Password::Keep;
    }

    // Returns true once the hall is stored, even if reading the list again fails afterwards. On an
    // error or a refusal shown_ stays as it was, and so do the entries.
    bool save() {
        std::optional<Outcome<HallRecord>> saved;
        if (!guarded(this, [&] { saved = saveHall(session_.db(), fromEditors()); }))
            return false;
        if (!saved->ok()) {
            TaskDialog::ask(*saved->refusal, this);
            return false;
        }
        const HallRecord &hall = *saved->value;
        // The main screen goes on with the hall under its new name.
        if (!shown_.storedName.isEmpty() && session_.hall() == shown_.storedName)
            session_.setHall(hall.name());
        // Must come after the session check above, which needs the old stored name, and before
        // reload(), which looks for shown_.key. A new hall would otherwise still have key 0 there
        // and the session's hall would be shown instead.
        shown_ = hall;
        guarded(this, [this] { reload(); });
        emit listsChanged();
        return true;
    }

    // Moves to another hall once the one shown is saved.
    void moveTo(int index) {
        // commit() may read the list again and change its length, so the test for an empty list
        // and the bounds come after it.
        if (!commit() || halls_.isEmpty())
            return;
        showHall(qBound(0, index, int(halls_.size()) - 1));
    }
    void first() { moveTo(0); }
    // From a new hall, "Önceki" goes to the end of the list.
    void previous() { moveTo(index_ < 0 ? int(halls_.size()) - 1 : index_ - 1); }
    void next() { moveTo(index_ + 1); }
    void last() { moveTo(int(halls_.size()) - 1); }

    void addNew() {
        if (commit())
            showHall(-1);
    }

    // Saves even when nothing was changed, unlike commit().
    void saveClicked() { save(); }

    void remove() {
        if (shown_.key == 0) { // a hall never saved: its entries are dropped
            showHall(int(halls_.size()) - 1);
            return;
        }
        // Asks with the stored name, not with one typed but unsaved. Only answer 0 goes on to
        // delete.
        if (TaskDialog::ask(deleteHallQuestion(shown_.storedName), this, 1) != 0)
            return;
        std::optional<Refusal> refused;
        if (!guarded(this, [&] { refused = deleteHall(session_.db(), shown_.key); }))
            return;
        if (refused) {
            TaskDialog::ask(*refused, this);
            return;
        }
        // The list is read here and not through reload(), which would miss the deleted key and
        // jump to the first hall. Keeping the position shows the next hall instead: after deleting
        // index 4 of five halls, the bound gives index 3, the new last one.
        const int at = index_;
        guarded(this, [&] {
            halls_ = readHallRecords(session_.db());
            showHall(halls_.isEmpty() ? -1 : qBound(0, at, int(halls_.size()) - 1));
        });
        emit listsChanged();
    }

    void addTablesClicked() {
        // Saving first matters because the tables are added under the stored name, which a pending
        // rename would change.
        if (!commit())
            return;
        std::optional<Outcome<QStringList>> added;
        if (!guarded(this, [&] {
                added = addNumberedTables(session_.db(), shown_.storedName, tableCount_->text());
            }))
            return;
        if (!added->ok()) {
            TaskDialog::ask(*added->refusal, this);
            return;
        }
        tableCount_->setText(QStringLiteral("0"));
        // An empty list means no table was added, so there is neither a notice nor a
        // listsChanged().
        if (added->value->isEmpty())
            return;
        Notice::show(window(), tablesAddedText());
        emit listsChanged();
    }

    Session &session_;
    ScreenKeyboard *keyboard_;
    NumberPad *pad_;
    QScrollArea *area_ = nullptr;
    FlowGrid *texts_ = nullptr;
    FlowGrid *figures_ = nullptr;
    FlowGrid *flags_ = nullptr;
    QHash<QString, QWidget *> editors_; // by column: check boxes, fields, the spin
    QPushButton *colour_ = nullptr;
    QString colourValue_;
    QLineEdit *password_ = nullptr;
    QCheckBox *clearPassword_ = nullptr;
    QLabel *counter_ = nullptr;
    QHash<QString, QPushButton *> buttons_;
    QLineEdit *tableCount_ = nullptr;
    QList<HallRecord> halls_;
    // Place in halls_, or -1 for a new hall.
    int index_ = -1;
    // The record behind the editors, as read or last saved; fromEditors() builds on it.
    HallRecord shown_;
    // The same record as the editors gave it back right after filling; dirty() compares against
    // this one and not against shown_.
    HallRecord snapshot_;
};

} // namespace

SettingsPage *newPosPage(Session &session, QWidget *parent) {
    return new HallPage(session, parent);
}

} // namespace kavrano::admin
