#pragma once
// A widget that a finger drags over: the garage camera turns while the player drags on
// its area. A press on the area begins the drag, each frame the finger moves is a drag
// step and lifting it ends the drag (see touch.h for how touches reach it).
#include "platform/physics/geometry2d.h"
#include "platform/ui/event.h"
#include "platform/ui/ui.h"

namespace mobtown {

// The finger of a drag, in screen pixels.
struct PointerData {
    Vec2 position;       // where it is now
    Vec2 delta;          // how far it moved since the previous frame
    Vec2 pressPosition;  // where it went down
};

class DragArea : public UIElement {
    MOBTOWN_COMPONENT(DragArea, UIElement)
  public:
    Event onBeginDrag;
    Event onDrag;
    Event onEndDrag;

    // The finger of the drag in progress (the last drag's once it ended), for the
    // operations that the drag events call.
    static const PointerData& Current();
};

}  // namespace mobtown
