// The menu shell's operations that no play-through reaches the way a player does: the
// saved-key test, quitting, a link the opener refuses, and a control index outside the
// table.
#include "menu/main_menu.h"

#include <gtest/gtest.h>

#include "menu_scene_fixture.h"
#include "platform/kits/vehicle.h"

namespace mobtown {
namespace {

// The ASSERT inside StartMenu only leaves StartMenu, so SetUp wraps the call to stop as well.
// googletest then skips the test body, which would otherwise use a null `menu`.
class MainMenuTest : public MenuSceneTest {
  protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMenu());
    }
};

TEST_F(MainMenuTest, CheckPrefsIsTrueForAKeyNeverWrittenOrHoldingZero) {
    EXPECT_TRUE(menu->CheckPrefs("NeverWritten"));
    run.prefs.SetInt("Zero", 0);
    EXPECT_TRUE(menu->CheckPrefs("Zero"));
    run.prefs.SetInt("One", 1);
    EXPECT_FALSE(menu->CheckPrefs("One"));
    // A negative value tells "is zero" apart from "is not positive": -1 must answer false just as
    // 1 does.
    run.prefs.SetInt("Minus", -1);
    EXPECT_FALSE(menu->CheckPrefs("Minus"));
}

TEST_F(MainMenuTest, QuitAsksTheApplicationToClose) {
    EXPECT_FALSE(engine_->quitRequested);
    menu->QuitGame();
    EXPECT_TRUE(engine_->quitRequested);
}

TEST_F(MainMenuTest, OnlyWebAddressesAreOpened) {
    menu->OpenLink("https://mobtown.example.com/privacy");
    EXPECT_TRUE(run.log.Contains("Open URL: https://mobtown.example.com/privacy"));
    EXPECT_FALSE(run.log.Contains("Open URL refused"));
    for (const char* link : {"file:///etc/passwd", "--help", "javascript:alert(1)", ""}) {
        SCOPED_TRACE(link);
        // Without clearing, the refusal logged for the previous link would satisfy the check for
        // this one.
        run.log.Clear();
        menu->OpenLink(link);
        EXPECT_TRUE(run.log.Contains("Open URL refused"));
    }
}

TEST_F(MainMenuTest, AControlIndexOutsideTheTableLeavesTheKitAlone) {
    // Index 2 sets Tilt first, so the mode has a known value to keep when index 3, just past the
    // table, is asked for. That second call still leaves each control image inactive.
    menu->ChangeControl(2);
    ASSERT_EQ(engine_->state<MobileControl>().Mode(), MobileControl::Tilt);
    run.log.Clear();
    menu->ChangeControl(3);
    EXPECT_EQ(engine_->state<MobileControl>().Mode(), MobileControl::Tilt);
    for (const ObjRef& image : menu->ControlChangeImages) EXPECT_FALSE(image.get()->activeSelf());
    EXPECT_TRUE(run.log.Contains("ControlChangeImages[3]"));
}

}  // namespace
}  // namespace mobtown
