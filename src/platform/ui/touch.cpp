/*
 * Finds the widgets under a point and turns presses, moves and lifts into one touch whose phase
 * advances a step at a time. Press, MoveTo and Release only record what happened; PhysicsStep
 * consumes it, updates the touch and invokes the drag area's events. Begin picks that area with
 * UiRaycast when the press is taken up. Touchscreen forwards to the current engine's PointerInput.
 */
#include "platform/ui/touch.h"

#include <algorithm>

#include "platform/core/describe.h"

namespace mobtown {
namespace {

// Collects the hits below `object` in drawing order (parents under their children).
void CollectHits(GameObject* object, bool canvasOn, float x, float y,
                 std::vector<UIElement*>& out) {
    if (!object->activeInHierarchy()) return;
    // Switching a canvas off silences its whole subtree: nothing below, not even an enabled nested
    // canvas, sets the flag back.
    if (const Canvas* canvas = object->GetComponent<Canvas>(); canvas && !canvas->enabled())
        canvasOn = false;
    if (canvasOn)
        for (const auto& component : object->components())
            if (auto* element = dynamic_cast<UIElement*>(component.get());
                element && !element->IsDestroyed() && element->enabled() && element->HitTest(x, y))
                out.push_back(element);
    for (const auto& child : object->children()) CollectHits(child.get(), canvasOn, x, y, out);
}

}  // namespace

std::vector<UIElement*> UiRaycast(const Engine& engine, float x, float y) {
    std::vector<UIElement*> hits;
    for (GameObject* root : engine.Roots()) CollectHits(root, true, x, y, hits);
    // Drawing order becomes front to back, so the first hit is the topmost.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

std::vector<UIElement*> UiRaycast(float x, float y) {
    return UiRaycast(Engine::Current(), x, y);
}

// ---- PointerInput ----

bool PointerInput::Press(Vec2 at) {
    // There is one slot for a pending lift, so a new press is refused until PhysicsStep has
    // consumed the previous one.
    if (down_ || releasePending_) return false;
    down_ = true;
    pressPending_ = true;
    pressAt_ = at_ = at;
    return true;
}

bool PointerInput::MoveTo(Vec2 at) {
    if (!down_) return false;
    at_ = at;
    return true;
}

bool PointerInput::Release() {
    if (!down_) return false;
    down_ = false;
    releasePending_ = true;
    releaseAt_ = at_;
    return true;
}

const Touch& PointerInput::GetTouch(int index) const {
    if (index >= 0 && index < touchCount()) return touch_;
    engine_.log().Error("touch " + std::to_string(index) + " asked for with " +
                        std::to_string(touchCount()) + " on the screen");
    // Static, because the caller gets a reference that must outlive this call.
    static const Touch kNone{0, {}, {}, TouchPhase::Ended};
    return kNone;
}

void PointerInput::PhysicsStep() {
    // Ended stays readable until the next step. A quick tap thus shows Began, then Ended, then is
    // gone in the third step, where a press made meanwhile can begin.
    if (active_ && touch_.phase == TouchPhase::Ended) active_ = false;
    if (!active_) {
        // A lift seen in the same frame as its press shows in the frame after.
        if (pressPending_) Begin();
        return;
    }
    const Vec2 to = releasePending_ ? releaseAt_ : at_;
    const Vec2 delta = to - touch_.position;
    const bool moved = !(delta == Vec2{});
    touch_.position = to;
    touch_.deltaPosition = delta;
    // Ended wins over Moved, yet a lift that also moved still invokes onDrag before onEndDrag.
    touch_.phase = releasePending_ ? TouchPhase::Ended
                   : moved         ? TouchPhase::Moved
                                   : TouchPhase::Stationary;
    releasePending_ = false;
    pointer_.position = to;
    pointer_.delta = delta;

    // The area hears of the drag only while it is shown; its events may hide or destroy it.
    if (moved)
        if (DragArea* area = dragging_.get(); area && area->IsShown()) area->onDrag.Invoke();
    if (touch_.phase == TouchPhase::Ended) {
        // Looked up again, since onDrag may have hidden or destroyed the area.
        if (DragArea* area = dragging_.get(); area && area->IsShown()) area->onEndDrag.Invoke();
        dragging_.reset();
    }
}

void PointerInput::Begin() {
    pressPending_ = false;
    active_ = true;
    // Starts at the press point even if the finger has moved since; that movement shows in the
    // next step's delta.
    touch_ = Touch{0, pressAt_, {}, TouchPhase::Began};
    pointer_ = PointerData{pressAt_, {}, pressAt_};
    dragging_.reset();
    // Widgets that are not drag areas are passed over, so they do not block one beneath them.
    for (UIElement* element : UiRaycast(engine_, pressAt_.x, pressAt_.y))
        if (auto* area = dynamic_cast<DragArea*>(element)) {
            dragging_ = area;
            break;
        }
    if (DragArea* area = dragging_.get()) area->onBeginDrag.Invoke();
}

// ---- Touchscreen ----

int Touchscreen::touchCount() {
    return Engine::Current().GetSystem<PointerInput>().touchCount();
}

Touch Touchscreen::GetTouch(int index) {
    return Engine::Current().GetSystem<PointerInput>().GetTouch(index);
}

bool Touchscreen::Press(float x, float y) {
    return Engine::Current().GetSystem<PointerInput>().Press({x, y});
}

bool Touchscreen::MoveTo(float x, float y) {
    return Engine::Current().GetSystem<PointerInput>().MoveTo({x, y});
}

bool Touchscreen::Release() {
    return Engine::Current().GetSystem<PointerInput>().Release();
}

}  // namespace mobtown
