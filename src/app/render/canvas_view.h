#pragma once
// Every shown widget of every enabled canvas, in hierarchy order (later ones on top), from
// its screen rectangle: panels, pictures and buttons drawn as their looks say (art, icon,
// label), labels in the game's faces, buttons lit under the pointer and pressed down by a
// tap, sliders, input fields and the minimap.
#include "app/render/canvas_space.h"
#include "app/render/painter.h"
#include "app/render/screen_input.h"
#include "platform/core/engine.h"

namespace mobtown {

void DrawCanvases(Engine& engine, Painter& painter, const ScreenInput& input);

}  // namespace mobtown
