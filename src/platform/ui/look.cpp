/*
 * Registers the look's drawing settings with the describer under their own names; no value is
 * computed or checked here.
 */
#include "platform/ui/look.h"

#include "platform/core/describe.h"

namespace mobtown {

MOBTOWN_TYPE(Look)

void Look::Describe(Describer<Look>& d) {
    MOBTOWN_FIELD(d, art);
    MOBTOWN_FIELD(d, icon);
    MOBTOWN_FIELD(d, label);
    MOBTOWN_FIELD(d, tint);
    MOBTOWN_FIELD(d, border);
    MOBTOWN_FIELD(d, follows);
    MOBTOWN_FIELD(d, figure);
    MOBTOWN_FIELD(d, flat);
    MOBTOWN_FIELD(d, size);
    MOBTOWN_FIELD(d, pulse);
    MOBTOWN_FIELD(d, rays);
}

}  // namespace mobtown
