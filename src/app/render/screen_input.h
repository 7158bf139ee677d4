#pragma once
// What the front end adds to what the game shows: where the pointer is, and the text
// being typed into a field before the keyboard hands it over.
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/core/math.h"

namespace mobtown {

class InputField;
class Slider;

struct ScreenInput {
    std::optional<Vec2> pointer;  // the picture pixel under the mouse
    bool pointerDown = false;
    const InputField* editing = nullptr;
    std::string editText;
    // The keys and what they do, listed over the screen while the help is up.
    std::span<const std::pair<const char*, const char*>> help;
    double clock = 0;  // real seconds, for the caret's blink
};

}  // namespace mobtown
