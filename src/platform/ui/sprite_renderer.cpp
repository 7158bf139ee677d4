/*
 * Describes the picture's image name, drawing order and size to the type system, each under its
 * member's name.
 */
#include "platform/ui/sprite_renderer.h"

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(SpriteRenderer)

void SpriteRenderer::Describe(Describer<SpriteRenderer>& d) {
    MOBTOWN_FIELD(d, sprite);
    MOBTOWN_FIELD(d, sortingOrder);
    MOBTOWN_FIELD(d, width);
    MOBTOWN_FIELD(d, height);
}

}  // namespace mobtown
