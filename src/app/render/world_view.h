#pragma once
// The city from above: what the engine holds (transforms, colliders, cars, characters,
// triggers) drawn on the ground plane (x to the right, z up the picture unless the view is
// turned), through the scene's active camera or in the minimap. A camera that orbits a
// display spot shows it close up on a showroom floor, turned as the camera goes round.
#include <optional>

#include "app/render/canvas_space.h"
#include "app/render/painter.h"
#include "platform/core/engine.h"

namespace mobtown {

struct WorldView {
    Vec2 centre;  // the ground point (x, z) at the middle of the box
    float pixelsPerMetre = 8;
    Vec2 up{0, 1};          // unit: the ground direction that points up the picture
    Box box;                // where on the picture
    bool minimap = false;   // the map's own look: ground, roads, roofs, route and markers
    const GameObject* player = nullptr;  // on the map, drawn as an arrow
    bool showroom = false;  // a display floor instead of the city's ground
    // The ground point the camera keeps in view on foot and in cutscenes: a building that
    // stands over it is drawn open (its floor, low walls, its roof's plan faint), so whoever
    // is inside shows.
    bool opensOver = false;
    Vec2 focus;
    // On a scale step with its centre on a whole pixel (see `Settle`): its ground comes
    // from the cached tiles.
    bool settled = false;
    int scaleStep = 0;
    // The ground point the picture is seen from, straight above it: buildings lean away
    // from it. Unset, the middle of the picture.
    std::optional<Vec2> eye;
};

// The view of the scene's active camera over the whole picture, settled when it can be;
// none while no camera is on.
std::optional<WorldView> CameraView(const Engine& engine, int width, int height);
// The minimap display's view: around the minimap camera it shows.
WorldView MinimapView(const Engine& engine, const GameObject& shownCamera, Box box);
void DrawWorld(const Engine& engine, Painter& painter, const WorldView& view);
// Where on the picture a point of the world shows.
Vec2 OnPicture(const WorldView& view, Vec3 world);

}  // namespace mobtown
