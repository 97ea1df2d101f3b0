/*
 * Sends a print job to its port from a single-shot timer, so the event loop keeps running between
 * writes. start() arms the timer, and writeNext() prints a chunk and then arms it again, stops at
 * a sheet marker until resume(), or ends the job through finish(). The state guards each entry: a
 * call that does not fit it does nothing.
 */
#include "billing/paced_print.h"

#include "billing/page_layouts.h"

namespace kavrano::billing {

PacedPrint::PacedPrint(PrinterPort port, QList<QByteArray> lines, QObject *parent)
    : QObject(parent), port_(std::move(port)), lines_(std::move(lines)), timer_(this) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PacedPrint::writeNext);
}

void PacedPrint::start() {
    if (state_ != State::Idle)
        return;
    state_ = State::Writing;
    scheduleNext(std::chrono::milliseconds(0));
}

void PacedPrint::resume() {
    if (state_ != State::WaitingForPaper)
        return;
    state_ = State::Writing;
    scheduleNext(linePaced() ? std::chrono::ceil<std::chrono::milliseconds>(pause_)
                             : std::chrono::milliseconds(0));
}

void PacedPrint::cancel() {
    if (running())
        finish(false, QString());
}

void PacedPrint::scheduleNext(std::chrono::milliseconds delay) {
    timer_.start(delay);
}

void PacedPrint::writeNext() {
    if (state_ != State::Writing)
        return;
    if (next_ >= lines_.size()) {
        finish(true, QString());
        return;
    }
    // One line, or on a buffering port everything up to and including the next marker.
    qsizetype end = next_ + 1;
    if (!linePaced())
        while (end < lines_.size() && !isPaperMarker(lines_.at(end - 1)))
            ++end;
    QByteArray bytes;
    for (qsizetype i = next_; i < end; ++i)
        bytes += lines_.at(i);
    const PrintResult result = port_.print(bytes);
    if (!result.ok) {
        finish(false, result.message);
        return;
    }
    next_ = end;
    // Tested before the marker, so a marker as the very last line ends the job without asking for
    // paper.
    if (next_ >= lines_.size()) {
        finish(true, QString());
        return;
    }
    if (isPaperMarker(lines_.at(end - 1))) {
        state_ = State::WaitingForPaper;
        emit paperNeeded();
        return;
    }
    scheduleNext(linePaced() ? std::chrono::ceil<std::chrono::milliseconds>(pause_)
                             : std::chrono::milliseconds(0));
}

void PacedPrint::finish(bool ok, const QString &message) {
    timer_.stop();
    // Set before the signal, so a slot asking running() already gets false.
    state_ = State::Done;
    emit finished(ok, message);
}

} // namespace kavrano::billing
