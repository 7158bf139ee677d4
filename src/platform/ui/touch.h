#pragma once
// Touch input. A driver (the scenario runner, the play front end, tests) presses, moves
// and lifts one finger between frames; each frame turns that into the touch scripts read
// (Began, then Moved or Stationary, then Ended for one frame) and into the drag events
// of the drag area the finger went down on:
//   Touchscreen::Press(x, y);   // next frame: Began, onBeginDrag of the topmost area there
//   Touchscreen::MoveTo(x, y);  // next frame: Moved with the delta, onDrag
//   Touchscreen::Release();     // next frame: Ended, onEndDrag; the touch is gone after it
// Positions are screen pixels from the lower-left corner, y going up.
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/geometry2d.h"
#include "platform/ui/drag.h"
#include "platform/ui/ui.h"

namespace mobtown {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// The touches of one application run (an engine system, stepped once a frame before
// the scripts' Update).
class PointerInput : public System {
  public:
    explicit PointerInput(Engine& engine) : engine_(engine) {}
    void PhysicsStep() override;

    // The driver. Each returns false and changes nothing when the finger cannot do that:
    // a press while a finger is down (or its lifting has not been seen by a frame yet),
    // a move or a lift with no finger down.
    bool Press(Vec2 at);
    bool MoveTo(Vec2 at);
    bool Release();

    int touchCount() const { return active_ ? 1 : 0; }
    // Index 0 is the finger; any other index logs an error and reads an ended touch.
    const Touch& GetTouch(int index) const;
    const PointerData& pointer() const { return pointer_; }

  private:
    void Begin();

    Engine& engine_;
    // What the driver asked for since the last frame.
    bool down_ = false;
    bool pressPending_ = false;
    bool releasePending_ = false;
    Vec2 pressAt_, at_, releaseAt_;
    // What this frame shows.
    bool active_ = false;
    Touch touch_;
    PointerData pointer_;
    Ref<DragArea> dragging_;
};

// The static face the game reads touches through, over the running engine's PointerInput.
struct Touchscreen {
    static int touchCount();
    static Touch GetTouch(int index);
    static bool Press(float x, float y);
    static bool MoveTo(float x, float y);
    static bool Release();
};

// Every shown widget under the screen point, topmost first: of two widgets, the one later
// in hierarchy order is drawn over the other.
std::vector<UIElement*> UiRaycast(float x, float y);
std::vector<UIElement*> UiRaycast(const Engine& engine, float x, float y);

}  // namespace mobtown
