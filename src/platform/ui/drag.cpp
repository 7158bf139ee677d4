/*
 * Describes the drag events to scene data and gives their handlers the finger's record from the
 * running engine's PointerInput.
 */
#include "platform/ui/drag.h"

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/ui/touch.h"

namespace mobtown {

MOBTOWN_TYPE(DragArea)

void DragArea::Describe(Describer<DragArea>& d) {
    MOBTOWN_FIELD(d, onBeginDrag);
    MOBTOWN_FIELD(d, onDrag);
    MOBTOWN_FIELD(d, onEndDrag);
}

// The reference is to the live record, which later frames overwrite; copy it to keep a frame's
// values.
const PointerData& DragArea::Current() {
    return Engine::Current().GetSystem<PointerInput>().pointer();
}

}  // namespace mobtown
