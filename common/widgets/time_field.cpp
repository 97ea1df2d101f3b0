/*
 * Puts touch controls around a QTimeEdit: two buttons that step its current section, and a modal
 * keypad dialog that replaces the whole value. The step buttons act straight on the field, while
 * the dialog gathers digits of its own and the field takes the result only when the dialog is
 * accepted. The button names are made from the field's object name while the row is built, so that
 * name has to be set first.
 */
#include "common/widgets/time_field.h"

#include "common/widgets/day_field.h"
#include "common/widgets/keypad.h"
#include "common/widgets/theme.h"

#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kavrano {

namespace {

// A time typed on a keypad, digit by digit into HH:mm:ss; what is left out is zero.
class TimeEntry : public QDialog {
public:
    TimeEntry(const QString &caption, QWidget *parent) : QDialog(parent), display_(new QLabel(this)) {
        setObjectName(QStringLiteral("saatGir"));
        setWindowTitle(caption);
        setModal(true);
        auto *title = new QLabel(caption, this);
        title->setAlignment(Qt::AlignCenter);
        theme::setRole(title, theme::Role::Title);
        display_->setObjectName(QStringLiteral("pnlSaat"));
        display_->setAlignment(Qt::AlignCenter);
        display_->setMinimumHeight(64);
        theme::setRole(display_, theme::Role::Display);

        auto *keys = new Keypad(this);
        if (QPushButton *point = keys->key(QStringLiteral(".")))
            point->setEnabled(false); // a time has no fractions
        // The key's text is taken character by character, so a key that carries several digits
        // adds each of them until six are held. Further digits, and characters that are not
        // digits, are dropped.
        connect(keys, &Keypad::keyPressed, this, [this](const QString &key) {
            for (const QChar digit : key)
                if (digit.isDigit() && digits_.size() < 6)
                    digits_ += digit;
            refresh();
        });
        connect(keys, &Keypad::clearPressed, this, [this] {
            digits_.clear();
            refresh();
        });
        // Chopping an empty string leaves it empty, so the key needs no guard of its own.
        connect(keys, &Keypad::backspacePressed, this, [this] {
            digits_.chop(1);
            refresh();
        });
        ok_ = keys->addActionKey(QStringLiteral("Tamam"), QStringLiteral("btnTamam"));
        theme::setRole(ok_, theme::Role::Accent);
        connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
        connect(keys->addActionKey(QStringLiteral("Vazgeç"), QStringLiteral("btnVazgec")),
                &QPushButton::clicked, this, &QDialog::reject);

        auto *layout = new QVBoxLayout(this);
        layout->addWidget(title);
        layout->addWidget(display_);
        layout->addWidget(keys);
        // Shows the empty entry with Tamam disabled. It has to come after ok_ is set, because
        // refresh() uses that pointer.
        refresh();
    }
    // Zeros fill up on the right: 0930 becomes 093000 and reads as 09:30:00. A lone 9 becomes
    // 900000, whose hour 90 gives an invalid QTime, so a morning hour needs its leading zero.
    QTime time() const {
        return QTime::fromString(digits_.leftJustified(6, QLatin1Char('0')),
                                 QStringLiteral("HHmmss"));
    }

private:
    // Open places show as underscores: 093 appears as 09:3_:__. The empty entry is excluded
    // separately because it would pad to 000000, a valid midnight that nobody typed.
    void refresh() {
        QString shown = digits_.leftJustified(6, QLatin1Char('_'));
        display_->setText(shown.left(2) + QLatin1Char(':') + shown.mid(2, 2) + QLatin1Char(':') +
                          shown.mid(4));
        ok_->setEnabled(!digits_.isEmpty() && time().isValid());
    }

    // The digits as typed, without colons and at most six; both the display and time() are worked
    // out from them.
    QString digits_;
    QLabel *display_;
    QPushButton *ok_ = nullptr;
};

QPushButton *smallButton(const QString &caption, const QString &name, QWidget *parent) {
    QPushButton *button = touchButton(caption, parent, 56);
    button->setObjectName(name);
    // Inside a dialog a push button is auto-default unless told otherwise, and Enter could then
    // press it.
    button->setAutoDefault(false);
    // The time field keeps its focus, and with it the part (hours, minutes) ▲ and ▼ change.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// A time on a touch screen: a tap on hours, minutes or seconds picks the part that ▲ and ▼
// change, and "123" types the whole time on a keypad.
QHBoxLayout *touchTimeRow(QTimeEdit *field, const QString &caption, QWidget *parent) {
    makeTouchTimeField(field);
    const QString name = field->objectName();
    QPushButton *up = smallButton(QStringLiteral("▲"), name + QStringLiteral("Up"), parent);
    // The field is the connection's context, so Qt drops the connection when the field is
    // destroyed.
    QObject::connect(up, &QPushButton::clicked, field, [field] { field->stepUp(); });
    QPushButton *down = smallButton(QStringLiteral("▼"), name + QStringLiteral("Down"), parent);
    QObject::connect(down, &QPushButton::clicked, field, [field] { field->stepDown(); });
    QPushButton *keys = smallButton(QStringLiteral("123"), name + QStringLiteral("Keys"), parent);
    // The captures are by value, since the click comes after this function has returned.
    // Cancelling the entry leaves the field's time as it was.
    QObject::connect(keys, &QPushButton::clicked, field, [field, caption, parent] {
        TimeEntry entry(caption, parent);
        if (entry.exec() == QDialog::Accepted)
            field->setTime(entry.time());
    });
    // Created without a parent: the caller has to put the row into a layout, as addPeriodRow does,
    // for it to be owned.
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(field);
    row->addWidget(up);
    row->addWidget(down);
    row->addWidget(keys);
    return row;
}

void addPeriodRow(QGridLayout *grid, int row, const QString &caption, const char *labelName,
                  QDateEdit *day, const char *dayName, QTimeEdit *time, const char *timeName,
                  QWidget *parent) {
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(labelName));
    theme::setRole(label, theme::Role::Caption);
    day->setObjectName(QLatin1String(dayName));
    makeTouchDayField(day);
    // Must precede touchTimeRow: a field named X gets the buttons XUp, XDown and XKeys.
    time->setObjectName(QLatin1String(timeName));
    grid->addWidget(label, row, 0);
    grid->addWidget(day, row, 1);
    grid->addLayout(touchTimeRow(time, caption, parent), row, 2);
}

} // namespace kavrano
