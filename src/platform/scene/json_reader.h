#pragma once
// A quick reader for the JSON of sound files, which scene loads spend most of their time
// on. It takes on only what it can read to the letter as the full reader does (strict
// JSON, at most kMaxDepth levels deep, no duplicate key, every number within the double
// range) and gives up on anything else, leaving the file to the full reader, which says
// what is wrong and where.
#include <cstddef>
#include <string_view>

#include "platform/core/type_info.h"

namespace mobtown {

// True with `out` the document when `text` is sound JSON nested at most `maxDepth`
// levels; false (and `out` unspecified) when the full reader must look at it.
bool ReadSoundJson(std::string_view text, size_t maxDepth, Json& out);

}  // namespace mobtown
