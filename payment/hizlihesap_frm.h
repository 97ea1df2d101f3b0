// "Payment": the whole bill in one payment type, one touch per card.
#pragma once

#include "payment/settlement.h"

#include <QDialog>

namespace kavrano::payment {

class hizlihesap_frm : public QDialog {
    Q_OBJECT
public:
    hizlihesap_frm(Session &session, const QString &accountField, QWidget *parent = nullptr);

    // Runs the opening checks, shows the cards modally; true when the table was settled.
    static bool settle(Session &session, const QString &accountField, QWidget *parent);
    // The main screen's payment button: settles at once with the terminal's type, no screen.
    static bool payWithButton(Session &session, const QString &accountField, QWidget *parent);

    bool settled() const { return settled_; }

private:
    void settleWith(const QString &type);

    Session &session_;
    QString accountField_;
    TableBill bill_;
    bool settled_ = false;
};

} // namespace kavrano::payment
