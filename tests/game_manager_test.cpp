// The level controller's set-up and its pause, settings and speed operations, on a small
// gameplay scene (tests/fixtures/game_manager/gangster.json) with five levels and three
// vehicles. The controller starts disabled, as the intro director enables it.
#include "level/game_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/admob_ad_manager.h"
#include "ads/call_ads.h"
#include "ads/reward_grants.h"
#include "core/game_state.h"
#include "core/saved_keys.h"
#include "level/animations_handler.h"
#include "level/move_rb_objects.h"
#include "level/player.h"
#include "menu/vehicle_selection_n.h"
#include "platform/audio/audio.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/device/prefs_store.h"
#include "platform/kits/character.h"
#include "platform/kits/minimap.h"
#include "platform/kits/traffic.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/ui.h"
#include "probe_type.h"
#include "store_run_fixture.h"

namespace mobtown {
namespace {

// Counts the value changes of the main and the settings slider pairs, bound in the
// fixture next to the controller's own handlers. The first change of a main slider comes
// from set-up applying the saved volumes; it notes how far set-up had come then.
class SliderChangeCounter : public Script {
    MOBTOWN_COMPONENT(SliderChangeCounter, Script)
  public:
    // The post-increment lets only the call that finds main at 0 take the snapshot. Setting main
    // back to 0 re-arms it, so a test must read the two pointers before such a reset.
    void Main(float) {
        if (main++ == 0) {
            GameManager* manager = Live<GameManager>(engine()).get();
            managerAtFirstChange = manager;
            carAtFirstChange = manager ? manager->AllCars.get() : nullptr;
        }
    }
    void Setting(float) { ++setting; }
    int main = 0;
    int setting = 0;
    GameManager* managerAtFirstChange = nullptr;
    // Null here has two causes: no live controller at the first change, or a controller without a
    // vehicle yet. It means the second only together with a non-null managerAtFirstChange.
    GameObject* carAtFirstChange = nullptr;
};
MOBTOWN_PROBE_TYPE(SliderChangeCounter)
void SliderChangeCounter::Describe(Describer<SliderChangeCounter>& d) {
    MOBTOWN_OP(d, Main);
    MOBTOWN_OP(d, Setting);
}

// Both Frames and Seconds step the engine by this much, so every wait in these tests is a whole
// number of frames.
constexpr float kFrame = 1.0f / 60;

// A test changes the save store or game state first, then calls LoadScene, or StartLevel for a
// running level, and then drives gm directly or through the sliders. Results are read back from
// the scene objects by path, from run.prefs and from run.log. Tests that loop over cases call
// NewRun before each one.
class GameManagerTest : public StoreRunTest {
  protected:
    // The engine holds a pointer to run, and the tests use the same run for its preferences and
    // log, so run has to outlive every engine made here.
    GameManagerTest() { engine_ = std::make_unique<Engine>(EngineSettings{"/nonexistent", &run}); }

    Engine& engine() { return *engine_; }
    // A new application run: the game state (ad switches) and live controllers start afresh,
    // while the save store keeps what the test put there.
    void NewRun() {
        // The old engine is destroyed before the next one is built; the assignment alone would
        // construct the second while the first was still alive. From here until the next
        // LoadScene, gm and director point into a scene that is gone.
        engine_.reset();
        engine_ = std::make_unique<Engine>(EngineSettings{"/nonexistent", &run});
    }

    // Builds the fixture scene; the ad switches must be set before, as the scene load
    // reads them.
    void LoadScene() {
        ParseResult parsed =
            ParseFile(std::string(MOBTOWN_ROOT) + "/tests/fixtures/game_manager/gangster.json",
                      "gangster.json", FileKind::Scene);
        // A missing blueprint stops here because the next line dereferences it. A fatal assertion
        // only leaves the function it stands in, so callers wrap this method in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
        std::vector<std::string> errors = engine().Build(*parsed.blueprint, nullptr, true);
        ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        // Every engine has its own objects, so both pointers are looked up again on each load. The
        // assertion below them lets tests use gm and director without a null check.
        gm = Get<GameManager>("/Managers/GameManager");
        director = Get<AnimationsHandler>("/Managers/Director");
        ASSERT_TRUE(gm && director);
    }
    // The scene, then the intro's hand-over: the director's level and traffic flag, and
    // the controller enabled.
    void StartLevel(int level, bool traffic = false) {
        ASSERT_NO_FATAL_FAILURE(LoadScene());
        Frames(1);
        // The director's two fields must be written before the controller is enabled, since the
        // first enable runs set-up and takes the level from there. Changing director->Lvl
        // afterwards no longer moves gm->Lvl.
        director->Lvl = level;
        director->CanSpawnTraffic = traffic;
        gm->SetEnabled(true);
    }

    GameObject* Object(const std::string& path) {
        // This is an EXPECT because GoogleTest's fatal assertions work only in functions returning
        // void. A wrong path therefore marks the test failed and still returns null, which the
        // caller must allow for.
        GameObject* found = engine().FindPath(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    template <class T>
    T* Get(const std::string& path) {
        // A missing object is reported twice, once by Object and once below as a missing
        // component. An object without a T is reported only by the second check.
        GameObject* object = Object(path);
        T* component = object ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(component, nullptr) << path;
        return component;
    }
    bool Active(const std::string& path) {
        // A path that does not exist reads as inactive but also fails the test inside Object, so
        // EXPECT_FALSE(Active(...)) cannot pass on a misspelt path.
        GameObject* object = Object(path);
        return object && object->activeSelf();
    }
    // The paths among `paths` whose objects are active.
    std::vector<std::string> ActiveOf(const std::vector<std::string>& paths) {
        // The result keeps the order of the input, so expected lists must be written in that same
        // order to compare equal. An empty result means that nothing on the list is on.
        std::vector<std::string> on;
        for (const std::string& path : paths)
            if (Active(path)) on.push_back(path);
        return on;
    }
    // Numbering starts at 0, in line with the level and vehicle indices: Numbered("/Cars/Car", 3)
    // gives Car0, Car1 and Car2.
    static std::vector<std::string> Numbered(const std::string& prefix, int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) paths.push_back(prefix + std::to_string(i));
        return paths;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine().Step(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame, since the cast alone would drop a frame whenever the
    // division lands just below a whole number. Seconds(0.9f) runs 54 frames and Seconds(0.15f)
    // runs 9.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }

    // Neither pointer owns anything: the objects belong to the engine's scene, and LoadScene fills
    // both in.
    GameManager* gm = nullptr;
    AnimationsHandler* director = nullptr;
};

// ---- scene load and enable ----

TEST_F(GameManagerTest, SceneLoadSwitchesAdBadgesByTheRemoteSwitches) {
    // The fixture holds badges 2 and 8 off and every other one on.
    const std::vector<std::string> badges = Numbered("/Canvas/Badges/Badge", 10);
    // Turns badge numbers into paths. The numbers must be given in ascending order because
    // ActiveOf reports the badges in that order; only({2, 7, 9}) gives Badge2, Badge7, Badge9.
    auto only = [&](std::vector<int> indices) {
        std::vector<std::string> paths;
        for (int i : indices) paths.push_back(badges[i]);
        return paths;
    };
    // Read down the rows, badges 0, 1, 3, 4, 5 and 6 follow the rewarded switch, 7 and 9 follow
    // decline, and 2 comes on when rewarded ads are off. AllAds off overrules both other switches,
    // so 7 and 9 go dark although decline is true. Badge 8 stays off throughout.
    struct Case {
        const char* name;
        bool allAds, rewardScene2, decline;
        std::vector<std::string> on;
    } cases[] = {
        {"everything on", true, true, true, only({0, 1, 3, 4, 5, 6, 7, 9})},
        {"rewarded off, decline on", true, false, true, only({2, 7, 9})},
        {"rewarded on, decline off", true, true, false, only({0, 1, 3, 4, 5, 6})},
        {"AllAds off", false, true, true, only({2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own engine, because the badges are switched during the scene load and
        // the switches of the previous case must not linger.
        NewRun();
        GameOf(engine()).AllAds = c.allAds;
        GameOf(engine()).reward_Scene_2 = c.rewardScene2;
        GameOf(engine()).decline = c.decline;
        ASSERT_NO_FATAL_FAILURE(LoadScene());
        EXPECT_EQ(ActiveOf(badges), c.on);
        // The controller is still disabled: no set-up ran.
        EXPECT_EQ(Live<GameManager>(engine()).get(), nullptr);
    }
}

TEST_F(GameManagerTest, FirstEnableSetsTheLevelUpAndLaterEnablesOnlyHideTheBanner) {
    ASSERT_NO_FATAL_FAILURE(LoadScene());
    Frames(1);
    auto* ads = Get<AdmobAdManager>("/AdManager");
    ASSERT_TRUE(ads);
    EXPECT_EQ(Live<GameManager>(engine()).get(), nullptr);
    // Raised by hand so that its fall to false shows the enable hiding the banner. It is raised
    // again before the second enable for the same reason.
    ads->bannerViewRectangleBottomLeftShowing = true;
    director->Lvl = 1;

    gm->SetEnabled(true);
    EXPECT_FALSE(ads->bannerViewRectangleBottomLeftShowing);
    EXPECT_EQ(Live<GameManager>(engine()).get(), gm);
    // The saved settings were applied once Manager was written and before the vehicle
    // was resolved; the level was switched on with the level resolved from the director.
    auto* counter = Get<SliderChangeCounter>("/Managers/Counter");
    EXPECT_EQ(counter->managerAtFirstChange, gm);
    EXPECT_EQ(counter->carAtFirstChange, nullptr);
    EXPECT_EQ(gm->AllCars.get(), Object("/Cars/Car0"));
    EXPECT_EQ(gm->Lvl, 1);
    EXPECT_EQ(ActiveOf(Numbered("/InsPanels/Ins", 5)), std::vector<std::string>{"/InsPanels/Ins1"});

    // What a second set-up would undo.
    gm->InsPnlOk();
    // Set-up writes the kill counter, so this marker text would be overwritten if set-up ran
    // again. Likewise, level 3 on the director would then show up as gm->Lvl 3 and an open Ins3
    // panel.
    Get<Text>("/Canvas/Kills")->text = "changed";
    director->Lvl = 3;
    ads->bannerViewRectangleBottomLeftShowing = true;
    // Switching off first makes the next line a real change from disabled to enabled.
    gm->SetEnabled(false);
    gm->SetEnabled(true);
    EXPECT_FALSE(ads->bannerViewRectangleBottomLeftShowing);
    EXPECT_FALSE(Active("/InsPanels/Ins1"));
    EXPECT_FALSE(Active("/InsPanels/Ins3"));
    EXPECT_EQ(Get<Text>("/Canvas/Kills")->text, "changed");
    EXPECT_EQ(gm->Lvl, 1);
}

// ---- set-up ----

TEST_F(GameManagerTest, SetUpSwitchesTheLevelOnAndParksTheCarAtItsStartPose) {
    // The garage's choice has to be in the game state before StartLevel, since set-up picks the
    // vehicle from it. With nothing owed in the store, index 1 leads to Car1 and Target1.
    GameOf(engine())._index = 1;
    ASSERT_NO_FATAL_FAILURE(StartLevel(2));
    EXPECT_EQ(gm->AllLevels.get(), Object("/Levels/Level2"));
    EXPECT_EQ(ActiveOf(Numbered("/Levels/Level", 5)), std::vector<std::string>{"/Levels/Level2"});
    EXPECT_EQ(ActiveOf(Numbered("/InsPanels/Ins", 5)), std::vector<std::string>{"/InsPanels/Ins2"});
    EXPECT_TRUE(Active("/Audio/CharacterBGM"));
    EXPECT_TRUE(Active("/MiniMap"));
    // Checked fatally because the next line dereferences the live player.
    ASSERT_TRUE(Live<Player>(engine()));
    EXPECT_TRUE(Live<Player>(engine()).get()->CanDetectTriggers);
    EXPECT_EQ(Get<Text>("/Canvas/Kills")->text, "0 / 5");

    // The route leads from the character to the car's route point.
    auto* route = Get<RouteDrawer>("/MiniMap/Route");
    EXPECT_TRUE(Active("/MiniMap/Route"));
    EXPECT_EQ(route->start.get(), Object("/Character"));
    EXPECT_EQ(route->destination.get(), Object("/Poses/Target1"));

    // The car stands at the level's start pose, still until its engine is started.
    GameObject* car = Object("/Cars/Car1");
    // The car is chosen by vehicle index 1 and the start pose by level index 2. As the two numbers
    // differ, using one index for both lists would fail here.
    GameObject* start = Object("/Poses/Start2");
    EXPECT_EQ(car->position(), start->position());
    EXPECT_TRUE(SameRotation(car->rotation(), start->rotation(), 1e-4f));
    EXPECT_FALSE(car->GetComponent<CarController>()->enabled());
    EXPECT_TRUE(car->GetComponent<Rigidbody>()->isKinematic);
    Frames(1);  // the physics step carries the body to the same pose
    EXPECT_EQ(car->position(), start->position());

    // The camera rig goes to the character's camera pose.
    GameObject* rig = Object("/Rig");
    EXPECT_EQ(rig->position(), Object("/Poses/CameraPose")->position());
    EXPECT_TRUE(SameRotation(rig->rotation(), Object("/Poses/CameraPose")->rotation(), 1e-4f));
}

// Complete_2_Reward decides the vehicle: 1 puts vehicle 2 above the garage's choice, while 0 or no
// key at all leaves that choice in force. The body, minimap camera and route target must then all
// follow the same index.
TEST_F(GameManagerTest, TheRewardVehicleIsDrivenWhileItIsOwed) {
    struct Case {
        const char* name;
        int garage;
        int owed;  // -1: the key is absent
        int vehicle;
    } cases[] = {
        {"no key: the garage's choice", 1, -1, 1},
        {"owed: vehicle 2 over the garage's choice", 0, 1, 2},
        {"handed over: the garage's choice", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRun();
        // NewRun keeps the save store, so it is emptied here. Otherwise the owed key of one case
        // would still be there for the next.
        run.prefs.Discard();
        // Skipping the write for -1 keeps an absent key apart from a stored 0; both must end in
        // the garage's choice, but they reach it from different stores.
        if (c.owed >= 0) run.prefs.SetInt(keys::Complete_2_Reward, c.owed);
        GameOf(engine())._index = c.garage;
        ASSERT_NO_FATAL_FAILURE(StartLevel(0));

        const std::string car = "/Cars/Car" + std::to_string(c.vehicle);
        EXPECT_EQ(gm->Index, c.vehicle);
        EXPECT_EQ(gm->AllCars.get(), Object(car));
        EXPECT_EQ(gm->PlayerCarRb.get(), Get<Rigidbody>(car));
        EXPECT_EQ(gm->CurrentPlayerCarCamera.get(),
                  Get<MinimapCamera>("/MiniMap/Cam" + std::to_string(c.vehicle)));
        // This camera is the same object for every vehicle, unlike the minimap camera above, whose
        // path carries the vehicle's number.
        EXPECT_EQ(gm->CurrentTpsPlayerCamera.get(), Get<MinimapCamera>("/MiniMap/TpsCam"));
        EXPECT_EQ(ActiveOf(Numbered("/Cars/Car", 3)), std::vector<std::string>{car});
        EXPECT_EQ(Get<RouteDrawer>("/MiniMap/Route")->destination.get(),
                  Object("/Poses/Target" + std::to_string(c.vehicle)));
    }
}

TEST_F(GameManagerTest, TrafficStartsOneSecondAfterSetUpOnTheLevelsNetwork) {
    struct Case {
        // The level index counts from 0, so index 4 selects the Lvl5 network. Levels 0 and 3 stand
        // for those that use the Normal one.
        int level;
        bool traffic;
        const char* network;  // null: no traffic object comes on
    } cases[] = {
        {4, true, "/Traffic/Lvl5"},
        {0, true, "/Traffic/Normal"},
        {3, true, "/Traffic/Normal"},
        {4, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.traffic ? " with" : " without") +
                     " traffic");
        NewRun();
        ASSERT_NO_FATAL_FAILURE(StartLevel(c.level, c.traffic));
        auto* rig = Get<CameraController>("/Rig");
        const std::vector<std::string> traffic = {"/Traffic/Spawner", "/Traffic/Normal",
                                                  "/Traffic/Lvl5"};
        const std::vector<std::string> minimap = Numbered("/MiniMap/Display/Child", 4);

        // 54 frames, safely short of the one-second wait: no traffic object is on, the camera
        // still has its 1.0 delay and all four minimap children show.
        Seconds(0.9f);
        EXPECT_TRUE(ActiveOf(traffic).empty());
        EXPECT_FLOAT_EQ(rig->autoRecenterDelay, 1.0f);
        EXPECT_EQ(ActiveOf(minimap), minimap);

        // Nine more frames make 63, or 1.05 s in all. Checking on both sides of the second keeps
        // the test independent of the exact frame on which the wait ends.
        Seconds(0.15f);
        // The camera delay and the fourth minimap child change at the end of the wait whether or
        // not traffic is wanted, so they are checked before the cases part.
        EXPECT_FLOAT_EQ(rig->autoRecenterDelay, 2.0f);
        EXPECT_EQ(ActiveOf(minimap),
                  (std::vector<std::string>{minimap[0], minimap[1], minimap[2]}));
        if (c.network) {
            EXPECT_EQ(ActiveOf(traffic), (std::vector<std::string>{"/Traffic/Spawner", c.network}));
            // An active spawner is not enough: it must also point at the network chosen for this
            // level.
            EXPECT_EQ(Get<TrafficSpawner>("/Traffic/Spawner")->manager.get(),
                      Get<TrafficNetworkManager>(c.network));
        } else {
            EXPECT_TRUE(ActiveOf(traffic).empty());
        }
    }
}

TEST_F(GameManagerTest, TrafficWaitsInScaledTime) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0, true));
    // Time is slowed only after StartLevel, so the wait is already under way and must follow the
    // scale from then on.
    Time::SetTimeScale(0.5f);
    Seconds(1.5f);  // 0.75 s of game time
    EXPECT_FALSE(Active("/Traffic/Spawner"));
    // 36 more frames at half speed add 0.3 s to the 0.75 s, which makes 1.05 s of game time and
    // passes the one-second wait.
    Seconds(0.6f);
    EXPECT_TRUE(Active("/Traffic/Spawner"));
}

TEST_F(GameManagerTest, ALevelIndexOutsideTheListsSkipsWhatItAddresses) {
    // The level lists have five entries, so index 7 lies beyond all of them. Traffic is asked for
    // so that the delayed part of set-up is covered too.
    ASSERT_NO_FATAL_FAILURE(StartLevel(7, true));
    Seconds(1.1f);
    EXPECT_EQ(gm->AllLevels.get(), nullptr);
    EXPECT_TRUE(ActiveOf(Numbered("/Levels/Level", 5)).empty());
    EXPECT_TRUE(ActiveOf(Numbered("/InsPanels/Ins", 5)).empty());
    // The log entry names both the list and the index, which is how a skipped step can be traced
    // back to a bad level number.
    EXPECT_TRUE(run.log.Contains("GameManager.Levels[7]"));
    // Steps that do not depend on the level still run.
    EXPECT_TRUE(Active("/Cars/Car0"));
    // Index 7 is not the one that selects Lvl5, so the choice of network falls to Normal without
    // touching a list.
    EXPECT_TRUE(Active("/Traffic/Normal"));
    EXPECT_FLOAT_EQ(Get<CameraController>("/Rig")->autoRecenterDelay, 2.0f);
}

TEST_F(GameManagerTest, MoveRbObjectsCarriesTheBodyToThePoseAndIgnoresMissingArguments) {
    // The scene is loaded without StartLevel, because set-up would itself move a car to its start
    // pose and blur what the direct calls do.
    ASSERT_NO_FATAL_FAILURE(LoadScene());
    GameObject* car = Object("/Cars/Car0");
    car->SetActive(true);
    auto* body = car->GetComponent<Rigidbody>();
    GameObject* pose = Object("/Poses/Start4");
    MoveRbObjects::MovePosAndRot(nullptr, pose);
    MoveRbObjects::MovePosAndRot(body, nullptr);
    // A move takes effect only in a physics step, so a frame must run before the unchanged
    // position proves that the two calls with a null argument queued nothing.
    Frames(1);
    EXPECT_EQ(car->position(), Vec3{});
    MoveRbObjects::MovePosAndRot(body, pose);
    EXPECT_EQ(car->position(), Vec3{});  // through the physics step, not at once
    Frames(1);
    EXPECT_EQ(car->position(), pose->position());
    EXPECT_TRUE(SameRotation(car->rotation(), pose->rotation(), 1e-4f));
}

// ---- saved settings at set-up ----

TEST_F(GameManagerTest, AFirstLevelStartWithAnEmptyStoreAppliesAndSavesTheDefaults) {
    // What a failed level and an earlier graphics choice leave behind in the run.
    AudioListener::SetVolume(0.0f);
    // The volume of 0 and the quality level of 2 both differ from the defaults expected below, so
    // reading 1.0 and 0 later proves that set-up wrote them.
    engine().qualityLevel = 2;
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));

    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_EQ(engine().state<MobileControl>().Mode(), MobileControl::SteeringWheel);
    EXPECT_EQ(engine().qualityLevel, 0);
    for (const char* slider : {"/Canvas/MusicSlider", "/Canvas/SoundSlider",
                               "/Canvas/MusicSliderSetting", "/Canvas/SoundSliderSetting"})
        EXPECT_FLOAT_EQ(Get<Slider>(slider)->value(), 1.0f) << slider;
    EXPECT_FLOAT_EQ(Get<AudioSource>("/Audio/Bgmusic")->volume, 1.0f);
    EXPECT_TRUE(ActiveOf({"/Canvas/MusicOff", "/Canvas/SoundOff", "/Canvas/MusicOffSetting",
                          "/Canvas/SoundOffSetting"})
                    .empty());
    EXPECT_EQ(ActiveOf(Numbered("/Canvas/Controls/Mark", 3)),
              std::vector<std::string>{"/Canvas/Controls/Mark0"});
    EXPECT_EQ(ActiveOf(Numbered("/Canvas/Graphics/Mark", 3)),
              std::vector<std::string>{"/Canvas/Graphics/Mark0"});

    // Find looks at what is actually stored. A getter with a fallback value could return the
    // default for a key that was never written and hide a missing save.
    EXPECT_EQ(run.prefs.Find(keys::Music), PrefsValue{1.0f});
    EXPECT_EQ(run.prefs.Find(keys::Sound), PrefsValue{1.0f});
    EXPECT_EQ(run.prefs.Find(keys::Control), PrefsValue{0});
    EXPECT_EQ(run.prefs.Find(keys::Graphics), PrefsValue{0});
}

// A stored 0 must stay 0. Only an absent key gives the default volume of 1.0, so set-up may not
// treat silence as nothing saved.
TEST_F(GameManagerTest, SavedSettingsAreRestoredAtSetUp) {
    struct Case {
        const char* name;
        float music, sound;  // saved
        // The saved control number and the kit's mode are separate values: 0 stands for the wheel,
        // 1 for touch buttons and 2 for tilt.
        int control, mode, graphics;
        bool musicMuted, soundMuted;
    } cases[] = {
        {"saved silence is honoured", 0.0f, 0.0f, 1, MobileControl::TouchButtons, 2, true, true},
        {"partial volumes", 0.25f, 0.75f, 2, MobileControl::Tilt, 1, false, false},
        {"music muted only", 0.0f, 0.5f, 0, MobileControl::SteeringWheel, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRun();
        run.prefs.Discard();
        run.prefs.SetFloat(keys::Music, c.music);
        run.prefs.SetFloat(keys::Sound, c.sound);
        run.prefs.SetInt(keys::Control, c.control);
        run.prefs.SetInt(keys::Graphics, c.graphics);
        ASSERT_NO_FATAL_FAILURE(StartLevel(0));
        auto value = [&](const char* path) { return Get<Slider>(path)->value(); };
        EXPECT_FLOAT_EQ(value("/Canvas/MusicSlider"), c.music);
        EXPECT_FLOAT_EQ(value("/Canvas/MusicSliderSetting"), c.music);
        EXPECT_FLOAT_EQ(value("/Canvas/SoundSlider"), c.sound);
        EXPECT_FLOAT_EQ(value("/Canvas/SoundSliderSetting"), c.sound);
        // The two volumes act in different places. Music sets the volume of the music sources,
        // while sound sets the listener's volume and with it the overall output.
        EXPECT_FLOAT_EQ(Get<AudioSource>("/Audio/PoliceMusic")->volume, c.music);
        EXPECT_FLOAT_EQ(AudioListener::volume(), c.sound);
        EXPECT_EQ(Active("/Canvas/MusicOff"), c.musicMuted);
        EXPECT_EQ(Active("/Canvas/MusicOffSetting"), c.musicMuted);
        EXPECT_EQ(Active("/Canvas/SoundOff"), c.soundMuted);
        EXPECT_EQ(Active("/Canvas/SoundOffSetting"), c.soundMuted);
        EXPECT_EQ(engine().state<MobileControl>().Mode(), c.mode);
        EXPECT_EQ(engine().qualityLevel, c.graphics);
        // Applying a volume moves a slider, and a slider change also saves. The stored value must
        // survive that round trip, so 0.25 is still 0.25 after set-up.
        EXPECT_EQ(run.prefs.Find(keys::Music), PrefsValue{c.music});
    }
}

// ---- volumes ----

TEST_F(GameManagerTest, EachSliderChangeIsCopiedToItsTwinOnceAndNotBack) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    auto* counter = Get<SliderChangeCounter>("/Managers/Counter");
    struct Case {
        const char* moved;
        const char* twin;
        const char* key;
        float value;
    } cases[] = {
        {"/Canvas/MusicSlider", "/Canvas/MusicSliderSetting", keys::Music, 0.4f},
        {"/Canvas/MusicSliderSetting", "/Canvas/MusicSlider", keys::Music, 0.7f},
        {"/Canvas/SoundSlider", "/Canvas/SoundSliderSetting", keys::Sound, 0.3f},
        {"/Canvas/SoundSliderSetting", "/Canvas/SoundSlider", keys::Sound, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        // Set-up has already moved the sliders, and the previous case has too, so both counts
        // start again at 0 for each move.
        counter->main = counter->setting = 0;
        // Each value differs from what the pair holds at that point, so the move is a real change:
        // music goes from 1.0 to 0.4 to 0.7, sound from 1.0 to 0.3 to 0.9. A twin that copied the
        // value back without end or a second time would push a count above 1.
        Get<Slider>(c.moved)->SetValue(c.value);
        // One change of each slider of the pair: the move and its single copy.
        EXPECT_EQ(counter->main, 1);
        EXPECT_EQ(counter->setting, 1);
        EXPECT_FLOAT_EQ(Get<Slider>(c.twin)->value(), c.value);
        EXPECT_EQ(run.prefs.Find(c.key), PrefsValue{c.value});
    }
    // The last move of each pair decides: 0.7 came from the settings music slider and 0.9 from the
    // settings sound slider, so those sliders reach the audio as well as the main ones.
    EXPECT_FLOAT_EQ(Get<AudioSource>("/Audio/CharacterBGM")->volume, 0.7f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.9f);
}

TEST_F(GameManagerTest, MusicDraggedToZeroMutesAllMusicAndShowsBothMarks) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    Get<Slider>("/Canvas/MusicSlider")->SetValue(0.0f);
    EXPECT_TRUE(Active("/Canvas/MusicOff"));
    EXPECT_TRUE(Active("/Canvas/MusicOffSetting"));
    EXPECT_FALSE(Active("/Canvas/SoundOff"));
    EXPECT_FLOAT_EQ(Get<Slider>("/Canvas/MusicSliderSetting")->value(), 0.0f);
    for (const char* music : {"/Audio/Bgmusic", "/Audio/CharacterBGM", "/Audio/PoliceMusic"})
        EXPECT_FLOAT_EQ(Get<AudioSource>(music)->volume, 0.0f) << music;
    // Muting the music must leave the listener alone, or every other sound would go silent with
    // it.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_EQ(run.prefs.Find(keys::Music), PrefsValue{0.0f});

    // The volume is raised on the other slider of the pair, which shows that the marks follow the
    // shared value and not the slider that muted it.
    Get<Slider>("/Canvas/MusicSliderSetting")->SetValue(0.1f);
    EXPECT_FALSE(Active("/Canvas/MusicOff"));
    EXPECT_FALSE(Active("/Canvas/MusicOffSetting"));
}

TEST_F(GameManagerTest, SoundDraggedToZeroSilencesEverythingAndShowsBothMarks) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    // This starts from the settings slider, the opposite direction to the music test, so the main
    // slider has to receive the 0.
    Get<Slider>("/Canvas/SoundSliderSetting")->SetValue(0.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_TRUE(Active("/Canvas/SoundOff"));
    EXPECT_TRUE(Active("/Canvas/SoundOffSetting"));
    EXPECT_FALSE(Active("/Canvas/MusicOff"));
    EXPECT_FLOAT_EQ(Get<Slider>("/Canvas/SoundSlider")->value(), 0.0f);
    EXPECT_EQ(run.prefs.Find(keys::Sound), PrefsValue{0.0f});
}

// ---- control scheme and graphics ----

TEST_F(GameManagerTest, TheControlCycleButtonGoesTouchTiltWheelFromAFreshScene) {
    run.prefs.SetInt(keys::Control, 2);  // the cycle does not start from the saved scheme
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    // Set-up restored the saved tilt scheme, yet the cycle position is still at its start. The
    // first press therefore gives touch buttons, not the wheel that would follow tilt.
    EXPECT_EQ(engine().state<MobileControl>().Mode(), MobileControl::Tilt);
    struct Step {
        int mode, saved;
    } steps[] = {{MobileControl::TouchButtons, 1},
                 {MobileControl::Tilt, 2},
                 {MobileControl::SteeringWheel, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE("saved " + std::to_string(s.saved));
        gm->ChangeControlForGp();
        EXPECT_EQ(engine().state<MobileControl>().Mode(), s.mode);
        // ControlCng runs 1, 2, 0 over the three presses, and after each press the position, the
        // saved value and the lit mark must be the same number.
        EXPECT_EQ(gm->ControlCng, s.saved);
        EXPECT_EQ(run.prefs.Find(keys::Control), PrefsValue{s.saved});
        EXPECT_EQ(ActiveOf(Numbered("/Canvas/Controls/Mark", 3)),
                  std::vector<std::string>{"/Canvas/Controls/Mark" + std::to_string(s.saved)});
    }
}

TEST_F(GameManagerTest, ChangeControlSetsTheSchemeMarksAndSavesIt) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    struct Case {
        int index, mode;
    } cases[] = {{1, MobileControl::TouchButtons},
                 {2, MobileControl::Tilt},
                 {0, MobileControl::SteeringWheel}};
    // The level starts on the wheel, so index 0 comes last; that way every call in the loop has to
    // change the mode.
    for (const Case& c : cases) {
        gm->ChangeControl(c.index);
        EXPECT_EQ(engine().state<MobileControl>().Mode(), c.mode) << c.index;
        EXPECT_EQ(run.prefs.Find(keys::Control), PrefsValue{c.index});
        EXPECT_EQ(ActiveOf(Numbered("/Canvas/Controls/Mark", 3)),
                  std::vector<std::string>{"/Canvas/Controls/Mark" + std::to_string(c.index)});
    }
    // No scheme has index 3 (the kit's joystick is never chosen): the mode stays.
    gm->ChangeControl(3);
    EXPECT_EQ(engine().state<MobileControl>().Mode(), MobileControl::SteeringWheel);
    // The marks are compared with the given index even when no scheme has it, so index 3 puts out
    // all three while the wheel stays in force.
    EXPECT_TRUE(ActiveOf(Numbered("/Canvas/Controls/Mark", 3)).empty());
}

TEST_F(GameManagerTest, ACycleButtonPositionOutsideTheSchemesChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    gm->ControlCng = 5;
    gm->ChangeControlForGp();
    EXPECT_EQ(gm->ControlCng, 5);
    EXPECT_EQ(engine().state<MobileControl>().Mode(), MobileControl::SteeringWheel);
    // The 0 was saved by set-up as the default; a press from an invalid position must not write
    // over it.
    EXPECT_EQ(run.prefs.Find(keys::Control), PrefsValue{0});
    EXPECT_TRUE(run.log.Contains("ControlCng 5"));
}

TEST_F(GameManagerTest, ChangeGraphicsSettingsSetsTheQualityLevelMarksAndSavesIt) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    gm->ChangeGraphicsSettings(2);
    EXPECT_EQ(engine().qualityLevel, 2);
    EXPECT_EQ(ActiveOf(Numbered("/Canvas/Graphics/Mark", 3)),
              std::vector<std::string>{"/Canvas/Graphics/Mark2"});
    EXPECT_EQ(run.prefs.Find(keys::Graphics), PrefsValue{2});
}

// ---- pause, settings, tabs, instruction panel ----

TEST_F(GameManagerTest, PauseBrakesTheCarMutesTheMusicAndLeavesTimeRunning) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    // Set-up leaves the car's controller disabled, so it is switched on here to put the pause in
    // the middle of a drive.
    Get<CarController>("/Cars/Car0")->SetEnabled(true);  // driving
    // A scale other than 1 is needed for the last check; starting at 1.0, it could not show that
    // the pause sets the scale back.
    Time::SetTimeScale(0.4f);
    gm->PauseFn();
    EXPECT_FALSE(Active("/Audio/Bgmusic"));
    EXPECT_FALSE(Active("/Audio/CharacterBGM"));
    EXPECT_FLOAT_EQ(Get<Rigidbody>("/Cars/Car0")->drag, 10.0f);
    // Listing all four panels checks two things at once: the pause panel is open and no other
    // panel opened with it.
    EXPECT_EQ(ActiveOf({"/Canvas/Panels/Fail", "/Canvas/Panels/Pause", "/Canvas/Panels/Complete",
                        "/Canvas/Panels/Settings"}),
              std::vector<std::string>{"/Canvas/Panels/Pause"});
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);  // the pause placement sets it back
}

TEST_F(GameManagerTest, SettingsBrakeTheCarAndLeaveTheMusicAlone) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    // Settings share the braking with PauseFn, seen in the same drag of 10, but must leave both
    // music objects on.
    gm->SettingFn();
    EXPECT_FLOAT_EQ(Get<Rigidbody>("/Cars/Car0")->drag, 10.0f);
    EXPECT_TRUE(Active("/Canvas/Panels/Settings"));
    EXPECT_FALSE(Active("/Canvas/Panels/Pause"));
    EXPECT_TRUE(Active("/Audio/Bgmusic"));
    EXPECT_TRUE(Active("/Audio/CharacterBGM"));
}

TEST_F(GameManagerTest, ResumeOnFootReleasesTheParkedCarAndClosesEveryPanel) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    auto* ads = Get<AdmobAdManager>("/AdManager");
    gm->PauseFn();
    // PauseFn opened only its own panel. Two more are opened by hand so that the empty list at the
    // end proves that resume closes panels it did not open.
    Object("/Canvas/Panels/Fail")->SetActive(true);
    Object("/Canvas/Panels/Settings")->SetActive(true);
    ads->bannerViewRectangleBottomLeftShowing = true;

    gm->ResumeFn();
    EXPECT_FALSE(ads->bannerViewRectangleBottomLeftShowing);
    EXPECT_TRUE(Active("/Audio/Bgmusic"));
    EXPECT_FALSE(Active("/Audio/CharacterBGM"));  // back with the next mode change only
    auto* body = Get<Rigidbody>("/Cars/Car0");
    // Drag drops from the 10 that PauseFn set to 0.01, so the brake does not outlast the pause.
    EXPECT_FLOAT_EQ(body->drag, 0.01f);
    // Set-up parked the car as a kinematic body. Resume gives the body back to physics, but on
    // foot the controller below must stay disabled, or the car would answer to driving input.
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(Get<CarController>("/Cars/Car0")->enabled());
    EXPECT_TRUE(ActiveOf({"/Canvas/Panels/Fail", "/Canvas/Panels/Pause", "/Canvas/Panels/Complete",
                          "/Canvas/Panels/Settings"})
                    .empty());
}

TEST_F(GameManagerTest, SettingsTabsShowOnePageAndItsMark) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    // Tab 1 comes first and then tab 0, so each page and mark has to be switched off by the other
    // tab as well as on by its own.
    for (int tab : {1, 0}) {
        gm->ChangeSettingBtons(tab);
        EXPECT_EQ(ActiveOf(Numbered("/Canvas/SettingPages/Page", 2)),
                  std::vector<std::string>{"/Canvas/SettingPages/Page" + std::to_string(tab)});
        EXPECT_EQ(ActiveOf(Numbered("/Canvas/SettingTabs/Mark", 2)),
                  std::vector<std::string>{"/Canvas/SettingTabs/Mark" + std::to_string(tab)});
    }
}

TEST_F(GameManagerTest, InsPnlOkClosesTheLevelsInstructionPanel) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(3));
    EXPECT_TRUE(Active("/InsPanels/Ins3"));
    gm->InsPnlOk();
    EXPECT_FALSE(Active("/InsPanels/Ins3"));
}

// ---- speed profiles ----

TEST_F(GameManagerTest, SpeedOffersGrantAtOnceWhileRewardedAdsAreOff) {
    struct Case {
        const char* name;
        bool allAds, rewardScene2;
        // The offer is held as a member pointer so that one loop can run Rewad_2x and Rewad_3x
        // through the same checks.
        void (GameManager::*offer)();
        int rewardKind;
        // The last row gives the car's values before a grant, 50, 200 and 100. With both switches
        // on, the offer must leave them alone until the ad pays out.
        float topSpeed, torque, steer;  // after the offer
    } cases[] = {
        {"Rewad_3x, rewarded off", true, false, &GameManager::Rewad_3x, 5, 80, 270, 140},
        {"Rewad_3x, AllAds off", false, true, &GameManager::Rewad_3x, 5, 80, 270, 140},
        {"Rewad_2x, rewarded off", true, false, &GameManager::Rewad_2x, 4, 60, 220, 110},
        {"Rewad_2x, ads on: wait for the ad", true, true, &GameManager::Rewad_2x, 4, 50, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRun();
        GameOf(engine()).AllAds = c.allAds;
        GameOf(engine()).reward_Scene_2 = c.rewardScene2;
        ASSERT_NO_FATAL_FAILURE(StartLevel(0));

        (gm->*c.offer)();
        auto* car = Get<CarController>("/Cars/Car0");
        // The offer records its reward kind even when it grants at once, so this holds in all four
        // cases.
        EXPECT_EQ(GameOf(engine()).Reward, c.rewardKind);
        EXPECT_EQ(Active("/AdManager/NoNet"), c.allAds && c.rewardScene2)
            << "the notice shows only for an ad asked for";
        EXPECT_FLOAT_EQ(car->topSpeed, c.topSpeed);
        EXPECT_FLOAT_EQ(car->maxEngineTorque, c.torque);
        EXPECT_FLOAT_EQ(car->highSpeedSteerSpeed, c.steer);
    }
}

TEST_F(GameManagerTest, TheAdManagersSpeedGrantsReachTheLiveController) {
    // The grant finds its target through the live controller. None exists before a level starts,
    // so the call returns false and changes nothing here.
    EXPECT_FALSE(RewardGrants::Run(engine(), reward_kind::Speed2x));  // no level in play
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    auto* car = Get<CarController>("/Cars/Car0");
    struct Case {
        // The larger grant runs first, so the second has to bring the top speed down from 80 to
        // 60. Each grant sets fixed values and does not add to the current ones.
        int rewardKind;
        float topSpeed, torque, steer;
    } cases[] = {{reward_kind::Speed3x, 80, 270, 140}, {reward_kind::Speed2x, 60, 220, 110}};
    for (const Case& c : cases) {
        EXPECT_TRUE(RewardGrants::Run(engine(), c.rewardKind));
        EXPECT_FLOAT_EQ(car->topSpeed, c.topSpeed) << c.rewardKind;
        EXPECT_FLOAT_EQ(car->maxEngineTorque, c.torque) << c.rewardKind;
        EXPECT_FLOAT_EQ(car->highSpeedSteerSpeed, c.steer) << c.rewardKind;
    }
}

TEST_F(GameManagerTest, ChangeSpeedFnsKnowsThreeProfiles) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    auto* car = Get<CarController>("/Cars/Car0");
    // Profile 2 is slower than the car's starting 50, 200 and 100, so its values cannot be
    // mistaken for an untouched car.
    gm->ChangeSpeedFns(2);
    EXPECT_FLOAT_EQ(car->topSpeed, 40.0f);
    EXPECT_FLOAT_EQ(car->maxEngineTorque, 170.0f);
    EXPECT_FLOAT_EQ(car->highSpeedSteerSpeed, 90.0f);
    // These lie just outside the known range of 0 to 2, one on each side. Profile 2 was applied
    // before, so a fallback to another profile would show.
    for (int unknown : {3, -1}) {
        gm->ChangeSpeedFns(unknown);
        EXPECT_FLOAT_EQ(car->topSpeed, 40.0f) << unknown;
        EXPECT_FLOAT_EQ(car->maxEngineTorque, 170.0f) << unknown;
        EXPECT_FLOAT_EQ(car->highSpeedSteerSpeed, 90.0f) << unknown;
    }
}

}  // namespace
}  // namespace mobtown
