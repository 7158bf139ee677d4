// The profile screen of the main menu: name, age, gender, country and character, the
// guided first-run sequence over its four tabs, and leaving the screen.
#include <cmath>
#include <string>

#include "core/saved_keys.h"
#include "menu/auto_type_text.h"
#include "menu/main_menu.h"
#include "menu/player_name.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/switches.h"
#include "platform/device/prefs_store.h"
#include "platform/ui/ui.h"

namespace mobtown {

namespace {

constexpr float kMinAge = 15.0f;
constexpr float kMaxAge = 100.0f;
constexpr float kTabStepSeconds = 0.5f;

// Hides every entry of both lists, then shows entry `index` of each.
void Choose(const List<ObjRef>& buttons, const List<ObjRef>& shown, int index) {
    SetAllShown(buttons, false);
    SetShown(buttons[index], true);
    SetAllShown(shown, false);
    SetShown(shown[index], true);
}

// The button a tab highlight belongs to: on the highlight itself or its nearest ancestor.
Button* TabButton(GameObject* highlight) {
    for (GameObject* at = highlight; at; at = at->parent())
        if (Button* button = at->GetComponent<Button>()) return button;
    return nullptr;
}

void MakeTabClickable(const ObjRef& highlight) {
    if (Button* button = TabButton(highlight.get())) button->interactable = true;
}

bool ProfileDone(const PrefsStore& prefs) {
    return prefs.GetInt(keys::ProfileCheck, 0) != 0;
}

}  // namespace

void MainMenu::DescribeProfile(Describer<MainMenu>& d) {
    MOBTOWN_OP(d, NameTextGet);
    MOBTOWN_OP(d, AgeSliderGet);
    MOBTOWN_OP(d, ChangeName);
    MOBTOWN_OP(d, HasName);
    MOBTOWN_OP(d, UpdateAgeText);
    MOBTOWN_OP(d, NextAge);
    MOBTOWN_OP(d, PreviousAge);
    MOBTOWN_OP(d, ChangeGender);
    MOBTOWN_OP(d, ChangeCountry);
    MOBTOWN_OP(d, ChangeCharacter);
    MOBTOWN_OP(d, GenderNext);
    MOBTOWN_OP(d, CountryNext);
    MOBTOWN_OP(d, CharacterNext);
    d.Op("ChangeProfiles", &MainMenu::StartChangeProfiles);
    MOBTOWN_OP(d, ChangeProfileBtons);
    MOBTOWN_OP(d, ProfileOpenBton);
    MOBTOWN_OP(d, ProfilePrefsSetFn);
    MOBTOWN_OP(d, ProfilePrefsBackFn);
}

Behaviour* MainMenu::NameHint(size_t child) const {
    InputField* field = NameText.get();
    if (!field || field->gameObject()->children().size() <= child) return nullptr;
    return field->gameObject()->children()[child]->GetComponent<AutoTypeText>();
}

// ---- name ----

void MainMenu::NameTextGet() {
    // A name saved by an older build or edited by hand is cleaned like a typed one.
    const std::string name = CleanPlayerName(engine().prefs().GetString(keys::Name, ""));
    NameText.Call(&InputField::SetTextWithoutNotify, name);
    NameShowText.With([&](Text& label) { label.text = name; });
    ChangeName(name);
    NameText.With(
        [&](InputField& field) { field.onValueChanged.AddListener(*this, "ChangeName"); });
}

// Whatever the keyboard sent, the field, the card and the store get the cleaned name, so
// the save file and the labels always hold one line of valid text of bounded length.
void MainMenu::ChangeName(std::string name) {
    const std::string clean = CleanPlayerName(name);
    NameText.With([&clean](InputField& field) {
        if (field.text() != clean) field.SetTextWithoutNotify(clean);
    });
    engine().prefs().SetString(keys::Name, clean);
    NameShowText.With([&](Text& label) { label.text = clean; });
}

void MainMenu::HasName() {
    engine().prefs().SetInt(keys::ProfileHasName, 1);
    Behaviour* hint = NameHint(1);
    if (!hint) hint = NameHint(0);
    if (hint) hint->SetEnabled(false);
    SetShown(GenderFolder, true);
}

// ---- age ----

void MainMenu::AgeSliderGet() {
    Slider* slider = ageSlider.get();
    if (!slider) return;
    slider->SetMinValue(kMinAge);
    slider->SetMaxValue(kMaxAge);
    slider->SetValue(kMinAge);
    slider->SetValue(engine().prefs().GetFloat(keys::Age, 0.0f));
    UpdateAgeText(slider->value());
    slider->onValueChanged.AddListener(*this, "UpdateAgeText");
    AgeIncreaseBton.With([&](Button& button) { button.onClick.AddListener(*this, "NextAge"); });
    AgeDecreaseBton.With([&](Button& button) { button.onClick.AddListener(*this, "PreviousAge"); });
}

void MainMenu::UpdateAgeText(float value) {
    if (!std::isfinite(value)) return;
    // Halves go to the even neighbour: 34.5 shows 34, 35.5 shows 36.
    const std::string shown = std::to_string(static_cast<long>(std::nearbyint(value)));
    ageText.With([&](Text& label) { label.text = shown; });
    AgeShowText.With([&](Text& label) { label.text = shown; });
    ageSlider.With(
        [this](Slider& slider) { engine().prefs().SetFloat(keys::Age, slider.value()); });
}

void MainMenu::NextAge() {
    Slider* slider = ageSlider.get();
    if (!slider) return;
    slider->SetValue(slider->value() + 1.0f);
    UpdateAgeText(slider->value());
}

void MainMenu::PreviousAge() {
    Slider* slider = ageSlider.get();
    if (!slider) return;
    slider->SetValue(slider->value() - 1.0f);
    UpdateAgeText(slider->value());
}

// ---- choices ----

void MainMenu::ChangeGender(int Index) {
    Choose(SelectedGenderImages, GenderShowImage, Index);
    engine().prefs().SetInt(keys::Gender, Index);
}

void MainMenu::ChangeCountry(int Index) {
    Choose(SelectedCountryImages, ShowCountryImages, Index);
    engine().prefs().SetInt(keys::Country, Index);
}

void MainMenu::ChangeCharacter(int Index) {
    Choose(SelectedCharacterImages, ShowProfileImages, Index);
    engine().prefs().SetInt(keys::Character, Index);
}

// ---- tabs and the guided sequence ----

void MainMenu::GenderNext() {
    StartChangeProfiles(1);
}

void MainMenu::CountryNext() {
    StartChangeProfiles(2);
}

void MainMenu::CharacterNext() {
    StartChangeProfiles(3);
}

void MainMenu::StartChangeProfiles(int Index) {
    StartRoutine("ChangeProfiles", ChangeProfiles(Index));
}

// Once the profile is complete the "next" buttons do nothing.
Routine MainMenu::ChangeProfiles(int Index) {
    if (ProfileDone(engine().prefs())) co_return;
    co_await Wait(kTabStepSeconds);
    ChangeProfileBtons(Index);
}

void MainMenu::ChangeProfileBtons(int index) {
    SetAllShown(ProfilePanels, false);
    SetAllShown(ProfileSelectedBtons, false);
    SetShown(ProfilePanels[index], true);
    SetShown(ProfileSelectedBtons[index], true);
    // During the first run each tab becomes clickable once it has been reached.
    if (!ProfileDone(engine().prefs())) MakeTabClickable(ProfileSelectedBtons[index]);
}

void MainMenu::ProfileOpenBton() {
    if (!ProfileDone(engine().prefs())) return;
    for (const ObjRef& highlight : ProfileSelectedBtons) MakeTabClickable(highlight);
}

// ---- leaving the screen ----

void MainMenu::ProfilePrefsSetFn() {
    SetShown(PPPanel, false);
    SetShown(ProfilePanel, false);
    SetShown(MainMenuPanel, true);
    if (ProfileDone(engine().prefs())) return;
    // The first completion opens the wheel for the first free spin.
    WheelEnter();
    engine().prefs().SetInt(keys::ProfileCheck, 1);
}

void MainMenu::ProfilePrefsBackFn() {
    engine().prefs().SetInt(keys::PPCheck, 0);
    engine().prefs().SetInt(keys::ProfileCheck, 0);
    SetShown(PPPanel, true);
    SetShown(ProfilePanel, false);
    SetShown(MainMenuPanel, false);
}

}  // namespace mobtown
