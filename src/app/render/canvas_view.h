#pragma once
// Every shown widget of every enabled canvas, in hierarchy order (later ones on top), from
// its screen rectangle: panels and images as tinted boxes named after their objects,
// labels in DejaVu Sans, buttons lit under the pointer, sliders, input fields and the
// minimap.
#include "app/render/canvas_space.h"
#include "app/render/painter.h"
#include "app/render/screen_input.h"
#include "platform/core/engine.h"

namespace mobtown {

void DrawCanvases(Engine& engine, Painter& painter, const ScreenInput& input);

// "PayCoinsButton" -> "Pay Coins": what a button without a label of its own says.
std::string ButtonCaption(const std::string& objectName);

}  // namespace mobtown
