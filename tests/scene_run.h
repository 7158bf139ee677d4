#pragma once
// A fresh application run on a small fixture scene, stepped in frames of 1/64 s (they add
// up exactly, so "the first frame at or after t" is precise). The run (log, clock, random
// source, save store) is the test's: each test starts it fresh, and every engine the test
// builds plays in it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"

namespace mobtown {

class SceneRun : public ::testing::Test {
  public:
    static constexpr float kFrame = 1.0f / 64;

    // The text of a file below tests/fixtures/.
    static std::string Fixture(const std::string& relative) {
        std::string path = std::string(MOBTOWN_ROOT) + "/tests/fixtures/" + relative;
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }

  protected:
    void TearDown() override { engine_.reset(); }

    // Builds the scene text into a new run (the store keeps what the test put there).
    void LoadText(const std::string& text) {
        engine_.reset();  // one run at a time
        engine_ = std::make_unique<Engine>(EngineSettings{"/nonexistent", &run});
        ParseResult parsed = ParseText(text, "fixture.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
        std::vector<std::string> errors = engine_->Build(*parsed.blueprint, nullptr, true);
        ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Step(kFrame);
    }
    // Frames until `s` seconds of scaled time have passed.
    void Seconds(double s) {
        const double end = engine_->time + s;
        while (engine_->time < end - 1e-9) engine_->Step(kFrame);
    }
    GameObject* Object(const std::string& path) {
        GameObject* o = engine_->FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    Engine& engine() { return *engine_; }

    RunState run;

  private:
    std::unique_ptr<Engine> engine_;
};

}  // namespace mobtown
