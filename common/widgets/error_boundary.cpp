/*
 * Runs a callback and turns a std::exception into an error box and false; other thrown types pass
 * on to the caller.
 */
#include "common/widgets/error_boundary.h"

#include "common/widgets/task_dialog.h"

#include <exception>

namespace kavrano {

bool guarded(QWidget *parent, const std::function<void()> &action) {
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        TaskDialog::showError(QString::fromUtf8(e.what()), parent);
        return false;
    }
}

} // namespace kavrano
