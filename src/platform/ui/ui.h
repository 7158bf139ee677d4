#pragma once
// Interface widgets: canvases, labels, images, buttons, sliders and input fields. Every
// widget covers a rectangle of the screen, in pixels from the lower-left corner with y
// going up (the way touches report positions); scene data writes it
//   "rect": [x, y, width, height]
// Widgets take touches only while shown: active, enabled, and under no disabled Canvas.
#include <functional>
#include <string>

#include "platform/core/object.h"
#include "platform/core/type_info.h"
#include "platform/physics/geometry2d.h"
#include "platform/ui/event.h"

namespace mobtown {

struct Rect {
    MOBTOWN_RECORD(Rect)
    float x = 0, y = 0, width = 0, height = 0;

    // Left and bottom edges belong to the rectangle, right and top edges do not, so
    // neighbouring widgets never share a pixel.
    bool Contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    Vec2 Center() const { return {x + width / 2, y + height / 2}; }
};

// [x, y, width, height], with a width and height of at least 0.
template <>
struct Codec<Rect> {
    static void Load(Rect& v, const Json& j, LoadContext& ctx);
    static Value Read(const Rect& v);
};

// Groups the widgets below it; a disabled canvas hides all of them. The widgets of the
// outermost canvas are laid out on a screen of referenceWidth x referenceHeight pixels,
// stretched over the real one.
class Canvas : public Behaviour {
    MOBTOWN_COMPONENT(Canvas, Behaviour)
  public:
    float referenceWidth = 1920;
    float referenceHeight = 1080;
};

// Whether a component is on screen: active and enabled, with no disabled Canvas on its
// object or above it.
bool ShownOnScreen(const Behaviour& component);

// The base of every widget.
class UIElement : public Behaviour {
    MOBTOWN_COMPONENT(UIElement, Behaviour)
  public:
    ~UIElement() override = 0;

    Rect rect;

    // Whether the screen point (x, y) falls on this widget's rectangle.
    bool HitTest(float x, float y) const { return rect.Contains(x, y); }
    // Active and enabled, and no Canvas on its object or above it is disabled.
    bool IsShown() const;
};

class Text : public UIElement {
    MOBTOWN_COMPONENT(Text, UIElement)
  public:
    std::string text;
};

class Image : public UIElement {
    MOBTOWN_COMPONENT(Image, UIElement)
  public:
    // The drawn share of the image, 0 to 1.
    float fillAmount = 1;
};

class Button : public UIElement {
    MOBTOWN_COMPONENT(Button, UIElement)
  public:
    bool interactable = true;
    Event onClick;

    // A tap can reach the button: it is interactable and shown.
    bool CanClick() const { return interactable && IsShown(); }
    // What a tap does: onClick fires when the button can be clicked, nothing happens otherwise.
    void Click();
    // Hears of every tap that goes through, whichever front end made it, before the button
    // acts (a recording of the session); an empty function stops listening.
    static void WatchTaps(std::function<void(const Button&)> watcher);
    // Every tap that goes through also sounds this (the interface's click); `owner` is who
    // set it, and only that one takes it away (an empty function from the same owner).
    static void SoundTaps(const void* owner, std::function<void()> sound);
};

class Slider : public UIElement {
    MOBTOWN_COMPONENT(Slider, UIElement)
  public:
    // Fires with the new value on every change of it.
    Event onValueChanged{ArgKind::Float};

    float value() const { return value_; }
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }

    // As a finger or the game moves the slider: the value is held within the limits and
    // rounded (halves to the even neighbour) when wholeNumbers is set; onValueChanged fires
    // only when that changes the value.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // New limits keep the value within them, firing onValueChanged when that moves it.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);

  protected:
    void OnEnabledChanged(bool now) override;

  private:
    void Set(float v, bool notify);
    float Limited(float v) const;

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

class InputField : public UIElement {
    MOBTOWN_COMPONENT(InputField, UIElement)
  public:
    // Both fire with the field's text.
    Event onValueChanged{ArgKind::Text};
    Event onEndEdit{ArgKind::Text};

    const std::string& text() const { return text_; }
    // As the game sets the text: onValueChanged fires when the text changes.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text) { text_ = text; }
    // The keyboard replaced the text of the shown field: one onValueChanged when the text
    // changed, then onEndEdit. A field that is not shown takes no typing.
    void SetTextFromUser(const std::string& text);

  private:
    std::string text_;
};

}  // namespace mobtown
