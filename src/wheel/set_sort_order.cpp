/*
 * Copies the configured order to the sprite renderer on its own object when it wakes; without a
 * renderer nothing happens.
 */
#include "wheel/set_sort_order.h"

#include "platform/core/describe.h"
#include "platform/ui/sprite_renderer.h"

namespace mobtown {

MOBTOWN_TYPE(SetSortOrder)

void SetSortOrder::Describe(Describer<SetSortOrder>& d) {
    MOBTOWN_FIELD(d, layerID);
}

void SetSortOrder::Awake() {
    if (auto* renderer = gameObject()->GetComponent<SpriteRenderer>())
        renderer->sortingOrder = layerID;
}

}  // namespace mobtown
