#pragma once
// A quick reader that takes a sound scene or template file straight to its blueprint,
// without first making the whole document and then taking it apart: only the fields of
// each component become a document. It takes on only files the full path would accept as
// they are (sound JSON in the shape scene_file.h gives, every component type known and
// placeable, no two siblings of one name) and gives up on anything else, leaving the file
// to the full path, which says what is wrong and where.
#include <string_view>

#include "platform/scene/scene_file.h"

namespace mobtown {

// True with `out` the file's blueprint (all but its `file`) and `kind` what the file holds;
// false (and both unspecified) when the full path must read the file.
bool ReadSoundBlueprint(std::string_view text, FileKind& kind, Blueprint& out);

}  // namespace mobtown
