#pragma once
// The keys of the window, as its help overlay (F1) and `mobtown window --help` list them.
#include <array>
#include <utility>

namespace mobtown {

inline constexpr std::array<std::pair<const char*, const char*>, 12> kKeyHelp{{
    {"W A S D / arrows", "walk; at the wheel: throttle, brake and steer"},
    {"Space", "fire; at the wheel: handbrake"},
    {"Shift", "handbrake"},
    {"E", "tap the enter, exit or engine button on screen"},
    {"Esc", "open and close the pause menu"},
    {"mouse", "tap buttons, drag sliders and the stick, hold pedals and fire, type in a field"},
    {"Enter", "finish typing into a field"},
    {"F12", "write a screenshot into the data folder"},
    {"F9", "with --record: pin the state now into the recording"},
    {"F1", "show or hide this list"},
    {"game controller", "left stick walks and steers, triggers drive, A fires (handbrake), B enters"},
    {"window close", "save and quit"},
}};

}  // namespace mobtown
