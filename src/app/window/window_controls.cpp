/*
 * Turns SDL events and held keys into game input. Handle routes events: key presses tap on-screen
 * buttons or edit a field, while the mouse acts as one finger that presses in PointerDown, follows
 * in PointerMoved and lifts in PointerUp or CancelPointer. HoldHands samples the keyboard, the pad
 * and the thumb control under that finger, and passes on the combined result when it changes.
 * `screen_` carries the pointer, the typed text and the help list to the renderer, and the
 * recorder, when there is one, is told of typed text, slides, closed ads and pins.
 */
#include "app/window/window_controls.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "app/record/session_recorder.h"
#include "app/render/ad_view.h"
#include "app/render/canvas_space.h"
#include "app/render/pointer_target.h"
#include "app/window/game_buttons.h"
#include "app/window/key_help.h"
#include "platform/core/log.h"
#include "platform/services/ad_network.h"
#include "platform/ui/touch.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

// Drops the last whole character of a UTF-8 text.
void DropLastCharacter(std::string& text) {
    // Bytes are popped until one that starts a character is gone. For the two bytes C3 A9, A9 is a
    // continuation byte, so the loop goes on; C3 is not, so it stops there.
    while (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80) break;  // not a continuation byte: a character's start
    }
}

}  // namespace

WindowControls::~WindowControls() {
    if (controller_) SDL_GameControllerClose(controller_);
}

namespace {

// A stick's axis as -1..1, with the rest position's wobble taken out.
float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    // The raw range is -32768..32767, so the lowest value lands just below -1 and needs the clamp.
    // A raw 3000 is about 0.09 and counts as rest; values past the dead zone are not rescaled, so
    // the axis jumps from 0 to about 0.15.
    const float value = SDL_GameControllerGetAxis(pad, axis) / 32767.0f;
    return std::abs(value) < 0.15f ? 0 : std::clamp(value, -1.0f, 1.0f);
}

bool SameHands(const Hands& a, const Hands& b) {
    return a.move == b.move && a.throttle == b.throttle && a.steer == b.steer && a.fire == b.fire &&
           a.handbrake == b.handbrake;
}

}  // namespace

// Reads what is held at this moment instead of counting presses and releases, so a missed key-up
// event cannot leave a direction stuck in a tally kept here.
void WindowControls::HoldHands(Engine& engine) {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    Hands hands;
    // While a field takes typing, the letters are text, not steps.
    if (!editing_) {
        auto down = [keys](SDL_Scancode a, SDL_Scancode b) { return keys[a] || keys[b]; };
        // Opposite keys cancel out: D and A together give 0.
        const float x = (down(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) ? 1.0f : 0.0f) -
                        (down(SDL_SCANCODE_A, SDL_SCANCODE_LEFT) ? 1.0f : 0.0f);
        const float y = (down(SDL_SCANCODE_W, SDL_SCANCODE_UP) ? 1.0f : 0.0f) -
                        (down(SDL_SCANCODE_S, SDL_SCANCODE_DOWN) ? 1.0f : 0.0f);
        // The same keys fill both the walking and the driving axes, so this code need not know
        // whether the player is on foot or at the wheel.
        hands.move = {x, y};
        hands.throttle = y;
        hands.steer = x;
        hands.fire = keys[SDL_SCANCODE_SPACE] != 0;
        // At the wheel Space is the handbrake, as either Shift is; on foot it fires.
        hands.handbrake =
            hands.fire || keys[SDL_SCANCODE_LSHIFT] != 0 || keys[SDL_SCANCODE_RSHIFT] != 0;
    }
    if (controller_) {
        const float x = Axis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
        const float y =
            -Axis(controller_, SDL_CONTROLLER_AXIS_LEFTY);  // the pad's y grows downwards
        const float pedals = Axis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) -
                             Axis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        Hands pad;
        pad.move = {x, y};
        pad.steer = x;
        // The triggers win over the stick. With both at rest, or pressed equally so that they
        // cancel, the stick's forward axis drives instead.
        pad.throttle = pedals != 0 ? pedals : y;
        pad.fire = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_A);
        pad.handbrake = pad.fire;
        hands = Together(hands, pad);
    }
    // A control gone from the screen under the finger holds nothing more.
    if (const UIElement* widget = thumbWidget_.get(); widget && widget->IsShown())
        hands = Together(hands, HeldOn(thumb_, widget->rect, thumbAt_));
    // `held_` is the last state handed to the input; an unchanged one is not sent again.
    if (SameHands(hands, held_)) return;
    held_ = hands;
    engine.input().Hold(hands);
}

const ScreenInput& WindowControls::screen() {
    // `screen_.editing` is a plain pointer, while `editing_` is a reference that can come up empty
    // when its field is gone. In that case typing ends without keeping the text, and the renderer
    // is not left with a stale pointer.
    if (screen_.editing && !editing_) FinishEditing(false);
    screen_.editing = editing_.get();
    return screen_;
}

// Hands out a path once for each request and an empty string otherwise. The file is not created
// here, so the caller has to write it before the next name can move on.
std::string WindowControls::TakeScreenshotRequest() {
    if (!screenshot_) return {};
    screenshot_ = false;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // A second screenshot within the same second gets a number of its own.
    std::error_code ec;
    std::string path;
    for (int n = 0;; ++n) {
        path = dataDir_ + "/screenshot-" + stamp + (n ? "-" + std::to_string(n) : "") + ".png";
        // If the check itself fails, `exists` returns false and the loop ends with the current
        // name instead of running on.
        if (!std::filesystem::exists(path, ec)) break;
    }
    return path;
}

// Returns false only when the window is asked to quit; every other event, known or not, returns
// true. `width` and `height` are the picture's size, which the pointer code needs to convert
// pixels to canvas points.
bool WindowControls::Handle(const SDL_Event& event, Engine& engine, int width, int height) {
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_KEYDOWN:
            Key(event.key, engine);
            break;
        case SDL_TEXTINPUT:
            // Text events arrive apart from key presses and already hold composed UTF-8, so they
            // are appended as they come.
            if (editing_) screen_.editText += event.text.text;
            break;
        case SDL_MOUSEMOTION:
            screen_.pointer =
                Vec2{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            PointerMoved(width, height);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            // The position is stored before the call because PointerDown, PointerMoved and
            // PointerUp dereference it unchecked, and it may have been cleared when the pointer
            // left the window.
            screen_.pointer =
                Vec2{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            PointerDown(engine, width, height);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            screen_.pointer =
                Vec2{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            PointerUp(engine, width, height);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_LEAVE:
                    screen_.pointer.reset();
                    break;
                // A button let go of where the window cannot see it never comes up: the
                // finger lifts with the focus.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    CancelPointer();
                    break;
                default:
                    break;
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenController(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B) TapCarButton(engine);
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) Pause(engine);
            break;
        default:
            break;
    }
    return true;
}

// Key repeats, the screenshot key and the help key do not count as a move, nor do mouse motion and
// the pad's sticks. Any mouse button does, even those Handle ignores.
bool WindowControls::IsPlayersMove(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            return !event.key.repeat && event.key.keysym.sym != SDLK_F12 &&
                   event.key.keysym.sym != SDLK_F1;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_CONTROLLERBUTTONDOWN:
            return true;
        default:
            return false;
    }
}

void WindowControls::OpenController(int index) {
    // The first controller opened stays in use and later ones are ignored. The event for an added
    // device carries a device index, which is what these SDL calls take.
    if (controller_ || !SDL_IsGameController(index)) return;
    controller_ = SDL_GameControllerOpen(index);
    if (controller_)
        Engine::Current().log().Info(std::string("Game controller: ") +
                                     SDL_GameControllerName(controller_));
}

void WindowControls::Key(const SDL_KeyboardEvent& key, Engine& engine) {
    const SDL_Keycode code = key.keysym.sym;
    if (editing_) {
        // Typing goes to the field; only the keys that end it act.
        if (code == SDLK_BACKSPACE) DropLastCharacter(screen_.editText);
        if (code == SDLK_RETURN || code == SDLK_KP_ENTER) FinishEditing(true);
        if (code == SDLK_ESCAPE) FinishEditing(false);
        return;
    }
    // A held key acts once; otherwise Esc would flip the pause menu open and shut as it repeats.
    if (key.repeat) return;
    switch (code) {
        case SDLK_e:
            TapCarButton(engine);
            break;
        case SDLK_ESCAPE:
            Pause(engine);
            break;
        case SDLK_F1:
            if (screen_.help.empty())
                screen_.help = kKeyHelp;
            else
                screen_.help = {};
            break;
        case SDLK_F9:
            if (std::string error; recorder_ && !recorder_->Pin(error)) engine.log().Error(error);
            break;
        case SDLK_F12:
            // Only noted here; TakeScreenshotRequest turns the note into a path and clears it.
            screenshot_ = true;
            break;
        default:
            break;
    }
}

// Esc opens the pause menu where its button is on screen and closes it again.
void WindowControls::Pause(Engine& engine) {
    // Resume is tried first, and Pause only if no such button was tapped, so one press cannot
    // close the menu and open it again.
    if (!TapButtonCalling(engine, {"ResumeFn"})) TapButtonCalling(engine, {"PauseFn"});
}

// Decides what the finger has taken hold of, in order: an open ad, a text field, a slider, then a
// button or thumb control. The first three return early, so the game's touchscreen does not feel
// those presses.
void WindowControls::PointerDown(Engine& engine, int width, int height) {
    screen_.pointerDown = true;
    const Vec2 pixel = *screen_.pointer;
    if (AdNetwork* ads = engine.runServices().adNetwork; ads && ads->IsFullScreenAdOpen()) {
        // The ad covers the game: only its close button takes the tap.
        if (AdCloseBox(width, height).Contains(pixel.x, pixel.y)) {
            ads->CloseOpenAd();
            if (recorder_) recorder_->AdClosed();
        }
        return;
    }
    const PointerTarget target = WidgetUnder(engine, pixel, width, height);
    UIElement* top = target.widget;
    // Pressing anywhere but the edited field keeps its text. This comes before the check for a
    // field, so moving straight to another one finishes the first and then starts the second.
    if (editing_ && top != editing_.get()) FinishEditing(true);
    if (auto* field = dynamic_cast<InputField*>(top)) {
        if (!editing_) StartEditing(*field);
        return;
    }
    if (auto* slider = dynamic_cast<Slider*>(top)) {
        sliding_ = slider;
        SlideTo(target.at.x);
        return;
    }
    pressed_ = ButtonUnder(engine, pixel, width, height);
    // Drag areas (the garage's camera) feel the finger as on the phone, on their canvas.
    fingerSpace_ =
        top ? CanvasSpace::Of(*top->gameObject(), width, height) : CanvasSpace(width, height);
    // A button under the finger takes precedence: a thumb control is held only where no clickable
    // button was found.
    if (top && !pressed_.get() && ThumbControlOf(*top) != ThumbControl::None) {
        thumb_ = ThumbControlOf(*top);
        thumbWidget_ = top;
        thumbAt_ = target.at;
    }
    // The result is kept so that moves and the release go to the touchscreen only after a press it
    // accepted.
    fingerDown_ = Touchscreen::Press(target.at.x, target.at.y);
}

void WindowControls::PointerMoved(int width, int height) {
    const Vec2 pixel = *screen_.pointer;
    if (const Slider* slider = sliding_.get())
        SlideTo(CanvasSpace::Of(*slider->gameObject(), width, height).ToCanvas(pixel.x, pixel.y).x);
    // The canvas chosen at the press is used for the whole drag, even when the pointer wanders
    // over widgets of another canvas.
    const Vec2 at = fingerSpace_.ToCanvas(pixel.x, pixel.y);
    if (fingerDown_) Touchscreen::MoveTo(at.x, at.y);
    // The thumb control stays held when the finger slides off its rectangle, as HeldOn limits how
    // far it pushes.
    if (thumbWidget_.get()) thumbAt_ = at;
}

// Lifts the finger without clicking anything. Dropping `thumbWidget_` also makes the next
// HoldHands leave out what the thumb was holding.
void WindowControls::CancelPointer() {
    screen_.pointerDown = false;
    sliding_.reset();
    pressed_.reset();
    thumbWidget_.reset();
    if (fingerDown_) Touchscreen::Release();
    fingerDown_ = false;
}

void WindowControls::PointerUp(Engine& engine, int width, int height) {
    // A tap is a press and a lift on the same button.
    Ref<Button> pressed = pressed_;
    CancelPointer();
    if (pressed.get() && pressed.get() == ButtonUnder(engine, *screen_.pointer, width, height))
        pressed.Call(&Button::Click);
}

void WindowControls::SlideTo(float canvasX) {
    sliding_.With([&](Slider& slider) {
        // A slider at x 100 that is 200 wide, touched at 150, gives a share of 0.25; with limits 0
        // and 10 its value becomes 2.5. A slider without width takes its minimum, and a finger
        // past either end stays at that end.
        const float share =
            slider.rect.width > 0 ? (canvasX - slider.rect.x) / slider.rect.width : 0;
        const float clamped = std::clamp(share, 0.0f, 1.0f);
        slider.SetValue(slider.minValue() + clamped * (slider.maxValue() - slider.minValue()));
        if (recorder_) recorder_->Slid(slider);
    });
}

void WindowControls::StartEditing(InputField& field) {
    editing_ = &field;
    screen_.editing = &field;
    // Typing continues from the field's present text, held in a separate copy; the field itself
    // changes only if FinishEditing keeps the result.
    screen_.editText = field.text();
    SDL_StartTextInput();
}

// The keyboard hands the text over as a phone's does when typing ends: once, whole.
void WindowControls::FinishEditing(bool keep) {
    SDL_StopTextInput();
    // The text and the reference are copied out and the editing state is cleared before the field
    // is told, so whatever SetTextFromUser sets off already finds typing ended.
    const std::string text = screen_.editText;
    Ref<InputField> field = editing_;
    editing_.reset();
    screen_.editing = nullptr;
    screen_.editText.clear();
    // With `keep` false the typed copy is simply dropped: neither the recorder nor the field hears
    // of it.
    if (keep && recorder_ && field.get()) recorder_->Typed(*field.get(), text);
    if (keep) field.Call(&InputField::SetTextFromUser, text);
}

}  // namespace mobtown
