#pragma once
// Where a recording may go: a new file in a folder that exists, or a regular file of the
// player's own. Never a link (the file it names may be anything), a device, a pipe or a
// folder, and never one of the data folder's own files (the save store's), under any of
// their names.
#include <string>

namespace mobtown {

// Why `path` cannot take a recording, or empty when it can.
std::string RecordPathProblem(const std::string& path, const std::string& dataDir);

}  // namespace mobtown
