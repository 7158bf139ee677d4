// Every component and record type of the engine, registered once at start-up so the
// loader, validate and the runner can find them by name.
#include "platform/engine_types.h"

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/device/input.h"
#include "platform/kits/car_sounds.h"
#include "platform/kits/character.h"
#include "platform/kits/crowd.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/footsteps.h"
#include "platform/kits/health.h"
#include "platform/kits/minimap.h"
#include "platform/kits/road_network.h"
#include "platform/kits/roof_opener.h"
#include "platform/kits/shooter.h"
#include "platform/kits/tap_sound.h"
#include "platform/kits/timeline.h"
#include "platform/kits/traffic.h"
#include "platform/kits/tyre_marks.h"
#include "platform/kits/vehicle.h"
#include "platform/kits/waypoint_follower.h"
#include "platform/kits/weapon.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics2d.h"
#include "platform/ui/animator.h"
#include "platform/ui/camera.h"
#include "platform/ui/drag.h"
#include "platform/ui/look.h"
#include "platform/ui/sprite_renderer.h"
#include "platform/ui/ui.h"

namespace mobtown {

// Collects the address of each class's StaticType() in one temporary list and passes the entries,
// in the order written, to TypeRegistry::Add. Each entry names its class directly, so the class's
// header has to be included above, and a class that is renamed or removed stops this function
// compiling. The opposite slip is silent: a new type left out of the list still compiles, and this
// call does not add it. Adding a type therefore takes a line in the list and, when its header is
// not yet included, an include as well.
void RegisterEngineTypes() {
    // The list holds pointers because an initializer list cannot have references as elements; each
    // one is turned back into a reference for Add. The array behind the braces lives until the
    // loop ends, and the loop neither owns nor frees what its pointers refer to. Every entry must
    // yield the same pointer type, or the compiler cannot deduce the element type of the list.
    // Components and records go through the same call, with nothing here to tell them apart.
    for (const TypeInfo* type : {
             &Rect::StaticType(),
             &Canvas::StaticType(),
             &UIElement::StaticType(),
             &Text::StaticType(),
             &Image::StaticType(),
             &Button::StaticType(),
             &Slider::StaticType(),
             &InputField::StaticType(),
             &AnimatorTransition::StaticType(),
             &AnimatorState::StaticType(),
             &Animator::StaticType(),
             &DragArea::StaticType(),
             &Camera::StaticType(),
             &SpriteRenderer::StaticType(),
             &Look::StaticType(),
             &AudioSource::StaticType(),
             &AudioListener::StaticType(),
             &Rigidbody2D::StaticType(),
             &Collider2D::StaticType(),
             &BoxCollider2D::StaticType(),
             &CircleCollider2D::StaticType(),
             &Rigidbody::StaticType(),
             &Collider::StaticType(),
             &Behaviour::StaticType(),
             &Script::StaticType(),
             &WaypointFollower::StaticType(),
             &CameraController::StaticType(),
             &CharacterMovement::StaticType(),
             &OnFootControls::StaticType(),
             &Input::StaticType(),
             &HitMarker::StaticType(),
             &HealthBar::StaticType(),
             &CarController::StaticType(),
             &ChaseCamera::StaticType(),
             &CarSounds::StaticType(),
             &TyreMarks::StaticType(),
             &DrivingControls::StaticType(),
             &MobileControl::StaticType(),
             &TrafficNetworkManager::StaticType(),
             &TrafficCar::StaticType(),
             &TrafficSpawner::StaticType(),
             &Pedestrian::StaticType(),
             &CrowdSpawner::StaticType(),
             &MinimapCamera::StaticType(),
             &MinimapDisplay::StaticType(),
             &RouteDrawer::StaticType(),
             &Road::StaticType(),
             &RoadNetwork::StaticType(),
             &MinimapMarker::StaticType(),
             &Health::StaticType(),
             &Weapon::StaticType(),
             &RoofOpener::StaticType(),
             &Shooter::StaticType(),
             &Footsteps::StaticType(),
             &TapSound::StaticType(),
             &EnemyAI::StaticType(),
             &PoseKey::StaticType(),
             &TimelineSwitch::StaticType(),
             &TimelineTrack::StaticType(),
             &Timeline::StaticType(),
         })
        TypeRegistry::Add(*type);
}

}  // namespace mobtown
