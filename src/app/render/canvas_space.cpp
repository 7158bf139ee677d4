#include "app/render/canvas_space.h"

namespace mobtown {

CanvasSpace CanvasSpace::Of(const GameObject& object, int width, int height) {
    const Canvas* outermost = nullptr;
    for (const GameObject* at = &object; at; at = at->parent())
        if (const Canvas* canvas = at->GetComponent<Canvas>()) outermost = canvas;
    // A canvas that names no usable size is laid out on the default screen.
    if (!outermost || !(outermost->referenceWidth > 0) || !(outermost->referenceHeight > 0))
        return CanvasSpace(width, height);
    return CanvasSpace(width, height, outermost->referenceWidth, outermost->referenceHeight);
}

}  // namespace mobtown
