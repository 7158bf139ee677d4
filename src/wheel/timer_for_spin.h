#pragma once
// Rations the fortune wheel's free spins: the first spin ever is free, then one a day, 24
// hours after the last free spin was used. It shows the state in a label and the wheel's
// no-free-spin indicator, and keeps the time stamp of the last free spin in the store.
#include <string>

#include "platform/core/object.h"
#include "platform/device/clock.h"
#include "platform/ui/ui.h"

namespace mobtown {

class TimerForSpin : public Script {
    MOBTOWN_COMPONENT(TimerForSpin, Script)
  public:
    Ref<Text> timerText;
    static const TimeSpan nextFreeTurn;  // between free spins
    TimeSpan remainingTime;
    static constexpr const char* TIMER_KEY = "TIMER_KEY";
    DateTime timeStamp;  // when the last free spin was used
    static constexpr const char* FIRST_SPIN_KEY = "FIRST_SPIN_KEY";
    bool isFirstSpin = false;
    bool IsFreeSpinAvailable = false;

    void OnEnable() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    // The wheel uses a free spin.
    void ResetTimer();

    // "Next Free Spin: 7:05:09" for 7 hours 5 minutes 9 seconds left.
    static std::string CountdownText(TimeSpan remaining);

  private:
    void SaveTimeStamp() const;
    void ShowNoFreeSpin(bool show) const;
};

}  // namespace mobtown
