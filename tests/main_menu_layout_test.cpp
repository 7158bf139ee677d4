// The buttons of the real "MainMenu" scene as a person meets them on a 1280x720 screen:
// on every screen of the menu each button shown lies on the screen, big enough for a
// finger, says what it does, and overlaps no other button shown with it nor a banner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/vehicle_selection_n.h"
#include "menu_scene_fixture.h"
#include "platform/ui/ui.h"
#include "screen_layout.h"

namespace mobtown {
namespace {

// The banner slots the menu fills: the two top banners stay all the time, the rectangle
// at the bottom left comes with the settings and the loading panel.
const Rect kTopBanners[] = {BannerRect(BannerSlot::TopLeft), BannerRect(BannerSlot::TopRight)};
const Rect kRectangleBanner = BannerRect(BannerSlot::BottomLeft);

class MainMenuLayoutTest : public MenuSceneTest {
  protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMenu());
    }

    // Checks the buttons shown now; `screen` names the state in failure messages.
    void CheckScreen(const std::string& screen, bool rectangleBanner = false) {
        SCOPED_TRACE(screen);
        std::vector<Button*> shown;
        engine_->ForEachObject([&](GameObject* object) {
            if (Button* button = object->GetComponent<Button>(); button && button->IsShown())
                shown.push_back(button);
        });
        EXPECT_FALSE(shown.empty());
        for (Button* button : shown) {
            const std::string path = button->gameObject()->Path();
            EXPECT_TRUE(Inside(button->rect, kScreen)) << path << " lies off the screen";
            EXPECT_GE(button->rect.width, kFingertip) << path << " is too narrow for a finger";
            EXPECT_GE(button->rect.height, kFingertip) << path << " is too low for a finger";
            const Text* label = nullptr;
            for (const auto& child : button->gameObject()->children())
                if (const Text* text = child->GetComponent<Text>(); text && child->activeSelf())
                    label = label ? label : text;
            ASSERT_NE(label, nullptr) << path << " has no label";
            EXPECT_FALSE(label->text.empty()) << path << " has an empty label";
            EXPECT_TRUE(Inside(label->rect, button->rect)) << path << "'s label leaves it";
            // Ad badges show when the remote switches turn their ads on, which they are not
            // here: checked whether shown or not.
            for (const auto& child : button->gameObject()->children()) {
                const Image* badge = child->GetComponent<Image>();
                if (badge && child->name() == "AdMarker") {
                    EXPECT_FALSE(Overlap(badge->rect, label->rect))
                        << path << "'s ad badge covers its label";
                }
            }
            for (const Rect& banner : kTopBanners)
                EXPECT_FALSE(Overlap(button->rect, banner)) << path << " lies under a top banner";
            if (rectangleBanner) {
                EXPECT_FALSE(Overlap(button->rect, kRectangleBanner))
                    << path << " lies under the rectangle banner";
            }
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(Overlap(shown[i]->rect, shown[j]->rect))
                    << shown[i]->gameObject()->Path() << " overlaps "
                    << shown[j]->gameObject()->Path();
    }
};

TEST_F(MainMenuLayoutTest, EveryScreenHasTappableLabelledButtonsThatDoNotOverlap) {
    CheckScreen("privacy notice");
    menu->PrivecyPanelFn();
    Frames(40);
    CheckScreen("profile, name tab");
    menu->HasName();
    CheckScreen("profile, name tab with the gender choices");
    for (int tab = 1; tab < menu->ProfilePanels.Count(); ++tab) {
        menu->ChangeProfileBtons(tab);
        CheckScreen("profile tab " + std::to_string(tab));
    }
    menu->ProfilePrefsSetFn();
    CheckScreen("fortune wheel");
    menu->WheelBack();
    CheckScreen("main menu");
    menu->OpenNextPanel(Find("/All/Canvas/SettingsPanel"));
    for (int tab = 0; tab < menu->SettingPanels.Count(); ++tab) {
        menu->ChangeSettingBtons(tab);
        CheckScreen("settings tab " + std::to_string(tab), true);
    }
    menu->OpenNextPanel(Find("/All/Canvas/LevelPanel"));
    CheckScreen("level list");
    menu->OpenNextPanel(Find("/All/Canvas/GaragePanel"));
    CheckScreen("garage");
    Find("/All/Canvas/GaragePanel/Garage")->GetComponent<VehicleSelectionN>()->Right();
    CheckScreen("garage, a vehicle for sale");
}

}  // namespace
}  // namespace mobtown
