// What the verbs that settle a table ("pay", "room-charge") check before they settle it: the
// operator, and the table as the payment screen opens it.
#pragma once

#include "cli/cli_context.h"
#include "common/session.h"
#include "payment/settlement.h"

#include <memory>

namespace kavrano::cli {

struct SettlingTable {
    std::unique_ptr<Session> session; // the table, its hall and the cashier: the user of --auth,
                                      // else "kavranoctl"
    payment::TableBill bill;
};

// The user of --auth must hold the payment right; without --auth the terminal must not ask for
// a code before paying (sifreliodeme). Refused also for an unknown table and for one the
// payment screen would not open on (nothing to pay, a price to enter).
Outcome<SettlingTable> settlingTable(Context &context, const VerbArguments &parsed,
                                     const QString &hall, const QString &table);

} // namespace kavrano::cli
