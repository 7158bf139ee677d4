#pragma once
// The controller of the "MainMenu" scene. When the scene starts it shows the privacy
// notice until the player has accepted it, restores the saved settings (volumes, control
// scheme, graphics level) and the player profile, shows the current level's number and
// places the menu's banners. Its operations serve the menu's buttons and sliders: panels,
// settings tabs, volumes, control and graphics choices, quit, web links, the 100-coin
// offer and the fortune wheel screen. The profile screen's operations are members too;
// they live in main_menu_profile.cpp.
#include <string>

#include "platform/core/list.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace mobtown {

class AudioSource;
class Button;
class InputField;
class Slider;
class Text;

class MainMenu : public Script {
    MOBTOWN_COMPONENT(MainMenu, Script)
  public:
    // The menu controller of the loaded menu scene (`Live<MainMenu>`, described as
    // `ins`); the fortune wheel returns through it.

    List<ObjRef> Panels;               // mutually exclusive; OpenNextPanel shows one
    List<ObjRef> ControlChangeImages;  // by saved control index 0..2
    List<ObjRef> tutorial;             // shown only until the privacy notice is accepted
    ObjRef ProfilePanel;
    ObjRef PPPanel;
    ObjRef MainMenuPanel;
    Ref<Text> LvlShowText;
    int LvlSowDummyText = 0;  // the number LvlShowText shows: LevelNo + 1
    Ref<Slider> ageSlider;
    Ref<Text> ageText;
    Ref<Text> AgeShowText;
    Ref<Button> AgeIncreaseBton;
    Ref<Button> AgeDecreaseBton;
    Ref<InputField> NameText;  // its first child carries the typing hint
    Ref<Text> NameShowText;
    List<ObjRef> SelectedGraphicsImages;  // by quality level
    Ref<Slider> MusicSlider;
    Ref<Slider> SoundSlider;
    Ref<AudioSource> BgMusic;
    ObjRef MusicOfImage;  // shown while the music slider stands at 0
    ObjRef SoundOffImage;
    ObjRef GenderFolder;  // the gender choices, shown once a name was confirmed
    List<ObjRef> SelectedGenderImages;
    List<ObjRef> GenderShowImage;
    List<ObjRef> SelectedCharacterImages;
    List<ObjRef> ShowProfileImages;
    List<ObjRef> SelectedCountryImages;
    List<ObjRef> ShowCountryImages;
    List<ObjRef> ProfileSelectedBtons;  // tab highlights, each on or under its tab's button
    List<ObjRef> ProfilePanels;         // the four profile tab pages
    List<ObjRef> SettingSelectedBtons;
    List<ObjRef> SettingPanels;
    ObjRef All;    // the whole menu, hidden while the wheel screen is open
    ObjRef Wheel;  // the fortune wheel screen

    void Start() override;

    // ---- shell and settings (main_menu.cpp) ----
    void OverridePrefs();
    void MusicAndSoundGet();
    // Both read their slider; the value passed is not used.
    void ChangeMusic(float MusicValue);
    void ChangeSound(float SoundValue);
    void ChangeControl(int index);
    void ChangeGraphicsSettings(int Index);
    void OpenNextPanel(GameObject* Panel);
    void PrivecyPanelFn();
    void ChangeSettingBtons(int index);
    void QuitGame();
    void OpenLink(std::string Link);
    void ShowAndHideButtonLeftBanner(bool Show);
    void Get_100_Coins();
    void WheelEnter();
    void WheelBack();
    // True when the integer saved under `key` is 0 or missing.
    bool CheckPrefs(const std::string& key);

    // ---- profile (main_menu_profile.cpp) ----
    void NameTextGet();
    void AgeSliderGet();
    void ChangeName(std::string name);
    void HasName();
    void UpdateAgeText(float value);
    void NextAge();
    void PreviousAge();
    void ChangeGender(int Index);
    void ChangeCountry(int Index);
    void ChangeCharacter(int Index);
    void GenderNext();
    void CountryNext();
    void CharacterNext();
    Routine ChangeProfiles(int Index);
    void ChangeProfileBtons(int index);
    void ProfileOpenBton();
    void ProfilePrefsSetFn();
    void ProfilePrefsBackFn();

  private:
    static void DescribeProfile(Describer<MainMenu>& d);
    void StartChangeProfiles(int Index);
    // The typing hint on child `child` of the name field, if it has one.
    Behaviour* NameHint(size_t child) const;
};

}  // namespace mobtown
