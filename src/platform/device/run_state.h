#pragma once
// What a run of the game keeps from one launch of the application to the next: its log,
// the device it plays on (the clock, the memory, the random source), its save store and
// the queue its services hand their completions to the game thread through. The
// application owns one for its run and hands it to each engine it launches; an engine made without
// one keeps its own. Nothing of it is class-level, so runs side by side share nothing.
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/device/clock.h"
#include "platform/device/device.h"
#include "platform/device/prefs_store.h"
#include "platform/device/random.h"

namespace mobtown {

struct RunState {
    Log log;
    Clock clock;
    Device device{log};
    Random random;
    PrefsStore prefs{log};
    MainThreadQueue mainThread;
};

}  // namespace mobtown
