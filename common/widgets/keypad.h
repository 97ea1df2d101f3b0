// A touch keypad: digits, "00", ".", "Sil", back-space, and the caller's action keys.
#pragma once

#include <QPushButton>

class QGridLayout;

namespace kavrano {

class Keypad : public QWidget {
    Q_OBJECT
public:
    explicit Keypad(QWidget *parent = nullptr);
    // Adds a wide key in the bottom row (for "Giriş", "Onayla", "Kapat" ...).
    QPushButton *addActionKey(const QString &caption, const QString &objectName);
    QPushButton *key(const QString &caption) const; // nullptr when there is none
    // Takes "Sil" and back-space away, for a screen that has its own beside other keys.
    void removeEditKeys();

signals:
    void keyPressed(const QString &key); // "0".."9", "00", "."
    void clearPressed();                 // "Sil"
    void backspacePressed();

private:
    QGridLayout *grid_;
    QPushButton *clear_;
    QPushButton *back_;
    int actionColumn_ = 0;
};

// A touch button whose caption goes onto two lines rather than being cut when the screen
// is narrow: it shrinks to its widest word.
class TouchButton : public QPushButton {
    Q_OBJECT
public:
    explicit TouchButton(const QString &caption, QWidget *parent = nullptr);
    // Asked afresh each time: the sheet's bold font comes after QPushButton caches its own.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The sheet's bold font comes with the polish: layouts must ask the size again.
    void changeEvent(QEvent *event) override;
};

// A big touch button, as every screen uses them.
QPushButton *touchButton(const QString &caption, QWidget *parent, int minHeight = 64);

} // namespace kavrano
