#include "app/render/pointer_target.h"

#include "app/render/canvas_space.h"

namespace mobtown {
namespace {

// The last hit in drawing order is on top: later in the hierarchy, drawn later.
void Collect(GameObject& object, Vec2 pixel, int width, int height, PointerTarget& top) {
    if (!object.activeInHierarchy()) return;
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && !canvas->enabled()) return;
    for (const auto& component : object.components())
        if (auto* widget = dynamic_cast<UIElement*>(component.get());
            widget && !widget->IsDestroyed() && widget->enabled()) {
            const Vec2 at = CanvasSpace::Of(object, width, height).ToCanvas(pixel.x, pixel.y);
            if (widget->HitTest(at.x, at.y)) top = {widget, at};
        }
    for (size_t i = 0; i < object.children().size(); ++i)
        Collect(*object.children()[i], pixel, width, height, top);
}

}  // namespace

PointerTarget WidgetUnder(const Engine& engine, Vec2 pixel, int width, int height) {
    PointerTarget top;
    engine.ForEachRoot([&](GameObject* root) { Collect(*root, pixel, width, height, top); });
    return top;
}

Button* ButtonUnder(const Engine& engine, Vec2 pixel, int width, int height) {
    const PointerTarget top = WidgetUnder(engine, pixel, width, height);
    // A badge sits on its button as a child: the tap goes to the button below it.
    for (GameObject* object = top.widget ? top.widget->gameObject() : nullptr; object;
         object = object->parent())
        if (Button* button = object->GetComponent<Button>())
            return button->CanClick() && button->HitTest(top.at.x, top.at.y) ? button : nullptr;
    return nullptr;
}

}  // namespace mobtown
