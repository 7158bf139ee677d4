// The profile screen of the real "MainMenu" scene: names as a person types them, kept
// as one line of valid UTF-8 of at most kPlayerNameMaxCharacters characters in the
// field, on the card and in the store; and the age within 15 to 100 whatever was saved.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "core/saved_keys.h"
#include "menu/player_name.h"
#include "menu_scene_fixture.h"
#include "platform/core/utf8.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

// Counts copies of the part, not characters or bytes: Repeat("é", 24) is 24 characters but 48
// bytes. Zero or fewer times gives an empty string.
std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// One row of the table: a label for the failure trace, the raw bytes put in and the exact bytes
// expected back. The two texts are std::string so that a row can hold a NUL.
struct NameCase {
    const char* what;
    std::string typed;
    std::string kept;
};

const std::string kFffd = "\xEF\xBF\xBD";  // U+FFFD

// Shared by the test of CleanPlayerName alone and the test through the input field, so a new row
// is checked in both. The rows fix three fates: line breaks, tabs and Unicode separators turn into
// one space each (so \r\n gives two), other control characters and direction marks vanish, and
// bytes that are not UTF-8 turn into U+FFFD, one for each byte in these rows. The limit then
// counts code points that are kept: "Corleone " has 9, so two copies and "Corleo" make 24, and
// forty dropped characters before "Vito" use up nothing.
std::vector<NameCase> BadNames() {
    // Some literals are split because a hex escape takes in every hex digit after it: "\x01B"
    // would be one escape, not a control character and a B. Rows with an explicit length count
    // their bytes by hand, so an edit there must change the count too; without it the text with a
    // NUL would end at "Jo".
    return {
        {"empty", "", ""},
        {"plain", "Vito", "Vito"},
        {"quotes and backslashes", "Tony \"Scar\" O'Neil \\m/", "Tony \"Scar\" O'Neil \\m/"},
        {"accents", "Łukasz Żółć Müller", "Łukasz Żółć Müller"},
        {"other scripts", "山田太郎 محمد Ελένη", "山田太郎 محمد Ελένη"},
        {"emoji, joined ones too", "🔥Boss🔥 👨‍👩‍👧",
         "🔥Boss🔥 👨‍👩‍👧"},
        {"line breaks and tabs", "Don\nVito\r\nCorleone\t!", "Don Vito  Corleone !"},
        {"Unicode line separators", "a\u2028b\u2029c\u0085d", "a b c d"},
        {"other control characters",
         std::string("A\x01"
                     "B\x1b[31mC\x7F",
                     10) +
             "\u009b",
         "AB[31mC"},
        {"a NUL inside", std::string("Jo\0hn", 5), "John"},
        {"direction overrides", "abc\u202Edcba\u2066x\u2069", "abcdcbax"},
        {"bytes that are not UTF-8", "\xFF\xFEVito", kFffd + kFffd + "Vito"},
        {"a character cut short", "Jos\xC3", "Jos" + kFffd},
        {"an overlong slash",
         "a\xC0\xAF"
         "b",
         "a" + kFffd + kFffd + "b"},
        {"a lone surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"only spaces stay as typed", "   ", "   "},
        {"25 letters", Repeat("a", 25), Repeat("a", 24)},
        {"very long", Repeat("Corleone ", 1000), Repeat("Corleone ", 2) + "Corleo"},
        {"long in two-byte letters", Repeat("é", 30), Repeat("é", 24)},
        {"long in emoji", Repeat("🚗", 30), Repeat("🚗", 24)},
        {"dropped characters do not count", Repeat("\x01", 40) + "Vito", "Vito"},
    };
}

TEST(PlayerName, KeepsWhatAPersonMeantAndNothingThatBreaksALineOrTheFile) {
    for (const NameCase& c : BadNames()) {
        SCOPED_TRACE(c.what);
        const std::string kept = CleanPlayerName(c.typed);
        EXPECT_EQ(kept, c.kept);
        // One line of valid UTF-8 of bounded length, and cleaning it again changes nothing.
        size_t characters = 0;
        // Walks by code point, so the count is in the same unit as the limit. A U+FFFD put in for
        // a bad byte is itself valid here, being three proper bytes.
        for (size_t at = 0; at < kept.size(); ++characters) {
            const CodePoint point = NextCodePoint(kept, at);
            EXPECT_TRUE(point.valid) << "at byte " << at;
            // Catches what lies below the space, such as a newline or tab; DEL and the controls
            // above it are caught by the exact comparison with the kept text.
            EXPECT_GE(point.value, U' ') << "at byte " << at;
            at += point.length;
        }
        EXPECT_LE(characters, kPlayerNameMaxCharacters);
        // Cleaning has to be stable because a saved name is cleaned again when the menu starts;
        // otherwise a name could change from one start to the next.
        EXPECT_EQ(CleanPlayerName(kept), kept);
    }
}

// Both helpers go through menu at each call and keep no reference, so they stay right in the age
// test, which starts the menu again for each case. They need StartMenu to have run.
class ProfileTest : public MenuSceneTest {
  protected:
    Slider& Age() { return *menu->ageSlider.get(); }
    std::string AgeShown() { return menu->ageText.get()->text; }
};

TEST_F(ProfileTest, TypedNamesReachTheFieldTheCardAndTheStoreAsKept) {
    // A fatal failure inside StartMenu leaves only that function; the wrapper ends the test here,
    // before menu is used.
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    menu->PrivecyPanelFn();
    Frames(40);  // the name tab opens after half a second
    InputField& field = *menu->NameText.get();
    ASSERT_TRUE(field.IsShown());
    for (const NameCase& c : BadNames()) {
        SCOPED_TRACE(c.what);
        // Puts in a text that no row expects, so a row cannot pass on what was there already, as
        // the first one, which expects an empty field, otherwise could.
        field.SetTextFromUser("before");
        field.SetTextFromUser(c.typed);
        EXPECT_EQ(field.text(), c.kept);
        EXPECT_EQ(menu->NameShowText.get()->text, c.kept);
        // The fallback "?" tells a missing key from a saved empty name, which the empty row
        // expects.
        EXPECT_EQ(run.prefs.GetString(keys::Name, "?"), c.kept);
    }
}

TEST_F(ProfileTest, ANameSavedBrokenComesBackCleaned) {
    // Must be stored before the menu starts, as that is when it is read. The byte FF becomes
    // U+FFFD, the newline a space, and the last control character is dropped.
    run.prefs.SetString(keys::Name, "\xFF\nVito\x01");
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    const std::string kept = kFffd + " Vito";
    EXPECT_EQ(menu->NameText.get()->text(), kept);
    EXPECT_EQ(menu->NameShowText.get()->text, kept);
    // The start also writes the cleaned name back, so the broken bytes do not stay in the store.
    EXPECT_EQ(run.prefs.GetString(keys::Name, "?"), kept);
}

TEST_F(ProfileTest, TheSavedAgeIsHeldWithinFifteenToAHundred) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // An empty optional stands for no saved age at all. NaN has its own row because each ordered
    // comparison with it is false, so a plain clamp can let it through; here it must end at 15.
    const struct {
        std::optional<float> saved;
        float age;
        const char* shown;
    } cases[] = {
        {std::nullopt, 15, "15"},
        {0.0f, 15, "15"},
        {14.9f, 15, "15"},
        {-kInf, 15, "15"},
        {std::numeric_limits<float>::quiet_NaN(), 15, "15"},
        {15.0f, 15, "15"},
        // Whole numbers are shown, halves going to the even neighbour.
        {34.5f, 34.5f, "34"},
        {35.5f, 35.5f, "36"},
        {42.4f, 42.4f, "42"},
        {100.0f, 100, "100"},
        {100.5f, 100, "100"},
        {kInf, 100, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : std::string("missing"));
        run.prefs.Discard();
        // Set before StartMenu, which reads the age, brings it within the limits and saves the
        // result: 14.9 goes in and 15 is read back below.
        if (c.saved) run.prefs.SetFloat(keys::Age, *c.saved);
        ASSERT_NO_FATAL_FAILURE(StartMenu());
        EXPECT_FLOAT_EQ(Age().value(), c.age);
        EXPECT_EQ(AgeShown(), c.shown);
        EXPECT_EQ(menu->AgeShowText.get()->text, c.shown);
        // The slider's own value is saved, not the number shown.
        EXPECT_FLOAT_EQ(run.prefs.GetFloat(keys::Age, -1), c.age);
    }
}

TEST_F(ProfileTest, TheAgeButtonsStopAtTheLimits) {
    // One step below the upper limit: the first press reaches 100 and the second must change
    // nothing.
    run.prefs.SetFloat(keys::Age, 99);
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    menu->AgeIncreaseBton.get()->onClick.Invoke();
    EXPECT_EQ(AgeShown(), "100");
    menu->AgeIncreaseBton.get()->onClick.Invoke();
    EXPECT_FLOAT_EQ(Age().value(), 100);
    EXPECT_EQ(AgeShown(), "100");
    // The fallback -1 lies outside the limits, so an age that was not saved fails the check.
    EXPECT_FLOAT_EQ(run.prefs.GetFloat(keys::Age, -1), 100);

    // Setting the slider from code updates the text as well. From 16 the first press gives 15 and
    // the second has to stay there.
    Age().SetValue(16);
    EXPECT_EQ(AgeShown(), "16");
    menu->AgeDecreaseBton.get()->onClick.Invoke();
    menu->AgeDecreaseBton.get()->onClick.Invoke();
    EXPECT_FLOAT_EQ(Age().value(), 15);
    EXPECT_EQ(AgeShown(), "15");
    EXPECT_FLOAT_EQ(run.prefs.GetFloat(keys::Age, -1), 15);
}

// Confirming the name while its hint still types, then opening the next tab, leaves the
// hint whole for the next time the name tab shows.
TEST_F(ProfileTest, AHintCutShortByTheNextTabGetsItsWholeTextBack) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    const std::string hintPath = "/All/Canvas/ProfilePanel/Pages/NamePage/NameInput/TypingHint";
    Find("/All/Canvas/ProfilePanel")->SetActive(true);
    menu->ChangeProfileBtons(0);
    GameObject* hint = Find(hintPath);
    Text& label = *hint->GetComponent<Text>();
    // Written out in full because the label holds just a part of it while the typing runs.
    const std::string whole = "Type your name, then tap OK";
    ASSERT_TRUE(hint->activeInHierarchy());
    Frames(40);  // past the start delay, some letters typed
    // Shorter than the whole and not empty proves that typing is under way; with a finished hint
    // the last comparison of the text would prove nothing.
    ASSERT_LT(label.text.size(), whole.size());
    ASSERT_FALSE(label.text.empty());
    menu->HasName();
    // No frames run after this call, so the whole text must be back at once and not through
    // further typing.
    menu->ChangeProfileBtons(1);
    ASSERT_FALSE(hint->activeInHierarchy());
    EXPECT_EQ(label.text, whole);
    // Looks at the object's own flag: in the hierarchy it is off anyway with its page, but left on
    // it would be active again when the page returns.
    EXPECT_FALSE(Find(hintPath + "/TypingSound")->activeSelf());
}

}  // namespace
}  // namespace mobtown
