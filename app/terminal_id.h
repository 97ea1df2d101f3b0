// The terminal identifier: the key of this terminal's settings row (Q_admin_c.clnum).
#pragma once

#include <QString>

namespace kavrano::app {

inline constexpr int terminalIdMaxLength = 80;

// KAVRANO_TERMINAL when set (several terminals on one machine, tests), else this machine's
// stable identifier; at most 80 characters, surrounding blanks removed.
QString terminalId();

} // namespace kavrano::app
