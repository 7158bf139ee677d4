// The kit components the level controllers drive: their scene data, the car's engine, the
// control scheme, waypoint walks and cutscene timelines (traffic: traffic_test.cpp).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/kits/character.h"
#include "platform/kits/minimap.h"
#include "platform/kits/timeline.h"
#include "platform/kits/traffic.h"
#include "platform/kits/vehicle.h"
#include "platform/kits/waypoint_follower.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

// Tests share one engine per case and fill it either from JSON through Load or LoadOrFail, or by
// hand with CreateObject. Time moves only when a test calls Seconds, so every position or clock
// value expected below can be worked out from the number of steps.
class KitsTest : public ::testing::Test {
  protected:
    // Declared before the engine because the engine is given its address: members are destroyed in
    // reverse order, so the run state outlives the engine that uses it.
    RunState run;

    // Builds a scene of `objects` (a JSON list of objects) into the engine; its data errors.
    std::vector<std::string> Load(const std::string& objects) {
        // The caller writes only the object list; the wrapping adds the scene name and the closing
        // brace that make it a whole scene document.
        ParseResult parsed = ParseText(R"({"scene": "Kits", "objects": )" + objects + "}",
                                       "kits.json", FileKind::Scene);
        // Without a blueprint there is nothing to build, so the parser's errors are returned.
        // Otherwise the result is what Build reports, and an empty list means that both stages
        // passed.
        if (!parsed.blueprint) return parsed.errors;
        return engine.Build(*parsed.blueprint, nullptr, true);
    }
    // ASSERT_TRUE leaves only this helper, not the test that called it. Callers therefore wrap the
    // call in ASSERT_NO_FATAL_FAILURE, or they would run on with a scene that did not load.
    void LoadOrFail(const std::string& objects) {
        std::vector<std::string> errors = Load(objects);
        ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }
    // A missing path is recorded as a failure but does not stop the test, and null is returned, so
    // callers check the pointer before they use it.
    GameObject* Object(const std::string& path) {
        GameObject* found = engine.FindPath(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    // Null comes back both for a missing object and for an object without a T. Only the first is
    // recorded as a failure here, so the caller has to check for the second.
    template <class T>
    T* Get(const std::string& path) {
        GameObject* object = Object(path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // Takes `frames` steps of `frame` seconds each. With the default the count is also the seconds
    // of unscaled time, in coarse one-second steps, so a single step may have to cross a waypoint
    // or the end of a timeline.
    void Seconds(int frames, float frame = 1.0f) {
        for (int i = 0; i < frames; ++i) engine.Step(frame);
    }
    // Looks for a piece of text in error lines only. The log keeps earlier lines, so a test that
    // checks several cases clears it between them.
    bool LoggedError(const std::string& needle) {
        for (const LogLine& line : run.log.Lines())
            if (line.error && line.text.find(needle) != std::string::npos) return true;
        return false;
    }

    Engine engine{EngineSettings{"/nonexistent", &run}};
};

// A field as `expect field` reads it, through the class's description.
Value ReadField(Component* component, const std::string& field) {
    // The lookup goes by name through the type's description. An unknown name gives a default
    // Value instead of a failure at this point.
    const FieldInfo* info = component->Type().FindField(field);
    if (!info) return {};
    return info->read(component);
}

// Used for failure messages only. Int and Float share the `number` member and print alike, so a
// mismatch of kind alone can show the same text on both sides.
std::string Show(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Bool:
            return v.boolean ? "true" : "false";
        case Value::Kind::Int:
        case Value::Kind::Float:
            return std::to_string(v.number);
        case Value::Kind::Object:
            return v.object ? v.object->Path() : "none";
        case Value::Kind::Component:
            return v.component ? v.component->gameObject()->Path() + ":" + v.component->Type().name
                               : "none";
        case Value::Kind::List:
            return "list of " + std::to_string(v.size);
        default:
            return "kind " + std::to_string(static_cast<int>(v.kind));
    }
}

// The kinds must match first, so an Int 1 is not the same as a Float 1. Numbers may differ by less
// than 1e-4, objects and components must be the very same instance, and lists are compared by
// length alone. Two values of a kind not listed here count as different.
bool Same(const Value& a, const Value& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Value::Kind::Bool:
            return a.boolean == b.boolean;
        case Value::Kind::Int:
        case Value::Kind::Float:
            return std::abs(a.number - b.number) < 1e-4;
        case Value::Kind::Object:
            return a.object == b.object;
        case Value::Kind::Component:
            return a.component == b.component;
        case Value::Kind::List:
            return a.size == b.size;
        default:
            return false;
    }
}

// Builds the expected value for a list field. Kind and size are enough, since Same looks at
// nothing else in a list.
Value Size(size_t n) {
    Value v;
    v.kind = Value::Kind::List;
    v.size = n;
    return v;
}

// ---- scene data ----

constexpr const char* kKitScene = R"([
  {"name": "Car", "components": [
    {"type": "CarController", "enabled": false, "topSpeed": 80, "maxEngineTorque": 270,
     "highSpeedSteerSpeed": 140}]},
  {"name": "ChaseCam", "components": [{"type": "ChaseCamera", "target": "/Car:CarController"}]},
  {"name": "Rig", "components": [
    {"type": "CameraController", "autoRecenterDelay": 2.5},
    {"type": "HitMarker", "enabled": false}]},
  {"name": "Network", "components": [
    {"type": "TrafficNetworkManager", "spawnPoints": ["/Rig", null]}]},
  {"name": "Spawner", "active": false, "components": [
    {"type": "TrafficSpawner", "manager": "/Network:TrafficNetworkManager", "carsParent": "/Rig"}]},
  {"name": "MapCam", "components": [{"type": "MinimapCamera"}]},
  {"name": "Map", "components": [
    {"type": "MinimapDisplay", "shownCamera": "/MapCam:MinimapCamera"},
    {"type": "RouteDrawer", "start": "/Rig", "destination": "/Car"},
    {"type": "MinimapMarker", "enabled": false}]},
  {"name": "Walker", "components": [
    {"type": "WaypointFollower", "enabled": false, "waypoints": ["/Car", "/Rig"], "speed": 3.5}]},
  {"name": "Intro", "components": [
    {"type": "Timeline", "initialTime": 31.25, "duration": 44, "playOnAwake": false,
     "onFinished": [{"target": "/Car", "call": "SetActive", "arg": false}]}]}
])";

TEST_F(KitsTest, EveryKitFieldIsSceneDataAndReadsBack) {
    ASSERT_NO_FATAL_FAILURE(LoadOrFail(kKitScene));
    auto* car = Get<CarController>("/Car");
    GameObject* rig = Object("/Rig");
    // Checked before the table is built, because both pointers go into its expected values.
    ASSERT_TRUE(car && rig);
    // Component pointers are cast to Component* so that they are stored as components whatever
    // their class. Two rows are less obvious: `spawnPoints` expects 2 because the null entry in
    // the scene counts as well, and `onFinished` expects the number 1, not a list of size 1.
    struct Case {
        Component* component;
        const char* field;
        Value expected;
    } cases[] = {
        {car, "enabled", Value::Of(false)},
        {car, "engineRunning", Value::Of(false)},
        {car, "topSpeed", Value::Of(80.0f)},
        {car, "maxEngineTorque", Value::Of(270.0f)},
        {car, "highSpeedSteerSpeed", Value::Of(140.0f)},
        {Get<ChaseCamera>("/ChaseCam"), "target", Value::Of(static_cast<Component*>(car))},
        {Get<CameraController>("/Rig"), "autoRecenterDelay", Value::Of(2.5f)},
        {Get<HitMarker>("/Rig"), "enabled", Value::Of(false)},
        {Get<TrafficNetworkManager>("/Network"), "spawnPoints", Size(2)},
        {Get<TrafficSpawner>("/Spawner"), "manager",
         Value::Of(static_cast<Component*>(Get<TrafficNetworkManager>("/Network")))},
        {Get<TrafficSpawner>("/Spawner"), "carsParent", Value::Of(rig)},
        {Get<MinimapDisplay>("/Map"), "shownCamera",
         Value::Of(static_cast<Component*>(Get<MinimapCamera>("/MapCam")))},
        {Get<RouteDrawer>("/Map"), "start", Value::Of(rig)},
        {Get<RouteDrawer>("/Map"), "destination", Value::Of(Object("/Car"))},
        {Get<MinimapMarker>("/Map"), "enabled", Value::Of(false)},
        {Get<WaypointFollower>("/Walker"), "enabled", Value::Of(false)},
        {Get<WaypointFollower>("/Walker"), "waypoints", Size(2)},
        {Get<WaypointFollower>("/Walker"), "speed", Value::Of(3.5f)},
        {Get<Timeline>("/Intro"), "initialTime", Value::Of(31.25f)},
        {Get<Timeline>("/Intro"), "duration", Value::Of(44.0f)},
        {Get<Timeline>("/Intro"), "playOnAwake", Value::Of(false)},
        {Get<Timeline>("/Intro"), "time", Value::Of(0.0f)},
        {Get<Timeline>("/Intro"), "isPlaying", Value::Of(false)},
        {Get<Timeline>("/Intro"), "onFinished", Value::Of(1)},  // its bindings
    };
    for (const Case& c : cases) {
        // Fatal, since the next statement reads through the pointer. It also catches a Get in the
        // table above that found no component.
        ASSERT_NE(c.component, nullptr) << c.field;
        Value got = ReadField(c.component, c.field);
        EXPECT_TRUE(Same(got, c.expected)) << c.component->Type().name << "." << c.field << ": "
                                           << Show(got) << ", expected " << Show(c.expected);
    }
}

TEST_F(KitsTest, RunTimeStateIsNotSceneData) {
    struct Case {
        const char* component;
        const char* field;
    } cases[] = {
        {R"({"type": "CarController", "engineRunning": true})", "engineRunning"},
        {R"({"type": "Timeline", "time": 3})", "time"},
        {R"({"type": "Timeline", "isPlaying": true})", "isPlaying"},
    };
    // Each case loads a small scene whose only fault is that it sets a field which the component
    // works out while running.
    for (const Case& c : cases) {
        std::vector<std::string> errors =
            Load(std::string(R"([{"name": "A", "components": [)") + c.component + "]}]");
        // Exactly one error shows that the rest of the scene is accepted, and it makes reading
        // errors[0] valid.
        ASSERT_EQ(errors.size(), 1u) << c.component;
        EXPECT_NE(errors[0].find(std::string("\"") + c.field + "\" is read-only"),
                  std::string::npos)
            << errors[0];
    }
}

// ---- vehicle ----

TEST_F(KitsTest, TheEngineRunsWhileTheControllerIsOnUntilItIsStopped) {
    // Built by hand, so the controller has no scene data and comes on with its defaults as soon as
    // it is added to the active object.
    GameObject* object = engine.CreateObject("Car");
    auto* car = object->AddComponent<CarController>();
    EXPECT_TRUE(car->engineRunning()) << "an enabled controller on an active car";
    car->StopEngine();
    EXPECT_FALSE(car->engineRunning());
    EXPECT_TRUE(car->enabled()) << "stopping the engine leaves the controller on";
    // The engine was already stopped by hand, so it takes this switch off and on again to bring it
    // back; StopEngine alone leaves the controller enabled and the engine off.
    car->SetEnabled(false);
    EXPECT_FALSE(car->engineRunning());
    car->SetEnabled(true);
    EXPECT_TRUE(car->engineRunning()) << "enabling the controller starts the engine again";
    object->SetActive(false);
    EXPECT_FALSE(car->engineRunning()) << "a car switched off has no running engine";
    // Disabled while the object is still off, so that switching the object on finds a controller
    // which must not start the engine. In the other order the engine would have a moment to start.
    car->SetEnabled(false);
    object->SetActive(true);
    EXPECT_FALSE(car->engineRunning()) << "a disabled controller does not start it";
}

TEST_F(KitsTest, ControlModeTakesTheFourSchemesOnly) {
    struct Case {
        int mode;
        bool accepted;
    } cases[] = {{INT_MIN, false}, {-1, false}, {0, true},  {1, true},
                 {2, true},        {3, true},   {4, false}, {INT_MAX, false}};
    for (const Case& c : cases) {
        // Every case begins from Tilt with an empty log, so a refused mode has a known value to
        // fall back on and an error from the case before cannot count for this one. For mode 4,
        // Mode() must still be Tilt and the log must name 4.
        engine.state<MobileControl>().SetMode(MobileControl::Tilt);
        run.log.Clear();
        engine.state<MobileControl>().SetMode(c.mode);
        EXPECT_EQ(engine.state<MobileControl>().Mode(), c.accepted ? c.mode : MobileControl::Tilt)
            << c.mode;
        // Comparing with !c.accepted checks both ways: a refused mode must log the error, and an
        // accepted one must not.
        EXPECT_EQ(LoggedError("no control mode " + std::to_string(c.mode)), !c.accepted) << c.mode;
    }
}

TEST_F(KitsTest, ControlModeIsClassLevelAndStartsAsTouchButtonsWithEachRun) {
    const FieldInfo* described = TypeRegistry::Find("MobileControl")->FindField("mode");
    ASSERT_NE(described, nullptr);
    // Set away from the starting value first, so that the second engine below can show that it
    // does not take the mode over.
    engine.state<MobileControl>().SetMode(MobileControl::Joystick);
    EXPECT_TRUE(described->isStatic);
    // A static field has no component to read from, so the reader is handed the engine that holds
    // the state.
    EXPECT_TRUE(Same(described->read(&engine), Value::Of(MobileControl::Joystick)));
    {
        // This engine shares the run state with the first, which is still alive and set to
        // Joystick. Starting at TouchButtons shows that the mode belongs to the engine and not to
        // the run state.
        Engine next{EngineSettings{"/nonexistent", &run}};
        EXPECT_EQ(next.state<MobileControl>().Mode(), MobileControl::TouchButtons);
    }
}

// ---- waypoint follower ----

constexpr const char* kWalk = R"([
  {"name": "A", "position": [0, 0, 0]},
  {"name": "B", "position": [3, 0, 0]},
  {"name": "C", "position": [3, 0, 4]},
  {"name": "Walker", "components": [
    {"type": "WaypointFollower", "waypoints": ["/A", null, "/B", "/C"], "speed": 2.5}]}
])";

TEST_F(KitsTest, AWalkerKeepsItsPaceAlongTheChainAndStopsAtItsEnd) {
    ASSERT_NO_FATAL_FAILURE(LoadOrFail(kWalk));
    GameObject* walker = Object("/Walker");
    ASSERT_TRUE(walker);
    // The path is 3 m to B and 4 m on to C, at 2.5 m a step. The second step covers the last 0.5 m
    // to B and spends the other 2 m towards C, so no distance is lost at a corner. The third would
    // reach 7.5 m but stops at the 7 m the path has. The null waypoint is passed over.
    const Vec3 expected[] = {{2.5f, 0, 0}, {3, 0, 2}, {3, 0, 4}, {3, 0, 4}};
    for (const Vec3& at : expected) {
        Seconds(1);
        Vec3 got = walker->position();
        EXPECT_NEAR((got - at).Length(), 0, 1e-4) << got.x << "," << got.y << "," << got.z;
    }
}

TEST_F(KitsTest, AWalkerLooksWhereItGoes) {
    ASSERT_NO_FATAL_FAILURE(LoadOrFail(kWalk));
    GameObject* walker = Object("/Walker");
    ASSERT_TRUE(walker);
    Seconds(1);
    // An unturned object faces +z, so walking along +x is a quarter turn about the y axis.
    EXPECT_TRUE(SameRotation(walker->rotation(), Quat::AxisAngle({0, 1, 0}, 90), 1e-4f))
        << "along +x to B";
    // This step passes B partway through, and the walker must already face the new leg when the
    // step ends.
    Seconds(1);
    EXPECT_TRUE(SameRotation(walker->rotation(), Quat{}, 1e-4f)) << "along +z to C";
    // The first of these steps arrives at C and the second has nowhere to go; with no direction
    // left, the last heading must be kept.
    Seconds(2);
    EXPECT_TRUE(SameRotation(walker->rotation(), Quat{}, 1e-4f)) << "standing at the end";
}

TEST_F(KitsTest, AWalkerStandsStillWhileDisabledOrWhileTimeStands) {
    ASSERT_NO_FATAL_FAILURE(LoadOrFail(kWalk));
    GameObject* walker = Object("/Walker");
    auto* follower = Get<WaypointFollower>("/Walker");
    ASSERT_TRUE(walker && follower);
    // Switched off before the first step, so any movement at all would come from a disabled
    // follower. That is why the position is compared exactly.
    follower->SetEnabled(false);
    Seconds(3);
    EXPECT_EQ(walker->position(), (Vec3{0, 0, 0}));
    follower->SetEnabled(true);
    engine.timeScale = 0;
    Seconds(3);
    EXPECT_EQ(walker->position(), (Vec3{0, 0, 0}));
    engine.timeScale = 0.5f;
    // Two steps at half time make one second of game time, which is 2.5 m. The six seconds spent
    // standing are not made up for afterwards.
    Seconds(2);
    EXPECT_NEAR((walker->position() - Vec3{2.5f, 0, 0}).Length(), 0, 1e-4) << "half speed";
}

// ---- timeline ----

constexpr const char* kCutscene = R"([
  {"name": "Credits", "active": false},
  {"name": "Cutscene", "active": false, "components": [
    {"type": "Timeline", "duration": 44,
     "onFinished": [{"target": "/Credits", "call": "SetActive", "arg": true}]}]}
])";

TEST_F(KitsTest, ATimelinePlaysFromItsInitialTimeWhenItsRootComesOnAndEndsOnce) {
    ASSERT_NO_FATAL_FAILURE(LoadOrFail(kCutscene));
    auto* timeline = Get<Timeline>("/Cutscene");
    GameObject* credits = Object("/Credits");
    ASSERT_TRUE(timeline && credits);
    // Set before the root comes on, because switching it on starts playback and reads the initial
    // time at once.
    timeline->initialTime = 31.25f;
    Object("/Cutscene")->SetActive(true);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(timeline->time(), 31.25f);
    Seconds(12);
    EXPECT_FLOAT_EQ(timeline->time(), 43.25f);
    engine.timeScale = 0.5f;
    Seconds(1);
    EXPECT_FLOAT_EQ(timeline->time(), 43.75f) << "game time, scaled";
    EXPECT_FALSE(credits->activeSelf());
    // Another half second takes the clock from 43.75 to 44.25, past the duration of 44, so the
    // timeline ends within this step.
    Seconds(1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(timeline->time(), 31.25f) << "the end rewinds it";
    EXPECT_TRUE(credits->activeSelf()) << "the end event fired";
    // Switched off by hand so that a second firing would show. The time scale is still 0.5, so the
    // 60 steps are 30 s of game time, more than the 12.75 s that a replay from 31.25 would need.
    credits->SetActive(false);
    Seconds(60);
    EXPECT_FALSE(credits->activeSelf()) << "it fires once per play";
}

TEST_F(KitsTest, ATimelineMovesAndSwitchesItsTracksFromItsInitialTime) {
    // Playback starts at 5 s, in the middle of the tracks: between two camera poses, after the
    // first switch of Boss, and before the only switch of Car. Poses are local to the parent, and
    // the camera's own position is unlike any pose, so the first one applied can be seen.
    ASSERT_NO_FATAL_FAILURE(LoadOrFail(R"([
      {"name": "Cutscene", "active": false, "components": [
        {"type": "Timeline", "initialTime": 5, "duration": 20, "tracks": [
          {"target": "/Cutscene/Camera", "poses": [
            {"time": 0, "position": [0, 10, 0], "rotation": [30, 0, 0]},
            {"time": 10, "position": [20, 10, 0], "rotation": [30, 90, 0]},
            {"time": 15, "position": [20, 10, 40], "rotation": [30, 90, 0]}]},
          {"target": "/Cutscene/Boss", "activations": [
            {"time": 0, "active": false}, {"time": 12, "active": true}]},
          {"target": "/Cutscene/Car", "activations": [{"time": 8, "active": false}]}]}],
       "children": [
         {"name": "Camera", "position": [-5, 0, 0]},
         {"name": "Boss"},
         {"name": "Car"}]}
    ])"));
    GameObject* camera = Object("/Cutscene/Camera");
    GameObject* boss = Object("/Cutscene/Boss");
    GameObject* car = Object("/Cutscene/Car");
    ASSERT_TRUE(camera && boss && car);
    auto near = [](Vec3 a, Vec3 b) { return (a - b).Length() < 1e-3f; };
    EXPECT_TRUE(near(camera->localPosition, {-5, 0, 0})) << "nothing moves before it plays";

    // No step follows before the checks, so the state for 5 s must be in place when SetActive
    // returns. Halfway between the poses at 0 s and 10 s that is x = 10 and a yaw of 45 degrees.
    // Boss is off because a switch earlier than the starting time is applied too.
    Object("/Cutscene")->SetActive(true);
    EXPECT_TRUE(near(camera->localPosition, {10, 10, 0})) << "at once where 5 s puts it";
    EXPECT_TRUE(SameRotation(camera->rotation(), Quat::FromEuler({30, 45, 0}), 1e-3f));
    EXPECT_FALSE(boss->activeSelf()) << "off from 0 s";
    EXPECT_TRUE(car->activeSelf()) << "its first switch is still to come";

    // Nine tenths of the way to x = 20 gives 18, and the switch of Car at 8 s has been passed.
    Seconds(4);  // 9 s
    EXPECT_TRUE(near(camera->localPosition, {18, 10, 0}));
    EXPECT_FALSE(car->activeSelf());
    // Three of the five seconds between the last two poses have gone, so z is 3/5 of 40, which is
    // 24. Boss came on at 12 s.
    Seconds(4);  // 13 s
    EXPECT_TRUE(near(camera->localPosition, {20, 10, 24}));
    EXPECT_TRUE(SameRotation(camera->rotation(), Quat::FromEuler({30, 90, 0}), 1e-3f));
    EXPECT_TRUE(boss->activeSelf());
    // The clock would reach 23 s, beyond the duration of 20. Ending rewinds the time but does not
    // put the tracks back to where they began.
    Seconds(10);  // past the end
    auto* timeline = Get<Timeline>("/Cutscene");
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_TRUE(near(camera->localPosition, {20, 10, 40})) << "the last pose holds";

    boss->SetActive(false);
    // Play starts from the initial time, so it has to be 0 for the first pose to apply. Car was
    // switched off in the first play and stays off, since playing again does not restore what the
    // objects were before.
    timeline->initialTime = 0;
    timeline->Play();
    EXPECT_TRUE(near(camera->localPosition, {0, 10, 0})) << "played again from the start";
    EXPECT_TRUE(car->activeSelf() == false) << "no switch of the car before 8 s: left as it is";
}

TEST_F(KitsTest, ATimelineStoppedBeforeItsEndRewindsWithoutTheEndEvent) {
    struct Case {
        const char* how;
        // A plain function pointer is enough, because the lambdas capture nothing and get the
        // timeline as an argument.
        void (*stop)(Timeline&);
    } cases[] = {
        {"Stop", [](Timeline& t) { t.Stop(); }},
        {"disabled", [](Timeline& t) { t.SetEnabled(false); }},
        {"root off", [](Timeline& t) { t.gameObject()->SetActive(false); }},
    };
    for (const Case& c : cases) {
        // A fresh engine for each way of stopping, so that no case starts from what the one before
        // left behind. The name hides the fixture's run state inside this loop.
        Engine run{EngineSettings{"/nonexistent"}};
        ParseResult parsed =
            ParseText(std::string(R"({"scene": "Kits", "objects": )") + kCutscene + "}",
                      "kits.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint);
        ASSERT_TRUE(run.Build(*parsed.blueprint, nullptr, true).empty());
        GameObject* root = run.FindPath("/Cutscene");
        auto* timeline = root->GetComponent<Timeline>();
        root->SetActive(true);
        // Ten seconds in, the clock is well away from 0, so the check for 0 after the stop proves
        // a rewind.
        for (int i = 0; i < 10; ++i) run.Step(1);
        c.stop(*timeline);
        EXPECT_FALSE(timeline->isPlaying()) << c.how;
        EXPECT_FLOAT_EQ(timeline->time(), 0) << c.how;
        // Only 34 s of the 44 were left, so a timeline that had quietly kept running would have
        // fired its end event within these 60 steps.
        for (int i = 0; i < 60; ++i) run.Step(1);
        EXPECT_FALSE(run.FindPath("/Credits")->activeSelf()) << c.how << ": no end event";
    }
}

TEST_F(KitsTest, ATimelineThatDoesNotPlayOnAwakeWaitsForPlay) {
    ASSERT_NO_FATAL_FAILURE(LoadOrFail(kCutscene));
    auto* timeline = Get<Timeline>("/Cutscene");
    ASSERT_TRUE(timeline);
    // Has to be cleared while the root is still off, since coming on is the moment at which the
    // timeline would start itself.
    timeline->playOnAwake = false;
    Object("/Cutscene")->SetActive(true);
    Seconds(5);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(timeline->time(), 0);
    timeline->initialTime = 40;
    timeline->Play();
    Seconds(3);
    EXPECT_FLOAT_EQ(timeline->time(), 43);
    // Called while it is still playing at 43 s: the clock goes back to the initial time instead of
    // carrying on.
    timeline->Play();
    EXPECT_FLOAT_EQ(timeline->time(), 40) << "playing again starts over";
    // Exactly 40 + 4 = 44, so reaching the duration is enough to end the play; it need not be
    // passed.
    Seconds(4);
    EXPECT_TRUE(Object("/Credits")->activeSelf());
}

}  // namespace
}  // namespace mobtown
