#pragma once
// What a tap at a picture pixel reaches: the topmost shown widget there, each canvas
// hit-tested on its own screen, and the button it belongs to (a badge or label on a
// button counts as the button).
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace mobtown {

struct PointerTarget {
    UIElement* widget = nullptr;
    Vec2 at;  // the pixel as a point of the widget's canvas
};

PointerTarget WidgetUnder(const Engine& engine, Vec2 pixel, int width, int height);
// The clickable button under the pixel; null when the topmost widget there is none.
Button* ButtonUnder(const Engine& engine, Vec2 pixel, int width, int height);

}  // namespace mobtown
