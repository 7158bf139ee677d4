#pragma once
// A test that holds one application run at a time on a run of its own (log, clock, random
// source, save store), fresh for each test; its engine is ended when it finishes.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"

namespace mobtown {

class StoreRunTest : public ::testing::Test {
  protected:
    void TearDown() override { engine_.reset(); }

    RunState run;
    std::unique_ptr<Engine> engine_;
};

}  // namespace mobtown
