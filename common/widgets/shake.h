// Shakes a field sideways for a moment: the prompt refused what was typed, without words.
#pragma once

class QWidget;

namespace kavrano {

void shake(QWidget *field);

} // namespace kavrano
