#pragma once
// Tests on the real "MainMenu" scene: each starts an application run straight into the
// menu scene, on the store as the test left it, and steps frames of 1/60 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menu/main_menu.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/device/prefs_store.h"
#include "store_run_fixture.h"

namespace mobtown {

class MenuSceneTest : public StoreRunTest {
  protected:
    static constexpr int kMenuScene = 2;
    static constexpr float kFrame = 1.0f / 60;

    // A new run: the scene is built and its scripts have started.
    void StartMenu() {
        engine_.reset();
        engine_ = std::make_unique<Engine>(EngineSettings{.run = &run});
        ASSERT_TRUE(engine_->LoadSceneNow(kMenuScene)) << engine_->fatalError();
        Frames(1);
        menu = Live<MainMenu>(*engine_).get();
        ASSERT_NE(menu, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Step(kFrame);
    }
    GameObject* Find(const std::string& path) {
        GameObject* found = engine_->FindPath(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }

    MainMenu* menu = nullptr;
};

}  // namespace mobtown
