#pragma once
// A small scene of the test's own with the game's city map laid under it, as the gameplay
// scene lays it: for tests of what moves through the city's streets and pavements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"

namespace mobtown {

// Builds `sceneText` into `engine`, then loads the city template in the next frame (as a
// scene's loader does) and puts it in.
inline ::testing::AssertionResult BuildInTheCity(Engine& engine, const std::string& sceneText) {
    ParseResult parsed = ParseText(sceneText, "city.json", FileKind::Scene);
    if (!parsed.blueprint)
        return ::testing::AssertionFailure() << ::testing::PrintToString(parsed.errors);
    const std::vector<std::string> errors = engine.Build(*parsed.blueprint, nullptr, true);
    if (!errors.empty()) return ::testing::AssertionFailure() << ::testing::PrintToString(errors);
    auto op = Resources::LoadAsync("Prefabs/Environment");
    engine.Step(1.0f / 60);
    if (!op->isDone || !op->blueprint) return ::testing::AssertionFailure() << op->error;
    if (!engine.Instantiate(*op->blueprint))
        return ::testing::AssertionFailure() << "the city did not go in";
    return ::testing::AssertionSuccess();
}

}  // namespace mobtown
