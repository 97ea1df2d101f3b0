// The pop-up on-screen keyboard of the account screens' text fields: Turkish letters,
// digits, blank, back-space, "Sil" and a case key. Clicking an attached field pops it up
// under the field; what is typed goes into that field.
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QPointer>

class QPushButton;

namespace kavrano {

// Shows a pop-up just under `target`, or above it where the screen ends below, inside the
// screen's width: where the keyboards of a field come up.
void popUpUnder(QWidget *popup, const QWidget *target);

class ScreenKeyboard : public QFrame {
    Q_OBJECT
public:
    explicit ScreenKeyboard(QWidget *parent = nullptr);

    // Clicking `field` pops the keyboard up for it.
    void attach(QLineEdit *field);
    void popUp(QLineEdit *target);
    QLineEdit *target() const { return target_; }
    // The key with this caption, for tests; nullptr when there is none.
    QPushButton *key(const QString &caption) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void type(const QString &letter);
    void setUpper(bool upper);

    QPointer<QLineEdit> target_;
    QList<QPushButton *> letters_;
    bool upper_ = true;
};

} // namespace kavrano
