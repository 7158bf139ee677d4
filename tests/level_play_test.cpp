// Level play from the walk to the car to the level's end, on the game's own "Gangster
// Mode" scene: the modes on foot and at the wheel, the toll, kills and the goal, the
// complete and fail sequences, the reward offers, the end of each level's drive, and
// operations that meet a short list or a missing reference. The intro director is held
// back so that each test hands the level over itself; ads are not booted, so the
// switches alone decide whether a rewarded offer is free.
#include <gtest/gtest.h>

#include "app/window/game_buttons.h"

#include <memory>
#include <string>
#include <vector>

#include "ads/admob_ad_manager.h"
#include "ads/call_ads.h"
#include "ads/reward_grants.h"
#include "core/game_state.h"
#include "core/saved_keys.h"
#include "level/animations_handler.h"
#include "level/game_manager.h"
#include "level/player.h"
#include "level/player_car.h"
#include "level/scene_switches.h"
#include "menu/level_selection.h"
#include "menu/vehicle_selection_n.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/log.h"
#include "platform/device/prefs_store.h"
#include "platform/kits/health.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui.h"
#include "store_run_fixture.h"

namespace mobtown {
namespace {

// One step of the run. The timing checks below mostly leave 0.05 s either side of the expected
// moment, which is three of these steps.
constexpr float kFrame = 1.0f / 60;
constexpr int kGameplayScene = 3;

// The pointers `director`, `gm` and `car` belong to the scene held by `engine_`, and every
// StartLevel replaces both the engine and the pointers. Anything a test keeps from an earlier
// call, such as a collider or a character, must be fetched again after the next one.
class LevelPlayTest : public StoreRunTest {
  protected:
    // The gameplay scene with the level handed over: the character at its start and the
    // level controller set up for level index `level`.
    void StartLevel(int level, bool rewardedAdsOn = false) {
        engine_.reset();  // one run at a time
        run.prefs.Discard();
        engine_ = std::make_unique<Engine>(EngineSettings{.run = &run});
        // Both switches follow the one flag, and they are set together with the level number
        // before the scene loads, so code that reads them while the scene starts already sees the
        // values of this case.
        GameOf(*engine_).AllAds = rewardedAdsOn;
        GameOf(*engine_).reward_Scene_2 = rewardedAdsOn;
        GameOf(*engine_).LevelNo = level;
        GameOf(*engine_)._index = 0;
        ASSERT_TRUE(engine_->LoadSceneNow(kGameplayScene));
        GameObject* managers = engine_->FindPath("/Managers/Director");
        director = managers ? managers->GetComponent<AnimationsHandler>() : nullptr;
        ASSERT_TRUE(director);
        director->SetEnabled(false);  // no environment load and no intro
        // With the director disabled, the level index is written by hand. It has to be in place
        // before TpsPlayer() and before the level controller is enabled.
        director->Lvl = level;
        gm = director->Gm.get();
        ASSERT_TRUE(gm);
        director->TpsPlayer();
        gm->SetEnabled(true);
        Frames(1);  // the car starts
        car = gm->PlayerCarScript.get();
        ASSERT_TRUE(car);
    }
    // Into the car and off.
    void Drive() {
        // Entering comes first and the engine second: entering alone leaves the driving HUD
        // hidden, and EngineBtnCor() is what brings it up.
        gm->CarEnterFn();
        gm->EngineBtnCor();
    }
    // Calls the car's trigger handler directly, so no driving or physics is involved. The level
    // must have a "TpsEndPos" volume, because the result is dereferenced.
    void ReachEndOfDrive() { car->OnTriggerEnter(*Volume("TpsEndPos")); }

    GameObject* Object(const std::string& path) {
        GameObject* found = engine_->FindPath(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    // A volume of the level in play.
    Collider* Volume(const std::string& name) {
        // The search goes by name below the `AllLevels` object. A missing name records a failure
        // and returns null without ending the test, so callers either assert on the result or rely
        // on the name being there.
        GameObject* volume = gm->AllLevels.get()->FindChild(name);
        EXPECT_NE(volume, nullptr) << name;
        return volume ? volume->GetComponent<Collider>() : nullptr;
    }
    static bool On(const ObjRef& object) {
        // A missing object counts as not shown. EXPECT_FALSE(On(x)) therefore also holds for an
        // empty reference, while EXPECT_TRUE(On(x)) needs an object that is active together with
        // its parents.
        GameObject* o = object.get();
        return o && o->activeInHierarchy();
    }
    static std::string Label(const Ref<Text>& text) { return text.get() ? text.get()->text : ""; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Step(kFrame);
    }
    // Rounds to the nearest whole step, since 1/60 has no exact float value and plain truncation
    // could lose a step. Seconds(0.95f) runs 57 steps and Seconds(0.1f) runs 6.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }

    AnimationsHandler* director = nullptr;
    GameManager* gm = nullptr;
    PlayerCar* car = nullptr;
};

// ---- on foot and at the wheel ----

TEST_F(LevelPlayTest, TheEnterRingOffersTheCarOnceOnly) {
    // A failed ASSERT inside StartLevel leaves only that helper. The wrapper ends the test as
    // well, so `gm` and `car` are not used while still null.
    ASSERT_NO_FATAL_FAILURE(StartLevel(1));
    Player* player = Live<Player>(*engine_).get();
    auto* ring = car->EnterRing.get()->GetComponent<Collider>();
    ASSERT_TRUE(player && ring);
    EXPECT_TRUE(On(car->EnterRing));

    // The trigger handlers are called by hand, enter then exit, to show that the button follows
    // the character's contact with the ring.
    player->OnTriggerEnter(*ring);
    EXPECT_TRUE(On(gm->CarEnterButton));
    player->OnTriggerExit(*ring);
    EXPECT_FALSE(On(gm->CarEnterButton));

    player->OnTriggerEnter(*ring);
    gm->CarEnterFn();
    EXPECT_FALSE(On(gm->CarEnterButton));
    EXPECT_FALSE(On(car->EnterRing));
    // The driving HUD waits for the engine.
    EXPECT_FALSE(On(gm->UI));
    gm->EngineBtnCor();
    EXPECT_TRUE(On(gm->UI));
    // The arrows are indexed by level, so index 1 belongs to the level started above.
    EXPECT_TRUE(On(gm->Arrows[1]));
    EXPECT_TRUE(car->IsEnteredInCar);

    gm->CarExitFn();
    // The ring stays hidden after getting out, which is what makes the offer a single one: there
    // is nothing left to walk into.
    EXPECT_FALSE(On(car->EnterRing));
    EXPECT_FALSE(car->IsEnteredInCar);
}

TEST_F(LevelPlayTest, TheJailGateSlidesOpenWhenTheCharacterMeetsItAndOnlyOnce) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    Collider* gate = Volume("JailGate");
    ASSERT_TRUE(gate);
    GameObject* bars = gate->gameObject();
    auto* opener = bars->GetComponent<Animator>();
    auto* character = Live<Player>(*engine_).get()->GetComponent<Collider>();
    ASSERT_TRUE(opener && character);
    const Vec3 closed = bars->position();
    // As long as the whole slide measured below, 0.5 s plus 1.5 s, so a gate that started moving
    // by itself would be seen here.
    Seconds(2);
    EXPECT_EQ(bars->position(), closed) << "nothing opens it before the character comes";

    // The character walks into it, through the physics' own contacts.
    ASSERT_TRUE(engine_->GetSystem<PhysicsWorld>().Touch(*character, *gate, true));
    Frames(1);
    // The contact switches the gate's collider off and its animator on. The refused contact at the
    // end of the test goes with this collider being off.
    EXPECT_FALSE(gate->enabled());
    EXPECT_TRUE(opener->enabled());
    Seconds(0.5f);
    // The slide runs along x and covers 4 units. Bounds of 0.5 and 3.5 after half a second prove
    // movement that is under way but not finished, without fixing its speed curve.
    const float partWay = bars->position().x - closed.x;
    EXPECT_GT(partWay, 0.5f) << "it slides aside";
    EXPECT_LT(partWay, 3.5f) << "over a moment, not at once";
    Seconds(1.5f);
    EXPECT_NEAR(bars->position().x - closed.x, 4, 1e-3f) << "its whole width clears the way";
    EXPECT_NEAR(bars->position().z, closed.z, 1e-3f);

    // Met again, nothing more happens: it stays open.
    engine_->GetSystem<PhysicsWorld>().Touch(*character, *gate, false);
    // The old contact is ended and given a frame first, so that the next Touch would count as a
    // new meeting. It has to return false, and the gate must still stand 4 units aside afterwards.
    Frames(1);
    ASSERT_FALSE(engine_->GetSystem<PhysicsWorld>().Touch(*character, *gate, true));
    Seconds(2);
    EXPECT_NEAR(bars->position().x - closed.x, 4, 1e-3f);
}

TEST_F(LevelPlayTest, GettingOutBringsTheOnFootMusicBackExceptInTheFirstLevel) {
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        ASSERT_NO_FATAL_FAILURE(StartLevel(level));
        Drive();
        gm->CarExitFn();
        EXPECT_FALSE(On(gm->Bgmusic));
        // Level index 0 stays without the on-foot music after getting out; indices 1 to 4 bring it
        // back. The driving music is off in all five.
        EXPECT_EQ(On(gm->CharacterBGM), level != 0);
    }
}

TEST_F(LevelPlayTest, GettingOutTwicePutsTheCharacterBesideTheCarOnce) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(3));
    Drive();
    gm->CarExitFn();
    GameObject* character = director->PlayerCharacterMainObj.get();
    EXPECT_EQ(character->position(), car->PlayerExitPos.get()->position());
    // Moves the character away from the exit position, so that a second placement beside the car
    // would show up as a changed position.
    character->SetPosition(character->position() + Vec3{5, 0, 5});
    const Vec3 walked = character->position();
    gm->CarExitFn();
    EXPECT_EQ(character->position(), walked);
}

TEST_F(LevelPlayTest, RealEnemiesReplaceThePlaceholders1Point2SecondsAfterGettingOut) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(3));
    Drive();
    gm->CarExitFn();
    // The swap is due at 1.2 s, which is step 72. The first check is made after 69 steps and the
    // second after 75, so a shift of more than a few steps either way fails the test.
    Seconds(1.15f);
    EXPECT_TRUE(On(gm->LvlDummyEnemy[3]));
    EXPECT_FALSE(On(gm->LvlOriginalEnemy[3]));
    Seconds(0.1f);
    EXPECT_FALSE(On(gm->LvlDummyEnemy[3]));
    EXPECT_TRUE(On(gm->LvlOriginalEnemy[3]));
}

TEST_F(LevelPlayTest, TheThirdKillEndsALevelOfThreeAndAFourthPaysNothingMore) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(0));
    // Starts from a known zero, so the final 1000 is exactly one payment; a second one would show
    // as 2000.
    run.prefs.SetInt(keys::TotalCash, 0);
    for (int kill = 1; kill <= 2; ++kill) gm->CompleteCounterIncrease();
    // Longer than the 1.0 s between the last kill and the black panel, so a sequence wrongly
    // started by the second kill would be visible by now.
    Seconds(1.1f);
    EXPECT_FALSE(On(director->BlackPanel)) << "two kills of three end nothing";
    gm->CompleteCounterIncrease();
    EXPECT_EQ(Label(gm->KillsCountText), "3 / 3");
    Seconds(0.95f);
    EXPECT_FALSE(On(director->BlackPanel));
    Seconds(0.1f);
    EXPECT_TRUE(On(director->BlackPanel)) << "the jail escape starts 1.0 s after the third kill";
    // Comes while the escape is already running. The kill is still counted, hence "4 / 3", but it
    // must not start a second sequence or a second payment.
    gm->CompleteCounterIncrease();
    EXPECT_EQ(Label(gm->KillsCountText), "4 / 3");
    // Long enough for the escape and the complete sequence after it to reach the payment, the
    // unlock and the first reward offer.
    Seconds(16);
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 1000);
    EXPECT_EQ(run.prefs.GetInt(keys::UnlockLevel(0), 0), 1);
    EXPECT_TRUE(On(gm->Rewards[0]));
}

TEST_F(LevelPlayTest, TheTollTakes1000CoinsOrIsWaived) {
    // 1000 is exactly enough and leaves 0. With 999 the toll is waived and the coins stay as they
    // are, so the player is not stuck at the booth. 5000 shows that only 1000 is taken.
    struct Case {
        int coins, left;
    } cases[] = {{1000, 0}, {999, 999}, {5000, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        ASSERT_NO_FATAL_FAILURE(StartLevel(2));
        run.prefs.SetInt(keys::TotalCash, c.coins);
        Drive();
        car->OnTriggerEnter(*Volume("TollBooth"));
        EXPECT_TRUE(On(gm->ToolPayTax));
        EXPECT_FALSE(On(gm->UI));
        // The raised drag holds the car at the booth while the toll panel replaces the HUD.
        // Settling the toll has to undo all of it: panel, HUD and drag.
        EXPECT_FLOAT_EQ(gm->PlayerCarRb.get()->drag, 10);
        gm->PayToolTax();
        EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), c.left);
        EXPECT_FALSE(On(gm->ToolPayTax));
        EXPECT_TRUE(On(gm->UI));
        EXPECT_FLOAT_EQ(gm->PlayerCarRb.get()->drag, 0.01f);
    }
}

TEST_F(LevelPlayTest, TheTollAdPaysOnlyWhenWatchedEvenWithAdsOff) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(2, /*rewardedAdsOn=*/false));
    run.prefs.SetInt(keys::TotalCash, 1500);
    Drive();
    car->OnTriggerEnter(*Volume("TollBooth"));
    gm->WatchAdToPayTax();
    // The request only records which reward is wanted. Unlike the offers after a level, the toll
    // does not grant it at once when ads are off.
    EXPECT_EQ(GameOf(*engine_).Reward, reward_kind::PayTax);
    EXPECT_TRUE(On(gm->ToolPayTax)) << "ads off: the toll ad grants nothing";
    // Takes the place of a watched ad by running the grant for that kind directly. The car is
    // released and the 1500 coins remain, since the ad is paid instead of the toll.
    EXPECT_TRUE(RewardGrants::Run(*engine_, reward_kind::PayTax));
    EXPECT_FALSE(On(gm->ToolPayTax));
    EXPECT_TRUE(On(gm->UI));
    EXPECT_FLOAT_EQ(gm->PlayerCarRb.get()->drag, 0.01f);
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 1500);
}

TEST_F(LevelPlayTest, TheHealthRefillAndTheEnemyShout) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(1));
    auto* health = director->PlayerCharacterMainObj.get()->GetComponent<Health>();
    ASSERT_TRUE(health);
    health->TakeDamage(60);
    gm->PlayerHealthIncrease();
    EXPECT_FLOAT_EQ(health->currentHealth, health->maxHealth);

    for (int shout = 0; shout < 5; ++shout) {
        // Silences what the previous round left playing, so the count below covers this round's
        // shout alone.
        for (const Ref<AudioSource>& sound : gm->EnemySounds) sound.Call(&AudioSource::Stop);
        gm->AIPlayeRandomSound();
        int playing = 0;
        for (const Ref<AudioSource>& sound : gm->EnemySounds)
            playing += sound.get() && sound.get()->isPlaying() ? 1 : 0;
        // Exactly one sound must play whichever was picked; five rounds give the choice a chance
        // to fall on different entries.
        EXPECT_EQ(playing, 1);
    }
}

// ---- fail ----

TEST_F(LevelPlayTest, AFailVolumeFailsOnlyFromSetUpOnAndEveryFailRuns) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(1));
    Player* player = Live<Player>(*engine_).get();
    Collider* fail = Volume("FailZone");
    // With detection off, touching the fail volume must start nothing. The wait of 4 s is longer
    // than the fail menu needs to open, as the timing further down shows.
    player->CanDetectTriggers = false;
    player->OnTriggerEnter(*fail);
    Seconds(4);
    EXPECT_FALSE(On(gm->Panels[0]));

    player->CanDetectTriggers = true;
    // Set to full first, so the zero read afterwards is known to come from the fail.
    AudioListener::SetVolume(1);
    player->OnTriggerEnter(*fail);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    EXPECT_TRUE(On(gm->LvlFailImage));
    // Level index 1 is shown to the player as 2, counting from one.
    EXPECT_EQ(Label(gm->LevelFailImageText), "2");
    EXPECT_TRUE(gm->PlayerCarRb.get()->isKinematic);
    Seconds(0.5f);
    gm->FailFn();  // a second run, 0.5 s behind the first
    Seconds(3.05f);
    EXPECT_TRUE(On(gm->Panels[0]));
    // The menu opened by the first run is hidden by hand at 3.55 s. Only the second run, started
    // 0.5 s later, can show it again by 4.05 s, which proves that a repeated fail is not
    // swallowed.
    SetShown(gm->Panels[0], false);
    Seconds(0.5f);
    EXPECT_TRUE(On(gm->Panels[0])) << "the second run opens the fail menu again";
}

// ---- complete and rewards ----

TEST_F(LevelPlayTest, TheCompleteSequencePaysOncePerScene) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(2));
    run.prefs.SetInt(keys::TotalCash, 200);
    gm->LevelCompleteCounter = 5;
    // Called twice on purpose: 200 coins become 1200 and not 2200, and the total is read again
    // after the panels to catch a late second payment.
    gm->CompleteFn();
    gm->CompleteFn();
    EXPECT_TRUE(On(gm->LvlComopleteImage));
    EXPECT_EQ(Label(gm->LevelCompleteImageText), "3");
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 1200);
    // The sequence has two stages: the victory panel is up by 1.55 s, and by 3.55 s it has given
    // way to the complete menu, `Panels[2]`.
    Seconds(1.55f);
    EXPECT_TRUE(On(gm->VictoryPanel));
    Seconds(2.0f);
    EXPECT_FALSE(On(gm->VictoryPanel));
    EXPECT_TRUE(On(gm->Panels[2]));
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 1200);
    EXPECT_EQ(run.prefs.GetInt(keys::UnlockLevel(2), 0), 1);
}

TEST_F(LevelPlayTest, EachRewardOfferGrantsAtOnceWithAdsOffAndOnlyOnTheRewardWithAdsOn) {
    // Each case starts with 100 coins. Offer 1 leaves them alone and stores 1 under the owed key,
    // offer 2 adds 1000 to make 1100, and offer 3 changes neither value.
    struct Case {
        int offer;  // 1..3
        int level;  // the level whose complete sequence shows it
        int cash;
        int owed;  // "Complete_2_Reward", -1 absent
    } cases[] = {{1, 0, 100, 1}, {2, 1, 1100, -1}, {3, 4, 100, -1}};
    for (bool adsOn : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.offer) + (adsOn ? " ads on" : " ads off"));
            ASSERT_NO_FATAL_FAILURE(StartLevel(c.level, adsOn));
            const ObjRef offer = gm->Rewards[c.offer - 1];
            // The offer is shown by hand, so the complete sequence does not have to run first and
            // add its own coins to the total.
            SetShown(offer, true);
            run.prefs.SetInt(keys::TotalCash, 100);
            switch (c.offer) {
                case 1:
                    gm->After_1_Reward();
                    break;
                case 2:
                    gm->After_2_Reward();
                    break;
                default:
                    gm->After_3_Reward();
                    break;
            }
            // Offers 1, 2 and 3 use the reward kinds 6, 7 and 8, and the kind is recorded whether
            // ads are on or off.
            EXPECT_EQ(GameOf(*engine_).Reward, 5 + c.offer);
            // With ads on, the offer must still be open and nothing saved until the grant runs.
            // Both settings then have to arrive at the same result, so the checks after this block
            // are shared.
            if (adsOn) {
                EXPECT_TRUE(On(offer)) << "nothing before the reward";
                EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 100);
                EXPECT_FALSE(run.prefs.HasKey(keys::Complete_2_Reward));
                EXPECT_TRUE(RewardGrants::Run(*engine_, 5 + c.offer));
            }
            EXPECT_FALSE(On(offer));
            EXPECT_TRUE(On(gm->Panels[2]));
            EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), c.cash);
            EXPECT_EQ(run.prefs.GetInt(keys::Complete_2_Reward, -1), c.owed);
            // An offer that grants nothing promises nothing either.
            if (c.cash == 100 && c.owed == -1) {
                const GameObject* title = offer.get()->FindChild("Title");
                ASSERT_NE(title, nullptr);
                const std::string text = title->GetComponent<Text>()->text;
                // The words are matched as substrings: "coin" also catches "coins", while the
                // space in "new " lets a word like "news" pass.
                for (const char* promise : {"skin", "golden", "coin", "yours", "free", "extra",
                                            "unlock", "new ", "gift", "bonus"})
                    EXPECT_EQ(text.find(promise), std::string::npos) << text;
            }
        }
    }
}

// The window's E key and the pad's B tap whichever button on screen gets the player out
// of the car: the level's own "Get out" in its end-of-drive panel.
TEST_F(LevelPlayTest, TheCarKeyTapsTheExitButtonOnScreen) {
    for (int level : {0, 1, 3}) {
        SCOPED_TRACE(level);
        ASSERT_NO_FATAL_FAILURE(StartLevel(level));
        Drive();
        ASSERT_TRUE(car->IsEnteredInCar);
        // The general exit button is hidden at this point, so the tap can only succeed through the
        // button in the level's own panel, which is shown next.
        EXPECT_FALSE(On(gm->CarExitButton));
        SetShown(gm->LvlEndInstructionPanel[level], true);
        EXPECT_TRUE(TapCarButton(*engine_));
        EXPECT_FALSE(car->IsEnteredInCar) << "the player got out";
    }
}

TEST_F(LevelPlayTest, SkippingALevelUnlocksItAndMovesOnOnceWithoutCoins) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(1));
    run.prefs.SetInt(keys::TotalCash, 300);
    gm->SkipLevel();
    gm->SkipLevel();  // a second tap while the next level loads
    EXPECT_EQ(run.prefs.GetInt(keys::UnlockLevel(1), 0), 1);
    EXPECT_TRUE(On(gm->Loading));
    // The move to the next level falls between 2.9 s and 3.1 s after the skip, while the unlock is
    // saved at once. The number ends at 2 and not 3, so the second tap does not advance it again.
    Seconds(2.9f);
    EXPECT_EQ(GameOf(*engine_).LevelNo, 1);
    Seconds(0.2f);
    EXPECT_EQ(GameOf(*engine_).LevelNo, 2);
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 300);
}

// ---- the end of each level's drive ----

TEST_F(LevelPlayTest, EachLevelsEndOfDriveShowsTheFightHudOnTime) {
    // The delay differs widely because some levels play a cutscene first. Each is checked 0.05 s
    // before and 0.05 s after its time, for example at 13.95 s and 14.05 s for level index 2.
    struct Case {
        int level;
        float hud;  // seconds from the contact to the kill counter
    } cases[] = {{0, 11.0f}, {1, 1.5f}, {2, 14.0f}, {3, 1.5f}, {4, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_NO_FATAL_FAILURE(StartLevel(c.level));
        Drive();
        ReachEndOfDrive();
        EXPECT_FALSE(gm->AllCars.get()->GetComponent<CarController>()->engineRunning());
        // Level index 4 brakes the car more gently, with a drag of 3 where the others use 10.
        EXPECT_FLOAT_EQ(gm->PlayerCarRb.get()->drag, c.level == 4 ? 3 : 10);
        EXPECT_FALSE(On(gm->Arrows[c.level]));
        // The volume is switched off by its first contact. It is looked up again here, so the
        // search has to find inactive children too.
        EXPECT_FALSE(Volume("TpsEndPos")->gameObject()->activeSelf());
        EXPECT_TRUE(On(director->BlackPanel));
        EXPECT_FALSE(car->IsEnteredInCar);
        Seconds(c.hud - 0.05f);
        EXPECT_FALSE(On(gm->TpsPlayerKillsCount));
        Seconds(0.1f);
        EXPECT_TRUE(On(gm->TpsPlayerKillsCount));
        // Level indices 1 and 3 have the short ending: the black panel is gone again by now, the
        // level's instruction panel is up, and the car stands exactly on the level's second pose.
        if (c.level == 1 || c.level == 3) {
            EXPECT_FALSE(On(director->BlackPanel));
            EXPECT_TRUE(On(gm->LvlEndInstructionPanel[c.level]));
            EXPECT_EQ(gm->AllCars.get()->position(),
                      director->TpsPlayerSecondPoses[c.level].get()->position());
        }
    }
}

TEST_F(LevelPlayTest, LevelIndexTwoEndsTheDriveOnFootWithoutTheCar) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(2));
    Drive();
    ReachEndOfDrive();
    Seconds(1.05f);
    EXPECT_FLOAT_EQ(director->Level1Timeline.get()->initialTime, 31.25f);
    EXPECT_TRUE(On(director->Levels[2]));
    // Brings the time since the contact to 14.55 s, past the 14.0 s at which this level's kill
    // counter appears, so the whole hand-over to the fight can be checked at once.
    Seconds(13.5f);
    EXPECT_FALSE(On(director->Levels[2]));
    EXPECT_TRUE(On(gm->CharacterBGM));
    EXPECT_TRUE(director->PlayerCamera.get()->enabled());
    EXPECT_TRUE(On(gm->LvlOriginalEnemy[2]));
    EXPECT_FALSE(On(gm->LvlDummyEnemy[2]));
    EXPECT_TRUE(On(gm->PickUpGuns[2]));
    EXPECT_FALSE(On(gm->AllCars));
    // The minimap has to change to the character's camera, since the car it would otherwise follow
    // is now hidden.
    EXPECT_EQ(gm->MiniMapRender.get()->shownCamera.get(),
              gm->MiniMapAssign.TpsCharacterCamera.get());
    EXPECT_EQ(director->PlayerCharacterMainObj.get()->position(),
              director->TpsPlayerSecondPoses[2].get()->position());
}

TEST_F(LevelPlayTest, LevelIndexFourTakesThePlayerOutThroughItsCutscene) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(4));
    Drive();
    ReachEndOfDrive();
    Seconds(1.05f);
    EXPECT_TRUE(On(director->Lvl5MidCutSceneFolder));
    EXPECT_FALSE(gm->AllCars.get()->GetComponent<CarController>()->enabled());
    Seconds(8.5f);  // 9.55 s: out of the car, the instruction panel up
    EXPECT_TRUE(On(gm->LvlEndInstructionPanel[4]));
    EXPECT_FALSE(On(director->Lvl5MidCutSceneFolder));
    EXPECT_TRUE(director->PlayerCamera.get()->enabled());
    EXPECT_EQ(director->PlayerCharacterMainObj.get()->position(),
              director->TpsPlayerSecondPoses[4].get()->position());
    // Together with the next wait this pins the closing of the panel: still up at 10.95 s, gone at
    // 11.05 s, with the real enemies then in place.
    Seconds(1.4f);
    EXPECT_TRUE(On(gm->LvlEndInstructionPanel[4]));
    Seconds(0.1f);
    EXPECT_FALSE(On(gm->LvlEndInstructionPanel[4]));
    EXPECT_TRUE(On(gm->LvlOriginalEnemy[4]));
}

TEST_F(LevelPlayTest, AnEndOfDriveOutsideTheFiveLevelsOnlyStopsTheCar) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(1));
    Drive();
    // Changed only after driving off, so entering the car and starting the engine still work with
    // the valid index 1. The arrow of level 1 must go out even though the director now holds 7.
    director->Lvl = 7;
    ReachEndOfDrive();
    EXPECT_FALSE(gm->AllCars.get()->GetComponent<CarController>()->engineRunning());
    EXPECT_FLOAT_EQ(gm->PlayerCarRb.get()->drag, 10);
    EXPECT_FALSE(On(gm->Arrows[1]));
    // Longer than the slowest real ending, 14.0 s, so a delayed step of any level's ending would
    // have had time to show.
    Seconds(15);
    EXPECT_FALSE(On(director->BlackPanel));
    EXPECT_TRUE(On(gm->UI));
    EXPECT_FALSE(On(gm->TpsPlayerKillsCount));
}

// ---- short lists, missing references, second calls ----

TEST_F(LevelPlayTest, OperationsThatCannotActDoNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLevel(1));
    // The level is set up normally first, then the lists are emptied and the references cleared.
    // The fixture's own `gm` and `car` pointers still reach the live objects.
    gm->EnemySounds.items.clear();
    gm->Rewards.items.clear();
    gm->Panels.items.clear();
    gm->Arrows.items.clear();
    gm->LevelCompleteCountsRequired.items.clear();
    gm->Ah = nullptr;
    gm->PlayerCarScript = nullptr;
    car->Gm = nullptr;
    // Drops the messages written during set-up, so the ones searched for below must come from the
    // calls that follow.
    run.log.Clear();
    gm->AIPlayeRandomSound();
    EXPECT_TRUE(run.log.Contains("EnemySounds is empty"));
    gm->CarEnterFn();
    gm->EngineBtnCor();
    gm->CarExitFn();
    gm->PlayerHealthIncrease();
    gm->CompleteCounterIncrease();
    gm->After_1_Reward();
    gm->decline();
    gm->FailFn();
    car->OnTriggerEnter(*Volume("TpsEndPos"));
    // Gives delayed steps started by these calls time to run, so a missing reference met later
    // also counts. The coin key must still be absent afterwards.
    Seconds(12);
    EXPECT_TRUE(run.log.Contains("no level controller"));
    // Without a required count for the level a kill completes nothing.
    EXPECT_TRUE(run.log.Contains("LevelCompleteCountsRequired"));
    EXPECT_FALSE(run.prefs.HasKey(keys::TotalCash));
}

}  // namespace
}  // namespace mobtown
