/*
 * Builds a pop-up keyboard that types into one line edit at a time. attach installs an event
 * filter on a field; releasing the mouse over it calls popUp, which remembers the field as the
 * target and places the frame beside it. The keys then insert into, backspace or clear that
 * target. Letter keys type their present caption, so setUpper changes what they write by changing
 * their captions.
 */
#include "common/widgets/screen_keyboard.h"

#include "common/turkish_text.h"
#include "common/widgets/keypad.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace kavrano {

namespace {

QString turkishUpper(const QString &letter) {
    QString out = letter;
    // Replaced before toUpper, which knows no Turkish and would turn "i" into "I"; here "i" gives
    // "İ" and "ı" gives "I".
    out.replace(QLatin1Char('i'), QChar(u'İ'));
    out.replace(QChar(u'ı'), QLatin1Char('I'));
    return out.toUpper();
}

} // namespace

ScreenKeyboard::ScreenKeyboard(QWidget *parent) : QFrame(parent, Qt::Popup) {
    setObjectName(QStringLiteral("klavye"));
    setFrameShape(QFrame::Box);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(4);
    // Beside the letters, what printer paths and addresses are written with ("/", ":", "_").
    const char *const rows[] = {"1234567890:_", "qwertyuıopğü", "asdfghjklşi/", "zxcvbnmöç.,-"};
    int r = 0;
    for (const char *row : rows) {
        int c = 0;
        for (QChar ch : QString::fromUtf8(row)) {
            const QString letter(ch);
            QPushButton *b = touchButton(letter, this, 52);
            // The caption is read at the click, not when the key is built, so the case key takes
            // effect.
            connect(b, &QPushButton::clicked, this, [this, b] { type(b->text()); });
            if (ch.isLetter())
                letters_ << b;
            grid->addWidget(b, r, c++);
        }
        ++r;
    }
    QPushButton *shift = touchButton(QStringLiteral("⇧"), this, 52);
    shift->setObjectName(QStringLiteral("klavye_buyuk"));
    connect(shift, &QPushButton::clicked, this, [this] { setUpper(!upper_); });
    QPushButton *space = touchButton(QStringLiteral("Boşluk"), this, 52);
    space->setObjectName(QStringLiteral("klavye_bosluk"));
    connect(space, &QPushButton::clicked, this, [this] { type(QStringLiteral(" ")); });
    QPushButton *back = touchButton(QStringLiteral("←"), this, 52);
    back->setObjectName(QStringLiteral("klavye_geri"));
    connect(back, &QPushButton::clicked, this, [this] {
        if (target_)
            target_->backspace();
    });
    QPushButton *clear = touchButton(QStringLiteral("Sil"), this, 52);
    clear->setObjectName(QStringLiteral("klavye_sil"));
    connect(clear, &QPushButton::clicked, this, [this] {
        if (target_)
            target_->clear();
    });
    QPushButton *done = touchButton(QStringLiteral("Tamam"), this, 52);
    done->setObjectName(QStringLiteral("klavye_tamam"));
    connect(done, &QPushButton::clicked, this, &QWidget::hide);
    // The bottom row spans the same twelve columns as the keys above: 2 + 5 + 1 + 2 + 2.
    grid->addWidget(shift, r, 0, 1, 2);
    grid->addWidget(space, r, 2, 1, 5);
    grid->addWidget(back, r, 7, 1, 1);
    grid->addWidget(clear, r, 8, 1, 2);
    grid->addWidget(done, r, 10, 1, 2);
    setUpper(true);
}

void ScreenKeyboard::attach(QLineEdit *field) {
    field->installEventFilter(this);
}

bool ScreenKeyboard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto *field = qobject_cast<QLineEdit *>(watched); field && field->isEnabled())
            popUp(field);
    return QFrame::eventFilter(watched, event);
}

void popUpUnder(QWidget *popup, const QWidget *target) {
    // Sized first, because the placing below works from the popup's width and height.
    popup->adjustSize();
    QPoint at = target->mapToGlobal(QPoint(0, target->height()));
    if (const QScreen *screen = target->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(qBound(area.left(), at.x(), area.right() - popup->width()));
        // With the field from 660 to 700, a popup 300 high and a screen ending at 767, the popup
        // would reach 1000, so it starts at 360 instead.
        if (at.y() + popup->height() > area.bottom())
            at.setY(qMax(area.top(), target->mapToGlobal(QPoint(0, 0)).y() - popup->height()));
    }
    popup->move(at);
    popup->show();
}

void ScreenKeyboard::popUp(QLineEdit *target) {
    target_ = target;
    popUpUnder(this, target);
}

QPushButton *ScreenKeyboard::key(const QString &caption) const {
    // Compares the captions as they stand now, so a letter is found in its present case only.
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

void ScreenKeyboard::type(const QString &letter) {
    // The QPointer turns null when the field is deleted while the keyboard lives on.
    if (!target_)
        return;
    target_->insert(letter);
}

void ScreenKeyboard::setUpper(bool upper) {
    upper_ = upper;
    for (QPushButton *b : letters_) {
        // Names come from the folded letter, so they stay the same in either case.
        const QString base = turkishFold(b->text());
        b->setText(upper ? turkishUpper(base) : base);
        b->setObjectName(QStringLiteral("klavye_") + base);
    }
}

} // namespace kavrano
