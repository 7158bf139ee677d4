#include "app/render/screen_renderer.h"

#include "app/render/ad_view.h"
#include "app/render/canvas_view.h"
#include "app/render/font_cache.h"
#include "app/render/world_view.h"
#include "platform/services/run_services.h"

namespace mobtown {
namespace {

void DrawHelp(Painter& p, std::span<const std::pair<const char*, const char*>> keys) {
    const float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    const float row = h * 0.055f;
    const float top = h * 0.5f - row * (keys.size() + 2) / 2;
    p.FillRect(w * 0.12f, top, w * 0.76f, row * (keys.size() + 2), {10, 12, 20, 225});
    const int size = std::max(10, static_cast<int>(row * 0.5f));
    p.Text("Keys", w * 0.12f, top, w * 0.76f, row, size * 5 / 4, {255, 210, 60, 255},
           Align::Center);
    for (size_t i = 0; i < keys.size(); ++i) {
        const float y = top + row * (i + 1.5f);
        p.Text(keys[i].first, w * 0.15f, y, w * 0.25f, row, size, {255, 255, 255, 255},
               Align::Left);
        p.Text(keys[i].second, w * 0.4f, y, w * 0.46f, row, size, {200, 205, 215, 255},
               Align::Left);
    }
}

}  // namespace

void DrawScreen(Engine& engine, Painter& painter, const ScreenInput& input) {
    const AdNetwork* ads = engine.runServices().adNetwork;
    if (ads)
        if (std::optional<OpenAdView> open = ads->OpenFullScreenAd()) {
            const Box close = AdCloseBox(painter.width(), painter.height());
            DrawFullScreenAd(*open, painter,
                             input.pointer && close.Contains(input.pointer->x, input.pointer->y));
            if (!input.help.empty()) DrawHelp(painter, input.help);
            return;
        }
    if (std::optional<WorldView> view = CameraView(engine, painter.width(), painter.height()))
        DrawWorld(engine, painter, *view);
    else
        painter.Clear({12, 12, 16, 255});
    DrawCanvases(engine, painter, input);
    if (ads) DrawBanners(*ads, painter);
    if (!input.help.empty()) DrawHelp(painter, input.help);
}

DrawingKit* SharedKit(std::string& error) {
    static DrawingKit kit;
    static std::string failure;
    static bool opened = false;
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
        Painter painter(picture, kit->fonts, kit->art);
        ScreenInput input;
        input.clock = engine.realTime;
        DrawScreen(engine, painter, input);
    }
    return picture.WritePng(path, error);
}

}  // namespace mobtown
