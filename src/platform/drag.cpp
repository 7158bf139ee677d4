/*
 * Gives scene data access to the three drag events and hands handlers the pointer state held by
 * the engine's PointerInput system.
 */
#include "platform/drag.h"

#include "platform/engine.h"
#include "platform/touch.h"

namespace mobtown {

MOBTOWN_REGISTER(DragArea)

void DragArea::Describe(Describer<DragArea>& d) {
    d.Field("onBeginDrag", &DragArea::onBeginDrag);
    d.Field("onDrag", &DragArea::onDrag);
    d.Field("onEndDrag", &DragArea::onEndDrag);
}

const PointerData& DragArea::Current() {
    return Engine::Current().GetSystem<PointerInput>().pointer();
}

}  // namespace mobtown
