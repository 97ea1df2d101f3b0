// One copy of the program per terminal. A second copy finds the lock held and leaves by
// itself; it never ends the first (which may be in the middle of a payment).
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace kavrano::app {

class SingleInstance {
public:
    // The lock is per terminal identifier, so several terminals may run on one machine.
    explicit SingleInstance(const QString &terminalId);
    bool acquired() const { return acquired_; }
    QString lockPath() const { return path_; }
    static QString lockPathFor(const QString &terminalId);

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};

QString alreadyRunningMessage();

} // namespace kavrano::app
