// The free-spin timer and the wheel's effects on the wheel fixture screen: the countdown
// texts, the saved time stamp, a stamp that does not read, the device clock moved back,
// the rim lights' layout and shows, and the tick players.
#include "wheel/timer_for_spin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/saved_keys.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/device/clock.h"
#include "platform/device/prefs_store.h"
#include "platform/device/random.h"
#include "platform/ui/sprite_renderer.h"
#include "scene_run.h"
#include "wheel/dot_light.h"
#include "wheel/fortune_wheel.h"

namespace mobtown {
namespace {

constexpr const char* kWheel = "/Wheel/FortuneWheel";

// Both pointers stay null until Load has run, so a test calls Load before it touches the wheel or
// the timer.
class TimerForSpinTest : public SceneRun {
  protected:
    void SetUp() override {
        SceneRun::SetUp();
        run.random.Seed(3);
    }
    // May run more than once in a test, to see what a newly shown timer makes of the saved keys;
    // each successful run points wheel and timer at the new scene's components. If the scene fails
    // to load, Load returns before setting them, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop there too.
    void Load() {
        ASSERT_NO_FATAL_FAILURE(LoadText(Fixture("wheel/wheel.json")));
        wheel = Object(kWheel)->GetComponent<FortuneWheel>();
        timer = Object(std::string(kWheel) + "/Timer")->GetComponent<TimerForSpin>();
        Frames(2);
    }
    std::string Label() { return timer->timerText.get()->text; }
    bool NotGetShown() { return engine().FindPath(std::string(kWheel) + "/NotGet")->activeSelf(); }
    std::string Light(int i) { return wheel->lightObjs[i].get()->spRend.get()->sprite; }
    // Indices of the lights whose sprite is named DotOn, in rising order, so a result can be
    // compared with a plain list. A light with another sprite name counts as unlit.
    std::vector<int> LitLights() {
        std::vector<int> lit;
        for (int i = 0; i < wheel->lightCount(); ++i)
            if (Light(i) == "DotOn") lit.push_back(i);
        return lit;
    }

    FortuneWheel* wheel = nullptr;
    TimerForSpin* timer = nullptr;
};

TEST_F(TimerForSpinTest, CountdownTextsShowHoursMinutesAndSeconds) {
    struct Case {
        TimeSpan left;
        const char* text;
    };
    // Hours carry no leading zero, while minutes and seconds are padded to two digits. A full day
    // reads 24:00:00 instead of rolling over to zero hours, and half a second is cut down to
    // 0:00:00, not rounded up.
    for (Case c : {Case{TimeSpan(7, 5, 9), "Next Free Spin: 7:05:09"},
                   Case{TimeSpan(0, 0, 30), "Next Free Spin: 0:00:30"},
                   Case{TimeSpan(23, 59, 59), "Next Free Spin: 23:59:59"},
                   Case{TimeSpan(24, 0, 0), "Next Free Spin: 24:00:00"},
                   Case{TimeSpan::FromSeconds(0.5), "Next Free Spin: 0:00:00"}})
        EXPECT_EQ(TimerForSpin::CountdownText(c.left), c.text);
}

TEST_F(TimerForSpinTest, TheFirstSpinIsFreeThenOneADay) {
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(Label(), "Your First Spin is Free!");
    EXPECT_TRUE(timer->IsFreeSpinAvailable);
    EXPECT_FALSE(NotGetShown());
    // Read before ResetTimer with no frame in between, so the clock stands still and the saved
    // stamp must match this time to the letter.
    const DateTime spun = run.clock.Now();
    timer->ResetTimer();
    EXPECT_EQ(run.prefs.GetInt(keys::FIRST_SPIN_KEY, 0), 1);
    EXPECT_EQ(run.prefs.GetString(keys::TIMER_KEY, ""), spun.ToString());
    EXPECT_FALSE(timer->IsFreeSpinAvailable);
    // The clock runs on by one frame before the label is drawn.
    run.clock.Jump(TimeSpan(23, 59, 29));
    // The jump leaves 31 seconds of the day. The frame takes a fraction of a second more, and the
    // rest, 30 and a bit, is cut to 0:00:30.
    Frames(1);
    EXPECT_EQ(Label(), "Next Free Spin: 0:00:30");
    EXPECT_TRUE(NotGetShown());
    EXPECT_FALSE(timer->IsFreeSpinAvailable);
    // 23:59:29 and 31 seconds make exactly 24 hours, and the frames run since the spin carry the
    // clock just past them.
    run.clock.Jump(TimeSpan(0, 0, 31));
    Frames(1);
    EXPECT_EQ(Label(), "Free Spin Available!");
    EXPECT_TRUE(timer->IsFreeSpinAvailable);
    EXPECT_FALSE(NotGetShown());
}

TEST_F(TimerForSpinTest, TheSavedStampDecidesWhenTheTimerIsShownAgain) {
    struct Case {
        const char* name;
        bool hasStamp;
        std::string stamp;
        bool available;
    };
    // Read once for the whole table. Each pass starts on a new Clock, so the ages in the case
    // names hold as long as a new clock begins at this same moment.
    const DateTime now = run.clock.Now();
    for (const Case& c :
         {Case{"an hour ago", true, (now - TimeSpan(1, 0, 0)).ToString(), false},
          Case{"two days ago", true, (now - TimeSpan(48, 0, 0)).ToString(), true},
          Case{"garbage", true, "not a date", true},
          Case{"out of range", true, "13/45/2026 25:00:00", true}, Case{"empty", true, "", true},
          Case{"missing: a full day's wait", false, "", false}}) {
        SCOPED_TRACE(c.name);
        // Nothing may stay from the pass before: the last case saves no stamp, and the one left by
        // the "empty" case would make the spin free instead of a day away.
        run.prefs.Discard();
        run.clock = Clock();
        // Marks the first spin as used, as ResetTimer does. Without it the free first spin would
        // decide the label, whatever the stamp says.
        run.prefs.SetInt(keys::FIRST_SPIN_KEY, 1);
        if (c.hasStamp) run.prefs.SetString(keys::TIMER_KEY, c.stamp);
        ASSERT_NO_FATAL_FAILURE(Load());
        EXPECT_EQ(timer->IsFreeSpinAvailable, c.available);
        EXPECT_EQ(Label() == "Free Spin Available!", c.available) << Label();
    }
}

TEST_F(TimerForSpinTest, PausingKeepsTheStampOfTheLastFreeSpin) {
    ASSERT_NO_FATAL_FAILURE(Load());
    engine().SetBackground(true);
    EXPECT_FALSE(run.prefs.HasKey(keys::TIMER_KEY)) << "no stamp before the first spin";
    engine().SetBackground(false);
    timer->ResetTimer();
    const std::string stamp = run.prefs.GetString(keys::TIMER_KEY, "");
    run.clock.Jump(TimeSpan(3, 0, 0));
    Frames(1);
    // Spoiling the saved value shows that pausing writes the stamp again. As the clock has moved
    // on three hours, a pause that saved the current time instead would fail the comparison too.
    run.prefs.SetString(keys::TIMER_KEY, "overwritten");
    engine().SetBackground(true);
    EXPECT_EQ(run.prefs.GetString(keys::TIMER_KEY, ""), stamp);
}

// A clock set back neither brings the free spin early nor holds it back until the clock
// reaches the old stamp again: the day is counted from when the move is seen.
TEST_F(TimerForSpinTest, ClockMovedBackCountsTheDayFromThen) {
    ASSERT_NO_FATAL_FAILURE(Load());
    timer->ResetTimer();
    // The stamp now lies two hours ahead of the clock. Plain subtraction would leave 26 hours to
    // wait; the timer restarts the day at the frame that sees the move, so the label reads
    // 24:00:00.
    run.clock.Jump(-TimeSpan(2, 0, 0));
    Frames(1);
    EXPECT_FALSE(timer->IsFreeSpinAvailable);
    EXPECT_EQ(Label(), "Next Free Spin: 24:00:00") << "never more than a day";
    // One minute short of a day since the move was seen. The next jump adds that minute, and its
    // frame takes the clock beyond the full day.
    run.clock.Jump(TimeSpan(23, 59, 0));
    Frames(1);
    EXPECT_FALSE(timer->IsFreeSpinAvailable) << "a day has not passed yet";
    run.clock.Jump(TimeSpan(0, 1, 0));
    Frames(1);
    EXPECT_TRUE(timer->IsFreeSpinAvailable);

    // A stamp a year ahead (the clock was far ahead at the spin) waits one day, not a year.
    run.prefs.SetString(keys::TIMER_KEY, (run.clock.Now() + TimeSpan(24 * 365, 0, 0)).ToString());
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_FALSE(timer->IsFreeSpinAvailable);
    // The stamp a year ahead has been replaced in the store as well as in the timer, so another
    // load would not start from the old one.
    EXPECT_EQ(run.prefs.GetString(keys::TIMER_KEY, ""), timer->timeStamp.ToString());
    // One second over a day is enough with the replaced stamp; with the old one some 364 days
    // would still be left.
    run.clock.Jump(TimeSpan(24, 0, 1));
    Frames(1);
    EXPECT_TRUE(timer->IsFreeSpinAvailable);
}

TEST_F(TimerForSpinTest, TwentyFiveRimLightsLeaveAGapOfSevenSlots) {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_EQ(wheel->lightCount(), 25);
    EXPECT_EQ(wheel->anglePerLight, 11.0f);
    std::vector<float> expected;
    // Slots 0 to 6 hold seven lights at 0 to -66 degrees, and slots 14 to 31 hold eighteen at -154
    // to -341. That makes 25 lights, with slots 7 to 13 empty. The angles are whole numbers, so
    // the floats can be compared exactly.
    for (int k = 0; k <= 6; ++k) expected.push_back(-11.0f * k);
    for (int k = 14; k <= 31; ++k) expected.push_back(-11.0f * k);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(wheel->lightObjs[i].get()->gameObject()->localEulerAngles.z, expected[i]) << i;
}

TEST_F(TimerForSpinTest, LightsBlinkWhileRestingAndChaseWhileSpinning) {
    ASSERT_NO_FATAL_FAILURE(Load());
    wheel->AnimateWheel(true);
    Seconds(0.2);
    std::vector<int> odd;
    for (int i = 1; i < 25; i += 2) odd.push_back(i);
    EXPECT_EQ(LitLights(), odd) << "even lights unlit, odd ones lit";
    Seconds(0.2);
    // Of the indices 0 to 24, 13 are even and 12 are odd, so the count together with a first lit
    // index of 0 tells the two halves apart.
    EXPECT_EQ(LitLights().size(), 13u) << "then the other way round";
    EXPECT_EQ(LitLights()[0], 0);

    // Changing the show puts the lights out at once: the next check runs before another frame.
    wheel->AnimateWheel(false);
    EXPECT_TRUE(LitLights().empty());
    Seconds(0.05);
    // Pairs of neighbours ten apart are lit together. After a dark spell each pair comes back two
    // lights further on, so 0 and 1 become 2 and 3.
    EXPECT_EQ(LitLights(), (std::vector<int>{0, 1, 10, 11, 20, 21}));
    Seconds(0.1);
    EXPECT_TRUE(LitLights().empty());
    Seconds(0.05);
    EXPECT_EQ(LitLights(), (std::vector<int>{2, 3, 12, 13, 22, 23}));
}

TEST_F(TimerForSpinTest, SixTicksWithinOneTickPlayFive) {
    ASSERT_NO_FATAL_FAILURE(Load());
    // Counts the sources on the wheel object itself that are sounding now; sources on its children
    // are not looked at.
    const auto playing = [&] {
        int n = 0;
        for (const auto& c : engine().FindPath(kWheel)->components())
            if (auto* source = dynamic_cast<AudioSource*>(c.get()); source && source->isPlaying())
                ++n;
        return n;
    };
    EXPECT_EQ(playing(), 0);
    // No frame runs between the calls, so no tick can end and free its source: five are busy when
    // the sixth call comes, and the count stays at five.
    for (int i = 0; i < 6; ++i) wheel->PlayHitClip();
    EXPECT_EQ(playing(), 5);
    Seconds(0.2);  // the tick is 0.12 s long
    EXPECT_EQ(playing(), 0);
    // The pins strike the pointer as the wheel turns.
    int most = 0;
    // The largest count over the whole turn is kept, since a tick may have died away again by the
    // last frame.
    wheel->StartRoutine("RotateWheel", wheel->RotateWheel(5, 1800));
    for (int i = 0; i < 64 * 5; ++i) {
        Frames(1);
        most = std::max(most, playing());
    }
    EXPECT_GT(most, 0);
}

}  // namespace
}  // namespace mobtown
