// "Kasa Işlem" opened from the account transactions: a new receipt or payment on the
// operator's own desk.
#pragma once

#include "cash/kasagiris1_frm.h"

namespace kavrano::cash {

class kasagiris_frm : public kasagiris1_frm {
    Q_OBJECT
public:
    explicit kasagiris_frm(Session &session, QWidget *parent = nullptr);
};

} // namespace kavrano::cash
