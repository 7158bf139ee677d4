#pragma once
// The player's screen as one picture: the world through the active camera, every shown
// canvas, the banners, and an open full-screen ad over all of it. The window and the
// pictures of `shot` lines both draw with it.
#include <string>

#include "app/render/art_cache.h"
#include "app/render/font_cache.h"
#include "app/render/painter.h"
#include "app/render/picture.h"
#include "app/render/screen_input.h"
#include "platform/core/engine.h"

namespace mobtown {

void DrawScreen(Engine& engine, Painter& painter, const ScreenInput& input);

// The faces and the art every picture of this process draws with, opened on first use.
struct DrawingKit {
    FontCache fonts;
    ArtCache art;
};
// Null with the reason when a face cannot be read.
DrawingKit* SharedKit(std::string& error);
// What the player's screen shows now, drawn without a display and written as PNG.
bool WriteShot(Engine& engine, int width, int height, const std::string& path, std::string& error);

}  // namespace mobtown
