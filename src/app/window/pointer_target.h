#pragma once
// What a tap at a canvas point reaches: the topmost shown widget there, and the button it
// belongs to (a badge or label on a button counts as the button).
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace mobtown {

UIElement* WidgetUnder(const Engine& engine, Vec2 at);
// The clickable button under the point; null when the topmost widget there is none.
Button* ButtonUnder(const Engine& engine, Vec2 at);

}  // namespace mobtown
