// The one boundary between a screen's action and the failures it does not handle: the action
// ends, the standard error box shows the failure's text, and the program goes on.
#pragma once

#include <functional>

class QWidget;

namespace kavrano {

// Runs `action`; a std::exception it throws is shown in the standard error box over `parent`.
// True when the action ran to its end.
bool guarded(QWidget *parent, const std::function<void()> &action);

} // namespace kavrano
