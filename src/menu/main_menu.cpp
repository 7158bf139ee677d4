/*
 * Restores the main menu from saved preferences and writes the player's choices back as they are
 * made. Start checks the privacy notice first, then replays saved values through the same Change
 * methods the buttons use, so each of these both applies a value and saves it. Grouped images and
 * panels follow one pattern: hide the whole list, then show the chosen entry. Banners and rewarded
 * ads are requested through the ad classes, and no ad state is kept here.
 */
#include "menu/main_menu.h"

#include <string>

#include "ads/admob_ad_manager.h"
#include "ads/call_ads.h"
#include "ads/reward_grants.h"
#include "core/game_state.h"
#include "core/saved_keys.h"
#include "core/saved_settings.h"
#include "platform/audio/audio.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/switches.h"
#include "platform/device/prefs_store.h"
#include "platform/device/web.h"
#include "platform/kits/vehicle.h"
#include "platform/ui/ui.h"

namespace mobtown {

namespace {

// The first graphics level of a device: its memory tier, the top level above tier 1.
int FirstGraphicsLevel(int memoryTier) {
    // Only 0 and 1 are tested, so a tier of 3 gives level 2, and so would a negative one.
    return memoryTier == 0 ? 0 : memoryTier == 1 ? 1 : 2;
}

}  // namespace

MOBTOWN_TYPE(MainMenu)

void MainMenu::Describe(Describer<MainMenu>& d) {
    MOBTOWN_INSTANCE(d, ins);
    MOBTOWN_FIELD(d, Panels);
    MOBTOWN_FIELD(d, ControlChangeImages);
    MOBTOWN_FIELD(d, tutorial);
    MOBTOWN_FIELD(d, ProfilePanel);
    MOBTOWN_FIELD(d, PPPanel);
    MOBTOWN_FIELD(d, MainMenuPanel);
    MOBTOWN_FIELD(d, LvlShowText);
    MOBTOWN_FIELD(d, LvlSowDummyText);
    MOBTOWN_FIELD(d, ageSlider);
    MOBTOWN_FIELD(d, ageText);
    MOBTOWN_FIELD(d, AgeShowText);
    MOBTOWN_FIELD(d, AgeIncreaseBton);
    MOBTOWN_FIELD(d, AgeDecreaseBton);
    MOBTOWN_FIELD(d, NameText);
    MOBTOWN_FIELD(d, NameShowText);
    MOBTOWN_FIELD(d, SelectedGraphicsImages);
    MOBTOWN_FIELD(d, MusicSlider);
    MOBTOWN_FIELD(d, SoundSlider);
    MOBTOWN_FIELD(d, BgMusic);
    MOBTOWN_FIELD(d, MusicOfImage);
    MOBTOWN_FIELD(d, SoundOffImage);
    MOBTOWN_FIELD(d, GenderFolder);
    MOBTOWN_FIELD(d, SelectedGenderImages);
    MOBTOWN_FIELD(d, GenderShowImage);
    MOBTOWN_FIELD(d, SelectedCharacterImages);
    MOBTOWN_FIELD(d, ShowProfileImages);
    MOBTOWN_FIELD(d, SelectedCountryImages);
    MOBTOWN_FIELD(d, ShowCountryImages);
    MOBTOWN_FIELD(d, ProfileSelectedBtons);
    MOBTOWN_FIELD(d, ProfilePanels);
    MOBTOWN_FIELD(d, SettingSelectedBtons);
    MOBTOWN_FIELD(d, SettingPanels);
    MOBTOWN_FIELD(d, All);
    MOBTOWN_FIELD(d, Wheel);

    MOBTOWN_OP(d, OverridePrefs);
    MOBTOWN_OP(d, MusicAndSoundGet);
    MOBTOWN_OP(d, ChangeMusic);
    MOBTOWN_OP(d, ChangeSound);
    MOBTOWN_OP(d, ChangeControl);
    MOBTOWN_OP(d, ChangeGraphicsSettings);
    MOBTOWN_OP(d, OpenNextPanel);
    MOBTOWN_OP(d, PrivecyPanelFn);
    MOBTOWN_OP(d, ChangeSettingBtons);
    MOBTOWN_OP(d, QuitGame);
    MOBTOWN_OP(d, OpenLink);
    MOBTOWN_OP(d, ShowAndHideButtonLeftBanner);
    MOBTOWN_OP(d, Get_100_Coins);
    MOBTOWN_OP(d, WheelEnter);
    MOBTOWN_OP(d, WheelBack);
    DescribeProfile(d);
}

void MainMenu::Start() {
    Live<MainMenu>(engine()) = this;
    // This must run before the graphics level is read below, since it may write that key. On a
    // first start with memory tier 1 it stores 1, and ChangeGraphicsSettings then applies 1
    // instead of the default 0.
    OverridePrefs();
    NameTextGet();
    AgeSliderGet();
    MusicAndSoundGet();
    ChangeControl(engine().prefs().GetInt(keys::Control, 0));
    ChangeGraphicsSettings(engine().prefs().GetInt(keys::Graphics, 0));

    // `LevelNo` is 0-based, so index 0 is shown to the player as level 1.
    LvlSowDummyText = GameOf(engine()).LevelNo + 1;
    LvlShowText.With([&](Text& label) { label.text = std::to_string(LvlSowDummyText); });

    // Saved profile choices are replayed only when the key holds exactly 1; before that the
    // scene's own gender, country and character display is left alone.
    if (engine().prefs().GetInt(keys::ProfileCheck, 0) == 1) {
        ChangeGender(engine().prefs().GetInt(keys::Gender, 0));
        ChangeCountry(engine().prefs().GetInt(keys::Country, 0));
        ChangeCharacter(engine().prefs().GetInt(keys::Character, 0));
    }

    Live<CallAds>(engine()).Call(&CallAds::showAdMobBannerTopLeft);
    Live<CallAds>(engine()).Call(&CallAds::showAdMobBannerTopRight);
    Live<AdmobAdManager>(engine()).Call(&AdmobAdManager::HideAdmobBottomLeftBanner);
}

void MainMenu::OverridePrefs() {
    const bool accepted = engine().prefs().GetInt(keys::PPCheck, 0) != 0;
    // The notice and the menu are opposites, so one is shown exactly when the other is hidden. Any
    // nonzero `PPCheck` counts as accepted.
    SetShown(PPPanel, !accepted);
    SetShown(MainMenuPanel, accepted);
    SetAllShown(tutorial, !accepted);
    // Until the notice is accepted (again, after backing out of the profile) the
    // graphics level follows the device.
    if (!accepted)
        engine().prefs().SetInt(keys::Graphics, FirstGraphicsLevel(GameOf(engine()).MemorySize));

    const bool hasName = engine().prefs().GetInt(keys::ProfileHasName, 0) != 0;
    // The name hint runs until a name has been saved, and the gender choice appears only after
    // that.
    if (Behaviour* hint = NameHint(0)) hint->SetEnabled(!hasName);
    SetShown(GenderFolder, hasName);
}

// ---- volumes ----

void MainMenu::MusicAndSoundGet() {
    SoundSlider.Call(&Slider::SetValue, SavedVolume(engine().prefs(), keys::Sound));
    MusicSlider.Call(&Slider::SetValue, SavedVolume(engine().prefs(), keys::Music));

    // The listeners are attached further down, so the volumes are applied by calling the handlers
    // directly. Each handler gets the value read back from its slider.
    MusicSlider.With([&](Slider& slider) { ChangeMusic(slider.value()); });
    SoundSlider.With([&](Slider& slider) { ChangeSound(slider.value()); });

    // The handlers are given as text, so renaming ChangeMusic or ChangeSound means changing these
    // strings as well.
    MusicSlider.With(
        [&](Slider& slider) { slider.onValueChanged.AddListener(*this, "ChangeMusic"); });
    SoundSlider.With(
        [&](Slider& slider) { slider.onValueChanged.AddListener(*this, "ChangeSound"); });
}

// The argument is ignored and the slider itself is read, so a call with any number applies what
// the slider shows. Without a slider nothing is changed or saved. The off image needs exactly 0;
// at 0.01 it stays hidden.
void MainMenu::ChangeMusic(float /*MusicValue*/) {
    Slider* slider = MusicSlider.get();
    if (!slider) return;
    const float value = slider->value();
    BgMusic.With([&](AudioSource& music) { music.volume = value; });
    SetShown(MusicOfImage, value == 0.0f);
    engine().prefs().SetFloat(keys::Music, value);
}

void MainMenu::ChangeSound(float /*SoundValue*/) {
    Slider* slider = SoundSlider.get();
    if (!slider) return;
    const float value = slider->value();
    // This sets the listener's volume rather than that of one source, so unlike ChangeMusic it is
    // not limited to `BgMusic`.
    AudioListener::SetVolume(value);
    SetShown(SoundOffImage, value == 0.0f);
    engine().prefs().SetFloat(keys::Sound, value);
}

// ---- control scheme and graphics level ----

void MainMenu::ChangeControl(int index) {
    // The check guards the read from the mode table; an index outside it leaves the current mode
    // in force.
    if (index >= 0 && index < kControlSchemes)
        engine().state<MobileControl>().SetMode(kControlModes[index]);
    SetAllShown(ControlChangeImages, false);
    SetShown(ControlChangeImages[index], true);
    engine().prefs().SetInt(keys::Control, index);
}

void MainMenu::ChangeGraphicsSettings(int Index) {
    engine().qualityLevel = Index;
    SetAllShown(SelectedGraphicsImages, false);
    SetShown(SelectedGraphicsImages[Index], true);
    // The player's choice lasts across starts only once the notice is accepted. Until then
    // OverridePrefs writes the device's level over it each time it runs.
    engine().prefs().SetInt(keys::Graphics, Index);
}

// ---- panels ----

void MainMenu::OpenNextPanel(GameObject* Panel) {
    // Hiding comes first because the wanted panel may itself be in the list; the other order would
    // hide it again. With a null panel the whole list stays hidden.
    SetAllShown(Panels, false);
    SetShown(Panel, true);
}

void MainMenu::PrivecyPanelFn() {
    engine().prefs().SetInt(keys::PPCheck, 1);
    const bool profileDone = engine().prefs().GetInt(keys::ProfileCheck, 0) != 0;
    SetShown(PPPanel, false);
    // A player whose profile is already done goes straight to the menu; anyone else starts the
    // profile at step 0.
    if (profileDone) {
        SetShown(ProfilePanel, false);
        SetShown(MainMenuPanel, true);
    } else {
        SetShown(ProfilePanel, true);
        StartChangeProfiles(0);
    }
}

void MainMenu::ChangeSettingBtons(int index) {
    // Panel and button mark are paired by index, so both lists must keep the same order: index 1
    // shows the second panel with the second mark.
    SetAllShown(SettingPanels, false);
    SetAllShown(SettingSelectedBtons, false);
    SetShown(SettingPanels[index], true);
    SetShown(SettingSelectedBtons[index], true);
}

// ---- application, links and ads ----

void MainMenu::QuitGame() {
    // This only sets a request, and the method returns normally.
    engine().quitRequested = true;
}

// The address comes from the button; the opener accepts web addresses only.
void MainMenu::OpenLink(std::string Link) {
    Web::OpenURL(Link);
}

void MainMenu::ShowAndHideButtonLeftBanner(bool Show) {
    // Showing goes through CallAds while hiding goes straight to the ad manager, the same split
    // Start uses.
    if (Show)
        Live<CallAds>(engine()).Call(&CallAds::showAdMobRectangleBannerBottomLeft);
    else
        Live<AdmobAdManager>(engine()).Call(&AdmobAdManager::HideAdmobBottomLeftBanner);
}

// The ad manager pays the coins itself once the ad has rewarded; with the placement
// switched off nothing is shown and nothing is granted.
void MainMenu::Get_100_Coins() {
    CallAds::RequestRewarded(engine(), reward_kind::Coins100, CallAds::RewardedPlacement::Menu);
}

void MainMenu::WheelEnter() {
    // `Wheel` has to sit outside `All` in the scene, as hiding a parent hides its children too.
    SetShown(All, false);
    SetShown(Wheel, true);
}

void MainMenu::WheelBack() {
    SetShown(All, true);
    SetShown(Wheel, false);
}

// True means the step is still open: a key never saved reads as 0 and counts the same as a stored
// 0.
bool MainMenu::CheckPrefs(const std::string& key) {
    return engine().prefs().GetInt(key, 0) == 0;
}

}  // namespace mobtown
