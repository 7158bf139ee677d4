#pragma once
// A player bot for the level in front of it. It plays as a person would, with what a
// person has: it looks at the screen and the world, holds the sticks, pedals and fire
// button through `Input`, and taps the buttons on screen, each no sooner than half a
// second after it appeared. It never calls an operation or sets a field of the game.
//
// On foot before the drive it walks to the car's enter ring; it taps the level's
// instruction OK, enter and engine buttons; at the wheel it follows the minimap route,
// slows for bends and for traffic ahead, goes round a car that stands or crawls ahead
// where the road lets it (autopilot_lane.h), and backs out when stuck; at a toll booth it
// waits for the car to stop and pays with coins, or with the toll's ad when short of
// coins; at the end of the drive it taps the exit button where the game shows one; on
// foot after the drive it picks up the nearest gun and fights the nearest enemy in sight,
// stepping out from behind what hides the enemies when none is.
#include <string>
#include <unordered_map>
#include <vector>

#include "app/bot/autopilot_lane.h"
#include "app/bot/key_hands.h"
#include "app/bot/watched_button.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/device/input.h"

namespace mobtown {

class Button;
class CarController;
class ChaseCamera;
class TrafficSpawner;
class RouteDrawer;
class Shooter;
class CharacterMovement;
class Weapon;

class Autopilot {
  public:
    // Whose hands it has: a thumb's on the phone's sticks, pedals and wheel, or a
    // person's at a keyboard (key_hands.h).
    enum class HandsOf { Thumbs, Keys };
    explicit Autopilot(HandsOf hands = HandsOf::Thumbs) : keys_(hands == HandsOf::Keys) {}

    // Looks at the game as it stands and sets the hands for the coming frame of `dt`
    // seconds; taps a button when one is due.
    void Play(Engine& engine, float dt);
    // Lets go of every stick, pedal and button.
    void LetGo();

    // What it is doing, for a verbose run: "walking to the car", "driving", ...
    const std::string& doing() const { return doing_; }

  private:
    struct Seen : WatchedButton {
        const OpInfo* op = nullptr;  // the game operation its click calls
        ClickOperation operation = nullptr;  // ... as the autopilot names it
    };

    // What it turns to doing; a change goes to the log, for a verbose run to show.
    void Do(const char* what);
    void Look(Engine& engine);
    bool TapDue(Engine& engine);
    bool Tap(Engine& engine, ClickOperation operation);
    bool Shown(ClickOperation operation) const;
    void Drive(CarController& car, float dt, Hands& hands);
    void OnFoot(Engine& engine, float dt, Hands& hands);
    // The stick that walks towards `to` seen from the character's camera.
    Vec2 WalkTowards(Vec3 to, float pace) const;

    // Found once a scene (and again every few seconds, for what comes and goes).
    const void* scene_ = nullptr;
    // Whether a component class is one it looks for: a city has thousands of components
    // of a handful of classes, and asking each which of seven it is costs more than the
    // rest of a look.
    std::unordered_map<const TypeInfo*, bool> wanted_;
    double lookedAt_ = -1e9;
    std::vector<Seen> buttons_;
    std::vector<ObjRef> rings_;
    std::vector<Ref<Weapon>> guns_;
    Ref<RouteDrawer> route_;
    Ref<CharacterMovement> walker_;
    Ref<Shooter> shooter_;
    Ref<ChaseCamera> chase_;
    Ref<TrafficSpawner> traffic_;
    DrivingLane lane_;

    bool keys_;
    KeyHands keyHands_;
    ButtonTapper tapper_;
    double tollAdTapped_ = -1e9;
    float stuckFor_ = 0;    // seconds pushing without moving
    float backingFor_ = 0;  // seconds left of backing out
    float backSteer_ = 0;
    float givingWayFor_ = 0;  // seconds standing before a car in its way
    float edgingFor_ = 0;     // seconds left of edging round it, boxed in
    float footStuckFor_ = 0;
    float sidestepFor_ = 0;
    Vec3 lastFoot_;
    Vec3 lookout_;            // where it steps out from behind what hides the enemy
    bool toLookout_ = false;  // on its way there
    std::string doing_ = "waiting";
};

}  // namespace mobtown
