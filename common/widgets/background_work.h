// Runs slow work (a printer that takes its time, a fiscal register) off the screen's thread,
// on a connection of its own, while the screen keeps drawing. Touches and keys are held
// back until the work ends, and after a moment a busy note says what is going on.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

class QWidget;

namespace kavrano {

// Returns when `work` has ended; an exception it threw is thrown again here.
void runInBackground(const QSqlDatabase &db, const QString &busyText, QWidget *parent,
                     const std::function<void(const QSqlDatabase &)> &work);

} // namespace kavrano
