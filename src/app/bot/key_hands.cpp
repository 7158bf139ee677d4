#include "app/bot/key_hands.h"

#include <cmath>

namespace mobtown {
namespace {

// A part push is held and let go in turns, each turn ending once the key is this many
// key-seconds off the push: a half push steers a quarter of a second down and as long
// up, at most four changes a second; the pedals take longer turns, at most two and a
// half, so that steering and pedals together stay within the fingers' eight.
constexpr float kSteerTurn = 0.12f, kPedalTurn = 0.2f;
// Pushes this close to nothing or to full are no push and a full one.
constexpr float kNone = 0.08f, kFull = 0.92f;

int Side(float v) {
    return v > 0 ? 1 : -1;
}

}  // namespace

int KeyHands::Axis::Decide(float wanted, float turn, float dt) {
    const float push = std::fabs(wanted);
    if (push < kNone) {
        owed = 0;
        return key = 0;
    }
    if (push > kFull) {
        owed = 0;
        return key = Side(wanted);
    }
    if (key != 0 && key != Side(wanted)) {
        key = 0;
        owed = 0;
    }
    // What the key gave against what was wanted: pressed it gives 1, let go 0.
    owed += (push - (key != 0 ? 1.0f : 0.0f)) * dt;
    if (key == 0 && owed > turn) {
        key = Side(wanted);
        owed = 0;
    } else if (key != 0 && owed < -turn) {
        key = 0;
        owed = 0;
    }
    return key;
}

Hands KeyHands::Press(const Hands& wanted, double now, float dt) {
    // On foot the bot pushes the stick, at the wheel the pedals and the wheel: the same
    // keys either way.
    const bool walking = wanted.move.x != 0 || wanted.move.y != 0;
    Keys keys;
    keys.across = across_.Decide(walking ? wanted.move.x : wanted.steer, kSteerTurn, dt);
    keys.along = along_.Decide(walking ? wanted.move.y : wanted.throttle, kPedalTurn, dt);
    keys.fire = wanted.fire;
    if (decided_.empty() || !(decided_.back().keys == keys))
        decided_.push_back({now + kReaction, keys});
    // The newest decision that is due.
    while (decided_.size() > 1 && decided_[1].due <= now) decided_.pop_front();
    if (!decided_.empty() && decided_.front().due <= now) Change(decided_.front().keys, now);

    Hands held;
    held.move = {static_cast<float>(down_.across), static_cast<float>(down_.along)};
    held.steer = static_cast<float>(down_.across);
    held.throttle = static_cast<float>(down_.along);
    held.fire = down_.fire;
    return held;
}

void KeyHands::Change(const Keys& to, double now) {
    while (!changes_.empty() && changes_.front() <= now - 1.0) changes_.pop_front();
    auto allowed = [&] { return static_cast<int>(changes_.size()) < kChangesASecond; };
    auto change = [&](auto& key, auto value) {
        // Going from one side to the other lets one key go and presses the other.
        const int cost = (key != 0 && value != 0 && key != value) ? 2 : 1;
        if (key == value || static_cast<int>(changes_.size()) + cost > kChangesASecond) return;
        key = value;
        for (int i = 0; i < cost; ++i) changes_.push_back(now);
    };
    // The pedals and the way walked first, then the steering, then the trigger.
    change(down_.along, to.along);
    if (allowed()) change(down_.across, to.across);
    if (allowed()) change(down_.fire, to.fire);
}

void KeyHands::LetGo() {
    across_ = along_ = Axis{};
    decided_.clear();
    down_ = Keys{};
}

}  // namespace mobtown
