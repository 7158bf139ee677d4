#include "app/render/canvas_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "app/render/pointer_target.h"
#include "app/render/sprite_view.h"
#include "app/render/world_view.h"
#include "platform/device/input.h"
#include "platform/kits/character.h"
#include "platform/kits/minimap.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

constexpr Color kLabel{245, 245, 240, 255};
constexpr Color kShadow{0, 0, 0, 170};

// A steady colour of its own for every object name, so a panel looks the same in every
// picture and neighbouring boxes tell apart.
Color Tint(const std::string& name, float saturation, float value) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    const float hue = static_cast<float>(hash % 360);
    const float c = value * saturation;
    const float x = c * (1 - std::abs(std::fmod(hue / 60, 2.0f) - 1));
    const float m = value - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue / 60)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    auto byte = [](float v) {
        return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {byte(r + m), byte(g + m), byte(b + m), 255};
}

bool Has(const std::string& name, const char* part) {
    return name.find(part) != std::string::npos;
}

int TextSize(float boxHeight, float limit) {
    return std::max(9, static_cast<int>(std::min(boxHeight * 0.62f, limit)));
}

// The size at which a wrapped text fits its box: as many lines as the box holds.
int WrappedSize(Painter& p, const std::string& text, Box b, int size) {
    for (int tries = 0; tries < 8 && size > 9; ++tries) {
        const int lines = std::max(1, static_cast<int>(b.h / (size * 1.2f)));
        if (p.FitSize(text, size, b.w * static_cast<float>(lines) * 0.9f) == size) break;
        size = std::max(9, size * 9 / 10);
    }
    return size;
}

// A label that reads on any background.
void Label(Painter& p, const std::string& text, Box b, int size, Color color, Align align) {
    if (align == Align::Wrap) size = WrappedSize(p, text, b, size);
    p.Text(text, b.x + 1.5f, b.y + 1.5f, b.w, b.h, size, kShadow, align);
    p.Text(text, b.x, b.y, b.w, b.h, size, color, align);
}

struct Context {
    Engine& engine;
    Painter& painter;
    CanvasSpace space;  // of the canvas being drawn
    const ScreenInput& input;
    const Button* hovered;
};

bool HasShownLabel(const GameObject& object) {
    for (const auto& child : object.children())
        if (const Text* text = child->GetComponent<Text>();
            text && child->activeSelf() && text->enabled() && !text->text.empty())
            return true;
    return false;
}

void DrawButton(Context& c, const Button& button, Box b) {
    const std::string& name = button.gameObject()->name();
    Color face = Tint(name, 0.55f, 0.62f);
    if (!button.interactable)
        face = Color{105, 105, 110, 200};
    else if (&button == c.hovered)
        face = c.input.pointerDown ? face.Darker(0.25f) : face.Lighter(0.35f);
    c.painter.FillRect(b.x, b.y, b.w, b.h, face);
    const float edge = std::max(1.0f, 3 * c.space.scaleY());
    c.painter.StrokeRect(b.x, b.y, b.w, b.h, edge,
                         &button == c.hovered ? Color{255, 240, 160, 255} : face.Darker(0.45f));
    if (!HasShownLabel(*button.gameObject())) {
        const std::string caption = ButtonCaption(name);
        const int size =
            c.painter.FitSize(caption, TextSize(b.h * 0.7f, 34 * c.space.scaleY()), b.w * 0.9f);
        Label(c.painter, caption, b, size, button.interactable ? kLabel : Color{190, 190, 190, 255},
              Align::Center);
    }
}

void DrawSlider(Context& c, const Slider& slider, Box b) {
    const float range = slider.maxValue() - slider.minValue();
    const float share = range > 0 ? (slider.value() - slider.minValue()) / range : 0;
    const float trackH = std::max(3.0f, b.h * 0.3f);
    const float trackY = b.y + (b.h - trackH) / 2;
    c.painter.FillRect(b.x, trackY, b.w, trackH, {50, 52, 60, 255});
    c.painter.FillRect(b.x, trackY, b.w * share, trackH, {80, 170, 255, 255});
    c.painter.FillCircle({b.x + b.w * share, b.y + b.h / 2}, b.h * 0.45f, {235, 235, 240, 255});
    c.painter.Ring({b.x + b.w * share, b.y + b.h / 2}, b.h * 0.45f, 2, {40, 90, 160, 255});
}

void DrawInputField(Context& c, const InputField& field, Box b) {
    const bool editing = c.input.editing == &field;
    c.painter.FillRect(b.x, b.y, b.w, b.h, {236, 236, 240, 255});
    c.painter.StrokeRect(b.x, b.y, b.w, b.h, editing ? 3.0f : 1.5f,
                         editing ? Color{80, 170, 255, 255} : Color{90, 90, 100, 255});
    std::string shown = editing ? c.input.editText : field.text();
    if (editing && std::fmod(c.input.clock, 1.0) < 0.6) shown += "|";
    const float pad = b.h * 0.2f;
    c.painter.Text(shown, b.x + pad, b.y, b.w - 2 * pad, b.h, TextSize(b.h * 0.8f, 40),
                   {25, 25, 30, 255}, Align::Left);
}

void DrawText(Context& c, const Text& text, Box b) {
    if (text.rect.width <= 0 && text.rect.height <= 0) {
        // A label without a rectangle of its own stands where its object is, as the wheel's
        // prizes ride on their segments.
        const Vec3 at = text.gameObject()->position();
        const Box spot = c.space.ToScreen(Rect{at.x, at.y, 0, 0});
        const float w = 110 * c.space.scaleX(), h = 44 * c.space.scaleY();
        Label(c.painter, text.text, {spot.x - w / 2, spot.y - h / 2, w, h},
              TextSize(h, 30 * c.space.scaleY()), kLabel, Align::Center);
        return;
    }
    Label(c.painter, text.text, b, TextSize(b.h, 40 * c.space.scaleY()), kLabel, Align::Wrap);
}

void DrawMinimap(Context& c, const MinimapDisplay& display, Box b) {
    c.painter.FillRect(b.x, b.y, b.w, b.h, {28, 34, 30, 235});
    if (const MinimapCamera* camera = display.shownCamera.get(); camera && camera->gameObject()) {
        c.painter.SetClip(b.x, b.y, b.w, b.h);
        DrawWorld(c.engine, c.painter, MinimapView(c.engine, *camera->gameObject(), b));
        c.painter.ClearClip();
    }
}

// Images stand for the pictures of the phone game: a box in the object's own tint with
// its name, and a few shapes a player recognises.
void DrawImage(Context& c, const Image& image, Box b) {
    const std::string& name = image.gameObject()->name();
    Painter& p = c.painter;
    const float unit = c.space.scaleY();
    const bool fullScreen = b.w >= p.width() * 0.9f && b.h >= p.height() * 0.9f;
    if (name == "BlackPanel") {
        p.FillRect(b.x, b.y, b.w, b.h, {0, 0, 0, 255});
    } else if (Has(name, "Loading")) {
        p.FillRect(b.x, b.y, b.w, b.h, {16, 20, 32, 255});
        if (!HasShownLabel(*image.gameObject()))
            Label(p, "Loading…", {b.x, b.y + b.h * 0.4f, b.w, b.h * 0.12f},
                  TextSize(b.h * 0.12f, 64 * unit), kLabel, Align::Center);
        p.FillRect(b.x + b.w * 0.3f, b.y + b.h * 0.6f, b.w * 0.4f, 8 * unit, {60, 70, 90, 255});
        p.FillRect(b.x + b.w * 0.3f, b.y + b.h * 0.6f,
                   b.w * 0.4f * static_cast<float>(std::fmod(c.input.clock / 3, 1.0)), 8 * unit,
                   {80, 170, 255, 255});
    } else if (Has(name, "Badge") || name == "AdMarker") {
        const bool free = Has(name, "Free");
        p.FillRect(b.x, b.y, b.w, b.h, free ? Color{40, 170, 80, 255} : Color{250, 200, 40, 255});
        p.Text(free ? "FREE" : "AD", b.x, b.y, b.w, b.h, TextSize(b.h * 0.7f, 40),
               free ? kLabel : Color{40, 30, 0, 255}, Align::Center);
    } else if (name == "Lock") {
        p.FillRect(b.x, b.y, b.w, b.h, {20, 20, 26, 150});
        DrawPadlock(p, {b.x + b.w / 2, b.y + b.h / 2}, std::min(b.w, b.h) * 0.8f);
    } else if (Has(name, "TutorialHand")) {
        // The hint's hand points at the button it stands beside, to its left.
        const float mid = b.y + b.h / 2;
        const Vec2 head[3] = {{b.x, mid}, {b.x + b.w * 0.5f, b.y}, {b.x + b.w * 0.5f, b.y + b.h}};
        p.FillPolygon(head, {255, 214, 64, 255});
        p.FillRect(b.x + b.w * 0.5f, mid - b.h * 0.18f, b.w * 0.5f, b.h * 0.36f,
                   {255, 214, 64, 255});
    } else if (Has(name, "Glow")) {
        // The blinking light by a browse arrow.
        p.FillRect(b.x, b.y, b.w, b.h, {255, 214, 64, 230});
    } else if (name == "Selected") {
        p.FillRect(b.x, b.y, b.w, b.h, {255, 210, 60, 255});
    } else if (name == "Crosshair") {
        const Vec2 m{b.x + b.w / 2, b.y + b.h / 2};
        p.Ring(m, b.w * 0.35f, 2, {255, 255, 255, 220});
        p.Line({m.x - b.w / 2, m.y}, {m.x + b.w / 2, m.y}, 2, {255, 255, 255, 220});
        p.Line({m.x, m.y - b.h / 2}, {m.x, m.y + b.h / 2}, 2, {255, 255, 255, 220});
    } else if (image.GetComponent<HitMarker>()) {
        // The kit shows its picture for a moment on each hit: the red cross of a hit.
        const Vec2 m{b.x + b.w / 2, b.y + b.h / 2};
        const float arm = std::min(b.w, b.h) * 0.4f, thick = std::max(2.0f, 4 * unit);
        p.Line({m.x - arm, m.y - arm}, {m.x + arm, m.y + arm}, thick, {235, 40, 40, 255});
        p.Line({m.x - arm, m.y + arm}, {m.x + arm, m.y - arm}, thick, {235, 40, 40, 255});
    } else if (image.GetComponent<HealthBar>()) {
        // The health left fills a dark trough, green while there is plenty, then amber, then red.
        const float left = std::clamp(image.fillAmount, 0.0f, 1.0f);
        const Color fill = left > 0.5f    ? Color{70, 200, 90, 255}
                           : left > 0.25f ? Color{235, 180, 40, 255}
                                          : Color{225, 50, 40, 255};
        p.FillRect(b.x, b.y, b.w, b.h, {25, 25, 30, 200});
        p.FillRect(b.x, b.y, b.w * left, b.h, fill);
        p.StrokeRect(b.x, b.y, b.w, b.h, std::max(1.0f, 2 * unit), {235, 235, 240, 220});
    } else if (Has(name, "Joystick") || Has(name, "SteeringWheel")) {
        const Vec2 m{b.x + b.w / 2, b.y + b.h / 2};
        p.FillCircle(m, std::min(b.w, b.h) / 2, {20, 20, 25, 110});
        p.Ring(m, std::min(b.w, b.h) / 2, 3 * unit + 1, {235, 235, 240, 200});
        // The knob shows what the hands give: the stick pushed, the wheel turned.
        const float reach = std::min(b.w, b.h) / 3;
        const Input& input = c.engine.input();
        const Vec2 knob = Has(name, "Joystick")
                              ? Vec2{m.x + input.move().x * reach, m.y - input.move().y * reach}
                              : Vec2{m.x + input.steer() * reach, m.y};
        p.FillCircle(knob, std::min(b.w, b.h) / 6, {235, 235, 240, 160});
        Label(p, name, {b.x, b.y + b.h, b.w, 24 * unit}, TextSize(24 * unit, 24), kLabel,
              Align::Center);
    } else if (name == "Frame") {
        p.StrokeRect(b.x, b.y, b.w, b.h, 3 * unit + 1, {230, 230, 230, 255});
    } else if (fullScreen) {
        p.FillRect(b.x, b.y, b.w, b.h, Tint(name, 0.5f, 0.3f).WithAlpha(220));
        const float caption = 22 * unit + 4;
        p.Text(name, b.x + 6, b.y + b.h - caption - 4, b.w, caption, TextSize(caption, 22),
               Color{255, 255, 255, 160}, Align::Left);
    } else {
        const bool panel = b.w > p.width() * 0.25f && b.h > p.height() * 0.2f;
        const Color fill =
            panel ? Tint(name, 0.35f, 0.28f).WithAlpha(235) : Tint(name, 0.5f, 0.55f);
        p.FillRect(b.x, b.y, b.w, b.h, fill);
        if (image.fillAmount < 1)
            p.FillRect(b.x, b.y, b.w * std::clamp(image.fillAmount, 0.0f, 1.0f), b.h,
                       fill.Lighter(0.5f));
        p.StrokeRect(b.x, b.y, b.w, b.h, panel ? 2.0f : 1.0f, fill.Lighter(0.3f));
        const float caption = std::min(22 * unit + 4, b.h);
        if (b.h >= 14 && b.w >= 30)
            p.Text(name, b.x + 4, b.y + 2, b.w - 8, caption, TextSize(caption, 22),
                   Color{255, 255, 255, 200}, Align::Left);
    }
}

void DrawWidgets(Context& c, GameObject& object) {
    DrawSprite(c.painter, c.space, object);
    const Button* button = object.GetComponent<Button>();
    const Slider* slider = object.GetComponent<Slider>();
    const InputField* field = object.GetComponent<InputField>();
    const Image* image = object.GetComponent<Image>();
    const Text* text = object.GetComponent<Text>();
    const MinimapDisplay* minimap = object.GetComponent<MinimapDisplay>();
    auto shown = [](const Behaviour* b) { return b && b->enabled(); };
    if (shown(minimap) && image) {
        DrawMinimap(c, *minimap, c.space.ToScreen(image->rect));
    } else if (shown(button)) {
        DrawButton(c, *button, c.space.ToScreen(button->rect));
    } else if (shown(image)) {
        // The pictures laid over the minimap (its route overlay, the player's icon) are the
        // minimap's own drawing.
        const GameObject* parent = object.parent();
        if (!parent || !parent->GetComponent<MinimapDisplay>())
            DrawImage(c, *image, c.space.ToScreen(image->rect));
    }
    if (shown(slider)) DrawSlider(c, *slider, c.space.ToScreen(slider->rect));
    if (shown(field)) DrawInputField(c, *field, c.space.ToScreen(field->rect));
    if (shown(text)) DrawText(c, *text, c.space.ToScreen(text->rect));
}

void Visit(Context& c, GameObject& object, bool inCanvas) {
    if (!object.activeInHierarchy()) return;
    const Canvas* canvas = object.GetComponent<Canvas>();
    // A disabled canvas hides every widget below it.
    if (canvas && !canvas->enabled()) return;
    // The outermost canvas lays out everything below it on its own screen.
    const CanvasSpace outer = c.space;
    if (canvas && !inCanvas)
        c.space = CanvasSpace::Of(object, c.painter.width(), c.painter.height());
    DrawWidgets(c, object);
    for (size_t i = 0; i < object.children().size(); ++i)
        Visit(c, *object.children()[i], inCanvas || canvas);
    c.space = outer;
}

}  // namespace

std::string ButtonCaption(const std::string& objectName) {
    std::string name = objectName;
    for (const char* tail : {"Button", "Btons", "Bton", "Btn"})
        if (name.size() > std::strlen(tail) && name.ends_with(tail)) {
            name.resize(name.size() - std::strlen(tail));
            break;
        }
    std::string caption;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(name[i]);
        const bool startsWord =
            i > 0 && std::isupper(ch) && !std::isupper(static_cast<unsigned char>(name[i - 1]));
        const bool digitAfterLetter =
            i > 0 && std::isdigit(ch) && std::isalpha(static_cast<unsigned char>(name[i - 1]));
        if (startsWord || digitAfterLetter) caption += ' ';
        caption += name[i] == '_' ? ' ' : name[i];
    }
    return caption;
}

void DrawCanvases(Engine& engine, Painter& painter, const ScreenInput& input) {
    const Button* hovered =
        input.pointer ? ButtonUnder(engine, *input.pointer, painter.width(), painter.height())
                      : nullptr;
    Context c{engine, painter, CanvasSpace(painter.width(), painter.height()), input, hovered};
    for (GameObject* root : engine.Roots()) Visit(c, *root, false);
}

}  // namespace mobtown
