#pragma once
// A generated city scene for the loading benchmarks: districts of 9 blocks of 10 lots, 100
// objects three levels deep each, whose components carry fields of every kind and
// references across the file.
#include <string>

#include "platform/core/engine.h"

namespace mobtown::bench {

inline constexpr const char* kCitySceneName = "Bench City";
constexpr int CityObjects(int districtCount) {
    return districtCount * 100;
}

// The scene file, indented as scene files kept in the repository are written, or on one
// line (100,000 objects indented would pass the limit of a file's size).
std::string GenerateCity(int districtCount, bool indented = true);

// The scene came up whole: every object, every reference resolved, scripts awake. When not,
// `why` says what is missing.
bool LoadedWhole(Engine& engine, int districtCount, std::string& why);

}  // namespace mobtown::bench
