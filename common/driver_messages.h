// Qt's PostgreSQL driver warns on standard error when it cannot free a statement of a
// transaction that already failed ("Unable to free statement: ..."). The failure itself is
// reported as the action's error; the warning is noise for an operator or a script.
#pragma once

namespace kavrano::db {

// Installs a message handler that drops that warning and hands every other message on.
void silenceDriverNoise();

} // namespace kavrano::db
