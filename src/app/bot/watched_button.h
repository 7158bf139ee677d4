#pragma once
// On-screen buttons as a person at the screen sees and taps them, shared by the player bot
// and the window's demo: since when a button has been on screen, whether it was tapped
// since it came, and a tap no sooner than a moment after the last one.
#include <string>

#include "platform/core/ref.h"
#include "platform/core/type_info.h"

namespace mobtown {

class Button;

// A game operation a click may call, named by the member function it runs:
// `ClickOf<&GameManager::NextFn>`.
using ClickOperation = bool (*)(const OpInfo& op);
template <auto Member>
bool ClickOf(const OpInfo& op) {
    return op.Runs(Member);
}

// The operation of `operation` that a click on `button` calls; null when it calls none.
const OpInfo* ClickCalls(const Button& button, ClickOperation operation);

struct WatchedButton {
    Ref<Button> button;
    double since = -1;    // real time it has been on screen from; -1 while it is not
    bool tapped = false;  // tapped since it came on screen: a second tap waits for it to go

    // Notes at real time `now` whether the button can be clicked.
    void Watch(double now);
    // On screen `after` seconds or more, clickable, and not tapped since it came.
    bool Due(double now, double after) const;
};

// Taps with a person's pace: one tap, then a moment before the next.
class ButtonTapper {
  public:
    static constexpr double kBetweenTaps = 0.6;  // seconds from one tap to the next

    bool Ready(double now) const { return now - lastTap_ >= kBetweenTaps; }
    // Clicks the button, after writing `what` to the log.
    void Tap(WatchedButton& watched, double now, const std::string& what);

  private:
    double lastTap_ = -1e9;
};

}  // namespace mobtown
