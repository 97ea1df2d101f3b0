/*
 * Loads a report's template, rows and pages in one call, and runs that call on a worker thread
 * when asked. start() creates the thread, work() fills result_ or failure_ there, and a queued
 * handler on the object's own thread settles the outcome before finished() is emitted. cancel_ is
 * the flag both threads share, and live_, guarded by liveLock_, lets cancel() reach the statement
 * the worker is running.
 */
#include "reports/report_run.h"

#include "common/database.h"

#include <QThread>
#include <QUuid>

namespace kavrano::reports {

PreparedReport prepareReport(const QSqlDatabase &db, const ReportDefinition &definition,
                             const ReportPeriod &period, const QString &programDir,
                             CancelFlag cancel) {
    PreparedReport prepared;
    prepared.report = loadTemplate(templatePath(programDir, definition.templateName));
    prepared.data = loadReportData(db, definition, period, cancel, &prepared.report);
    prepared.pages = layOut(prepared.report, prepared.data, cancel);
    return prepared;
}

BackgroundReport::BackgroundReport(const QSqlDatabase &db, ReportDefinition definition,
                                   ReportPeriod period, QString programDir, QObject *parent)
    : QObject(parent), source_(db.connectionName()), definition_(std::move(definition)),
      period_(period), programDir_(std::move(programDir)) {}

BackgroundReport::~BackgroundReport() {
    if (thread_) {
        cancel();
        thread_->wait();
        delete thread_;
    }
}

void BackgroundReport::start() {
    // thread_ is never cleared, so an object runs its report once.
    if (thread_)
        return;
    thread_ = QThread::create([this] { work(); });
    // The thread's own signal comes from the worker; queued, finished() is emitted here.
    connect(thread_, &QThread::finished, this, [this] {
        // Given up is given up: neither a late report nor what the interrupted statement
        // threw is shown.
        cancelled_ = cancel_;
        if (cancelled_) {
            result_.reset();
            failure_ = nullptr;
        }
        emit finished();
    });
    thread_->start();
}

void BackgroundReport::cancel() {
    // The flag is set before the lock is taken: a worker that registers its connection after this
    // call has missed the interrupt, but then finds cancel_ set before it prepares anything.
    cancel_ = true;
    const std::lock_guard<std::mutex> hold(liveLock_);
    if (live_.isValid())
        interruptStatement(live_);
}

void BackgroundReport::work() {
    const QString name = QStringLiteral("report-") + QUuid::createUuid().toString();
    try {
        QSqlDatabase own = db::openClone(source_, name);
        // cancel() reaches the connection only while it is open; it is closed under the lock.
        struct Live {
            BackgroundReport &run;
            Live(BackgroundReport &r, const QSqlDatabase &db) : run(r) {
                const std::lock_guard<std::mutex> hold(run.liveLock_);
                run.live_ = db;
            }
            ~Live() {
                const std::lock_guard<std::mutex> hold(run.liveLock_);
                run.live_ = QSqlDatabase();
            }
        } live(*this, own);
        if (cancel_)
            throw Cancelled();
        result_ = prepareReport(own, definition_, period_, programDir_, &cancel_);
    } catch (...) {
        failure_ = std::current_exception();
    }
    // Both copies of the connection are gone once the try block is left, as Qt wants before a
    // connection is removed by name.
    QSqlDatabase::removeDatabase(name);
}

} // namespace kavrano::reports
