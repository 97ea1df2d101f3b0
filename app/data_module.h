// The data module: owns the program's database connections for the life of the process.
#pragma once

#include "app/connection_file.h"
#include "app/site_config.h"
#include "common/database.h"

#include <QObject>
#include <QSqlDatabase>
#include <stdexcept>

namespace kavrano::app {

// Why start-up cannot go on; `message` is for the operator, never holds credentials.
struct StartupError : std::runtime_error {
    enum Kind { MissingConnectionFile, BadSiteConfig, ConnectionFailed };
    StartupError(Kind why, const QString &text)
        : std::runtime_error(text.toStdString()), kind(why), message(text) {}
    Kind kind;
    QString message;
};

class dravo_data_frm : public QObject {
    Q_OBJECT
public:
    static constexpr auto dataName = "data";
    static constexpr auto ibmdataName = "ibmdata";

    // Reads ayar.INI and kavrano.conf from `programDir` and connects `data`.
    // Throws StartupError.
    explicit dravo_data_frm(const QString &programDir, QObject *parent = nullptr);
    ~dravo_data_frm() override;

    QSqlDatabase data() const;
    const SiteConfig &site() const { return site_; }
    const db::ConnectionSpec &dataSpec() const { return dataSpec_; }
    QString programDir() const { return programDir_; }

    // Connects `ibmdata`, the register back-office database, at the server named by the
    // first row of Q_IBM_ENT (FK_IP_NUM; empty = the embedded file "Genius3.db" beside the
    // program). Throws db::Error when it cannot connect.
    QSqlDatabase connectIbmdata();

    // Closes both connections; nothing is cut off because no transaction outlives an action.
    void close();

private:
    QString programDir_;
    SiteConfig site_;
    db::ConnectionSpec dataSpec_;
};

// The text a failed connection leaves on standard error, one line: server and database,
// never the login, and the first line of the driver's error.
QString connectionFailedMessage(const db::ConnectionSpec &target, const QString &error);

// Throws StartupError (ConnectionFailed) when the database named `name` in ayar.INI cannot
// be opened without creating it: a name that is not plain, or a SQLite file that is missing.
// Only kavranoctl init creates a database.
void checkDatabaseExists(const db::ConnectionSpec &target, const QString &name);

} // namespace kavrano::app
