// The garage on a small fixture (tests/fixtures/garage/garage.json): ownership, prices and
// buttons, browsing with wrap-around, buying, rewarded and owed vehicles, and the garage
// camera and effects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ads/reward_grants.h"
#include "core/game_state.h"
#include "core/saved_keys.h"
#include "menu/arrows.h"
#include "menu/camera_motion_control.h"
#include "menu/mouse_orbit_script.h"
#include "menu/rotateobject.h"
#include "menu/vehicle_selection_n.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/device/prefs_store.h"
#include "platform/ui/touch.h"
#include "scene_run.h"

namespace mobtown {
namespace {

// Every test calls Load, which builds the scene with the garage closed, and then Open, which
// switches it on and runs a frame. What must exist before opening, such as coins or an owed
// vehicle, goes into run.prefs first. ExpectOnShow then checks everything that depends on the
// vehicle on show.
class GarageTest : public SceneRun {
  protected:
    // Builds the menu with the garage closed; Open() enters it.
    void Load() {
        ASSERT_NO_FATAL_FAILURE(LoadText(Fixture("garage/garage.json")));
        // The component is fetched while the garage is still switched off, so tests can set state
        // between Load and Open. The frame that follows shows that a closed garage does nothing.
        garage = Object("/Garage")->GetComponent<VehicleSelectionN>();
        Frames(1);
    }
    void Open() {
        Object("/Garage")->SetActive(true);
        // Switching the garage on runs its opening steps, and the frame after it lets the
        // per-frame work, such as the coin label, catch up.
        Frames(1);
    }
    bool Active(const std::string& path) { return Object("/Garage/" + path)->activeSelf(); }
    std::string Text(const std::string& path) {
        // The type needs its namespace here because this method, also called Text, hides it inside
        // the class.
        return Object("/Garage/" + path)->GetComponent<mobtown::Text>()->text;
    }
    // Which display models and stats panels show.
    std::vector<std::string> Shown() {
        std::vector<std::string> on;
        // All vehicles are listed before all specs, and ExpectOnShow compares with a list in the
        // same order. A model shown without its panel, or a second model left on, makes the lists
        // differ.
        for (const char* group : {"Vehicles/Vehicle", "Specs/Spec"})
            for (int i = 0; i < 3; ++i)
                if (Active(group + std::to_string(i))) on.push_back(group + std::to_string(i));
        return on;
    }
    // The fallback of 0 makes an absent key count as not owned; only a stored 1 means ownership.
    bool Owned(int i) { return run.prefs.GetInt(keys::Vehicle(i), 0) == 1; }
    void ExpectOnShow(int i, bool owned) {
        SCOPED_TRACE("vehicle " + std::to_string(i));
        EXPECT_EQ(GameOf(engine())._index, i);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"Vehicles/Vehicle" + std::to_string(i),
                                                     "Specs/Spec" + std::to_string(i)}));
        EXPECT_EQ(Active("SelectButton"), owned);
        EXPECT_EQ(Active("BuyButton"), !owned);
        EXPECT_EQ(Active("WatchAdButton"), !owned);
        // An owned vehicle shows a price of 0; the others show their entry from the garage's price
        // list.
        EXPECT_EQ(Text("Price"), owned ? "0" : std::to_string(garage->VehiclePrice[i]));
    }

    VehicleSelectionN* garage = nullptr;
};

TEST_F(GarageTest, AFreshGarageOwnsTheFirstVehicleAndShowsItOnTheSpot) {
    ASSERT_NO_FATAL_FAILURE(Load());
    // Index 2 would put the third vehicle on show if opening kept it, so the check on vehicle 0
    // proves that opening starts again at the first.
    GameOf(engine())._index = 2;  // left from an earlier visit
    EXPECT_FALSE(run.prefs.HasKey(keys::Vehicle(0))) << "nothing before the garage opens";
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(run.prefs.GetInt(keys::Vehicle(0), 0), 1);
    ExpectOnShow(0, true);
    EXPECT_EQ(Text("Coins"), "0");
    GameObject* car = Object("/Garage/Vehicles/Vehicle0");
    GameObject* spot = Object("/Garage/CarStartPos");
    EXPECT_EQ(car->position(), spot->position());
    EXPECT_TRUE(SameRotation(car->rotation(), spot->rotation(), 1e-5f));
    EXPECT_EQ(engine().sleepTimeout, -1);
    EXPECT_EQ(Live<VehicleSelectionN>(engine()).get(), garage);
}

TEST_F(GarageTest, BrowsingWrapsAroundBothEnds) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Open());
    // With three vehicles the steps run 0, 2, 1, 2, 0, so each end is crossed once, and the last
    // step returns to the only owned vehicle.
    garage->Left();
    ExpectOnShow(2, false);
    garage->Left();
    ExpectOnShow(1, false);
    garage->Right();
    ExpectOnShow(2, false);
    garage->Right();
    ExpectOnShow(0, true);
}

TEST_F(GarageTest, BuyingTakesExactlyThePriceOrShowsTheShortPanel) {
    struct Case {
        const char* name;
        int coins;
        bool ownedBefore;
        int coinsAfter;
        bool owned;
        const char* panel;  // shown for 1.5 s; none when empty
    };
    // Vehicle 1 costs 2500. The first two rows sit on either side of that limit, and 9000 leaves
    // 6500. Buying an owned vehicle again must cost nothing and open no panel.
    for (const Case& c : {Case{"exactly the price", 2500, false, 0, true, "Panels/Unlocked"},
                          Case{"one coin short", 2499, false, 2499, false, "Panels/NotEnoughCoins"},
                          Case{"plenty", 9000, false, 6500, true, "Panels/Unlocked"},
                          Case{"already owned", 9000, true, 9000, true, ""}}) {
        SCOPED_TRACE(c.name);
        // The store outlives each case, so without this the vehicle bought in the first row would
        // already be owned in the second.
        run.prefs.Discard();
        run.prefs.SetInt(keys::TotalCash, c.coins);
        if (c.ownedBefore) run.prefs.SetInt(keys::Vehicle(1), 1);
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Open());
        garage->Right();
        garage->Buy();
        // The fallback of -1 keeps a missing balance apart from the real balance of 0 left after
        // paying the exact price.
        EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), c.coinsAfter);
        EXPECT_EQ(Owned(1), c.owned);
        ExpectOnShow(1, c.owned);
        Frames(1);
        EXPECT_EQ(Text("Coins"), std::to_string(c.coinsAfter));
        const std::string panel = c.panel;
        EXPECT_EQ(Active("Panels/Unlocked"), panel == "Panels/Unlocked");
        EXPECT_EQ(Active("Panels/NotEnoughCoins"), panel == "Panels/NotEnoughCoins");
        // One frame has already run since the purchase, so this stops one frame short of 1.5 s.
        // The two frames after the check then carry it one frame past the limit.
        Seconds(1.5 - 2 * kFrame);
        if (!panel.empty()) {
            EXPECT_TRUE(Active(panel)) << "still up just before 1.5 s";
        }
        Seconds(2 * kFrame);
        EXPECT_FALSE(Active("Panels/Unlocked"));
        EXPECT_FALSE(Active("Panels/NotEnoughCoins"));
    }
}

TEST_F(GarageTest, ARewardedUnlockGoesToTheVehicleOnShowWhenItArrives) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Open());
    garage->Right();  // the ad is asked for on vehicle 1...
    garage->Right();  // ...and pays out while vehicle 2 is on show
    // The grant carries no vehicle number, so the live garage unlocks whatever it is showing now.
    // That is why vehicle 1 stays locked.
    EXPECT_TRUE(RewardGrants::Run(engine(), reward_kind::UnlockVehicle));
    EXPECT_FALSE(Owned(1));
    EXPECT_TRUE(Owned(2));
    ExpectOnShow(2, true);
    EXPECT_TRUE(Active("Panels/Unlocked"));
    Seconds(1.5);
    EXPECT_FALSE(Active("Panels/Unlocked"));
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), -1) << "no coins change hands";
}

TEST_F(GarageTest, TheOwedRewardVehicleIsHandedOverWhenTheGarageOpens) {
    run.prefs.SetInt(keys::Complete_2_Reward, 1);
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_FALSE(Owned(2));
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(Owned(2));
    // The flag goes from 1 to 0 at the hand-over, which marks the vehicle as no longer owed.
    EXPECT_EQ(run.prefs.GetInt(keys::Complete_2_Reward, -1), 0);
    EXPECT_TRUE(Active("Panels/Unlocked"));
    ExpectOnShow(0, true);
    Seconds(1.5);
    EXPECT_FALSE(Active("Panels/Unlocked"));
    // The hand-over leaves vehicle 0 on show, so one step left wraps round to vehicle 2, now
    // owned.
    garage->Left();
    ExpectOnShow(2, true);
}

TEST_F(GarageTest, CoinsGrantedElsewhereShowInTheNextFrame) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Open());
    // The balance is written straight to the store, with no call to the garage, so the label can
    // only be right if the garage reads the store again.
    run.prefs.SetInt(keys::TotalCash, 100);
    Frames(1);
    EXPECT_EQ(Text("Coins"), "100");
}

// ---- camera and effects ----

TEST_F(GarageTest, DraggingUpLowersTheCameraDownToItsLimit) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Open());
    auto* camera = Object("/Garage/Camera")->GetComponent<CameraMotionControl>();
    const Vec3 spot = Object("/Garage/CarStartPos")->position();
    // At rest it stands `distance` in front of the target, looking back at it.
    Vec3 at = Object("/Garage/Camera")->position();
    EXPECT_NEAR(at.x - spot.x, 0, 1e-4);
    EXPECT_NEAR(at.z - spot.z, 5, 1e-4);
    // The camera stands 5 units along z from the spot, and a yaw of 180 turns it back to face the
    // target.
    EXPECT_NEAR(Object("/Garage/Camera")->eulerAngles().y, 180, 1e-3);

    ASSERT_TRUE(Touchscreen::Press(640, 300));
    Frames(1);
    ASSERT_TRUE(Touchscreen::MoveTo(650, 310));  // right and up
    Frames(1);
    EXPECT_TRUE(camera->isDrag);
    // Ten pixels times a factor of 10 times the frame time. The vertical value has the opposite
    // sign, so an upward drag makes currentY negative.
    EXPECT_NEAR(camera->currentX, 10 * 10 * kFrame, 1e-4);
    EXPECT_NEAR(camera->currentY, -10 * 10 * kFrame, 1e-4);
    EXPECT_LT(Object("/Garage/Camera")->position().y, spot.y) << "up lowers the camera";
    // These 28 further moves of 10 pixels push currentY well past its limit. The exact comparison
    // with -30 then shows that it is clamped there.
    for (int y = 320; y < 600; y += 10) {
        ASSERT_TRUE(Touchscreen::MoveTo(650, static_cast<float>(y)));
        Frames(1);
    }
    EXPECT_EQ(camera->currentY, -30);
    ASSERT_TRUE(Touchscreen::Release());
    Frames(1);
    EXPECT_FALSE(camera->isDrag);
}

TEST_F(GarageTest, ACameraWithoutTargetOrOffTheDragAreaStaysPut) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Open());
    auto* camera = Object("/Garage/Camera")->GetComponent<CameraMotionControl>();
    // A finger that starts below the drag area turns nothing.
    ASSERT_TRUE(Touchscreen::Press(640, 50));
    Frames(1);
    ASSERT_TRUE(Touchscreen::MoveTo(700, 120));
    Frames(1);
    EXPECT_EQ(camera->currentX, 0);
    ASSERT_TRUE(Touchscreen::Release());
    Frames(1);

    camera->target.reset();
    const Vec3 before = Object("/Garage/Camera")->position();
    // With a target, this value would swing the camera round to another side, so an unchanged
    // position shows that the move is skipped when the target is empty.
    camera->currentX = 90;
    Frames(2);
    EXPECT_EQ(Object("/Garage/Camera")->position(), before);
}

TEST_F(GarageTest, ArrowsShowOneImageAtATimeEverySixTenths) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Open());
    // Gives one letter per visible image, so a length of 1 means exactly one is on; both would
    // give LR and none an empty string.
    const auto shown = [&] {
        return std::string(Active("Arrows/Left") ? "L" : "") + (Active("Arrows/Right") ? "R" : "");
    };
    std::string seen;
    for (int i = 0; i < 64 * 3; ++i) {
        ASSERT_EQ(shown().size(), 1u) << "frame " << i;
        // A letter is added only when the image changes. Five letters mean four switches, at about
        // 0.6, 1.2, 1.8 and 2.4 s.
        if (seen.empty() || seen.back() != shown()[0]) seen += shown();
        Frames(1);
    }
    EXPECT_EQ(seen, "LRLRL") << "a switch every 0.6 s";
    // Closing and opening the garage starts the blinking again.
    Object("/Garage")->SetActive(false);
    Object("/Garage")->SetActive(true);
    const std::string at = shown();
    // 0.65 s covers the switch at 0.6 s but not the next one at 1.2 s, so the other image must now
    // show.
    Seconds(0.65);
    EXPECT_NE(shown(), at);
}

TEST_F(GarageTest, DisplayObjectsTurnSteadilyAndTheIdleCameraCircles) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Open());
    GameObject* table = Object("/Garage/CarStartPos/Turntable");
    const float start = table->localEulerAngles.y;
    Frames(32);
    // Adding 360 before the remainder keeps the result positive when the angle wraps: from 355 to
    // 5 gives -350, then 10. The table turns 20 degrees per second.
    float turned = std::fmod(table->localEulerAngles.y - start + 360, 360);
    EXPECT_NEAR(turned, 20 * 32 * kFrame, 1e-2);

    auto* orbit = Object("/Garage/IdleCamera")->GetComponent<MouseOrbitScript>();
    EXPECT_NEAR(orbit->y, 10, 1e-3);
    const float x = orbit->x;
    Frames(10);
    // The orbit adds 0.05 per frame and not per second, so ten frames give 0.5 whatever the frame
    // time is.
    EXPECT_NEAR(orbit->x - x, 10 * 0.05f, 1e-4) << "a fixed step each frame";
    // The camera needs time to reach its distance, so many frames pass before it is measured, and
    // a small tolerance covers what remains.
    Frames(200);
    const Vec3 spot = Object("/Garage/CarStartPos")->position();
    const Vec3 cam = Object("/Garage/IdleCamera")->position();
    EXPECT_NEAR((cam - spot).Length(), 10, 0.05) << "settled at its distance";
}

}  // namespace
}  // namespace mobtown
