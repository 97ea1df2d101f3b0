// Site secrets kept out of ayar.INI: the logins of the databases and the built-in codes of
// the site. Read from the environment or from kavrano.conf in the program folder.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace kavrano::app {

inline constexpr auto siteConfigFileName = "kavrano.conf";

struct Login {
    QString user;
    QString password;
};

struct SiteConfig {
    Login data{QStringLiteral("Quonta"), QStringLiteral("kavrano-change-me")};
    Login ibmdata{QStringLiteral("GENIUS3"), QStringLiteral("kavrano-change-me")};
    // Built-in codes of the site; every installer changes these.
    QString maintenanceCode = QStringLiteral("1234567890");
    QStringList adminNumbers{QStringLiteral("1453")};
    Login backOffice{QStringLiteral("admin"), QStringLiteral("kavrano-change-me")};
    // The secret that keys the hashes of user codes ([site] code_key); empty = none yet.
    QByteArray codeKey;
    // The hotel software's list of rooms ([hotel] room_list), an absolute path: a relative
    // one is taken in the program folder; by default "mlist.txt" there.
    QString roomListFile;
};

class SiteConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads kavrano.conf from `programDir` (defaults where it is missing) and then the
// environment (KAVRANO_DB_USER, KAVRANO_DB_PASSWORD), which wins for `data`. Throws
// SiteConfigError when the file can be read or written by other users of the machine.
//
// The file: "[section]" lines, "key=value" lines whose value is everything after the first
// "=" (trimmed; one pair of surrounding quotes removed), and "#" or ";" comment lines. A
// value may hold any character, commas and semicolons included; admin_numbers is split at
// commas.
SiteConfig readSiteConfig(const QString &programDir);

// Adds a random [site] code_key to kavrano.conf when it has none (creating the file), owner
// read and write only. Gives true when it added one. Safe against other copies doing the
// same at once: they all end with the one key. Throws SiteConfigError when it cannot.
bool ensureCodeKey(const QString &programDir);

} // namespace kavrano::app
