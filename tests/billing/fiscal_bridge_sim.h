// Plays the fiscal register's bridge for tests: on its own thread and connection it watches
// Q_Yazarkasa_total and answers each new request by setting `onay`, by writing an error code
// into `hatakodu`, or not at all.
#pragma once

#include "common/database.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

namespace kavrano::test {

class FiscalBridgeSim {
public:
    enum class Mode { Approve, Fail, Silent };

    // `delay`: how long the bridge takes after it first sees a request.
    FiscalBridgeSim(db::ConnectionSpec target, Mode mode, QString errorCode = {},
                    std::chrono::milliseconds delay = std::chrono::milliseconds(100));
    ~FiscalBridgeSim(); // stops the bridge
    FiscalBridgeSim(const FiscalBridgeSim &) = delete;
    FiscalBridgeSim &operator=(const FiscalBridgeSim &) = delete;

    // Bills answered so far.
    int answered() const { return answered_; }

private:
    void run();

    db::ConnectionSpec target_;
    Mode mode_;
    QString errorCode_;
    std::chrono::milliseconds delay_;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

} // namespace kavrano::test
