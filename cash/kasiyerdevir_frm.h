// "Kasa Devir": moves an amount from one cash desk to another, or shows a handover saved
// before so that it can be deleted.
#pragma once

#include "common/session.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace kavrano {
class Keypad;
class ScreenKeyboard;
} // namespace kavrano

namespace kavrano::cash {

class kasiyerdevir_frm : public QDialog {
    Q_OBJECT
public:
    explicit kasiyerdevir_frm(Session &session, QWidget *parent = nullptr);

    // Shows the form without blocking its opener. "s": a new handover, fields cleared;
    // "m": the handover `number` as its receipt row tells it; "t": as its payment row does.
    // A shown handover cannot be saved again, only deleted.
    void FormShow(QChar mode, const QString &number = {});
    QChar mode() const { return mode_; }

signals:
    // The form was closed: the opener reloads its desks, receipts and payments.
    void closed();

public:
    void done(int result) override;

private:
    void clearFields();
    void KaydetClick();
    void SilClick();
    void amountKey(const QString &key);

    Session &session_;
    QChar mode_ = QLatin1Char('s');

    QLineEdit *number_;
    QComboBox *fromDesk_;
    QComboBox *toDesk_;
    QComboBox *type_;
    QDateEdit *date_;
    QTimeEdit *time_;
    QLineEdit *amount_;
    QLineEdit *note_;
    Keypad *keypad_;
    ScreenKeyboard *keyboard_;
    QPushButton *save_;
    QPushButton *delete_;
};

} // namespace kavrano::cash
