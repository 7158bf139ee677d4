#include "wheel/timer_for_spin.h"

#include <cstdio>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/log.h"
#include "platform/device/prefs_store.h"
#include "wheel/fortune_wheel.h"

namespace mobtown {

const TimeSpan TimerForSpin::nextFreeTurn{24, 0, 0};

MOBTOWN_TYPE(TimerForSpin)

void TimerForSpin::Describe(Describer<TimerForSpin>& d) {
    MOBTOWN_FIELD(d, timerText);
    d.ReadOnly("isFirstSpin", [](const TimerForSpin& t) { return t.isFirstSpin; });
    d.ReadOnly("IsFreeSpinAvailable", [](const TimerForSpin& t) { return t.IsFreeSpinAvailable; });
    d.ReadOnly("timeStamp", [](const TimerForSpin& t) { return t.timeStamp.ToString(); });
    d.ReadOnly("remainingSeconds", [](const TimerForSpin& t) {
        return static_cast<float>(t.remainingTime.TotalSeconds());
    });
    MOBTOWN_OP(d, ResetTimer);
}

void TimerForSpin::OnEnable() {
    if (engine().prefs().GetInt(FIRST_SPIN_KEY, 0) == 0) {
        isFirstSpin = true;
        IsFreeSpinAvailable = true;
        return;
    }
    isFirstSpin = false;
    IsFreeSpinAvailable = false;
    // Without a stamp a full day's wait follows; a stamp that does not read gives the
    // earliest moment, so a free spin is there at once.
    const std::string saved =
        engine().prefs().GetString(TIMER_KEY, engine().clock().Now().ToString());
    std::string error;
    if (std::optional<DateTime> stamp = DateTime::Parse(saved, &error)) {
        timeStamp = *stamp;
    } else {
        engine().log().Info("TimerForSpin: the saved time stamp does not read (" + error +
                            "): a free spin is available");
        timeStamp = DateTime::MinValue();
    }
}

void TimerForSpin::Update() {
    if (isFirstSpin) {
        IsFreeSpinAvailable = true;
        timerText.With([](Text& label) { label.text = "Your First Spin is Free!"; });
        return ShowNoFreeSpin(false);
    }
    const DateTime now = engine().clock().Now();
    // The device clock went back past the last free spin: count the day from now, so the
    // spin neither comes early nor waits for the clock to reach the old stamp again.
    if (now < timeStamp) {
        timeStamp = now;
        SaveTimeStamp();
    }
    remainingTime = nextFreeTurn - (now - timeStamp);
    if (remainingTime > TimeSpan()) {
        IsFreeSpinAvailable = false;
        timerText.With([this](Text& label) { label.text = CountdownText(remainingTime); });
        ShowNoFreeSpin(true);
    } else {
        IsFreeSpinAvailable = true;
        timerText.With([](Text& label) { label.text = "Free Spin Available!"; });
        ShowNoFreeSpin(false);
    }
}

std::string TimerForSpin::CountdownText(TimeSpan remaining) {
    char text[64];
    // Whole hours, so a full day left reads 24:00:00 rather than 0:00:00.
    std::snprintf(text, sizeof text, "Next Free Spin: %d:%02d:%02d",
                  remaining.Days() * 24 + remaining.Hours(), remaining.Minutes(),
                  remaining.Seconds());
    return text;
}

void TimerForSpin::ResetTimer() {
    if (isFirstSpin) {
        engine().prefs().SetInt(FIRST_SPIN_KEY, 1);
        isFirstSpin = false;
    }
    timeStamp = engine().clock().Now();
    SaveTimeStamp();
    engine().prefs().Save();
    IsFreeSpinAvailable = false;
}

// The stamp held in memory, not the time of the pause.
void TimerForSpin::OnApplicationPause(bool paused) {
    if (!paused || isFirstSpin) return;
    SaveTimeStamp();
    engine().prefs().Save();
}

void TimerForSpin::SaveTimeStamp() const {
    engine().prefs().SetString(TIMER_KEY, timeStamp.ToString());
}

void TimerForSpin::ShowNoFreeSpin(bool show) const {
    Live<FortuneWheel>(engine()).With(
        [show](FortuneWheel& wheel) { wheel.Not_Get.Call(&GameObject::SetActive, show); });
}

}  // namespace mobtown
