#pragma once
// What a window manager sends when the player clicks a window's close button, for the
// window test (kept apart: the X headers' macros clash with GoogleTest's names).
#include <string>

namespace mobtown {

// False when the X server at `display` cannot be reached or has no such window.
bool SendWindowClose(const std::string& display, unsigned long window);

}  // namespace mobtown
