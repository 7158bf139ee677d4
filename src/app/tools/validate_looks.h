#pragma once
// The look checks of `mobtown validate`: every art a look or a flat picture names is a
// drawing in resources/art/, and every tint is a colour.
#include <string>
#include <vector>

#include "platform/core/type_info.h"

namespace mobtown {

// The faults of the looks in `doc`, the scene or template read from `shownName`, against
// the art of the game root `root`: "FILE: OBJECT PATH:Look.FIELD: MESSAGE".
std::vector<std::string> CheckLooks(const std::string& root, const std::string& shownName,
                                    const Json& doc);

}  // namespace mobtown
