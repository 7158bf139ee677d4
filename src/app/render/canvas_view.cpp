#include "app/render/canvas_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string_view>

#include "app/render/look_art.h"
#include "app/render/pointer_target.h"
#include "app/render/sprite_view.h"
#include "app/render/world_view.h"
#include "platform/device/input.h"
#include "platform/kits/character.h"
#include "platform/kits/minimap.h"
#include "platform/ui/look.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

constexpr Color kLabel{250, 248, 240, 255};
constexpr Color kShadow{0, 0, 0, 150};
constexpr Color kDisabled{150, 150, 155, 255};
// What a button that cannot be tapped is multiplied by.
constexpr Color kDimmed{130, 130, 135, 255};
// No text is smaller than this many pixels, whatever the screen: smaller reads as noise.
constexpr int kSmallestText = 14;

int TextSize(float boxHeight, float limit) {
    return std::max(kSmallestText, static_cast<int>(std::min(boxHeight * 0.62f, limit)));
}

// Short words in a tall box (titles, counters, prices) take the display face.
Face FaceFor(std::string_view text, float boxHeight, float unit) {
    return text.size() <= 16 && boxHeight >= 64 * unit ? Face::Display : Face::Text;
}

// The size at which a wrapped text fits its box: as many lines as the box holds.
int WrappedSize(Painter& p, std::string_view text, Box b, int size, Face face) {
    for (int tries = 0; tries < 10 && size > kSmallestText; ++tries) {
        const int lines = std::max(1, static_cast<int>(b.h / (size * 1.25f)));
        if (p.FitSize(text, size, b.w * static_cast<float>(lines) * 0.85f, face) == size) break;
        size = std::max(kSmallestText, size * 9 / 10);
    }
    return size;
}

// A label that reads on any background.
void Label(Painter& p, std::string_view text, Box b, int size, Color color, Align align,
           Face face) {
    if (align == Align::Wrap)
        size = WrappedSize(p, text, b, size, face);
    else
        size = std::max(kSmallestText, p.FitSize(text, size, b.w * 0.92f, face));
    const float drop = std::max(1.0f, size * 0.08f);
    p.Text(text, b.x + drop, b.y + drop, b.w, b.h, size, kShadow, align, face);
    p.Text(text, b.x, b.y, b.w, b.h, size, color, align, face);
}

struct Context {
    Engine& engine;
    Painter& painter;
    CanvasSpace space;  // of the canvas being drawn
    const ScreenInput& input;
    const Button* hovered;
};

// A label that is one sign ("<", ">") on a face whose icon already shows it: the icon
// alone is drawn.
bool IconSaysIt(const GameObject& object, const Text& text) {
    const GameObject* parent = object.parent();
    const Look* look = parent ? parent->GetComponent<Look>() : nullptr;
    return look && !look->icon.empty() && text.text.size() == 1 &&
           std::ispunct(static_cast<unsigned char>(text.text[0]));
}

bool HasShownLabel(const GameObject& object) {
    for (const auto& child : object.children())
        if (const Text* text = child->GetComponent<Text>(); text && child->activeSelf() &&
                                                            text->enabled() &&
                                                            !text->text.empty() &&
                                                            !IconSaysIt(*child, *text))
            return true;
    return false;
}

// Where an icon stands at the left of a face with words on it: its left edge and side.
struct IconSpot {
    float x, side;
};
IconSpot IconBesideWords(Box b) {
    return {b.x + std::min(b.h * 0.18f, b.w * 0.06f), std::min(b.w, b.h) * 0.5f};
}

// The look's art over the box, its icon in the middle and, where nothing else labels
// the widget, the look's own label.
void DrawFace(Context& c, const GameObject& object, const Look& look, Box b, Color tint,
              float sink) {
    Painter& p = c.painter;
    const float border = look.border * c.space.scaleY();
    DrawLookArt(p, look, 0, b.x, b.y + sink, b.w, b.h, tint, 0, border);
    // An icon sits in the middle of a face with nothing written on it, and at its left
    // beside words.
    const bool words = !look.label.empty() || HasShownLabel(object);
    if (!look.icon.empty()) {
        const IconSpot beside = IconBesideWords(b);
        const float side = words ? beside.side : std::min(b.w, b.h) * 0.62f;
        float x = b.x + (b.w - side) / 2, y = b.y + sink + (b.h - side) / 2;
        const Input& hands = c.engine.input();
        if (look.follows == "stick") {
            x += hands.move().x * b.w / 3;
            y -= hands.move().y * b.h / 3;
        }
        const float turn = look.follows == "steering" ? hands.steer() * 1.2f : 0;
        if (words) x = beside.x;
        p.Art(look.icon, x, y, side, side, tint == kDimmed ? kDimmed : kWhite, turn);
    }
    if (!look.label.empty() && !HasShownLabel(object)) {
        Box text = b;
        text.y += sink;
        if (!look.icon.empty()) text.x += b.h * 0.55f, text.w -= b.h * 0.6f;
        const int size = TextSize(b.h * 0.62f, 44 * c.space.scaleY());
        Label(p, look.label, text, size, tint == kDimmed ? kDisabled : kLabel, Align::Center,
              Face::Display);
    }
}

void DrawButton(Context& c, const Button& button, Box b) {
    const GameObject& object = *button.gameObject();
    const Look* look = object.GetComponent<Look>();
    if (!look) return;
    const bool pressed = &button == c.hovered && c.input.pointerDown;
    Color tint = kWhite;
    if (!button.interactable)
        tint = kDimmed;
    else if (&button == c.hovered && !pressed)
        tint = {255, 250, 225, 255};
    // A tapped button sinks into the screen.
    DrawFace(c, object, *look, b, tint, pressed ? b.h * 0.05f : 0);
}

void DrawSlider(Context& c, const Slider& slider, Box b) {
    Painter& p = c.painter;
    const float range = slider.maxValue() - slider.minValue();
    const float share = range > 0 ? (slider.value() - slider.minValue()) / range : 0;
    const float trackH = std::max(6.0f, b.h * 0.3f);
    const float trackY = b.y + (b.h - trackH) / 2;
    p.FillRoundRect(b.x, trackY, b.w, trackH, trackH / 2, {20, 24, 36, 220});
    p.FillRoundRectGradient(b.x, trackY, std::max(trackH, b.w * share), trackH, trackH / 2,
                            {255, 226, 110, 255}, {230, 150, 20, 255});
    const Vec2 knob{b.x + b.w * share, b.y + b.h / 2};
    p.FillCircle({knob.x, knob.y + 2}, b.h * 0.45f, {0, 0, 0, 90});
    p.FillCircle(knob, b.h * 0.45f, {245, 245, 250, 255});
    p.Ring(knob, b.h * 0.45f, 3, {150, 100, 10, 255});
}

void DrawInputField(Context& c, const InputField& field, Box b) {
    Painter& p = c.painter;
    const bool editing = c.input.editing == &field;
    p.FillRoundRect(b.x, b.y, b.w, b.h, b.h * 0.2f, {240, 240, 245, 255});
    p.StrokeRoundRect(b.x, b.y, b.w, b.h, b.h * 0.2f, editing ? 4.0f : 2.0f,
                      editing ? Color{255, 200, 40, 255} : Color{90, 90, 100, 255});
    std::string_view shown = editing ? std::string_view(c.input.editText) : field.text();
    const float pad = b.h * 0.2f;
    const int size = TextSize(b.h * 0.8f, 40);
    p.Text(shown, b.x + pad, b.y, b.w - 2 * pad, b.h, size, {25, 25, 30, 255}, Align::Left);
    if (editing && std::fmod(c.input.clock, 1.0) < 0.6) {
        const float caret = b.x + pad + p.TextWidth(shown, size);
        p.Line({caret + 2, b.y + b.h * 0.2f}, {caret + 2, b.y + b.h * 0.8f}, 2, {25, 25, 30, 255});
    }
}

void DrawText(Context& c, const Text& text, Box b) {
    const float unit = c.space.scaleY();
    if (text.rect.width <= 0 && text.rect.height <= 0) {
        // A label without a rectangle of its own stands where its object is, as the wheel's
        // prizes ride on their segments.
        const Vec3 at = text.gameObject()->position();
        const Box spot = c.space.ToScreen(Rect{at.x, at.y, 0, 0});
        const float w = 120 * c.space.scaleX(), h = 48 * unit;
        Label(c.painter, text.text, {spot.x - w / 2, spot.y - h / 2, w, h}, TextSize(h, 32 * unit),
              kLabel, Align::Center, Face::Display);
        return;
    }
    const Face face = FaceFor(text.text, b.h, unit);
    Label(c.painter, text.text, b, TextSize(b.h, (face == Face::Display ? 72 : 40) * unit), kLabel,
          face == Face::Display ? Align::Center : Align::Wrap, face);
}

void DrawMinimap(Context& c, const MinimapDisplay& display, Box b) {
    Painter& p = c.painter;
    p.Shadow(b.x, b.y, b.w, b.h, b.w * 0.08f, 8, {0, 0, 0, 160});
    p.FillRoundRect(b.x, b.y, b.w, b.h, b.w * 0.08f, {28, 34, 30, 235});
    if (const MinimapCamera* camera = display.shownCamera.get(); camera && camera->gameObject()) {
        p.SetClip(b.x, b.y, b.w, b.h);
        DrawWorld(c.engine, p, MinimapView(c.engine, *camera->gameObject(), b));
        p.ClearClip();
    }
}

// The health left fills a dark trough, green while there is plenty, then amber, then red.
void DrawHealthBar(Context& c, const Image& image, Box b) {
    Painter& p = c.painter;
    const float left = std::clamp(image.fillAmount, 0.0f, 1.0f);
    const Color fill = left > 0.5f    ? Color{70, 210, 90, 255}
                       : left > 0.25f ? Color{240, 180, 40, 255}
                                      : Color{230, 50, 40, 255};
    const float r = b.h / 2;
    p.FillRoundRect(b.x, b.y, b.w, b.h, r, {15, 18, 26, 210});
    if (left > 0)
        p.FillRoundRectGradient(b.x, b.y, std::max(b.h, b.w * left), b.h, r, fill.Lighter(0.3f),
                                fill.Darker(0.2f));
    p.StrokeRoundRect(b.x, b.y, b.w, b.h, r, 2, {255, 255, 255, 200});
    // The heart sits over the trough's round end: the bar starts near the screen's edge,
    // and a heart left of it would be cut in half.
    p.Art("icon_health", b.x - b.h * 0.5f, b.y - b.h * 0.3f, b.h * 1.6f, b.h * 1.6f);
}

// Soft wedges of light fanning from a point above the middle of the box, turning slowly
// and breathing, inside the box.
void DrawRays(Context& c, Box b) {
    cairo_t* cr = c.painter.cairo();
    const double t = c.engine.realTime;
    const double cx = b.x + b.w / 2, cy = b.y + b.h * 0.3;
    const double reach = std::hypot(b.w, b.h);
    constexpr int kRays = 14;
    cairo_save(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_clip(cr);
    for (int i = 0; i < kRays; ++i) {
        const double a = t * 0.18 + i * 2 * std::numbers::pi / kRays;
        const double half = std::numbers::pi / kRays * 0.45;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + reach * std::cos(a - half), cy + reach * std::sin(a - half));
        cairo_line_to(cr, cx + reach * std::cos(a + half), cy + reach * std::sin(a + half));
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 0.95, 0.7, 0.07 + 0.03 * std::sin(t * 2.1));
    cairo_fill(cr);
    cairo_restore(cr);
}

void DrawImage(Context& c, const Image& image, Box b) {
    b = ShownAt(c.engine, image, b, c.painter.width(), c.painter.height());
    const GameObject& object = *image.gameObject();
    if (image.GetComponent<HealthBar>()) return DrawHealthBar(c, image, b);
    const Look* look = object.GetComponent<Look>();
    if (!look) return;
    Painter& p = c.painter;
    // A part-filled picture shows the filled share only, as a bar does.
    const bool part = image.fillAmount < 1;
    if (part) p.SetClip(b.x, b.y, b.w * std::clamp(image.fillAmount, 0.0f, 1.0f), b.h);
    DrawFace(c, object, *look, b, kWhite, 0);
    if (part) p.ClearClip();
    if (look->rays) DrawRays(c, b);
}

// A button's own label child keeps clear of the icon at the button's left ("Get out" beside
// its car), as the look's own label does.
Box LabelBox(Context& c, const GameObject& object, Box b) {
    const GameObject* parent = object.parent();
    const Button* button = parent ? parent->GetComponent<Button>() : nullptr;
    const Look* look = parent ? parent->GetComponent<Look>() : nullptr;
    if (!button || !button->enabled() || !look || look->icon.empty()) return b;
    const IconSpot icon = IconBesideWords(c.space.ToScreen(button->rect));
    const float clear = icon.x + icon.side * 1.15f;
    if (b.x >= clear || b.x + b.w <= clear) return b;
    b.w -= clear - b.x;
    b.x = clear;
    return b;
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
        // minimap's own drawing, but for its frame.
        const GameObject* parent = object.parent();
        const bool onMap = parent && parent->GetComponent<MinimapDisplay>();
        const Look* look = object.GetComponent<Look>();
        if (!onMap || (look && look->border > 0))
            DrawImage(c, *image, c.space.ToScreen(image->rect));
    }
    if (shown(slider)) DrawSlider(c, *slider, c.space.ToScreen(slider->rect));
    if (shown(field)) DrawInputField(c, *field, c.space.ToScreen(field->rect));
    if (shown(text) && !IconSaysIt(object, *text))
        DrawText(c, *text, LabelBox(c, object, c.space.ToScreen(text->rect)));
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
    // A panel (a picture that stretches by its nine slices) just switched on slides up
    // into its place with everything on it and fades in, easing in: drawn apart, then laid
    // over the screen at the share of its opacity it has reached.
    constexpr double kSlide = 0.2;  // seconds
    const double since = c.engine.realTime - object.shownAt();
    const Look* look = object.GetComponent<Look>();
    const bool sliding = inCanvas && object.shownAt() >= 0 && since >= 0 && since < kSlide &&
                         look && look->border > 0 && object.GetComponent<Image>();
    cairo_t* cr = c.painter.cairo();
    if (sliding) {
        const double left = 1 - since / kSlide;
        cairo_save(cr);
        cairo_push_group(cr);
        cairo_translate(cr, 0, left * left * c.painter.height() * 0.025);
    }
    DrawWidgets(c, object);
    for (size_t i = 0; i < object.children().size(); ++i)
        Visit(c, *object.children()[i], inCanvas || canvas);
    if (sliding) {
        const double left = 1 - since / kSlide;
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 1 - left * left);
        cairo_restore(cr);
    }
    c.space = outer;
}

}  // namespace

Box ShownAt(const Engine& engine, const Image& image, Box rect, int width, int height) {
    const HitMarker* marker = image.GetComponent<HitMarker>();
    const GameObject* hit = marker ? marker->target() : nullptr;
    if (!hit) return rect;
    const std::optional<WorldView> view = CameraView(engine, width, height);
    if (!view) return rect;
    const Vec2 at = OnPicture(*view, hit->position());
    return {at.x - rect.w / 2, at.y - rect.h / 2, rect.w, rect.h};
}

void DrawCanvases(Engine& engine, Painter& painter, const ScreenInput& input) {
    const Button* hovered =
        input.pointer ? ButtonUnder(engine, *input.pointer, painter.width(), painter.height())
                      : nullptr;
    Context c{engine, painter, CanvasSpace(painter.width(), painter.height()), input, hovered};
    engine.ForEachRoot([&c](GameObject* root) { Visit(c, *root, false); });
}

}  // namespace mobtown
