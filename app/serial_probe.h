// The serial ports the halls name (which_port) are opened once at login and closed again,
// so that a port left in a bad state by another program is reset before the first ticket.
#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace kavrano::app {

// Opens each named port at 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control,
// and closes it. Empty names are passed over; a missing or busy port is skipped silently.
// Gives the ports that opened. Throws db::Error when the halls cannot be read.
QStringList probeSerialPorts(const QSqlDatabase &db);

} // namespace kavrano::app
