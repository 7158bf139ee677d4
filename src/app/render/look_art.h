#pragma once
// What a look names, read for drawing: its tint as a colour and which of its models an
// object shows.
#include <string_view>

#include "app/render/painter.h"
#include "platform/ui/look.h"

namespace mobtown {

// "#RRGGBB" or "#RRGGBBAA"; white (no change) for anything else.
Color TintOf(std::string_view tint);
// The `pick`th of the look's art names (counted round), empty when it names none.
std::string_view ModelOf(const Look& look, int pick);
// The look's art over the box, its own tint times `tint`; false when nothing was drawn.
bool DrawLookArt(Painter& painter, const Look& look, int pick, float x, float y, float w, float h,
                 Color tint = kWhite, float turn = 0, float border = 0);

}  // namespace mobtown
