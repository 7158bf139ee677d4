// The fortune wheel on a small menu screen (tests/fixtures/wheel/wheel.json): the spin's
// arithmetic and resting positions, the prize the pointer picks, paying free and paid
// spins into the coin balance, and the balance other screens change meanwhile.
#include "wheel/fortune_wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/coins.h"
#include "core/saved_keys.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/clock.h"
#include "platform/device/prefs_store.h"
#include "platform/device/random.h"
#include "platform/scene/scene_file.h"
#include "scene_run.h"
#include "wheel/fortune_wheel_config.h"
#include "wheel/timer_for_spin.h"

namespace mobtown {
namespace {

// Root of the wheel in the scene tree. The helpers below append relative paths to it, so a renamed
// object in the fixture breaks every lookup together.
constexpr const char* kWheel = "/Wheel/FortuneWheel";

// The fixture with its first `prizes` segments and prizes only.
std::string WheelScene(int prizes) {
    // The cuts go by position: the wheel is the first child of the first object, its second
    // component holds the prizes, and its first grandchild holds the segments. Reordering the
    // fixture breaks this. Prizes and segments are cut to the same number so that their indices
    // still match, and `prizes` must not exceed what the fixture has, since the erase starts at
    // that offset.
    Json scene = Json::parse(SceneRun::Fixture("wheel/wheel.json"));
    Json& wheel = scene["objects"][0]["children"][0];
    Json& config = wheel["components"][1];
    config["prizes"].erase(config["prizes"].begin() + prizes, config["prizes"].end());
    Json& segments = wheel["children"][0]["children"][0]["children"];
    segments.erase(segments.begin() + prizes, segments.end());
    return scene.dump();
}

class FortuneWheelTest : public SceneRun {
  protected:
    void SetUp() override {
        SceneRun::SetUp();
        // A fixed seed, set before any scene loads, makes the random stops the same in every run.
        run.random.Seed(7);
    }

    // Builds the screen and runs its first frames, which set the wheel up.
    void Load(int prizes = 16) {
        // Loading replaces the whole scene, so the three pointers are looked up anew each time and
        // older copies must not be kept. The saved store is left as it is: a test prepares its
        // coins and timer before calling this, and may load again to see what survived.
        ASSERT_NO_FATAL_FAILURE(LoadText(WheelScene(prizes)));
        wheel = Object(kWheel)->GetComponent<FortuneWheel>();
        timer = Object(std::string(kWheel) + "/Timer")->GetComponent<TimerForSpin>();
        config = Object(kWheel)->GetComponent<FortuneWheelConfig>();
        Frames(2);
    }
    bool Active(const std::string& relative) {
        return Object(std::string(kWheel) + "/" + relative)->activeSelf();
    }
    std::string Label(const std::string& relative) {
        return Object(std::string(kWheel) + "/" + relative)->GetComponent<Text>()->text;
    }
    Button& SpinButton() {
        return *Object(std::string(kWheel) + "/SpinButton")->GetComponent<Button>();
    }
    // The angle is not reduced to one turn. Five turns plus stop 3 of 16 prizes reads 1800 + 66 =
    // 1866.
    float Angle() { return Object(std::string(kWheel) + "/Face")->localEulerAngles.z; }
    // Spins through the button, then waits until the wheel rests.
    void SpinToRest() {
        SpinButton().Click();
        // The wait is capped at 768 frames, so a wheel that never stops fails the assertion below
        // instead of hanging the test. The panel must be hidden when this starts, or the loop ends
        // at once on the previous result.
        for (int i = 0; i < 64 * 12 && !Active("AfterSpin"); ++i) Frames(1);
        ASSERT_TRUE(Active("AfterSpin"));
        Frames(1);  // the pointer's last contact at the resting pose
    }
    void ClaimToClose() {
        Object(std::string(kWheel) + "/AfterSpin/ClaimButton")->GetComponent<Button>()->Click();
        // Long enough for the whole payout: the first-visit test sees the count-up finished 1.55
        // seconds after the click and the balance stored by 2.55.
        Seconds(2.7);
    }
    // The tests read this after the wheel rests and before the claim, then compare it with the
    // stored balance.
    int Prize() { return config->prizes[wheel->SelectedReward()]; }
    // Marks the welcome spin as used and starts the free-spin timer at the present moment, so the
    // next spin has to be paid for. Called before Load, so that the wheel and its timer start from
    // these values.
    void UseFirstSpin() {
        run.prefs.SetInt(keys::FIRST_SPIN_KEY, 1);
        run.prefs.SetString(keys::TIMER_KEY, run.clock.Now().ToString());
    }

    FortuneWheel* wheel = nullptr;
    TimerForSpin* timer = nullptr;
    FortuneWheelConfig* config = nullptr;
};

TEST_F(FortuneWheelTest, AnglePerRewardIsAWholeNumberOfDegreesAndTheWheelRestsAtItsMultiples) {
    struct Case {
        int prizes;
        float anglePerReward;
    };
    // The expected step is 360 divided by the number of prizes with the fraction dropped: 360 / 16
    // = 22.5 gives 22, and 360 / 7 = 51.4 gives 51.
    for (Case c : {Case{16, 22}, Case{12, 30}, Case{8, 45}, Case{7, 51}}) {
        SCOPED_TRACE(std::to_string(c.prizes) + " prizes");
        ASSERT_NO_FATAL_FAILURE(Load(c.prizes));
        EXPECT_EQ(wheel->anglePerReward, c.anglePerReward);
        EXPECT_EQ(wheel->rewardCount(), c.prizes);
        // Segments stand a sixteenth of a turn apart whatever their number.
        EXPECT_FLOAT_EQ(Object(std::string(kWheel) + "/Face/Segments/Segment3")->localEulerAngles.z,
                        -67.5f);
        for (int spin = 0; spin < 6; ++spin) {
            ASSERT_NO_FATAL_FAILURE(SpinToRest());
            // Taking off the full turns leaves the stop itself, which must be a whole multiple of
            // the step. The multiple runs from 0 to 11 whatever the number of prizes: with 8
            // prizes stop 11 is 495 degrees, more than one turn.
            const float rest = Angle() - config->speedMultiplier * 360.0f;
            const float r = rest / c.anglePerReward;
            EXPECT_EQ(r, std::round(r)) << "rests at " << Angle();
            EXPECT_GE(r, 0);
            EXPECT_LE(r, 11);
            // The prize has to be claimed before the next round, because a click is ignored while
            // the last spin is still unpaid.
            ClaimToClose();
        }
    }
}

TEST_F(FortuneWheelTest, EveryStopPositionOfSixteenPrizesPaysTheSegmentUnderThePointer) {
    ASSERT_NO_FATAL_FAILURE(Load(16));
    // With 22 degrees per prize the twelve stops fall on segments 0 to 11; segments 12
    // to 15 never rest under the pointer.
    for (int r = 0; r < 12; ++r) {
        SCOPED_TRACE("stop " + std::to_string(r));
        // Starting the rotation directly, for 5 seconds to a chosen angle, reaches each stop
        // without paying and without the random draw.
        wheel->StartRoutine("RotateWheel", wheel->RotateWheel(5, 22.0f * r + 1800));
        Seconds(5.1);
        EXPECT_FLOAT_EQ(Angle(), 22.0f * r + 1800);
        // Stop 11 turns the face 242 degrees although segment 11 stands at 247.5. The gap grows by
        // half a degree per stop and is 5.5 here, and the pointer must still pick the segment with
        // the same index.
        EXPECT_EQ(wheel->SelectedReward(), r);
        EXPECT_EQ(Label("Selected"), FortuneWheelConfig::GetValueFormated(config->prizes[r]));
    }
}

TEST_F(FortuneWheelTest, ASpinFromAnyRestingAngleEndsExactlyAtItsStop) {
    ASSERT_NO_FATAL_FAILURE(Load(16));
    // The target is 154 + 1800 = 1954. The starting angles cover an earlier stop, zero, a fraction
    // just short of a full turn, and 2130, which already lies beyond the target.
    for (float from : {44.0f, 0.0f, 359.5f, 2130.0f}) {
        SCOPED_TRACE("from " + std::to_string(from));
        Object(std::string(kWheel) + "/Face")->localEulerAngles = {0, 0, from};
        // The previous pass ended with this panel open and unclaimed. It is hidden by hand so that
        // the check halfway through the spin means something.
        Object(std::string(kWheel) + "/AfterSpin")->SetActive(false);
        wheel->StartRoutine("RotateWheel", wheel->RotateWheel(5, 22.0f * 7 + 360 * 5));
        Seconds(2.5);
        EXPECT_TRUE(wheel->spinning);
        EXPECT_FALSE(Active("AfterSpin"));
        Seconds(2.6);
        // Compared exactly, not as nearly equal floats: any remainder carried over from the
        // starting angle would fail here.
        EXPECT_EQ(Angle(), 22.0f * 7 + 360 * 5);
        EXPECT_TRUE(Active("AfterSpin"));
        EXPECT_TRUE(wheel->spinning) << "until the prize is paid";
    }
}

TEST_F(FortuneWheelTest, FirstVisitShowsThreeThousandAndTheFreeSpinPaysIntoThem) {
    ASSERT_NO_FATAL_FAILURE(Load());
    engine().FindPath("/Wheel")->SetActive(false);
    EXPECT_EQ(Label("Coins"), "3,000");
    EXPECT_EQ(Label("Selected"), "");
    // The 3,000 is only shown at this point. No balance is stored until the prize is paid, which
    // the checks after the count-up confirm.
    EXPECT_FALSE(run.prefs.HasKey(keys::TotalCash));
    engine().FindPath("/Wheel")->SetActive(true);
    Frames(1);
    ASSERT_TRUE(timer->IsFreeSpinAvailable);
    ASSERT_NO_FATAL_FAILURE(SpinToRest());
    EXPECT_EQ(Label("Coins"), "3,000") << "a free spin costs nothing";
    EXPECT_EQ(run.prefs.GetInt(keys::FIRST_SPIN_KEY, 0), 1);
    EXPECT_FALSE(Active("NotGet/Badge"));
    const int prize = Prize();
    Object(std::string(kWheel) + "/AfterSpin/ClaimButton")->GetComponent<Button>()->Click();
    // The click itself rewrites the label without a separator. The texts that the count-up writes
    // afterwards have it again.
    EXPECT_EQ(Label("Coins"), "3000");
    Seconds(0.75);
    EXPECT_EQ(Label("Coins"), FortuneWheelConfig::GetValueFormated(3000 + prize / 2))
        << "half way through the count-up";
    // The count-up lasts 1.5 seconds: halfway at 0.75, and complete at the 1.55 reached here.
    Seconds(0.8);
    EXPECT_EQ(Label("Coins"), FortuneWheelConfig::GetValueFormated(3000 + prize));
    EXPECT_TRUE(Active("WinParticles"));
    EXPECT_FALSE(run.prefs.HasKey(keys::TotalCash)) << "paid with the particles' end";
    Seconds(1.0);
    EXPECT_FALSE(Active("WinParticles"));
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 3000 + prize);
    EXPECT_EQ(Label("Selected"), "");
    EXPECT_TRUE(SpinButton().interactable) << "3000 coins pay the next spin";
    Seconds(0.2);
    EXPECT_FALSE(Active("AfterSpin"));
    EXPECT_TRUE(Active("NotGet/Badge"));
}

TEST_F(FortuneWheelTest, APaidSpinWithExactlyThreeHundredLeavesOnlyThePrize) {
    UseFirstSpin();
    // Exactly the price of one spin, the lowest balance that still pays: 300 - 300 = 0.
    run.prefs.SetInt(keys::TotalCash, 300);
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_FALSE(timer->IsFreeSpinAvailable);
    ASSERT_NO_FATAL_FAILURE(SpinToRest());
    EXPECT_EQ(Label("Coins"), "0");
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 0) << "taken with the click";
    const int prize = Prize();
    ClaimToClose();
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), prize);
    EXPECT_FALSE(SpinButton().interactable) << "tested on the 0 before the prize";
    // It stays so for this load of the menu, a free spin coming due included.
    run.clock.Jump(TimeSpan(24, 0, 1));
    Frames(2);
    EXPECT_TRUE(timer->IsFreeSpinAvailable);
    EXPECT_FALSE(SpinButton().interactable);
}

TEST_F(FortuneWheelTest, WithoutAFreeSpinOrThreeHundredCoinsTheSpinDoesNothing) {
    UseFirstSpin();
    // One coin short of the price. The button still accepts a press; the refusal happens in the
    // click handler, which neither starts a spin nor takes coins.
    run.prefs.SetInt(keys::TotalCash, 299);
    ASSERT_NO_FATAL_FAILURE(Load());
    wheel->onClickSpinNow();
    Frames(3);
    EXPECT_FALSE(wheel->spinning);
    EXPECT_TRUE(SpinButton().interactable);
    EXPECT_EQ(Label("Coins"), "299");
}

TEST_F(FortuneWheelTest, ASecondClickDuringASpinPaysNothingMore) {
    UseFirstSpin();
    run.prefs.SetInt(keys::TotalCash, 1000);
    ASSERT_NO_FATAL_FAILURE(Load());
    wheel->onClickSpinNow();
    Frames(10);
    wheel->onClickSpinNow();
    // Both ways into a spin are tried while one is running. One payment leaves 1000 - 300 = 700, a
    // second would leave 400.
    wheel->StartSpin();
    EXPECT_EQ(wheel->Coins(), 700);
    for (int i = 0; i < 64 * 6 && !Active("AfterSpin"); ++i) Frames(1);
    Frames(1);
    const int prize = Prize();
    wheel->Claim();
    Frames(5);
    // This second claim arrives while the first is still counting up. If it paid too, the store
    // would end at 700 plus twice the prize.
    wheel->Claim();
    Seconds(2.7);
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 700 + prize);
}

// Coins bought, spent or granted on other screens while the wheel holds its balance are
// neither lost nor made up by the prize's write.
TEST_F(FortuneWheelTest, ThePrizeAddsToTheBalanceAsOtherScreensLeftIt) {
    UseFirstSpin();
    run.prefs.SetInt(keys::TotalCash, 5000);
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(wheel->Coins(), 5000);
    // The garage sells a vehicle for 2500 while the wheel screen is closed.
    engine().FindPath("/Wheel")->SetActive(false);
    // Written straight to the store, without telling the wheel. Showing the screen again must read
    // it anew, before any frame runs.
    run.prefs.SetInt(keys::TotalCash, 2500);
    engine().FindPath("/Wheel")->SetActive(true);
    EXPECT_EQ(Label("Coins"), "2,500");
    SpinButton().Click();
    EXPECT_EQ(wheel->Coins(), 2200);
    // 100 coins for a rewarded ad arrive during the spin.
    run.prefs.SetInt(keys::TotalCash, run.prefs.GetInt(keys::TotalCash, 0) + 100);
    for (int i = 0; i < 64 * 6 && !Active("AfterSpin"); ++i) Frames(1);
    Frames(1);
    const int prize = Prize();
    ClaimToClose();
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 2500 + 100 - 300 + prize);
}

TEST_F(FortuneWheelTest, ClosingTheScreenMidSpinResumesTheSpinAndPaysOnce) {
    UseFirstSpin();
    run.prefs.SetInt(keys::TotalCash, 300);
    ASSERT_NO_FATAL_FAILURE(Load());
    SpinButton().Click();
    Seconds(2);
    engine().FindPath("/Wheel")->SetActive(false);
    Seconds(1);
    engine().FindPath("/Wheel")->SetActive(true);
    EXPECT_EQ(Label("Coins"), "0");
    for (int i = 0; i < 64 * 6 && !Active("AfterSpin"); ++i) Frames(1);
    ASSERT_TRUE(Active("AfterSpin"));
    Frames(1);
    // 1800 is the fixture's five full turns. The resumed spin must still end on a multiple of 22
    // degrees, not wherever the pause left it.
    const float rest = Angle() - 1800;
    EXPECT_EQ(rest / 22, std::round(rest / 22));
    const int prize = Prize();
    Object(std::string(kWheel) + "/AfterSpin/ClaimButton")->GetComponent<Button>()->Click();
    Seconds(1);
    // One second after the claim the count-up is still running, so closing and reopening here
    // interrupts the payout itself. The balance was 0, so the store must end at exactly one prize.
    engine().FindPath("/Wheel")->SetActive(false);
    engine().FindPath("/Wheel")->SetActive(true);
    Seconds(2.7);
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), prize);
    EXPECT_FALSE(wheel->spinning);
}

TEST_F(FortuneWheelTest, SpinSettingsOutsideTheirRangesAreSceneErrors) {
    struct Case {
        const char* field;
        int value;
        const char* error;
    };
    // Each value lies one step outside its range, so a bound that shifts by one is noticed.
    for (Case c : {Case{"duration", 1, "duration: expected a whole number from 2 to 10, not 1"},
                   Case{"duration", 11, "from 2 to 10, not 11"},
                   Case{"speedMultiplier", 0,
                        "speedMultiplier: expected a whole number from 1 to "
                        "5, not 0"},
                   Case{"speedMultiplier", 6, "from 1 to 5, not 6"}}) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        Json scene = Json::parse(WheelScene(16));
        scene["objects"][0]["children"][0]["components"][1][c.field] = c.value;
        ParseResult parsed = ParseText(scene.dump(), "wheel.json", FileKind::Scene);
        std::vector<std::string> errors = parsed.errors;
        // A bad value may be reported by the parser or only when the component is built, so errors
        // from both are gathered, and there must be exactly one in total. The local engine hides
        // the fixture's `run` and keeps this build apart from it.
        if (parsed.blueprint) {
            Engine run{EngineSettings{"/nonexistent"}};
            for (const std::string& e : run.Build(*parsed.blueprint, nullptr, false))
                errors.push_back(e);
        }
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("FortuneWheelConfig"), std::string::npos) << errors[0];
    }
}

TEST_F(FortuneWheelTest, FormattedValuesCarryThousandsSeparators) {
    struct Case {
        int value;
        const char* text;
    };
    // The last case is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int. Its sign cannot simply be flipped before formatting, as the positive value would
    // overflow.
    for (Case c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{3150, "3,150"},
                   Case{1234567, "1,234,567"}, Case{-1500, "-1,500"},
                   Case{-2147483647 - 1, "-2,147,483,648"}})
        EXPECT_EQ(FortuneWheelConfig::GetValueFormated(c.value), c.text);
}

TEST_F(FortuneWheelTest, SelectedRewardStaysWithinThePrizes) {
    ASSERT_NO_FATAL_FAILURE(Load(8));
    // With 8 prizes the valid indices are 0 to 7. Requests below or above are held at the nearest
    // end, so -3 becomes 0 and 99 becomes 7.
    for (auto [asked, held] :
         {std::pair{-3, 0}, std::pair{7, 7}, std::pair{8, 7}, std::pair{99, 7}}) {
        wheel->SetSelectedReward(asked);
        EXPECT_EQ(wheel->SelectedReward(), held) << asked;
        EXPECT_EQ(Label("Selected"), "") << "nothing shown while the wheel rests";
    }
}

// The lists the wheel gathers at set-up can be read like its other fields.
TEST_F(FortuneWheelTest, TheGatheredListsAreReadable) {
    ASSERT_NO_FATAL_FAILURE(Load());
    struct Case {
        const char* field;
        size_t size;
    };
    for (Case c : {Case{"audSource", 5}, Case{"wheelParts", 16},
                   Case{"lightObjs", static_cast<size_t>(wheel->lightCount())}, Case{"dots", 2}}) {
        SCOPED_TRACE(c.field);
        const FieldInfo* field = FortuneWheel::StaticType().FindField(c.field);
        ASSERT_NE(field, nullptr);
        const Value list = field->read(static_cast<Component*>(wheel));
        ASSERT_EQ(list.kind, Value::Kind::List);
        ASSERT_EQ(list.size, c.size);
        // The expected number of lights comes from the wheel itself, so an empty list would match
        // it. This check rules that out and makes reading element 0 valid.
        ASSERT_GT(list.size, 0u);
        const Value first = list.element(0);
        // The dots are a list of texts, while the other three lists hold components, so their
        // first elements are checked differently.
        if (std::string(c.field) == "dots") {
            EXPECT_EQ(first.text, config->illuminatiDots[0]);
        } else {
            EXPECT_NE(first.component, nullptr);
        }
    }
}

// The 300 of a paid spin leave the store with the click, so no other screen can spend
// them while the wheel turns, and the balance never goes below 0.
TEST_F(FortuneWheelTest, CoinsAPaidSpinTookCannotBeSpentAgain) {
    UseFirstSpin();
    run.prefs.SetInt(keys::TotalCash, 2600);
    ASSERT_NO_FATAL_FAILURE(Load());
    SpinButton().Click();
    engine().FindPath("/Wheel")->SetActive(false);  // Back mid-spin, to the garage
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 2300);
    // 2600 - 300 = 2300, too little for 2500. Had the price stayed in the store until the wheel
    // stopped, this purchase would have gone through.
    EXPECT_FALSE(SpendCoins(engine(), 2500, "vehicle bought")) << "the spin has 300 of the 2600";
    engine().FindPath("/Wheel")->SetActive(true);
    EXPECT_EQ(Label("Coins"), "2,300");
    for (int i = 0; i < 64 * 12 && !Active("AfterSpin"); ++i) Frames(1);
    Frames(1);
    const int prize = Prize();
    ClaimToClose();
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 2300 + prize);
}

// The 3000 a new player finds on the wheel stay there while other screens add coins.
TEST_F(FortuneWheelTest, TheFirstVisitCoinsStayWhenAnotherScreenAddsCoins) {
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(Label("Coins"), "3,000");
    engine().FindPath("/Wheel")->SetActive(false);
    // No balance is stored yet, so the addition has to start from the 3000 shown to a new player.
    // Starting from 0 would leave 100 on the label below.
    AddCoins(engine(), 100, "rewarded ad");  // the menu's 100-coin offer
    engine().FindPath("/Wheel")->SetActive(true);
    EXPECT_EQ(Label("Coins"), "3,100");
    ASSERT_NO_FATAL_FAILURE(SpinToRest());
    const int prize = Prize();
    ClaimToClose();
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 3100 + prize);
}

// A spin that was paid for, free or with coins, pays its prize once, even when the menu
// scene went away (or the game was closed) before the prize was claimed.
TEST_F(FortuneWheelTest, ASpinLeftUnclaimedIsPaidOnceAfterTheMenuComesBack) {
    struct Case {
        const char* what;
        bool paid;
        bool atRest;  // the scene went after the wheel stopped, not while it turned
    };
    for (Case c : {Case{"free, mid-spin", false, false}, Case{"free, at rest", false, true},
                   Case{"paid, mid-spin", true, false}, Case{"paid, at rest", true, true}}) {
        SCOPED_TRACE(c.what);
        // Empties the store so that each case begins as a new player, without coins or an owed
        // spin from the case before.
        run.prefs.Discard();
        if (c.paid) {
            UseFirstSpin();
            run.prefs.SetInt(keys::TotalCash, 1000);
        }
        // The balance while the prize is still owed: 1000 - 300 for a paid spin, or the untouched
        // starting coins for a free one.
        const int before = c.paid ? 700 : 3000;
        ASSERT_NO_FATAL_FAILURE(Load());
        SpinButton().Click();
        Seconds(c.atRest ? 12 : 1);
        ASSERT_EQ(Active("AfterSpin"), c.atRest);
        ASSERT_NO_FATAL_FAILURE(Load());  // the menu scene again, as after a level
        // The new wheel begins turning by itself, with no click, because the store remembers the
        // owed spin. The coins checked below show that the price is not taken again.
        EXPECT_TRUE(wheel->spinning);
        EXPECT_FALSE(timer->IsFreeSpinAvailable);
        EXPECT_FALSE(SpinButton().interactable);
        EXPECT_EQ(wheel->Coins(), before);
        for (int i = 0; i < 64 * 12 && !Active("AfterSpin"); ++i) Frames(1);
        ASSERT_TRUE(Active("AfterSpin"));
        Frames(1);
        const int prize = Prize();
        ClaimToClose();
        EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), before + prize);
        // A third load proves that the payout also cleared the owed spin; otherwise this wheel
        // would turn and pay once more.
        ASSERT_NO_FATAL_FAILURE(Load());
        EXPECT_FALSE(wheel->spinning) << "paid once";
        EXPECT_EQ(wheel->Coins(), before + prize);
    }
}

}  // namespace
}  // namespace mobtown
