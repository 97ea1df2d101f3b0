// The companion programs of a terminal (the handheld-terminal service and its partner),
// started beside this one and left to run on their own.
#pragma once

#include <QStringList>

namespace kavrano::app {

// Their file names in the program folder.
QStringList companionPrograms();

// Starts each companion that is an executable file in `programDir`, by its absolute path,
// without a shell, in that folder; does not wait for them. A missing one is passed over.
// Gives the paths started.
QStringList startCompanions(const QString &programDir);

} // namespace kavrano::app
