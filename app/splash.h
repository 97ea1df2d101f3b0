#pragma once

namespace kavrano::app {

// The start-up splash: the program's name over a bar that runs from 50 to 100.
void showSplash();

} // namespace kavrano::app
