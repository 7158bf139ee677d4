#pragma once
// The folder the game keeps its files in (the save store's prefs.json and its backup).
#include <functional>
#include <optional>
#include <string>

namespace mobtown {

// Reads one environment variable; null when it is not set.
using EnvReader = std::function<const char*(const char* name)>;

// A chosen data folder, or the reason there is none (then `path` is empty).
struct DataDirResult {
    std::string path;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Picks the folder: the --data-dir value when given, else $MOBTOWN_DATA_DIR, else
// $XDG_DATA_HOME/mobtown, else $HOME/.local/share/mobtown. An empty variable counts as
// unset, and so does a relative XDG_DATA_HOME (the XDG rules say to ignore it).
DataDirResult ChooseDataDir(const std::optional<std::string>& flagValue, const EnvReader& env);

// Creates the folder with its parents when missing and checks that files can be made in
// it. Returns the problem, or an empty text when the folder is ready.
std::string PrepareDataDir(const std::string& path);

// ChooseDataDir on the process environment, then PrepareDataDir.
DataDirResult ResolveDataDir(const std::optional<std::string>& flagValue);

}  // namespace mobtown
