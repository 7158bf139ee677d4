#pragma once
// The window's keyboard, mouse and game controller, turned into what a player's hands do
// on the phone: taps on the buttons under the pointer, a finger dragging a slider or a
// drag area, typing into a field, and the keys that tap the on-screen buttons for the
// player (E, Esc). What the pointer and the keyboard are doing is drawn with the screen.
#include <SDL2/SDL.h>

#include <string>

#include "app/render/canvas_space.h"
#include "app/render/screen_input.h"
#include "app/window/thumb_controls.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/device/input.h"

namespace mobtown {

class Button;
class SessionRecorder;

class WindowControls {
  public:
    // Screenshots go into `dataDir`.
    explicit WindowControls(std::string dataDir) : dataDir_(std::move(dataDir)) {}
    ~WindowControls();

    // One event; `width` and `height` are the picture's size. False when the player closes
    // the window.
    bool Handle(const SDL_Event& event, Engine& engine, int width, int height);
    // Whether `event` is the person at the window playing: a key (but the screenshot and
    // help keys, which leave the game alone), a mouse button or a pad button going down.
    static bool IsPlayersMove(const SDL_Event& event);
    // What the screen shows of the pointer and the typing; a field gone with its scene
    // takes no more typing.
    const ScreenInput& screen();
    // Before each frame: what the held keys and the pad's sticks say reaches the game as
    // the player's hands, whenever it changes (so a scenario's autopilot keeps the wheel
    // while the player keeps off the keys).
    void HoldHands(Engine& engine);

    // F12 asked for a picture of this frame: where to write it (empty: none asked).
    std::string TakeScreenshotRequest();
    // What the player does goes into `recorder` too (null: nowhere); F9 pins the state.
    void Record(SessionRecorder* recorder) { recorder_ = recorder; }

  private:
    void Key(const SDL_KeyboardEvent& key, Engine& engine);
    void PointerDown(Engine& engine, int width, int height);
    void PointerUp(Engine& engine, int width, int height);
    void PointerMoved(int width, int height);
    // The finger is gone without a tap (the window lost the pointer or went away).
    void CancelPointer();
    void SlideTo(float canvasX);
    void StartEditing(class InputField& field);
    void FinishEditing(bool keep);
    void Pause(Engine& engine);
    void OpenController(int index);

    std::string dataDir_;
    ScreenInput screen_;
    Ref<Button> pressed_;            // the button under the pointer when it went down
    Ref<class Slider> sliding_;      // the slider being dragged
    Ref<class InputField> editing_;  // the field being typed into
    bool fingerDown_ = false;
    ThumbControl thumb_ = ThumbControl::None;  // the HUD control the finger holds
    Ref<UIElement> thumbWidget_;
    Vec2 thumbAt_;                   // the finger on the thumb control's canvas
    CanvasSpace fingerSpace_{1, 1};  // the canvas the finger went down on
    bool screenshot_ = false;
    SDL_GameController* controller_ = nullptr;
    Hands held_;
    SessionRecorder* recorder_ = nullptr;
};

}  // namespace mobtown
