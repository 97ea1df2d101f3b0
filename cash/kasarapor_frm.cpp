/*
 * Supplies cashReports() and the "Kasa Raporları" texts to the shared report screen; the base
 * class does the rest.
 */
#include "cash/kasarapor_frm.h"

#include "cash/cash_reports.h"

namespace kavrano::cash {

kasarapor_frm::kasarapor_frm(QSqlDatabase db, QString programDir, QWidget *parent)
    : raporlar_frm(std::move(db), std::move(programDir), parent, cashReports(),
                   QStringLiteral("Kasa Raporları"), QStringLiteral("Kasa Raporları")) {
    setObjectName(QStringLiteral("kasarapor_frm"));
}

} // namespace kavrano::cash
