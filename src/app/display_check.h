// Whether the desktop program can open its display, asked before the toolkit tries: without one the
// toolkit aborts with advice to reinstall, where a user needs one line saying what is wrong.
#pragma once

#include <string>

namespace varno {

// Empty when the window system the toolkit will use can be reached (or cannot be asked beforehand);
// otherwise the one line to print, naming the display.
std::string DisplayProblem();

} // namespace varno
