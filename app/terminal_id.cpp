#include "app/terminal_id.h"

#include <QSysInfo>

namespace kavrano::app {

QString terminalId() {
    QString id = qEnvironmentVariable("KAVRANO_TERMINAL").trimmed();
    if (id.isEmpty())
        id = QString::fromLatin1(QSysInfo::machineUniqueId()).trimmed();
    if (id.isEmpty()) // no machine id on this system: the host name is stable enough
        id = QSysInfo::machineHostName().trimmed();
    return id.left(terminalIdMaxLength);
}

} // namespace kavrano::app
