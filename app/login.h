// Logging a cashier in on this terminal: only a user whose role is "Kasiyer" may operate it.
#pragma once

#include "common/refusal.h"

#include <QSqlDatabase>
#include <QString>

namespace kavrano::app {

// What a successful login hands to the main screen.
struct LoginSession {
    QString cashier; // cash_ed: the cashier's username
    QString hall;    // pos_ed: the terminal's default hall (dpos); empty without settings
};

// The text of the wrong-code alert.
QString wrongCodeText();

// Checks `entry` against the cashiers' codes (first match by key; an old clear code is
// replaced by its hash) and reads the default hall of `terminalId`. A wrong code, or the code
// of a user who is not a cashier, is refused with the wrong-code text. Throws db::Error.
Outcome<LoginSession> login(const QSqlDatabase &db, const QString &terminalId,
                            const QString &entry);

// A new installation has no cashier, so nobody can log in. Until the first cashier exists,
// the site's maintenance code at the login opens the user screen instead.
bool needsFirstSetup(const QSqlDatabase &db);
// Whether `entry` opens that first set-up: no cashier yet and the maintenance code (compared
// in constant time; an empty code never opens it).
bool opensFirstSetup(const QSqlDatabase &db, const QString &maintenanceCode, const QString &entry);
// The hint the login screen shows while the first set-up is open.
QString firstSetupHint();

} // namespace kavrano::app
