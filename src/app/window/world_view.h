#pragma once
// The city from above: what the engine holds (transforms, colliders, cars, characters,
// triggers) drawn on the ground plane (x to the right, z up the picture), through the
// scene's active camera or in the minimap.
#include <optional>

#include "app/window/canvas_space.h"
#include "app/window/painter.h"
#include "platform/core/engine.h"

namespace mobtown {

struct WorldView {
    Vec2 centre;  // the ground point (x, z) at the middle of the box
    float pixelsPerMetre = 8;
    Box box;               // where on the picture
    bool minimap = false;  // the map's own look: ground, roads, route and markers
};

// The view of the scene's active camera over the whole picture; none while no camera is on.
std::optional<WorldView> CameraView(const Engine& engine, int width, int height);
// The minimap display's view: around the minimap camera it shows.
WorldView MinimapView(const Engine& engine, const GameObject& shownCamera, Box box);
void DrawWorld(const Engine& engine, Painter& painter, const WorldView& view);

}  // namespace mobtown
