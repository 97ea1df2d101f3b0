// "Yeni Müşteri Kaydı": adds a customer by name and phone, from the main screen's
// "Yeni Cari " buttons and the selection screen's "&Yeni Müşteri".
#pragma once

#include "common/session.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kavrano {
class ScreenKeyboard;
} // namespace kavrano

namespace kavrano::accounts {


class yenimusteri_frm : public QDialog {
    Q_OBJECT
public:
    explicit yenimusteri_frm(Session &session, QWidget *parent = nullptr);

    // Shows the form modally; true when a customer was added before it closed.
    bool run();
    static bool add(Session &session, QWidget *parent);
    bool added() const { return added_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void EkleClick();
    QLineEdit *field(const char *name, int maxLength);

    Session &session_;
    ScreenKeyboard *keyboard_;
    QLineEdit *code_;
    QLineEdit *name_;
    QLineEdit *phone_;
    QLineEdit *fax_;
    QLineEdit *address_;
    QLineEdit *taxOffice_;
    QLineEdit *taxNumber_;
    QCheckBox *phoneAsCode_;
    bool added_ = false;
};

} // namespace kavrano::accounts
