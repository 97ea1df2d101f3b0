// Site secrets kept out of ayar.INI: the logins of the databases and the built-in codes of
// the site. Read from the environment or from kavrano.conf in the program folder.
#pragma once

#include <QString>
#include <QStringList>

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
};

class SiteConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads kavrano.conf from `programDir` (defaults where it is missing) and then the
// environment (KAVRANO_DB_USER, KAVRANO_DB_PASSWORD), which wins for `data`. Throws
// SiteConfigError when the file can be read by other users of the machine.
SiteConfig readSiteConfig(const QString &programDir);

} // namespace kavrano::app
