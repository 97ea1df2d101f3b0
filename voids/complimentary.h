// "Ürün Ikram": one line of an open table served free. It keeps its quantity and cost, so it
// still moves stock when the bill is settled, but is named "IKRAM ..." and costs nothing; the
// table loses its former amount.
#pragma once

#include "common/decimal.h"
#include "common/refusal.h"
#include "common/session.h"

#include <QDateTime>
#include <optional>

namespace kavrano::voids {

struct ComplimentaryDone {
    QString name;        // the line's new name, "IKRAM " + the old one
    Decimal amount;      // A: what the line cost before
    Decimal newTotal;    // T: the table's total after
    Decimal newSubtotal; // S: its amount due after
};

// The line `lineId` of the session's table made complimentary, with its "Ikram işlendi" audit
// row naming Session::actingUser(), in one transaction: the caller runs it inside
// AuthorisedAction with the user who passed prompt::Complimentary. Every refusal is one the
// screen keeps silent about (no table, a line already complimentary, a line above the amount
// due, a line gone or changed); the command line prints its text. Throws db::Error.
Outcome<ComplimentaryDone> urunIkram(const Session &session, qint64 lineId,
                                     const QDateTime &now = QDateTime::currentDateTime());

} // namespace kavrano::voids
