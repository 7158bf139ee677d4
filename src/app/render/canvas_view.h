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
// Where a picture of `rect` (on the screen) is drawn: over what a hit marker's shot hit,
// as the camera shows it; else where its rectangle lies.
Box ShownAt(const Engine& engine, const Image& image, Box rect, int width, int height);

}  // namespace mobtown
