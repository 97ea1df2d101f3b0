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

} // namespace kavrano::app
