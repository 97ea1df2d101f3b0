// "Hesap Bölme / Ödeme": guests of one table pay their part; each part is a closed bill of
// its own and the table keeps the rest.
#pragma once

#include "common/session.h"

#include <QDialog>

namespace kavrano::payment {

class hesapbol_frm : public QDialog {
    Q_OBJECT
public:
    hesapbol_frm(Session &session, QWidget *parent = nullptr);

    // "Hesap Bölme" on the session's table: the opening checks, then the screen, modally.
    // True when a part was paid (the table changed).
    static bool settle(Session &session, QWidget *parent);

private:
    Session &session_;
};

} // namespace kavrano::payment
