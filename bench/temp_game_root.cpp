/*
 * Builds a scratch folder on disk that an engine can open as its game root. The constructor makes
 * the folder, its scenes directory and an empty build list, and ok() is true only when those steps
 * succeeded. AddScene then writes a scene file and rewrites the whole list from scenes_.
 */
#include "temp_game_root.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace mobtown::bench {
namespace {

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Checked after the close, so a failed flush counts as well.
    return static_cast<bool>(out);
}

}  // namespace

TempGameRoot::TempGameRoot() {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "mobtown-bench-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern must be writable and is copied to path_
    // only afterwards.
    if (ec || ::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    ok_ = std::filesystem::create_directory(path_ + "/scenes", ec) && WriteBuildList();
}

TempGameRoot::~TempGameRoot() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool TempGameRoot::AddScene(const std::string& name, const std::string& file,
                            const std::string& text) {
    if (!ok_ || !WriteFile(path_ + "/scenes/" + file, text)) return false;
    scenes_.emplace_back(name, file);
    return WriteBuildList();
}

bool TempGameRoot::WriteBuildList() {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, file] : scenes_) list.push_back({{"name", name}, {"file", file}});
    return WriteFile(path_ + "/scenes/build.json", nlohmann::json{{"scenes", list}}.dump());
}

}  // namespace mobtown::bench
