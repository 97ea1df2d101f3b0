/*
 * Provides push buttons that break their caption over lines when painted, and a keypad built from
 * them. The button measures its caption for the layout and wraps a copy of it at paint time, so
 * text() keeps the caption as given. The keypad only emits signals for its digit and edit keys;
 * putting them into an entry is left to whoever listens.
 */
#include "common/widgets/keypad.h"

#include <QEvent>
#include <QGridLayout>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace kavrano {

namespace {

// The caption broken at blanks so that no line is wider than `width`; a word wider than
// that stays whole.
QString wrapped(const QString &text, const QFontMetrics &metrics, int width) {
    // A caption with its own line breaks is left as it is, even when it is too wide.
    if (metrics.horizontalAdvance(text) <= width || text.contains(QLatin1Char('\n')))
        return text;
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // With words 30 wide, a blank of 10 and room for 75, two words take 70 and stay together;
        // a third would make 110 and starts a new line. The test for an empty line keeps an
        // overlong first word from leaving a blank line above it.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    lines << line;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TouchButton::TouchButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent) {
    // Narrower than the caption on one line is fine: it wraps down to the widest word.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize TouchButton::sizeHint() const {
    // The font from a style sheet is only in place after polishing; measured earlier, the caption
    // could come out too narrow.
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()
        ->sizeFromContents(QStyle::CT_PushButton, &option,
                           QSize(metrics.horizontalAdvance(text()), metrics.height()), this)
        .expandedTo(minimumSizeHint());
}

QSize TouchButton::minimumSizeHint() const {
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    const QStringList words = text().split(QRegularExpression(QStringLiteral("\\s+")),
                                           Qt::SkipEmptyParts);
    for (const QString &word : words)
        widest = qMax(widest, metrics.horizontalAdvance(word));
    // Several words count as two lines of height and a single word as one. The result is then
    // raised to the minimum set on the button and to 48 by 48.
    const int lines = words.size() > 1 ? 2 : 1;
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()
        ->sizeFromContents(QStyle::CT_PushButton, &option,
                           QSize(widest, metrics.height() * lines), this)
        .expandedTo(minimumSize())
        .expandedTo(QSize(48, 48));
}

void TouchButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The room inside the button's frame and padding, which is what the caption really has, not
    // the full width of the button.
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    option.text = wrapped(option.text, fontMetrics(), room.width());
    painter.drawControl(QStyle::CE_PushButton, option);
}

void TouchButton::changeEvent(QEvent *event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

QPushButton *touchButton(const QString &caption, QWidget *parent, int minHeight) {
    auto *button = new TouchButton(caption, parent);
    // A minimum width set here would override the wrapped caption's own (minimumSizeHint).
    button->setMinimumHeight(qMax(48, minHeight));
    button->setFocusPolicy(Qt::NoFocus); // the entry keeps the focus for Enter
    return button;
}

// Digits fill columns 0 to 2 of rows 0 to 3. Column 3 holds the two edit keys at the top and is
// free below them for addActionKey().
Keypad::Keypad(QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    grid_->setSpacing(6);
    const char *rows[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "00", "."}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const QString caption = QLatin1String(rows[r][c]);
            QPushButton *b = touchButton(caption, this);
            b->setProperty("key", true);
            b->setObjectName(QStringLiteral("btn_") + caption);
            connect(b, &QPushButton::clicked, this, [this, caption] { emit keyPressed(caption); });
            grid_->addWidget(b, r, c);
        }
    clear_ = touchButton(QStringLiteral("Sil"), this);
    clear_->setObjectName(QStringLiteral("btnSil"));
    connect(clear_, &QPushButton::clicked, this, &Keypad::clearPressed);
    grid_->addWidget(clear_, 0, 3);
    back_ = touchButton(QStringLiteral("←"), this);
    back_->setObjectName(QStringLiteral("btnGeriAl"));
    connect(back_, &QPushButton::clicked, this, &Keypad::backspacePressed);
    grid_->addWidget(back_, 1, 3);
}

// The first key goes to row 2 and the second to row 3 of the right column. Places are counted by
// actionColumn_ alone, so keys do not move up into the cells that removeEditKeys() empties. The
// caller connects the returned button itself.
QPushButton *Keypad::addActionKey(const QString &caption, const QString &objectName) {
    QPushButton *b = touchButton(caption, this);
    b->setObjectName(objectName);
    // Action keys fill the right column below "Sil" and back-space, then a row below.
    if (actionColumn_ < 2)
        grid_->addWidget(b, 2 + actionColumn_, 3);
    else
        grid_->addWidget(b, 4, actionColumn_ - 2, 1, 2);
    ++actionColumn_;
    return b;
}

void Keypad::removeEditKeys() {
    // Gone rather than hidden: a screen's own keys of the same names must be the ones found.
    delete clear_;
    delete back_;
    // Set to null so that a second call deletes nothing.
    clear_ = back_ = nullptr;
}

// Compares the whole caption and also finds action keys. If two keys share a caption, the first
// child found is returned.
QPushButton *Keypad::key(const QString &caption) const {
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace kavrano
