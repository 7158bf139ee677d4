/*
 * Plays the game by itself, through the same buttons and input a person uses. Each Play call
 * refreshes what is known of the scene, taps a button that is due, then picks driving, walking or
 * watching and hands the resulting Hands to the engine's input. Look gathers the buttons and scene
 * objects at intervals, and the other methods work from that gathered state between looks.
 */
#include "app/bot/autopilot.h"

#include <algorithm>
#include <cmath>

#include "core/saved_keys.h"
#include "level/game_manager.h"
#include "platform/device/prefs_store.h"
#include "platform/kits/character.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/health.h"
#include "platform/kits/minimap.h"
#include "platform/kits/shooter.h"
#include "platform/kits/traffic.h"
#include "platform/kits/vehicle.h"
#include "platform/kits/weapon.h"
#include "platform/physics/physics.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

constexpr double kReaction = 0.5;   // seconds from a button's appearing to the tap
constexpr double kLookEvery = 2.0;  // seconds between fresh looks at the whole scene

// Buttons are recognised by the GameManager operation their click calls, not by name or position.
// Moving a button changes nothing here, but wiring it to another operation makes the autopilot
// overlook it.
constexpr ClickOperation kInstructionOk = ClickOf<&GameManager::InsPnlOk>;
constexpr ClickOperation kEnterCar = ClickOf<&GameManager::CarEnterFn>;
constexpr ClickOperation kStartEngine = ClickOf<&GameManager::EngineBtnCor>;
constexpr ClickOperation kPayToll = ClickOf<&GameManager::PayToolTax>;
constexpr ClickOperation kTollAd = ClickOf<&GameManager::WatchAdToPayTax>;
constexpr ClickOperation kExitCar = ClickOf<&GameManager::CarExitFn>;
// The buttons it ever taps, by the operation their click calls, in the order it would.
constexpr ClickOperation kTaps[] = {kInstructionOk, kEnterCar, kStartEngine,
                                    kPayToll,       kTollAd,   kExitCar};

}  // namespace

void Autopilot::Do(const char* what) {
    // Play reports its activity on every call; this keeps an activity that lasts many frames to
    // one log line.
    if (doing_ == what) return;
    doing_ = what;
    Engine::Current().log().Info(std::string("autopilot: ") + what);
}

void Autopilot::LetGo() {
    // Play sends its hands through keyHands_ when keys_ is set, so that state is dropped as well
    // as what the engine's input still holds.
    keyHands_.LetGo();
    if (Engine* engine = Engine::CurrentOrNull()) engine->input().LetGo();
    Do("waiting");
}

void Autopilot::Look(Engine& engine) {
    const Scene* scene = &engine.activeScene();
    // Walking every object is costly, so the same scene is searched again only after kLookEvery: a
    // look at 10.0 s is followed by one at 12.0 s. A new scene is searched at once.
    if (scene == scene_ && engine.realTime - lookedAt_ < kLookEvery) return;
    if (scene != scene_) {
        // Button times and the stuck, backing and sidestep timers describe the scene that was
        // left; carried over, they would set off manoeuvres in the new one.
        buttons_.clear();
        stuckFor_ = backingFor_ = givingWayFor_ = edgingFor_ = footStuckFor_ = sidestepFor_ = 0;
        lane_.Reset();
    }
    scene_ = scene;
    lookedAt_ = engine.realTime;
    std::vector<Seen> found;
    rings_.clear();
    guns_.clear();
    route_.reset();
    walker_.reset();
    shooter_.reset();
    chase_.reset();
    traffic_.reset();
    engine.ForEachObject([&](GameObject* object) {
        if (object->CompareTag("CarEnterRing")) rings_.emplace_back(object);
        for (const auto& c : object->components()) {
            Component* component = c.get();
            const TypeInfo& type = component->Type();
            // The answer for each component type is remembered, so the IsA tests run once per type
            // and the casts below only on wanted components. A type handled below must also be in
            // the sought list, or its components never get that far.
            auto kind = wanted_.find(&type);
            if (kind == wanted_.end()) {
                bool wanted = false;
                for (const TypeInfo* sought :
                     {&Button::StaticType(), &Weapon::StaticType(), &RouteDrawer::StaticType(),
                      &CharacterMovement::StaticType(), &Shooter::StaticType(),
                      &ChaseCamera::StaticType(), &TrafficSpawner::StaticType()})
                    wanted = wanted || type.IsA(*sought);
                kind = wanted_.emplace(&type, wanted).first;
            }
            if (!kind->second) continue;
            if (auto* button = dynamic_cast<Button*>(component)) {
                // A button whose click calls several of these operations gets one entry for each;
                // one that calls none is not recorded and so never tapped.
                for (ClickOperation operation : kTaps)
                    if (const OpInfo* op = ClickCalls(*button, operation)) {
                        Seen seen;
                        seen.button = button;
                        seen.op = op;
                        seen.operation = operation;
                        found.push_back(std::move(seen));
                    }
            } else if (auto* gun = dynamic_cast<Weapon*>(component)) {
                guns_.emplace_back(gun);
            } else if (auto* route = dynamic_cast<RouteDrawer*>(component)) {
                // The first route found is kept as a fallback, and any active one replaces it. The
                // walker, shooter, camera and traffic below simply take the last one found.
                if (!route_ || object->activeInHierarchy()) route_ = route;
            } else if (auto* walker = dynamic_cast<CharacterMovement*>(component)) {
                walker_ = walker;
            } else if (auto* shooter = dynamic_cast<Shooter*>(component)) {
                shooter_ = shooter;
            } else if (auto* chase = dynamic_cast<ChaseCamera*>(component)) {
                chase_ = chase;
            } else if (auto* traffic = dynamic_cast<TrafficSpawner*>(component)) {
                traffic_ = traffic;
            }
        }
    });
    // A button keeps the time it has been on screen across looks.
    for (Seen& seen : found)
        for (const Seen& old : buttons_)
            if (old.button == seen.button) {
                // Without this each look would restart the reaction time and forget that the
                // button had been tapped.
                seen.since = old.since;
                seen.tapped = old.tapped;
            }
    buttons_ = std::move(found);
}

bool Autopilot::Shown(ClickOperation operation) const {
    // A negative since marks a button that is in the scene but not on screen.
    for (const Seen& seen : buttons_)
        if (seen.since >= 0 && seen.operation == operation) return true;
    return false;
}

bool Autopilot::Tap(Engine& engine, ClickOperation operation) {
    if (!tapper_.Ready(engine.realTime)) return false;
    for (Seen& seen : buttons_) {
        // The 1e-9 taken off the reaction time keeps rounding in the clock from delaying a tap
        // that is due at exactly half a second.
        if (seen.operation != operation || !seen.Due(engine.realTime, kReaction - 1e-9)) continue;
        tapper_.Tap(seen, engine.realTime,
                    "autopilot: taps the button of " + seen.op->name);
        return true;
    }
    return false;
}

// The taps a person makes as the game asks for them.
bool Autopilot::TapDue(Engine& engine) {
    // The chain stops at the first tap that succeeds, so one call makes at most one tap.
    if (Tap(engine, kInstructionOk) || Tap(engine, kEnterCar) || Tap(engine, kStartEngine) ||
        Tap(engine, kExitCar))
        return true;
    if (!Shown(kPayToll) && !Shown(kTollAd)) return false;
    // The toll: once the car has come to rest, coins when there are enough, else the ad;
    // an ad that never pays leaves the coin button, which lets the car go all the same.
    const CarController* car = chase_ ? chase_.get()->target.get() : nullptr;
    const Rigidbody* body = car ? car->GetComponent<Rigidbody>() : nullptr;
    // Without a car or a body there is no speed to wait for, and the toll is handled at once.
    if (body && body->speed() > 0.3f) return false;
    const bool rich = engine.prefs().GetInt(keys::TotalCash, 0) >= GameManager::kTollPrice;
    // Short of coins with tollAdTapped_ at -1e9, the ad is tapped first, say at 50 s. Until 62 s
    // nothing more is tapped unless the coins come to suffice; after that tollAdTapped_ is no
    // longer negative, so the coin button is tapped. If the ad button cannot be tapped at the
    // first try, the coin button is tried right away.
    if (rich || engine.realTime - tollAdTapped_ > 12) {
        if (!rich && tollAdTapped_ < 0 && Tap(engine, kTollAd)) {
            tollAdTapped_ = engine.realTime;
            return true;
        }
        return Tap(engine, kPayToll);
    }
    return false;
}

void Autopilot::Play(Engine& engine, float dt) {
    Look(engine);
    for (Seen& seen : buttons_) seen.Watch(engine.realTime);
    // Both toll buttons being off screen means that this toll is over, so the next one may try the
    // ad again. This relies on the Watch calls above having updated what is on screen.
    if (!Shown(kPayToll) && !Shown(kTollAd)) tollAdTapped_ = -1e9;
    TapDue(engine);

    Hands hands;
    CarController* car = chase_ ? chase_.get()->target.get() : nullptr;
    const GameObject* chaseObject = chase_ ? chase_.get()->gameObject() : nullptr;
    // Driving comes before walking: the car must be active and the chase camera in use, otherwise
    // an active walker gets the turn.
    if (car && car->isActiveAndEnabled() && chaseObject && chaseObject->activeInHierarchy()) {
        Drive(*car, dt, hands);
    } else if (walker_ && walker_.get()->isActiveAndEnabled()) {
        OnFoot(engine, dt, hands);
    } else {
        Do("watching");
    }
    // Runs on every call, also while watching, when the empty Hands replace whatever was held the
    // frame before.
    engine.input().Hold(keys_ ? keyHands_.Press(hands, engine.realTime, dt) : hands);
}

}  // namespace mobtown
