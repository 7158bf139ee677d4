// The monkey on a one-button game whose button does what each case asks: the invariants
// that must hold hold, and each one a game can break is caught with the seed to replay.
#include "app/tools/monkey.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/prefs_store.h"
#include "probe_type.h"

namespace mobtown {

// What the yard's one button does when tapped.
enum class Tap { Nothing, PayWithCause, PaySilently, Overdraw, SlowTime, SlowMotion, Fail, Known };

// The script behind the yard's button. RunMonkey makes its own run from the fixture, so the test
// holds no instance to configure and picks the behaviour through the static `tap` instead.
class CarelessTarget : public Script {
    MOBTOWN_COMPONENT(CarelessTarget, Script)
  public:
    static Tap tap;
    void Tapped() {
        // Read before the switch so that the payment and its log line agree: from 0 coins the
        // first tap stores 50 and logs "Coins +50 (a tap): 50".
        const int coins = engine().prefs().GetInt("TotalCash", 0);
        switch (tap) {
            case Tap::Nothing:
                break;
            case Tap::PayWithCause:
                engine().prefs().SetInt("TotalCash", coins + 50);
                engine().log().Info("Coins +50 (a tap): " + std::to_string(coins + 50));
                break;
            case Tap::PaySilently:
                engine().prefs().SetInt("TotalCash", coins + 50);
                break;
            case Tap::Overdraw:
                engine().prefs().SetInt("TotalCash", -1);
                // The change is logged with its cause, so the negative balance is the one rule
                // this tap breaks.
                engine().log().Info("Coins -1 (a tap): -1");
                break;
            case Tap::SlowTime:
                Engine::Current().timeScale = 0.5f;
                break;
            case Tap::SlowMotion:
                // Time is slowed here too, but 0.4 is a scale the monkey accepts, while the 0.5
                // above is reported.
                Engine::Current().timeScale = 0.4f;
                break;
            case Tap::Fail:
                engine().log().Error("the yard fell apart");
                break;
            case Tap::Known:
                // Logged as an error just like Fail; it passes because the monkey's known list
                // covers this text.
                engine().log().Error("Consent form failed: no network");
                break;
        }
    }
};
Tap CarelessTarget::tap = Tap::Nothing;
MOBTOWN_PROBE_TYPE(CarelessTarget)
void CarelessTarget::Describe(Describer<CarelessTarget>& d) {
    MOBTOWN_OP(d, Tapped);
}

namespace {

TEST(Monkey, CatchesEachBrokenInvariantWithTheSeedToReplay) {
    struct Case {
        Tap tap;
        const char* fault;  // null: every invariant holds
    };
    // The first four cases must pass and the last four must fail. Several come in near pairs, such
    // as paying with and without a log line, so a check that is too strict or too lax shows up.
    const Case cases[] = {
        {Tap::Nothing, nullptr},
        {Tap::PayWithCause, nullptr},
        {Tap::SlowMotion, nullptr},
        {Tap::Known, nullptr},
        {Tap::PaySilently, "the coins changed from 0 to 50 and no log line names why"},
        {Tap::Overdraw, "the coins went negative: -1"},
        {Tap::SlowTime, "the time scale is 0.5"},
        {Tap::Fail, "an error line outside the known list: the yard fell apart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tap));
        // Set before RunMonkey, since the taps happen inside that call.
        CarelessTarget::tap = c.tap;
        MonkeyOptions options;
        options.run.root = std::string(MOBTOWN_ROOT) + "/tests/fixtures/monkey";
        options.sessions = 5;
        options.steps = 30;
        options.seed = 7;
        std::ostringstream out;
        const int exitCode = RunMonkey(options, out);
        if (!c.fault) {
            EXPECT_EQ(exitCode, 0) << out.str();
            EXPECT_NE(out.str().find("5 sessions, "), std::string::npos) << out.str();
            continue;
        }
        EXPECT_EQ(exitCode, 1);
        EXPECT_NE(out.str().find(c.fault), std::string::npos) << out.str();
        // The report names the session's seed and lists its lines, the tap among them.
        EXPECT_NE(out.str().find("(seed 7)"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("mobtown run FILE.scn --seed 7"), std::string::npos);
        // The newlines on both sides make this match a whole line of the listing, not a part of a
        // longer one.
        EXPECT_NE(out.str().find("\nclick \"/Canvas/Tap\"\n"), std::string::npos) << out.str();
    }
    // The static outlives the test, so it goes back to the harmless choice.
    CarelessTarget::tap = Tap::Nothing;
}

}  // namespace
}  // namespace mobtown
