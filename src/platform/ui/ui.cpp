/*
 * Gives the widgets their behaviour and tells the describe system which fields and operations each
 * one has. Visibility is a walk up through the parents, which Button::Click and
 * InputField::SetTextFromUser consult before they act. Slider setters all end in Slider::Set,
 * which limits, compares, stores and then notifies. The tap watcher and the tap sound are single
 * slots shared by all buttons of the process.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"

namespace mobtown {

// ---- Rect ----

MOBTOWN_TYPE(Rect)

void Rect::Describe(Describer<Rect>& d) {
    MOBTOWN_FIELD(d, x);
    MOBTOWN_FIELD(d, y);
    MOBTOWN_FIELD(d, width);
    MOBTOWN_FIELD(d, height);
}

void Codec<Rect>::Load(Rect& v, const Json& j, LoadContext& ctx) {
    constexpr const char* kShape = "expected [x, y, width, height]";
    if (!j.is_array() || j.size() != 4) return ctx.Error(kShape);
    // Filled first and copied to `v` only at the end, so a bad element leaves the rectangle as it
    // was.
    float parts[4];
    for (size_t i = 0; i < 4; ++i)
        if (const char* error = ReadFloat(j[i], parts[i]))
            return ctx.Error(j[i].is_number() ? error : kShape);
    // Zero passes: [10, 20, 0, 5] loads but contains no point, as x would have to be at least 10
    // and below 10.
    if (parts[2] < 0 || parts[3] < 0)
        return ctx.Error("a rectangle's width and height cannot be negative");
    v = Rect{parts[0], parts[1], parts[2], parts[3]};
}

Value Codec<Rect>::Read(const Rect& v) {
    Value out;
    out.kind = Value::Kind::Record;
    // Points at `v` itself, not at a copy, so the Value must not outlive the rectangle.
    out.record = const_cast<Rect*>(&v);
    out.recordType = &Rect::StaticType();
    return out;
}

// ---- Canvas ----

MOBTOWN_TYPE(Canvas)

void Canvas::Describe(Describer<Canvas>& d) {
    MOBTOWN_FIELD(d, referenceWidth);
    MOBTOWN_FIELD(d, referenceHeight);
}

// ---- UIElement ----

MOBTOWN_TYPE(UIElement)

UIElement::~UIElement() = default;

void UIElement::Describe(Describer<UIElement>& d) {
    MOBTOWN_FIELD(d, rect);
}

bool UIElement::IsShown() const {
    return ShownOnScreen(*this);
}

bool ShownOnScreen(const Behaviour& component) {
    if (!component.isActiveAndEnabled()) return false;
    // Starts at the component's own object and goes on to the root: an enabled canvas nearby does
    // not outweigh a disabled one higher up.
    for (GameObject* at = component.gameObject(); at; at = at->parent())
        if (const Canvas* canvas = at->GetComponent<Canvas>(); canvas && !canvas->enabled())
            return false;
    return true;
}

// ---- Text and Image ----

MOBTOWN_TYPE(Text)

void Text::Describe(Describer<Text>& d) {
    MOBTOWN_FIELD(d, text);
}

MOBTOWN_TYPE(Image)

void Image::Describe(Describer<Image>& d) {
    MOBTOWN_FIELD(d, fillAmount);
}

// ---- Button ----

MOBTOWN_TYPE(Button)

void Button::Describe(Describer<Button>& d) {
    MOBTOWN_FIELD(d, interactable);
    MOBTOWN_FIELD(d, onClick);
    MOBTOWN_OP(d, Click);
}

namespace {
std::function<void(const Button&)>& TapWatcher() {
    static std::function<void(const Button&)> watcher;
    return watcher;
}
}  // namespace

void Button::WatchTaps(std::function<void(const Button&)> watcher) {
    TapWatcher() = std::move(watcher);
}

namespace {
struct TapSoundHook {
    const void* owner = nullptr;
    std::function<void()> sound;
};
TapSoundHook& TapSound() {
    static TapSoundHook hook;
    return hook;
}
}  // namespace

void Button::SoundTaps(const void* owner, std::function<void()> sound) {
    TapSoundHook& hook = TapSound();
    // A new sound replaces the current one whoever set it. If A sets a sound, then B does, a later
    // clear from A finds B as owner and changes nothing.
    if (sound)
        hook = {owner, std::move(sound)};
    else if (hook.owner == owner)
        hook = {};
}

void Button::Click() {
    if (!CanClick()) return;
    if (const auto& watcher = TapWatcher()) watcher(*this);
    if (const auto& sound = TapSound().sound) sound();
    onClick.Invoke();
}

// ---- Slider ----

MOBTOWN_TYPE(Slider)

void Slider::Describe(Describer<Slider>& d) {
    // Bound to the private fields, not to the setters, so loading them neither applies the limits
    // nor fires onValueChanged.
    d.Field("minValue", &Slider::minValue_);
    d.Field("maxValue", &Slider::maxValue_);
    d.Field("wholeNumbers", &Slider::wholeNumbers_);
    d.Field("value", &Slider::value_);
    MOBTOWN_FIELD(d, onValueChanged);
    MOBTOWN_OP(d, SetValue);
}

float Slider::Limited(float v) const {
    // Limits written the wrong way round still bound the value between them.
    float limited = std::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    return wholeNumbers_ ? std::nearbyint(limited) : limited;
}

void Slider::Set(float v, bool notify) {
    // NaN equals nothing, so it would pass the comparison below and be stored.
    if (std::isnan(v)) return;
    const float limited = Limited(v);
    if (limited == value_) return;
    // Stored before the event fires, so a listener reading value() sees the new one, and one
    // setting the same value again stops at the comparison above.
    value_ = limited;
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
    if (std::isnan(v)) return;
    minValue_ = v;
    // Passes the current value through the new limits: 0.2 with a new minimum of 0.5 becomes 0.5.
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    if (std::isnan(v)) return;
    maxValue_ = v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Set(value_, true);
}

void Slider::OnEnabledChanged(bool now) {
    // The value of the scene data comes within the limits once the slider is shown.
    if (now) Set(value_, false);
}

// ---- InputField ----

MOBTOWN_TYPE(InputField)

void InputField::Describe(Describer<InputField>& d) {
    d.Field("text", &InputField::text_);
    MOBTOWN_FIELD(d, onValueChanged);
    MOBTOWN_FIELD(d, onEndEdit);
}

void InputField::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    onValueChanged.Invoke(text_);
}

void InputField::SetTextFromUser(const std::string& text) {
    if (!IsShown()) return;
    SetText(text);
    // Fires even when the text did not change. It passes `text_`, so a correction made by an
    // onValueChanged listener is what gets reported.
    onEndEdit.Invoke(text_);
}

}  // namespace mobtown
