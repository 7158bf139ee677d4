/*
 * Composes one frame back to front on a painter and can also render that frame off screen into a
 * PNG. DrawScreen does the composing for whatever surface the painter covers; WriteShot builds its
 * own surface, borrows the process-wide fonts and passes the result to the PNG writer. Failures
 * travel up as false or null with the reason in `error`.
 */
#include "app/window/screen_renderer.h"

#include <SDL2/SDL_image.h>

#include "app/window/ad_view.h"
#include "app/window/canvas_view.h"
#include "app/window/font_cache.h"
#include "app/window/key_help.h"
#include "app/window/png_file.h"
#include "app/window/world_view.h"
#include "platform/services/run_services.h"

namespace mobtown {
namespace {

void DrawHelp(Painter& p) {
    const float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    const float row = h * 0.055f;
    // The box is two rows taller than the list, for the title and margins. At a height of 1080 a
    // row is 59.4 pixels, so 12 keys make a box of 831.6 starting at 124.2, centred on the screen.
    const float top = h * 0.5f - row * (kKeyHelp.size() + 2) / 2;
    p.FillRect(w * 0.12f, top, w * 0.76f, row * (kKeyHelp.size() + 2), {10, 12, 20, 225});
    const int size = std::max(10, static_cast<int>(row * 0.5f));
    p.Text("Keys", w * 0.12f, top, w * 0.76f, row, size * 5 / 4, {255, 210, 60, 255},
           Align::Center);
    for (size_t i = 0; i < kKeyHelp.size(); ++i) {
        // Lines start one and a half rows down, below the title, which leaves half a row free
        // under the last one.
        const float y = top + row * (i + 1.5f);
        p.Text(kKeyHelp[i].first, w * 0.15f, y, w * 0.25f, row, size, {255, 255, 255, 255},
               Align::Left);
        p.Text(kKeyHelp[i].second, w * 0.4f, y, w * 0.46f, row, size, {200, 205, 215, 255},
               Align::Left);
    }
}

}  // namespace

void DrawScreen(Engine& engine, Painter& painter, const ScreenInput& input) {
    const AdNetwork* ads = engine.runServices().adNetwork;
    if (ads)
        if (std::optional<OpenAdView> open = ads->OpenFullScreenAd()) {
            // The pointer is compared in picture pixels, the same space as the close box, so no
            // canvas conversion is needed.
            const Box close = AdCloseBox(painter.width(), painter.height());
            DrawFullScreenAd(*open, painter,
                             input.pointer && close.Contains(input.pointer->x, input.pointer->y));
            if (input.help) DrawHelp(painter);
            return;
        }
    // Without a camera view nothing else would cover the background, so it is cleared before the
    // canvases go on top.
    if (std::optional<WorldView> view = CameraView(engine, painter.width(), painter.height()))
        DrawWorld(engine, painter, *view);
    else
        painter.Clear({12, 12, 16, 255});
    DrawCanvases(engine, painter, input);
    if (ads) DrawBanners(*ads, painter);
    if (input.help) DrawHelp(painter);
}

SurfacePtr NewPicture(int width, int height, std::string& error) {
    SurfacePtr picture(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!picture) error = std::string("cannot make a picture: ") + SDL_GetError();
    return picture;
}

FontCache* SharedFonts(std::string& error) {
    static FontCache fonts;
    static std::string failure;
    static bool opened = false;
    // A failed opening is remembered: later calls skip Open and return the same reason instead of
    // trying the font again.
    if (!opened && failure.empty() && !fonts.Open(failure)) {
        error = failure;
        return nullptr;
    }
    opened = failure.empty();
    if (!opened) error = failure;
    return opened ? &fonts : nullptr;
}

bool SavePicture(SDL_Surface* picture, const std::string& path, std::string& error) {
    return WritePngFile(picture, path, error);
}

bool WriteShot(Engine& engine, int width, int height, const std::string& path, std::string& error) {
    FontCache* fonts = SharedFonts(error);
    if (!fonts) return false;
    SurfacePtr picture = NewPicture(width, height, error);
    if (!picture) return false;
    // The painter draws into the picture and with the fonts without owning them, so both must
    // outlive it.
    Painter painter(picture.get(), *fonts);
    ScreenInput input;
    input.clock = engine.realTime;
    DrawScreen(engine, painter, input);
    return SavePicture(picture.get(), path, error);
}

}  // namespace mobtown
