// Running one report of the report centre: its template, its rows and its pages, prepared
// off the screen's thread on a connection of its own, so that a long report neither freezes
// the screen nor keeps the operator from giving it up.
#pragma once

#include "reports/report_catalogue.h"

#include <QObject>
#include <QSqlDatabase>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>

class QThread;

namespace kavrano::reports {

// What the preview is given.
struct PreparedReport {
    Template report;
    DataSets data;
    LaidOutReport pages;
};

// On `db`, which the calling thread owns. The template is read first: a missing file is known
// before a long statement runs. Throws TemplateError, the database's error, or Cancelled.
PreparedReport prepareReport(const QSqlDatabase &db, const ReportDefinition &definition,
                             const ReportPeriod &period, const QString &programDir,
                             CancelFlag cancel = nullptr);

// prepareReport on a thread of its own, with a clone of the connection `db`. finished() is
// emitted on the thread that started it once the work has ended, however it ended.
class BackgroundReport : public QObject {
    Q_OBJECT
public:
    BackgroundReport(const QSqlDatabase &db, ReportDefinition definition, ReportPeriod period,
                     QString programDir, QObject *parent = nullptr);
    ~BackgroundReport() override; // gives the work up and waits for its thread

    void start();
    // Asks the work to stop: between rows, and the running statement is interrupted.
    void cancel();

    // After finished(): the report, or why there is none.
    const std::optional<PreparedReport> &result() const { return result_; }
    std::exception_ptr failure() const { return failure_; }
    bool cancelled() const { return cancelled_; }

signals:
    void finished();

private:
    void work();

    QString source_;
    ReportDefinition definition_;
    ReportPeriod period_;
    QString programDir_;
    QThread *thread_ = nullptr;
    std::atomic_bool cancel_{false};
    std::mutex liveLock_;
    QSqlDatabase live_; // the worker's connection while it is open, for cancel()
    std::optional<PreparedReport> result_;
    std::exception_ptr failure_;
    bool cancelled_ = false;
};

} // namespace kavrano::reports
