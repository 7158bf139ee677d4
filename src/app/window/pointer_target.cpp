#include "app/window/pointer_target.h"

#include "platform/ui/touch.h"

namespace mobtown {

UIElement* WidgetUnder(const Engine& engine, Vec2 at) {
    const std::vector<UIElement*> hits = UiRaycast(engine, at.x, at.y);
    return hits.empty() ? nullptr : hits.front();
}

Button* ButtonUnder(const Engine& engine, Vec2 at) {
    UIElement* top = WidgetUnder(engine, at);
    // A badge sits on its button as a child: the tap goes to the button below it.
    for (GameObject* object = top ? top->gameObject() : nullptr; object; object = object->parent())
        if (Button* button = object->GetComponent<Button>())
            return button->CanClick() && button->HitTest(at.x, at.y) ? button : nullptr;
    return nullptr;
}

}  // namespace mobtown
