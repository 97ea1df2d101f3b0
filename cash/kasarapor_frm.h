// "Kasa Raporları": the report centre's screen with the five cash reports.
#pragma once

#include "reports/raporlar_frm.h"

namespace kavrano::cash {

class kasarapor_frm : public reports::raporlar_frm {
    Q_OBJECT
public:
    kasarapor_frm(QSqlDatabase db, QString programDir, QWidget *parent = nullptr);
};

} // namespace kavrano::cash
