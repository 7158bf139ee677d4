#pragma once
// The player's screen as one picture: the world through the active camera, every shown
// canvas, the banners, and an open full-screen ad over all of it. The window and the
// pictures of `shot` lines both draw with it.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "app/window/canvas_space.h"
#include "app/window/painter.h"
#include "app/window/screen_input.h"
#include "platform/core/engine.h"

namespace mobtown {

void DrawScreen(Engine& engine, Painter& painter, const ScreenInput& input);

// The list of keys (F1) over the screen: its box, and the columns and size its lines are
// written in, small enough for the longest line to fit on any window.
struct KeyHelpLayout {
    Box box;
    float row = 0;
    float keysX = 0, keysW = 0, meaningX = 0, meaningW = 0;
    int size = 0;
};
KeyHelpLayout LayOutKeyHelp(Painter& painter);
void DrawKeyHelp(Painter& painter);

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A picture of width x height pixels in the painter's format; null with the reason when
// SDL cannot make one.
SurfacePtr NewPicture(int width, int height, std::string& error);
// The fonts every picture of this process draws with, opened on first use; null with the
// reason when the font cannot be read.
class FontCache* SharedFonts(std::string& error);
// What the player's screen shows now, drawn without a display and written as PNG.
bool WriteShot(Engine& engine, int width, int height, const std::string& path, std::string& error);
bool SavePicture(SDL_Surface* picture, const std::string& path, std::string& error);

}  // namespace mobtown
