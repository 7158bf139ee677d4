// The lifecycle, frame order and routine semantics that every controller relies on.
#include <gtest/gtest.h>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "probe_type.h"

namespace mobtown {

// Records every message it gets, tagged with its object's name.
class Recorder : public Script {
    // The macro also has to declare Describe, which is defined after the class without a visible
    // declaration in it.
    MOBTOWN_COMPONENT(Recorder, Script)
  public:
    // Points at the running test's own vector and owns nothing. It is null outside a test, so Note
    // drops messages sent while the fixture's engine is being torn down.
    static std::vector<std::string>* journal;
    // Kept by the engine and not in a static, so each application run gets its own Level, starting
    // at 3.
    struct Run {
        int Level = 3;
    };
    void Note(const char* what) {
        if (journal) journal->push_back(gameObject()->name() + "." + what);
    }
    void Awake() override {
        Note("Awake");
        // The latest Recorder to awake becomes the engine's live instance, replacing an earlier
        // one.
        Live<Recorder>(engine()) = this;
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // Off by default, so tests that run many frames get a journal with only the rarer messages
        // in it.
        if (logUpdates) Note("Update");
    }
    void LateUpdate() override {
        if (logUpdates) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void Ping() { Note("Ping"); }
    void Pong() { Note("Pong"); }
    // Notes the engine's scaled time after each wait, rounded to whole milliseconds: 0.5 s gives
    // "tick@500". Unlike Note it writes without checking the journal, so it must run only while a
    // test has one set.
    Routine Ticker(float step, int count) {
        for (int i = 0; i < count; ++i) {
            co_await Wait(step);
            journal->push_back(
                "tick@" + std::to_string(static_cast<int>(Engine::Current().time * 1000 + 0.5)));
        }
    }
    // The coroutine keeps the pointer, not the characters, so pass a literal or other text that
    // outlives the first wait.
    Routine Once(const char* what) {
        Note(what);
        co_await NextFrame();
        Note("after-frame");
    }
    // After stopping itself the body still runs on to its next wait, so the engine must not free
    // the coroutine there and then. The last note must never appear.
    Routine SelfStop() {
        Note("stopping");
        StopAllRoutines();
        co_await Wait(0.1f);
        Note("still running");
    }
    bool logUpdates = false;
};
std::vector<std::string>* Recorder::journal = nullptr;
MOBTOWN_PROBE_TYPE(Recorder)
void Recorder::Describe(Describer<Recorder>& d) {
    MOBTOWN_INSTANCE(d, Last);
    // The accessor takes the engine, so reading or assigning Level through the type's field list
    // reaches the state of the run it is given.
    d.RunField("Level", [](Engine& e) -> int& { return e.state<Run>().Level; });
    // Both are described under their names, and the invoke test asks for them by those names as
    // strings.
    MOBTOWN_OP(d, Ping);
    MOBTOWN_OP(d, Pong);
}

// Frame messages of their own in every shape a class has them: only an Update and that
// private, only a LateUpdate, and one inherited from the class it extends.
class OnlyUpdates : public Script {
    MOBTOWN_COMPONENT(OnlyUpdates, Script)
  public:
    int updates = 0;

  private:
    // Private here, yet the frame pass still reaches it: the call goes through the base class's
    // virtual, and access is checked against the base.
    void Update() override { ++updates; }
};
MOBTOWN_PROBE_TYPE(OnlyUpdates)
void OnlyUpdates::Describe(Describer<OnlyUpdates>&) {}

class OnlyLate : public Script {
    MOBTOWN_COMPONENT(OnlyLate, Script)
  public:
    void LateUpdate() override { ++lateUpdates; }
    int lateUpdates = 0;
};
MOBTOWN_PROBE_TYPE(OnlyLate)
void OnlyLate::Describe(Describer<OnlyLate>&) {}

// Overrides nothing itself, so its type must be found to have an Update through the class it
// extends.
class InheritsUpdates : public OnlyUpdates {
    MOBTOWN_COMPONENT(InheritsUpdates, OnlyUpdates)
};
MOBTOWN_PROBE_TYPE(InheritsUpdates)
void InheritsUpdates::Describe(Describer<InheritsUpdates>&) {}

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { Recorder::journal = &journal; }
    void TearDown() override { Recorder::journal = nullptr; }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
    // Hands over the entries and empties the journal, so each expectation covers only what
    // happened since the previous call.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    std::vector<std::string> journal;
    // The root folder need not exist, as these tests build their objects in code. Declared after
    // the journal, the engine is destroyed before it.
    Engine engine{EngineSettings{"/nonexistent"}};
};

using Journal = std::vector<std::string>;

TEST_F(LifecycleTest, MessagesRunInOrderAndStartRunsOnceBeforeTheFirstUpdate) {
    GameObject* a = engine.CreateObject("A");
    auto* r = a->AddComponent<Recorder>();
    r->logUpdates = true;
    // Awake and OnEnable have already run inside AddComponent, before any frame. Start waits for
    // the first frame and, as the later check shows, is not repeated when the script is switched
    // off and on.
    EXPECT_EQ(Take(), (Journal{"A.Awake", "A.OnEnable"}));
    Frames(2);
    EXPECT_EQ(Take(), (Journal{"A.Start", "A.Update", "A.LateUpdate", "A.Update", "A.LateUpdate"}));
    r->SetEnabled(false);
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Take(), (Journal{"A.OnDisable", "A.OnEnable", "A.Update", "A.LateUpdate"}));
    engine.Destroy(a);
    // Destroy sends its messages at once: no frame is stepped between the call and this check.
    EXPECT_EQ(Take(), (Journal{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_FALSE(Live<Recorder>(engine)) << "an expired instance reads empty";
}

TEST_F(LifecycleTest, EachFramePassCallsTheScriptsWithThatMessageWhileTheyAreOnAndActive) {
    GameObject* a = engine.CreateObject("A");
    GameObject* b = engine.CreateObject("B", a);
    auto* only = a->AddComponent<OnlyUpdates>();
    auto* late = b->AddComponent<OnlyLate>();
    auto* inherits = b->AddComponent<InheritsUpdates>();
    // These flags tell which frame passes a type takes part in. The base Script has neither,
    // though it declares both virtuals; otherwise every script would be called in both passes.
    EXPECT_TRUE(OnlyUpdates::StaticType().update);
    EXPECT_FALSE(OnlyUpdates::StaticType().lateUpdate);
    EXPECT_TRUE(OnlyLate::StaticType().lateUpdate && !OnlyLate::StaticType().update);
    EXPECT_TRUE(InheritsUpdates::StaticType().update);
    EXPECT_FALSE(Script::StaticType().update || Script::StaticType().lateUpdate);
    Frames(3);
    EXPECT_EQ(only->updates, 3);
    EXPECT_EQ(late->lateUpdates, 3);
    EXPECT_EQ(inherits->updates, 3);
    // Each way of going off: the script switched off, its parent switched off.
    only->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(only->updates, 3);
    // Three frames and two more: switching off the parent's script does not touch the child's.
    EXPECT_EQ(inherits->updates, 5);
    a->SetActive(false);
    // Enabling a script under an inactive object does not bring it back; its count stays at 3
    // until the object itself is active again.
    only->SetEnabled(true);
    Frames(2);
    EXPECT_EQ(only->updates, 3);
    EXPECT_EQ(late->lateUpdates, 5);
    EXPECT_EQ(inherits->updates, 5);
    a->SetActive(true);
    Frames(1);
    EXPECT_EQ(only->updates, 4);
    EXPECT_EQ(late->lateUpdates, 6);
    EXPECT_EQ(inherits->updates, 6);
    // One that goes leaves the passes; the others keep their turns.
    engine.Destroy(inherits);
    Frames(1);
    EXPECT_EQ(only->updates, 5);
    EXPECT_EQ(late->lateUpdates, 7);
}

TEST_F(LifecycleTest, StateOfTheRunStartsFreshWithEachApplicationRun) {
    const FieldInfo* level = Recorder::StaticType().FindField("Level");
    const FieldInfo* last = Recorder::StaticType().FindField("Last");
    ASSERT_TRUE(level && last);
    auto* first = engine.CreateObject("A")->AddComponent<Recorder>();
    ASSERT_TRUE(level->assign(&engine, Arg{7}));
    ASSERT_EQ(Live<Recorder>(engine).get(), first);
    {
        Engine next{EngineSettings{"/nonexistent"}};
        // The value 7 assigned in the first engine must not leak into a second one in the same
        // process, which starts at 3 with no live instance.
        EXPECT_EQ(level->read(&next).number, 3);
        EXPECT_EQ(last->read(&next).component, nullptr);
        EXPECT_FALSE(Live<Recorder>(next));
        auto* second = next.CreateObject("B")->AddComponent<Recorder>();
        EXPECT_EQ(last->read(&next).component, second);
    }
    // Checked after the second engine is gone, so neither its life nor its end may disturb the
    // first run's state.
    EXPECT_EQ(level->read(&engine).number, 7) << "the other run keeps its own";
    EXPECT_EQ(last->read(&engine).component, first);
}

TEST_F(LifecycleTest, ApplicationPauseReachesActiveScriptsAndStopsFrames) {
    auto* r = engine.CreateObject("A")->AddComponent<Recorder>();
    r->logUpdates = true;
    Frames(1);
    Take();
    bool flushed = false;
    // The listener stores the last value it was given, so the flag has to be read before the
    // resume sets it back to false.
    engine.pauseListeners.push_back([&](bool paused) { flushed = paused; });
    engine.SetBackground(true);
    Frames(5);
    EXPECT_TRUE(flushed);
    EXPECT_EQ(engine.frameCount(), 1u) << "no frame runs in the background";
    engine.SetBackground(false);
    Frames(1);
    // The five steps taken in the background leave no updates between Pause and Resume.
    EXPECT_EQ(Take(), (Journal{"A.Pause", "A.Resume", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledScriptAwakesButWaitsForItsEnable) {
    GameObject* a = engine.CreateObject("A");
    // Switched off before the script is added, so even Awake is held back until the object becomes
    // active.
    a->SetActive(false);
    auto* r = a->AddComponent<Recorder>();
    r->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Take(), Journal{}) << "nothing runs on an inactive object";
    a->SetActive(true);
    Frames(1);
    EXPECT_EQ(Take(), Journal{"A.Awake"})
        << "Awake runs for a disabled script, OnEnable and Start do not";
    r->SetEnabled(true);
    Frames(1);
    r->SetEnabled(false);
    r->SetEnabled(true);
    Frames(1);
    // The first enabling sends OnEnable at once and Start with the next frame; the second sends
    // OnEnable alone.
    EXPECT_EQ(Take(), (Journal{"A.OnEnable", "A.Start", "A.OnDisable", "A.OnEnable"}));
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildrenAndEndsTheirRoutines) {
    GameObject* parent = engine.CreateObject("P");
    GameObject* child = engine.CreateObject("C", parent);
    auto* r = child->AddComponent<Recorder>();
    Frames(1);
    Take();
    r->StartRoutine("Ticker", r->Ticker(0.5f, 4));
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    // Two seconds, enough for all four ticks had the routine survived. The child's own active flag
    // stays true throughout; only the parent holds it off.
    Frames(120);
    EXPECT_EQ(Take(), Journal{"C.OnDisable"}) << "deactivation ends the routine";
    parent->SetActive(true);
    Frames(1);
    // Reactivation brings neither a second Start nor the old routine back.
    EXPECT_EQ(Take(), Journal{"C.OnEnable"});
}

TEST_F(LifecycleTest, DisablingAScriptKeepsItsRoutines) {
    auto* r = engine.CreateObject("A")->AddComponent<Recorder>();
    Take();
    r->StartRoutine("Ticker", r->Ticker(0.5f, 1));
    r->SetEnabled(false);
    // Half a second is 30 frames, with one to spare. The script is disabled before its first
    // frame, so no Start stands in the journal.
    Frames(31);
    EXPECT_EQ(Take(), (Journal{"A.OnDisable", "tick@500"}));
}

// A wait of t resumes in the first frame at which t - 1e-6 of scaled time has passed.
TEST_F(LifecycleTest, WaitsRunInScaledTime) {
    // The frame count is the wait divided by the scaled step: at scale 0.4 a frame adds 0.4 / 60
    // s, so 1.2 s takes 180 frames and 1.0 s takes 150.
    struct Case {
        float scale;
        float wait;
        int frames;  // frames of 1/60 s until the wait is over
    } cases[] = {{1.0f, 1.0f, 60}, {1.0f, 0.5f, 30}, {0.4f, 1.2f, 180}, {0.4f, 1.0f, 150}};
    for (const Case& c : cases) {
        Engine e{EngineSettings{"/nonexistent"}};
        auto* r = e.CreateObject("A")->AddComponent<Recorder>();
        e.timeScale = c.scale;
        Take();
        r->StartRoutine("Ticker", r->Ticker(c.wait, 1));
        // Runs one frame past the expected one and checks each, so a tick that comes early, late
        // or twice fails. Clearing the journal every time keeps an old tick from counting again.
        for (int i = 1; i <= c.frames + 1; ++i) {
            e.Step(1.0f / 60);
            bool ticked = !journal.empty() && journal.back().rfind("tick@", 0) == 0;
            EXPECT_EQ(ticked, i == c.frames)
                << "scale " << c.scale << " wait " << c.wait << " frame " << i;
            journal.clear();
        }
    }
}

TEST_F(LifecycleTest, ARoutineRunsAtOnceUpToItsFirstWait) {
    auto* r = engine.CreateObject("A")->AddComponent<Recorder>();
    Frames(1);
    Take();
    // The first note is written inside StartRoutine, before any frame; the second needs the next
    // frame.
    r->StartRoutine("Once", r->Once("first"));
    EXPECT_EQ(Take(), Journal{"A.first"});
    Frames(1);
    EXPECT_EQ(Take(), Journal{"A.after-frame"});
}

TEST_F(LifecycleTest, InvokeAndCancelInvokeByName) {
    auto* r = engine.CreateObject("A")->AddComponent<Recorder>();
    Frames(1);
    Take();
    r->Invoke("Ping", 1.0f);
    // Two calls of the same name may be pending together. The first runs after one second, and
    // cancelling by name then removes the other, leaving Pong due at 1.5 s.
    r->Invoke("Ping", 2.0f);
    r->Invoke("Pong", 1.5f);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    Frames(60);
    EXPECT_EQ(Take(), Journal{"A.Ping"});
    r->CancelInvoke("Ping");
    EXPECT_FALSE(r->IsInvoking("Ping"));
    Frames(120);
    EXPECT_EQ(Take(), Journal{"A.Pong"}) << "the cancelled call is gone, the other name stays";
}

TEST_F(LifecycleTest, StopAllRoutinesEndsThemFromOutsideAndFromInside) {
    auto* r = engine.CreateObject("A")->AddComponent<Recorder>();
    Frames(1);
    Take();
    r->StartRoutine("Ticker", r->Ticker(0.1f, 100));
    Frames(7);
    r->StopAllRoutines();
    Frames(60);
    // One frame ran before the routine began, and 0.1 s is six frames more, so the tick falls in
    // frame 7: 7/60 s is 116.67 ms, rounded to 117. The second would come in frame 13, after the
    // stop.
    EXPECT_EQ(Take(), Journal{"tick@117"});

    r->StartRoutine("Ticker", r->Ticker(0.1f, 100));
    // SelfStop runs up to its stop within this call, so the Ticker started just above ends before
    // its first tick.
    r->StartRoutine("SelfStop", r->SelfStop());
    Frames(60);
    EXPECT_EQ(Take(), Journal{"A.stopping"})
        << "neither the routine itself nor its sibling goes on";
}

}  // namespace mobtown
