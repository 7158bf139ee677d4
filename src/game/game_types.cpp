// Every type the game registers at start-up: the engine's, then the game's own
// controllers and records, then the grants of watched rewarded ads.
#include "game/game_types.h"

#include "ads/admob_ad_manager.h"
#include "ads/call_ads.h"
#include "ads/for_ads.h"
#include "game/reward_grant_table.h"
#include "core/consent_flow.h"
#include "core/splash.h"
#include "menu/splash1.h"
#include "level/animations_handler.h"
#include "level/camera_adjuster.h"
#include "level/game_manager.h"
#include "level/minimap_records.h"
#include "level/player.h"
#include "level/player_car.h"
#include "menu/arrows.h"
#include "menu/auto_type_text.h"
#include "menu/camera_motion_control.h"
#include "menu/level_selection.h"
#include "menu/main_menu.h"
#include "menu/mouse_orbit_script.h"
#include "menu/rotateobject.h"
#include "menu/vehicle_selection_n.h"
#include "platform/engine_types.h"
#include "wheel/dot_for_sound.h"
#include "wheel/dot_light.h"
#include "wheel/fortune_wheel.h"
#include "wheel/fortune_wheel_config.h"
#include "wheel/set_sort_order.h"
#include "wheel/timer_for_spin.h"
#include "wheel/wheel_part.h"

namespace mobtown {

// Fills two separate tables: the type registry, first with the engine's types and then with the
// game's, and the grants of rewarded ads. It creates no component and needs no running engine.
void RegisterGameTypes() {
    RegisterEngineTypes();
    // The list is kept by hand: nothing here discovers types, so a new component needs its header
    // included above and its entry added here. Each entry is the address of the description that
    // the type's own StaticType() returns, and the registry is handed that same object by
    // reference.
    for (const TypeInfo* type : {
             &GameManager::StaticType(),
             &MiniMapCameraComponents::StaticType(),
             &MiniMapRoutesAssign::StaticType(),
             &AnimationsHandler::StaticType(),
             &Player::StaticType(),
             &PlayerCar::StaticType(),
             &CameraAdjuster::StaticType(),
             &VehicleSelectionN::StaticType(),
             &CameraMotionControl::StaticType(),
             &MouseOrbitScript::StaticType(),
             &Rotateobject::StaticType(),
             &Arrows::StaticType(),
             &FortuneWheel::StaticType(),
             &FortuneWheelConfig::StaticType(),
             &WheelPart::StaticType(),
             &TimerForSpin::StaticType(),
             &DotLight::StaticType(),
             &DotForSound::StaticType(),
             &SetSortOrder::StaticType(),
             &LevelSelection::StaticType(),
             &MainMenu::StaticType(),
             &AutoTypeText::StaticType(),
             &Splash::StaticType(),
             &ConsentFlow::StaticType(),
             &Splash1::StaticType(),
             &For_Ads::StaticType(),
             &CallAds::StaticType(),
             &AdmobAdManager::StaticType(),
         })
        TypeRegistry::Add(*type);
    // The grants go by reward kind, not by type, so they stay out of the loop. Each one looks up
    // its controller only when it runs, so none has to exist yet.
    RegisterRewardGrants();
}

}  // namespace mobtown
