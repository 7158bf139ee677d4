#pragma once
// A test that holds one application run at a time and uses the real save store: each
// test starts with an empty log and store, and its run is ended and the store emptied
// when it finishes.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/prefs_store.h"

namespace mobtown {

class StoreRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::Clear();
        PrefsStore::Discard();
    }
    void TearDown() override {
        engine_.reset();
        PrefsStore::Discard();
    }

    std::unique_ptr<Engine> engine_;
};

}  // namespace mobtown
