#include "platform/ui/drag.h"

#include "platform/core/engine.h"
#include "platform/ui/touch.h"

namespace mobtown {

MOBTOWN_TYPE(DragArea)

void DragArea::Describe(Describer<DragArea>& d) {
    d.Field("onBeginDrag", &DragArea::onBeginDrag);
    d.Field("onDrag", &DragArea::onDrag);
    d.Field("onEndDrag", &DragArea::onEndDrag);
}

const PointerData& DragArea::Current() {
    return Engine::Current().GetSystem<PointerInput>().pointer();
}

}  // namespace mobtown
