// The level's pause menu and settings panel: volumes, control scheme, graphics level,
// the instruction panel, and the car's speed profiles offered for a rewarded ad.
#include <string>

#include "ads/admob_ad_manager.h"
#include "ads/call_ads.h"
#include "ads/reward_grants.h"
#include "core/game_state.h"
#include "core/saved_keys.h"
#include "core/saved_settings.h"
#include "level/game_manager.h"
#include "level/scene_switches.h"
#include "platform/audio/audio.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/switches.h"
#include "platform/device/prefs_store.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

namespace mobtown {

namespace {

// The pause menu and the settings panel brake the car to a halt instead of stopping time.
constexpr float kBrakingDrag = 10.0f;
// game_manager_drive.cpp keeps its own constant of this name and value for the toll, so a new
// driving drag has to be set in both places or the car rolls differently after a pause than after
// a toll.
constexpr float kDrivingDrag = 0.01f;
// These are positions in Panels, as filled in the scene; reordering that list would open the wrong
// menu. Positions 0 and 2 are used by the outcome operations.
constexpr int kPauseMenu = 1;
constexpr int kSettingsPanel = 3;

struct SpeedProfile {
    float topSpeed;
    float maxEngineTorque;
    float highSpeedSteerSpeed;
};
// The row number is the index ChangeSpeedFns takes: Rewad_2x asks for row 0 (top speed 60),
// Rewad_3x for row 1 (top speed 80).
constexpr SpeedProfile kSpeedProfiles[] = {
    {60.0f, 220.0f, 110.0f},
    {80.0f, 270.0f, 140.0f},
    {40.0f, 170.0f, 90.0f},
};
// Has to match the number of rows above: SpeedChangeBtons checks against it, so a larger count
// would read past the table and a smaller one would shut out the last row.
constexpr int kSpeedProfileCount = 3;

void SetVolume(const ObjRef& music, float volume) {
    if (AudioSource* source = ComponentOf<AudioSource>(music)) source->volume = volume;
}

}  // namespace

// Subscribe refers to the four volume handlers by these names as strings, so renaming one means
// changing the string in MusicAndSoundGet too.
void GameManager::DescribeSettingsOps(Describer<GameManager>& d) {
    MOBTOWN_OP(d, PauseFn);
    MOBTOWN_OP(d, SettingFn);
    MOBTOWN_OP(d, ResumeFn);
    MOBTOWN_OP(d, ChangeSettingBtons);
    MOBTOWN_OP(d, MusicAndSoundGet);
    MOBTOWN_OP(d, ChangeMusic);
    MOBTOWN_OP(d, ChangeSound);
    MOBTOWN_OP(d, ChangeMusicSetting);
    MOBTOWN_OP(d, ChangeSoundSetting);
    MOBTOWN_OP(d, ChangeControl);
    MOBTOWN_OP(d, ChangeControlForGp);
    MOBTOWN_OP(d, ChangeGraphicsSettings);
    MOBTOWN_OP(d, InsPnlOk);
    MOBTOWN_OP(d, Rewad_2x);
    MOBTOWN_OP(d, Rewad_3x);
    MOBTOWN_OP(d, ChangeSpeedFns);
}

void GameManager::SetCarDrag(float drag) {
    if (Rigidbody* body = ComponentOf<Rigidbody>(AllCars)) body->drag = drag;
}

void GameManager::PauseFn() {
    SetShown(Bgmusic, false);
    SetShown(CharacterBGM, false);
    SetCarDrag(kBrakingDrag);
    SetShown(Panels[kPauseMenu], true);
    Live<CallAds>(engine()).With([](CallAds& ads) {
        ads.Pause();
        ads.showAdMobRectangleBannerBottomLeft();
    });
}

void GameManager::SettingFn() {
    SetCarDrag(kBrakingDrag);
    SetShown(Panels[kSettingsPanel], true);
}

void GameManager::ResumeFn() {
    Live<AdmobAdManager>(engine()).Call(&AdmobAdManager::HideAdmobBottomLeftBanner);
    SetShown(Bgmusic, true);
    if (Rigidbody* body = ComponentOf<Rigidbody>(AllCars)) {
        body->drag = kDrivingDrag;
        body->isKinematic = false;
    }
    // Hiding the whole list lets this one handler close either the pause menu or the settings
    // panel, whichever is open.
    SetAllShown(Panels, false);
}

// Everything is hidden before the chosen tab is shown, which leaves one panel and one highlighted
// button. Both lists share the index, so their order must agree.
void GameManager::ChangeSettingBtons(int index) {
    SetAllShown(SettingPanels, false);
    SetAllShown(SettingSelectedBtons, false);
    SetShown(SettingPanels[index], true);
    SetShown(SettingSelectedBtons[index], true);
}

// ---- volumes: two slider pairs show the same two values ----

void GameManager::ApplyMusic(float value, Slider* twin) {
    // Music has no volume of its own to turn down as a group, so each source gets the value; a
    // music object without an AudioSource is skipped.
    SetVolume(Bgmusic, value);
    SetVolume(CharacterBGM, value);
    SetVolume(Lvl1PoliceSceneMusic, value);
    SetShown(MusicOfImage, value == 0.0f);
    SetShown(MusicOfImageSetting, value == 0.0f);
    // The twin's handler copies the same value back, which changes nothing and ends there.
    if (twin) twin->SetValue(value);
    engine().prefs().SetFloat(keys::Music, value);
}

void GameManager::ApplySound(float value, Slider* twin) {
    // This is the listener's overall volume, so it scales the music as well. Applying the saved
    // value here is also what lifts the mute FailDely leaves behind.
    AudioListener::SetVolume(value);
    SetShown(SoundOffImage, value == 0.0f);
    SetShown(SoundOffImageSetting, value == 0.0f);
    // Dragging one slider to 0.4 sets its twin to 0.4; the twin's handler then sets the first to
    // 0.4 again, which is no change, so the exchange stops.
    if (twin) twin->SetValue(value);
    engine().prefs().SetFloat(keys::Sound, value);
}

// The handlers read their own slider: the value a change passes is not used.
void GameManager::ChangeMusic(float /*MusicValue*/) {
    // The twin may be null: ApplyMusic tests it, and the value is still applied and saved.
    MusicSlider.With([&](Slider& slider) { ApplyMusic(slider.value(), MusicSliderSetting.get()); });
}

void GameManager::ChangeMusicSetting(float /*MusicValue*/) {
    MusicSliderSetting.With([&](Slider& slider) { ApplyMusic(slider.value(), MusicSlider.get()); });
}

void GameManager::ChangeSound(float /*SoundValue*/) {
    SoundSlider.With([&](Slider& slider) { ApplySound(slider.value(), SoundSliderSetting.get()); });
}

void GameManager::ChangeSoundSetting(float /*SoundValue*/) {
    SoundSliderSetting.With([&](Slider& slider) { ApplySound(slider.value(), SoundSlider.get()); });
}

void GameManager::Subscribe(Slider* slider, const char* operation) {
    if (slider) slider->onValueChanged.AddListener(*this, operation);
}

// Puts the saved volumes on all four sliders first and subscribes last, so the handlers added here
// do not run while the pairs are still being filled.
void GameManager::MusicAndSoundGet() {
    const float sound = SavedVolume(engine().prefs(), keys::Sound);
    SoundSlider.Call(&Slider::SetValue, sound);
    SoundSliderSetting.Call(&Slider::SetValue, sound);
    const float music = SavedVolume(engine().prefs(), keys::Music);
    MusicSlider.Call(&Slider::SetValue, music);
    MusicSliderSetting.Call(&Slider::SetValue, music);

    // Setting the sliders has not applied anything through the subscriptions below, so one handler
    // per pair is called directly; the twin already holds the same value.
    MusicSlider.With([&](Slider& slider) { ChangeMusic(slider.value()); });
    SoundSlider.With([&](Slider& slider) { ChangeSound(slider.value()); });

    Subscribe(MusicSlider.get(), "ChangeMusic");
    Subscribe(SoundSlider.get(), "ChangeSound");
    Subscribe(MusicSliderSetting.get(), "ChangeMusicSetting");
    Subscribe(SoundSliderSetting.get(), "ChangeSoundSetting");
}

// ---- control scheme and graphics level ----

void GameManager::ChangeControl(int index) {
    if (index >= 0 && index < kControlSchemes)
        engine().state<MobileControl>().SetMode(kControlModes[index]);
    SetAllShown(ControlChangeImages, false);
    SetShown(ControlChangeImages[index], true);
    engine().prefs().SetInt(keys::Control, index);
}

// The HUD's cycle button walks steering wheel -> touch buttons -> tilt, from its own
// position, whatever scheme was saved.
void GameManager::ChangeControlForGp() {
    // ControlCng indexes kControlModes directly below, so a value outside the table has to stop
    // here.
    if (ControlCng < 0 || ControlCng >= kControlSchemes) {
        engine().log().Error("GameManager: ControlCng " + std::to_string(ControlCng) +
                             " is no control scheme");
        return;
    }
    engine().state<MobileControl>().SetMode(kControlModes[ControlCng]);
    // From position 0, the mode is first set to entry 0, then the position becomes 1, is saved,
    // and ChangeControl(1) sets entry 1 and its image. The remainder wraps the last position back
    // to 0.
    ControlCng = (ControlCng + 1) % kControlSchemes;
    engine().prefs().SetInt(keys::Control, ControlCng);
    ChangeControl(engine().prefs().GetInt(keys::Control, 0));
}

// The parameter hides the member Index, which selects the vehicle. Here it is both the quality
// level and the position of its image in SelectedGraphicsImages.
void GameManager::ChangeGraphicsSettings(int Index) {
    engine().qualityLevel = Index;
    SetAllShown(SelectedGraphicsImages, false);
    SetShown(SelectedGraphicsImages[Index], true);
    engine().prefs().SetInt(keys::Graphics, Index);
}

void GameManager::InsPnlOk() {
    SetShown(InsPanels[Lvl], false);
}

// ---- speed profiles ----

void GameManager::RequestSpeed(int rewardKind, int profile) {
    // A true result means the ad has been requested, so the profile must wait for the reward to be
    // granted; applying it here would give it away before the ad was watched.
    if (!CallAds::RequestRewarded(engine(), rewardKind, CallAds::RewardedPlacement::Level))
        ChangeSpeedFns(profile);
}

void GameManager::Rewad_2x() {
    RequestSpeed(reward_kind::Speed2x, 0);
}

void GameManager::Rewad_3x() {
    RequestSpeed(reward_kind::Speed3x, 1);
}

void GameManager::ChangeSpeedFns(int index) {
    SpeedChangeBtons(index, SpeedChangeImages, ComponentOf<CarController>(AllCars));
}

// Writes fixed values rather than multiplying the current ones, so granting profile 0 twice still
// gives a top speed of 60. A missing car controller or an index outside 0 to 2 changes nothing.
void GameManager::SpeedChangeBtons(int Index, const List<ObjRef>& /*BtonImage*/,
                                   CarController* Player) {
    if (!Player || Index < 0 || Index >= kSpeedProfileCount) return;
    const SpeedProfile& profile = kSpeedProfiles[Index];
    Player->topSpeed = profile.topSpeed;
    Player->maxEngineTorque = profile.maxEngineTorque;
    Player->highSpeedSteerSpeed = profile.highSpeedSteerSpeed;
}

}  // namespace mobtown
