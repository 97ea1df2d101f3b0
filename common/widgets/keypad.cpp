#include "common/widgets/keypad.h"

#include <QGridLayout>
#include <QPushButton>

namespace kavrano {

QPushButton *touchButton(const QString &caption, QWidget *parent, int minHeight) {
    auto *button = new QPushButton(caption, parent);
    button->setMinimumSize(minHeight, minHeight);
    button->setFocusPolicy(Qt::NoFocus); // the entry keeps the focus for Enter
    QFont font = button->font();
    font.setPointSize(16);
    font.setBold(true);
    button->setFont(font);
    return button;
}

Keypad::Keypad(QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    grid_->setSpacing(6);
    const char *rows[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "00", "."}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const QString caption = QLatin1String(rows[r][c]);
            QPushButton *b = touchButton(caption, this);
            b->setObjectName(QStringLiteral("btn_") + caption);
            connect(b, &QPushButton::clicked, this, [this, caption] { emit keyPressed(caption); });
            grid_->addWidget(b, r, c);
        }
    QPushButton *clear = touchButton(QStringLiteral("Sil"), this);
    clear->setObjectName(QStringLiteral("btnSil"));
    connect(clear, &QPushButton::clicked, this, &Keypad::clearPressed);
    grid_->addWidget(clear, 0, 3);
    QPushButton *back = touchButton(QStringLiteral("←"), this);
    back->setObjectName(QStringLiteral("btnGeriAl"));
    connect(back, &QPushButton::clicked, this, &Keypad::backspacePressed);
    grid_->addWidget(back, 1, 3);
}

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

QPushButton *Keypad::key(const QString &caption) const {
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace kavrano
