// The cash reports of "Kasa Raporları": the period's money per desk and payment type, the
// collections, the expenses and the balances of the desks, each with its template.
#pragma once

#include "reports/report_catalogue.h"

namespace kavrano::cash {

// The five choices, in screen order: "Genel İşlemler Raporu" (report38), "Kasalar Raporu"
// (Quontareport), "KasaTahsilat Raporu" (kasiyertahsilat), "Kasa Masraf Raporu"
// (kasiyermasraf), "Kasa Bakiye Raporu" (kasiyerbakiye).
const QList<reports::ReportDefinition> &cashReports();

// Statements the cashier report reads too, over :Bastar and :BitTar.
namespace statements {
const QString &accountCredits();             // bills charged to accounts, per cashier
const QString &accountReceiptsAndPayments(); // collections and payments of accounts
const QString &expenses();                   // the expense rows of the desks
} // namespace statements

} // namespace kavrano::cash
