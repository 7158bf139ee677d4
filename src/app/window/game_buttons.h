#pragma once
// The on-screen buttons that the window's keys tap, found as a player finds them: shown,
// clickable, and doing what the key stands for.
#include <initializer_list>
#include <string_view>

#include "platform/core/engine.h"

namespace mobtown {

// Taps the first button on screen whose click calls one of `operations`; false when none
// is on screen.
bool TapButtonCalling(Engine& engine, std::initializer_list<std::string_view> operations);
// E: the level's enter, exit or engine button, whichever is on screen.
bool TapCarButton(Engine& engine);

}  // namespace mobtown
