/*
 * Runs a wheel spin from payment to prize. onClickSpinNow takes a free spin or the cost, StartSpin
 * draws and saves the stop, and RotateWheel turns the wheel there; Claim then starts the particles
 * and the count-up, and GivePrize pays before Complete closes the screen. `spinning` covers the
 * whole way from turning to payment, while `rotating_` and `claiming_` tell its stages apart, so
 * OnEnable can resume the right one. The balance goes through StoredCoins and SettleCoins, and
 * `_coins` is only what the screen shows.
 */
#include "wheel/fortune_wheel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/coins.h"
#include "menu/main_menu.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/log.h"
#include "platform/core/switches.h"
#include "platform/device/prefs_store.h"
#include "platform/device/random.h"
#include "wheel/dot_light.h"
#include "wheel/fortune_wheel_config.h"
#include "wheel/timer_for_spin.h"
#include "wheel/wheel_part.h"

namespace mobtown {

namespace {

// A first visit to the wheel finds 3000 coins, unlike every other screen.
constexpr int kFirstVisitCoins = 3000;
constexpr int kStopPositions = 12;
// Segments are laid out a sixteenth of a turn apart, whatever the number of prizes.
constexpr float kSegmentSpacing = 22.5f;
constexpr float kParticleSeconds = 2.5f;
constexpr float kCountUpSeconds = 1.5f;
constexpr float kCoinBlipSeconds = 0.125f;  // the count-up blips eight times a second
constexpr float kCloseSeconds = 0.1f;

void SetFirstChildActive(const ObjRef& object, bool active) {
    object.With([active](GameObject& parent) { SetShown(parent.GetChild(0), active); });
}

}  // namespace

MOBTOWN_TYPE(FortuneWheel)

void FortuneWheel::Describe(Describer<FortuneWheel>& d) {
    MOBTOWN_INSTANCE(d, ins);
    MOBTOWN_FIELD(d, AfterSpin);
    MOBTOWN_FIELD(d, Not_Get);
    MOBTOWN_FIELD(d, spinButton);
    MOBTOWN_FIELD(d, coinsText);
    MOBTOWN_FIELD(d, selectedText);
    MOBTOWN_FIELD(d, timer4Spin);
    MOBTOWN_FIELD(d, wheelToRotate);
    MOBTOWN_FIELD(d, wheelPartsParent);
    MOBTOWN_FIELD(d, lightsParent);
    MOBTOWN_FIELD(d, winParticles);
    d.ReadOnly("SelectedReward", [](const FortuneWheel& w) { return w.SelectedReward(); });
    d.ReadOnly("Coins", [](const FortuneWheel& w) { return w.Coins(); });
    d.ReadOnly("count", [](const FortuneWheel& w) { return w.count; });
    d.ReadOnly("cost", [](const FortuneWheel& w) { return w.cost; });
    d.ReadOnly("spinning", [](const FortuneWheel& w) { return w.spinning; });
    d.ReadOnly("anglePerReward", [](const FortuneWheel& w) { return w.anglePerReward; });
    d.ReadOnly("anglePerLight", [](const FortuneWheel& w) { return w.anglePerLight; });
    d.ReadOnlyMember("audSource", &FortuneWheel::audSource);
    d.ReadOnlyMember("wheelParts", &FortuneWheel::wheelParts);
    d.ReadOnlyMember("lightObjs", &FortuneWheel::lightObjs);
    d.ReadOnlyMember("dots", &FortuneWheel::dots);
    d.ReadOnly("rewardCount", [](const FortuneWheel& w) { return w.rewardCount(); });
    d.ReadOnly("lightCount", [](const FortuneWheel& w) { return w.lightCount(); });
    d.RunField(
        "_instance", [](Engine & e) -> auto& { return Found<FortuneWheel>(e); });

    MOBTOWN_OP(d, onClickSpinNow);
    MOBTOWN_OP(d, StartSpin);
    MOBTOWN_OP(d, Claim);
    MOBTOWN_OP(d, GivePrize);
    MOBTOWN_OP(d, AnimateWheel);
    MOBTOWN_OP(d, PlayHitClip);
    MOBTOWN_OP(d, HitStart);
}

FortuneWheel* FortuneWheel::Instance(Engine& engine) {
    return FindIn<FortuneWheel>(engine);
}

int FortuneWheel::StoredCoins() const {
    // The 0LL makes the sum long long, so a balance near the int limit cannot overflow before it
    // is capped: 2147483000 + 3000 gives 2147483647.
    const long long total = engine().prefs().GetInt(COINS_COUNT, 0) + 0LL + firstVisitCoins_;
    return static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max()));
}

void FortuneWheel::SettleCoins(long long total, const char* cause) {
    const auto clamped = std::clamp<long long>(total, 0, std::numeric_limits<int>::max());
    // The total passed in was built from StoredCoins and already holds these coins. Left in place
    // they would count twice: after a first spin the store has 2700, and the next read would give
    // 5700.
    firstVisitCoins_ = 0;
    WriteCoins(engine(), static_cast<int>(clamped), cause);
}

int FortuneWheel::rewardCount() const {
    const FortuneWheelConfig* config = FortuneWheelConfig::Instance(engine());
    return config ? config->prizes.Count() : 0;
}

void FortuneWheel::SetCoins(int coins) {
    // Changes the wheel's view and its label only; the store is written through SettleCoins.
    _coins = coins;
    coinsText.With(
        [coins](Text& label) { label.text = FortuneWheelConfig::GetValueFormated(coins); });
}

void FortuneWheel::SetSelectedReward(int reward) {
    // The inner max keeps the upper bound at 0 when there are no prizes; std::clamp needs its
    // upper bound not to be below the lower one.
    _selectReward = std::clamp(reward, 0, std::max(rewardCount() - 1, 0));
    Text* label = selectedText.get();
    if (!label) return;
    const FortuneWheelConfig* config = FortuneWheelConfig::Instance(engine());
    // Blank unless a spin is under way, so clearing `spinning` before calling this empties the
    // label, as GivePrize does.
    label->text = spinning && config
                      ? FortuneWheelConfig::GetValueFormated(config->prizes[_selectReward])
                      : "";
}

int FortuneWheel::targetToStopOn() {
    return engine().random().Range(0, kStopPositions);
}

void FortuneWheel::Start() {
    Live<FortuneWheel>(engine()) = this;
    const FortuneWheelConfig* config = FortuneWheelConfig::Instance(engine());
    if (!config) engine().log().Error("FortuneWheel: the scene has no FortuneWheelConfig");
    dots.items = {config ? config->illuminatiDots[0] : std::string(),
                  config ? config->illuminatiDots[1] : std::string()};
    // Asks whether the key exists, not whether the balance is 0, so a player who has spent
    // everything is not taken for a new one.
    firstVisitCoins_ = engine().prefs().HasKey(COINS_COUNT) ? 0 : kFirstVisitCoins;
    SetCoins(StoredCoins());
    timer4Spin.With([](TimerForSpin& timer) { timer.gameObject()->SetActive(true); });
    spinButton.With(
        [this](Button& button) { button.onClick.AddListener(*this, "onClickSpinNow"); });
    spinning = false;
    const int prizes = rewardCount();
    // Integer division gives whole degrees: 12 prizes make 30, 7 make 51. With no prizes it stays
    // 0 instead of dividing by zero.
    anglePerReward = prizes > 0 ? static_cast<float>(360 / prizes) : 0;
    wheelParts.items.clear();
    wheelPartsParent.With([this](GameObject& parent) {
        for (WheelPart* part : parent.GetComponentsInChildren<WheelPart>())
            wheelParts.items.push_back(part);
    });
    if (wheelParts.Count() != prizes)
        engine().log().Error("FortuneWheel: " + std::to_string(wheelParts.Count()) +
                             " segments for " + std::to_string(prizes) + " prizes");
    // Bounded by both counts, so a mismatch is logged above but never indexes past the shorter
    // list.
    for (int i = 0; i < prizes && i < wheelParts.Count(); ++i)
        wheelParts[i].With([i](WheelPart& part) {
            // Segment 0 stays upright and segment 3 is turned to -67.5 degrees.
            part.gameObject()->localEulerAngles = {0, 0, -kSegmentSpacing * i};
        });
    PlaceLights();
    CreateTickPlayers();
    AnimateWheel(true);
    // From here on OnEnable does its work; before this it returns at once, since the setup above
    // covers the first showing.
    setUp_ = true;
    const int owed = engine().prefs().GetInt(keys::WHEEL_SPIN_KEY, -1);
    // -1 means nothing is owed, and any other value outside 0 to 11 is ignored as well.
    if (owed >= 0 && owed < kStopPositions) {
        engine().log().Info(
            "FortuneWheel: the spin paid before is turned again and pays its prize");
        spinButton.With([](Button& button) { button.interactable = false; });
        SetFirstChildActive(Not_Get, false);
        // Goes past StartSpin, so no new stop is drawn over the saved one and nothing is charged.
        // The saved stop stays until GivePrize, so an interruption here repeats the same turn.
        SpinTo(owed);
    }
}

// Shown again: the balance may have changed on other screens meanwhile, and a spin or a
// claim that closing the screen cut short goes on where it was.
void FortuneWheel::OnEnable() {
    if (!setUp_) return;
    SetCoins(StoredCoins());
    if (!spinning) {
        SetFirstChildActive(Not_Get, true);
        SetShown(AfterSpin, false);
        return AnimateWheel(true);
    }
    AnimateWheel(false);
    const FortuneWheelConfig* config = FortuneWheelConfig::Instance(engine());
    if (claiming_) {
        // Claim refuses to run while this is set. Nothing has been paid yet, because payment comes
        // at the end of the particles, so starting the claim over cannot pay twice.
        claiming_ = false;
        Claim();
    } else if (rotating_ && config) {
        // Heads for the same resting angle from wherever the wheel stopped, taking the full
        // duration again.
        StartRoutine("RotateWheel", RotateWheel(static_cast<float>(config->duration), restAngle_));
    }
}

void FortuneWheel::OnApplicationPause(bool paused) {
    // A phone may end a paused app without another call, so the balance and the owed stop are
    // saved now.
    if (paused) engine().prefs().Save();
}

void FortuneWheel::onClickSpinNow() {
    if (spinning) return;  // one payment per spin, however the click arrives
    TimerForSpin* timer = timer4Spin.get();
    const int balance = StoredCoins();
    if (timer && timer->IsFreeSpinAvailable) {
        timer->ResetTimer();
        // Nothing is charged for a free spin; this only refreshes the label with the stored
        // balance.
        SetCoins(balance);
    } else if (balance >= cost) {
        SettleCoins(balance - cost, "fortune wheel spin");
        SetCoins(StoredCoins());
    } else {
        return;
    }
    // Stays off until GivePrize decides whether it can be pressed again.
    spinButton.With([](Button& button) { button.interactable = false; });
    StartSpin();
}

void FortuneWheel::StartSpin() {
    SetFirstChildActive(Not_Get, false);
    if (spinning) return;
    const int r = targetToStopOn();
    engine().prefs().SetInt(keys::WHEEL_SPIN_KEY, r);  // owed until the prize is paid
    SpinTo(r);
}

void FortuneWheel::SpinTo(int stop) {
    AnimateWheel(false);
    const FortuneWheelConfig* config = FortuneWheelConfig::Instance(engine());
    if (!config) return;
    // With 30 degrees per reward, stop 3 and a multiplier of 5, the target is 90 + 1800 = 1890,
    // which comes to rest looking like 90.
    StartRoutine("RotateWheel", RotateWheel(static_cast<float>(config->duration),
                                            anglePerReward * stop +
                                                static_cast<float>(config->speedMultiplier) * 360));
}

float FortuneWheel::WheelAngle() const {
    const GameObject* wheel = wheelToRotate.get();
    if (!wheel) return 0;
    float angle = std::fmod(wheel->localEulerAngles.z, 360.0f);
    // fmod keeps the sign, so -30 has to become 330 to land between 0 and 360.
    return angle < 0 ? angle + 360 : angle;
}

void FortuneWheel::SetWheelAngle(float degrees) {
    wheelToRotate.With([degrees](GameObject& wheel) { wheel.localEulerAngles = {0, 0, degrees}; });
}

// Rests at exactly `maxAngle`, a multiple of anglePerReward plus whole turns from the
// unturned wheel, whatever angle it started from.
Routine FortuneWheel::RotateWheel(float time, float maxAngle) {
    // Outlasts this routine: GivePrize clears it, so no second spin can start between resting and
    // payment. `rotating_` ends with the turn, which is what lets Claim through.
    spinning = true;
    rotating_ = true;
    restAngle_ = maxAngle;
    float elapsed = 0;
    const float start = WheelAngle();
    // The target is absolute, so the distance depends on the start: from 90 to 1890 the wheel
    // turns 1800 degrees, from 300 only 1590.
    const float delta = maxAngle - start;
    while (elapsed < time) {
        const FortuneWheelConfig* config = FortuneWheelConfig::Instance(engine());
        const float share = config ? config->animationCurve.Evaluate(elapsed / time) : 0;
        SetWheelAngle(start + delta * share);
        elapsed += Time::deltaTime();
        co_await NextFrame();
    }
    // The last frame rarely lands on the end of the curve, so the exact angle is set here. A time
    // of 0 skips the loop, and its division, and arrives at once.
    SetWheelAngle(maxAngle);
    rotating_ = false;
    SetShown(AfterSpin, true);
}

void FortuneWheel::Claim() {
    if (!spinning || rotating_ || claiming_) return;  // only a resting wheel pays, once
    claiming_ = true;
    const FortuneWheelConfig* config = FortuneWheelConfig::Instance(engine());
    // Read from the selection SetSelectedReward last stored, not worked out from the stop that was
    // drawn.
    const int prize = config ? config->prizes[SelectedReward()] : 0;
    // The two run side by side. The count-up takes 1.5 seconds and only changes the label; the
    // particles take 2.5 and then pay, so the number has settled before the balance is written.
    StartRoutine("ShowHideParticles", ShowHideParticles());
    StartRoutine("CoinsCountUp", CoinsCountUp(coinsText, Coins() + prize, Coins()));
}

Routine FortuneWheel::ShowHideParticles() {
    SetShown(winParticles, true);
    co_await Wait(kParticleSeconds);
    SetShown(winParticles, false);
    GivePrize();
}

Routine FortuneWheel::CoinsCountUp(Ref<Text> label, int target, int start) {
    label.With([start](Text& text) { text.text = std::to_string(start); });
    float elapsed = 0;
    int blips = 0;
    for (;;) {
        // Blip n is due at n * 0.125 seconds, at most 12 of them before 1.5. The loop catches up
        // after a slow frame: one of 0.3 seconds plays blips 1 and 2 together. A prize of 0 stays
        // silent.
        if (target != start)
            for (; blips * kCoinBlipSeconds <= elapsed && elapsed < kCountUpSeconds; ++blips)
                PlayCoinClip();
        co_await NextFrame();
        elapsed += Time::deltaTime();
        if (elapsed >= kCountUpSeconds) break;
        // Worked in double so that large balances keep their last digits. From 1000 to 1600,
        // halfway at 0.75 seconds, it shows 1300.
        const double shown = start + std::min(elapsed / kCountUpSeconds, 1.0f) *
                                         (static_cast<double>(target) - start);
        label.With([shown](Text& text) {
            text.text = FortuneWheelConfig::GetValueFormated(static_cast<int>(std::trunc(shown)));
        });
    }
    // The loop breaks before drawing its last step, so the exact total is written here.
    label.With([target](Text& text) { text.text = FortuneWheelConfig::GetValueFormated(target); });
}

void FortuneWheel::GivePrize() {
    AnimateWheel(true);
    spinning = false;
    claiming_ = false;
    // The balance as the store holds it now, changes made on other screens included.
    const int before = StoredCoins();
    spinButton.With([&](Button& button) { button.interactable = before >= cost; });
    const FortuneWheelConfig* config = FortuneWheelConfig::Instance(engine());
    SettleCoins(before + 0LL + (config ? config->prizes[SelectedReward()] : 0),
                "fortune wheel prize");
    // Clears the debt in the same call that pays it, with no wait between, so a stopped routine
    // cannot leave one done without the other.
    engine().prefs().SetInt(keys::WHEEL_SPIN_KEY, -1);
    SetCoins(StoredCoins());
    SetSelectedReward(0);
    StartRoutine("Complete", Complete());
}

Routine FortuneWheel::Complete() {
    // If the screen closes during this wait, OnEnable makes the same two switches the next time it
    // is shown, as `spinning` is already false.
    co_await Wait(kCloseSeconds);
    SetFirstChildActive(Not_Get, true);
    SetShown(AfterSpin, false);
    Live<MainMenu>(engine()).Call(&MainMenu::WheelBack);
}

}  // namespace mobtown
