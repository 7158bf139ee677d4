#pragma once
// A scenario session of the game's own scenes in a data folder of its own, for tests that
// drive the game line by line as a scenario would and look at it between the lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/runner/scenario_session.h"

namespace mobtown {

class ScenarioSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string dir =
            (std::filesystem::temp_directory_path() / "mobtown-session-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        dir_ = dir;
        session_.emplace(RunOptions{}, dir_.string());
    }
    void TearDown() override {
        session_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Runs one scenario line; the test fails on a line that does not go through.
    void Line(const std::string& text) {
        Words words;
        PreparedLine prepared;
        std::string error;
        ASSERT_TRUE(SplitWords(text, words, error) && PrepareLine(words, prepared, error)) << error;
        const Outcome outcome = session_->Run(prepared);
        ASSERT_EQ(outcome.status, Status::Ok) << text << ": " << outcome.message;
    }

    std::filesystem::path dir_;
    std::optional<Session> session_;
};

}  // namespace mobtown
