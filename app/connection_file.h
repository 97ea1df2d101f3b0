// The connection file ayar.INI: line 1 the database server, line 2 the database.
#pragma once

#include "common/database.h"

#include <QString>
#include <optional>

namespace kavrano::app {

inline constexpr auto connectionFileName = "ayar.INI";

struct ConnectionFile {
    QString server;   // first 30 characters of line 1; empty = the embedded database
    QString database; // first 20 characters of line 2
};

// Reads the file; nullopt when it is missing, unreadable or has fewer than two lines.
std::optional<ConnectionFile> readConnectionFile(const QString &path);

// The message shown when the file cannot be used.
QString missingConnectionFileMessage();

// Where `data` points: the embedded SQLite file "<database>.db" in the program folder when
// the server is empty, else PostgreSQL on "host" or "host:port".
db::ConnectionSpec dataConnectionSpec(const ConnectionFile &file, const QString &programDir);

} // namespace kavrano::app
