#include "app/site_config.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace kavrano::app {

static void readLogin(const QSettings &ini, const QString &group, Login &login) {
    login.user = ini.value(group + QStringLiteral("/user"), login.user).toString();
    login.password = ini.value(group + QStringLiteral("/password"), login.password).toString();
}

SiteConfig readSiteConfig(const QString &programDir) {
    SiteConfig config;
    const QString path = QDir(programDir).absoluteFilePath(QLatin1String(siteConfigFileName));
    const QFileInfo info(path);
    if (info.exists()) {
        const auto open = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (info.permissions() & open)
            throw SiteConfigError(
                QStringLiteral("%1 can be read by other users; allow its owner only (chmod 600)")
                    .arg(path)
                    .toStdString());
        const QSettings ini(path, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            throw SiteConfigError(QStringLiteral("%1 cannot be read").arg(path).toStdString());
        readLogin(ini, QStringLiteral("data"), config.data);
        readLogin(ini, QStringLiteral("ibmdata"), config.ibmdata);
        readLogin(ini, QStringLiteral("backoffice"), config.backOffice);
        config.maintenanceCode =
            ini.value(QStringLiteral("site/maintenance_code"), config.maintenanceCode).toString();
        const QString admins = ini.value(QStringLiteral("site/admin_numbers")).toString();
        if (!admins.isEmpty())
            config.adminNumbers = admins.split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    const QByteArray user = qgetenv("KAVRANO_DB_USER");
    if (!user.isEmpty())
        config.data.user = QString::fromLocal8Bit(user);
    if (qEnvironmentVariableIsSet("KAVRANO_DB_PASSWORD"))
        config.data.password = qEnvironmentVariable("KAVRANO_DB_PASSWORD");
    return config;
}

} // namespace kavrano::app
