#pragma once
// A person's hands at a keyboard, for the player bot: what the bot would hold with a
// thumb (a stick pushed part way, a pedal half down, the wheel a little turned) becomes
// keys that are only down or up. A part push is a key held for a share of the time; each
// decision reaches the keys a reaction time after it was taken, and the fingers make at
// most eight key changes in any second. The keys give what the window's keys give: the
// up and down keys walk and drive forward and back, the left and right keys walk
// sideways and steer, the space bar fires.
#include <deque>

#include "platform/device/input.h"

namespace mobtown {

class KeyHands {
  public:
    static constexpr double kReaction = 0.25;  // seconds from a decision to the keys
    static constexpr int kChangesASecond = 8;

    // What the keys hold at `now` (seconds of real time), `wanted` being what the bot
    // would hold now with its thumbs; `dt` is the time since the last call.
    Hands Press(const Hands& wanted, double now, float dt);
    void LetGo();

  private:
    // Keys of one axis: -1 (left or down), 0, 1 (right or up).
    struct Axis {
        int key = 0;
        float owed = 0;  // key-seconds the held key is short of the wanted push
        int Decide(float wanted, float turn, float dt);
    };
    struct Keys {
        int across = 0, along = 0;
        bool fire = false;
        bool operator==(const Keys&) const = default;
    };
    struct Decision {
        double due;
        Keys keys;
    };
    // Changes the keys towards `to`, one key at a time, while the second allows.
    void Change(const Keys& to, double now);

    Axis across_, along_;
    std::deque<Decision> decided_;
    std::deque<double> changes_;  // when the keys changed, over the last second
    Keys down_;
};

}  // namespace mobtown
