// Writing a page printer's lines the way its device wants them: one line at a time with a
// pause after each, from a timer so that the screen never waits, and a stop at every sheet
// marker until the operator has put in new paper. Network printers and print queues buffer a
// whole job, so they get each sheet as one job without pauses.
#pragma once

#include "common/printer_port.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace kavrano::billing {

class PacedPrint : public QObject {
    Q_OBJECT
public:
    // 3e-6 of a day.
    static constexpr std::chrono::microseconds LinePause{259200};

    // `lines` as the device gets them, each ending in CR LF; a marker line (PaperMarker) ends
    // a sheet. The job may be moved to a worker thread: its slots are then invoked queued.
    PacedPrint(PrinterPort port, QList<QByteArray> lines, QObject *parent = nullptr);

    void setLinePause(std::chrono::microseconds pause) { pause_ = pause; }
    // Files and devices take one line at a time; TCP and lp one sheet at a time.
    bool linePaced() const { return port_.kind() == PrinterPort::Kind::File; }
    // Lines the printer has taken so far.
    qsizetype written() const { return next_; }
    bool running() const { return state_ != State::Idle && state_ != State::Done; }

public slots:
    // Begins on the next turn of the event loop.
    void start();
    // After paperNeeded(): the new sheet is in.
    void resume();
    // Stops where it is; finished() reports a failure with an empty message.
    void cancel();

signals:
    // A sheet is full; nothing more is written until resume().
    void paperNeeded();
    // ok: every line reached the printer. Otherwise `message` is the port's text naming the
    // printer (empty when cancelled); no line after the failed one was written.
    void finished(bool ok, const QString &message);

private:
    enum class State { Idle, Writing, WaitingForPaper, Done };

    void writeNext();
    void scheduleNext(std::chrono::milliseconds delay);
    void finish(bool ok, const QString &message);

    PrinterPort port_;
    QList<QByteArray> lines_;
    qsizetype next_ = 0;
    std::chrono::microseconds pause_ = LinePause;
    State state_ = State::Idle;
    QTimer timer_;
};

} // namespace kavrano::billing
