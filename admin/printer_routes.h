// Kitchen printer routes (Q_Admin_Details: which printer takes a department's tickets in a
// hall) and their test slip.
#pragma once

#include "common/printer_port.h"
#include "common/refusal.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kavrano::admin {

// A printer path the port class cannot use (a bad TCP port, an empty lp queue) is refused
// when a route is saved, with the port's reason.
std::optional<Refusal> checkPrinterPath(const QString &path);

// Sets the route of (hall, department): the first route of the pair gets the path, and the
// title when one is given; a pair without a route gets a new one. The checks are those of a
// route saved on the settings screen. Gives the route's key.
Outcome<qint64> setPrinterRoute(const QSqlDatabase &db, const QString &hall,
                                const QString &department, const QString &path,
                                const std::optional<QString> &title = std::nullopt);

// The test slip: a few lines naming the route and the moment, then the kitchen tickets'
// paper cut, so that a printer that takes it shows it has printed and cut.
QByteArray testSlipBytes(const QString &hall, const QString &department, const QString &printer,
                         const QDateTime &now);

// Prints the test slip on the route's printer. Blocks for as long as the port may (run it off
// the screen's thread); a failure's message names the printer.
PrintResult printTestSlip(const QString &hall, const QString &department, const QString &path,
                          const QString &programDir, const QDateTime &now);

// What the screen says when the printer took the slip.
QString testSucceededText(const QString &printer);
// "Test" without a saved route chosen.
QString chooseRouteText();

} // namespace kavrano::admin
