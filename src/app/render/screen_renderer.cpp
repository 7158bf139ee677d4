/*
 * Composes a whole screen in back-to-front order and can save it as a PNG. DrawScreen paints the
 * world, canvases, coin burst, banners and key help in turn, but an open full-screen ad replaces
 * all of these except the help. WriteShot runs the same drawing on a temporary picture, with the
 * fonts and art SharedKit keeps for the whole process.
 */
#include "app/render/screen_renderer.h"

#include <algorithm>

#include "app/render/ad_view.h"
#include "app/render/canvas_view.h"
#include "app/render/coin_burst_view.h"
#include "app/render/font_cache.h"
#include "app/render/world_view.h"
#include "platform/services/run_services.h"

namespace mobtown {
KeyHelpLayout LayOutKeyHelp(Painter& p, KeyList keys) {
    const float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    KeyHelpLayout l;
    l.row = h * 0.055f;
    // Two rows beyond the keys hold the title and the spacing: at height 720 a row is 39.6, so ten
    // keys make a box 475.2 tall, starting at 122.4.
    const float height = l.row * (keys.size() + 2);
    l.box = {w * 0.04f, h * 0.5f - height / 2, w * 0.92f, height};
    l.keysX = w * 0.06f;
    l.keysW = w * 0.24f;
    l.meaningX = w * 0.31f;
    l.meaningW = w * 0.63f;
    // One size for every line, the largest at which the longest of them still fits.
    l.size = std::max(10, static_cast<int>(l.row * 0.5f));
    // Each fit starts from the size reached so far, so the size can only shrink.
    for (const auto& [key, meaning] : keys)
        l.size = std::min(
            {l.size, p.FitSize(key, l.size, l.keysW), p.FitSize(meaning, l.size, l.meaningW)});
    return l;
}

void DrawKeyHelp(Painter& p, KeyList keys) {
    const KeyHelpLayout l = LayOutKeyHelp(p, keys);
    // Opaque, so that no button of the screen below reads through the list.
    p.FillRect(l.box.x, l.box.y, l.box.w, l.box.h, {10, 12, 20, 255});
    p.StrokeRect(l.box.x, l.box.y, l.box.w, l.box.h, 2, {255, 210, 60, 255});
    p.Text("Keys", l.box.x, l.box.y, l.box.w, l.row, l.size * 5 / 4, {255, 210, 60, 255},
           Align::Center);
    for (size_t i = 0; i < keys.size(); ++i) {
        // The title takes the first row; the 1.5 leaves half a row below it and half a row under
        // the last key.
        const float y = l.box.y + l.row * (i + 1.5f);
        p.Text(keys[i].first, l.keysX, y, l.keysW, l.row, l.size, {255, 255, 255, 255},
               Align::Left);
        p.Text(keys[i].second, l.meaningX, y, l.meaningW, l.row, l.size, {200, 205, 215, 255},
               Align::Left);
    }
}

void DrawScreen(Engine& engine, Painter& painter, const ScreenInput& input) {
    const AdNetwork* ads = engine.runServices().adNetwork;
    if (ads)
        if (std::optional<OpenAdView> open = ads->OpenFullScreenAd()) {
            const Box close = AdCloseBox(painter.width(), painter.height());
            DrawFullScreenAd(*open, painter,
                             input.pointer && close.Contains(input.pointer->x, input.pointer->y));
            if (!input.help.empty()) DrawKeyHelp(painter, input.help);
            // Returning here skips the world and canvases, which the ad stands in for.
            return;
        }
    if (std::optional<WorldView> view = CameraView(engine, painter.width(), painter.height()))
        DrawWorld(engine, painter, *view);
    else
        painter.Clear({12, 12, 16, 255});
    DrawCanvases(engine, painter, input);
    DrawCoinBurst(engine, painter);
    if (ads) DrawBanners(*ads, painter);
    if (!input.help.empty()) DrawKeyHelp(painter, input.help);
}

DrawingKit* SharedKit(std::string& error) {
    static DrawingKit kit;
    static std::string failure;
    static bool opened = false;
    // Opening is tried again only while no reason is stored; after a failure with a reason, later
    // calls return that same text.
    if (!opened && failure.empty()) opened = kit.fonts.Open(failure);
    if (!opened) error = failure;
    return opened ? &kit : nullptr;
}

bool WriteShot(Engine& engine, int width, int height, const std::string& path, std::string& error) {
    DrawingKit* kit = SharedKit(error);
    if (!kit) return false;
    Picture picture;
    if (!picture.Make(width, height, error)) return false;
    {
        // The painter's scope ends before the picture is encoded below.
        Painter painter(picture, kit->fonts, kit->art);
        ScreenInput input;
        // With only the clock set, the shot has no pointer, no text being edited and no key help.
        input.clock = engine.realTime;
        DrawScreen(engine, painter, input);
    }
    return picture.WritePng(path, error);
}

}  // namespace mobtown
