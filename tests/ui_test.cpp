// Interface widgets as the scenes wire them: sliders held within their limits that report
// only real changes, buttons that ignore taps they cannot get, input fields that report
// one change per edit, and the rectangles that scene data gives them.
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"
#include "probe_type.h"

namespace mobtown {

// Notes every widget event it is bound to.
class UiProbe : public Script {
    MOBTOWN_COMPONENT(UiProbe, Script)
  public:
    // Shared by all probes because the scene loader creates them. The fixture points it at its own
    // journal before each test and clears it afterwards.
    static std::vector<std::string>* journal;
    void Clicked() { journal->push_back("click"); }
    // std::to_string writes six decimals, so 15 is noted as "value 15.000000".
    void ValueChanged(float v) { journal->push_back("value " + std::to_string(v)); }
    void TextChanged(std::string text) { journal->push_back("text " + text); }
    void EditEnded(std::string text) { journal->push_back("end " + text); }
};
std::vector<std::string>* UiProbe::journal = nullptr;
MOBTOWN_PROBE_TYPE(UiProbe)
void UiProbe::Describe(Describer<UiProbe>& d) {
    // Scene text binds widget events to these names through "call", so each name used there needs
    // an entry here.
    MOBTOWN_OP(d, Clicked);
    MOBTOWN_OP(d, ValueChanged);
    MOBTOWN_OP(d, TextChanged);
    MOBTOWN_OP(d, EditEnded);
}

namespace {

using Journal = std::vector<std::string>;

// Formats a value just as the probe does, so expected and noted events compare equal as text.
std::string Changed(float v) {
    return "value " + std::to_string(v);
}

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override { UiProbe::journal = &journal; }
    void TearDown() override { UiProbe::journal = nullptr; }

    // Errors from parsing and from building come back in the same list, so a caller need not know
    // which stage refused the scene. An empty list means it loaded.
    std::vector<std::string> Load(const std::string& objects) {
        ParseResult parsed =
            ParseText(R"({"scene": "Ui", "objects": )" + objects + "}", "ui.json", FileKind::Scene);
        if (!parsed.blueprint) return parsed.errors;
        return engine.Build(*parsed.blueprint, nullptr, true);
    }
    template <class T>
    T* Get(const std::string& path) {
        // Gives null both for a missing object and for an object without the component, so a test
        // must check it before use where the load may have failed.
        GameObject* object = engine.FindPath(path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // A slider wired to the probe; `fields` are its scene fields.
    Slider* LoadSlider(const std::string& fields) {
        // `fields` must hold at least one field, because a comma follows it in the text.
        std::vector<std::string> errors =
            Load(R"([{"name": "Probe", "components": [{"type": "UiProbe"}]},
            {"name": "S", "components": [{"type": "Slider", )" +
                 fields + R"(,
             "onValueChanged": [{"target": "/Probe:UiProbe", "call": "ValueChanged"}]}]}])");
        // ASSERT cannot be used in a function that returns a value, so a bad load is reported here
        // and the callers stop on a null slider.
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        return Get<Slider>("/S");
    }
    // Hands over the events so far and starts an empty list, so every check covers only what
    // happened since the last one.
    Journal Take() { return std::exchange(journal, {}); }

    Journal journal;
    Engine engine{EngineSettings{"/nonexistent"}};
};

// One row: the slider's scene fields, the value set on it, the value it must then hold, and
// whether an event is due.
struct SliderCase {
    const char* what;
    const char* fields;
    float input;
    float expected;
    bool fires;
};

TEST_F(UiTest, SliderHoldsItsLimitsRoundsWholeNumbersAndReportsOnlyChanges) {
    // Whether to report is decided after limiting and rounding: 9 on a slider already at 1 becomes
    // 1 again and stays silent, as does 3.2 rounded back to 3. Halves go to the even number, so
    // 2.5 gives 2. Limits of 1 and 0 work as 0 to 1, and NaN leaves the old value in place.
    const SliderCase cases[] = {
        {"within the limits", R"("value": 0.5)", 0.25f, 0.25f, true},
        {"above the top", R"("value": 0.5)", 7.0f, 1.0f, true},
        {"below the bottom", R"("value": 0.5)", -3.0f, 0.0f, true},
        {"the same value", R"("value": 0.5)", 0.5f, 0.5f, false},
        {"held at the top already", R"("value": 1)", 9.0f, 1.0f, false},
        {"whole numbers round down", R"("maxValue": 10, "wholeNumbers": true, "value": 2)", 3.4f,
         3.0f, true},
        {"whole numbers round up", R"("maxValue": 10, "wholeNumbers": true, "value": 2)", 3.6f,
         4.0f, true},
        {"a half goes to the even neighbour", R"("maxValue": 10, "wholeNumbers": true, "value": 0)",
         2.5f, 2.0f, true},
        {"rounding back to the same value", R"("maxValue": 10, "wholeNumbers": true, "value": 3)",
         3.2f, 3.0f, false},
        {"limits written the wrong way round", R"("minValue": 1, "maxValue": 0, "value": 0.5)",
         2.0f, 1.0f, true},
        {"not a number", R"("value": 0.5)", std::numeric_limits<float>::quiet_NaN(), 0.5f, false},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own engine, so /S and /Probe are found in this row's scene and nothing
        // carries over from the row before.
        Engine fresh{EngineSettings{"/nonexistent"}};
        ParseResult parsed = ParseText(
            R"({"scene": "Ui", "objects": [{"name": "Probe", "components": [{"type": "UiProbe"}]},
            {"name": "S", "components": [{"type": "Slider", )" +
                std::string(c.fields) + R"(,
             "onValueChanged": [{"target": "/Probe:UiProbe", "call": "ValueChanged"}]}]}]})",
            "ui.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
        ASSERT_EQ(fresh.Build(*parsed.blueprint, nullptr, true), Journal{});
        Slider* slider = fresh.FindPath("/S")->GetComponent<Slider>();
        slider->SetValue(c.input);
        EXPECT_EQ(slider->value(), c.expected);
        // The event must carry the value the slider holds, not the one passed in: 7 is reported as
        // 1.
        EXPECT_EQ(Take(), c.fires ? Journal{Changed(c.expected)} : Journal{});
    }
}

TEST_F(UiTest, SliderValueFromTheSceneIsHeldWithinItsLimitsWithoutAnEvent) {
    // 150 is brought down to 100 during the load, and a listener hears nothing of it because the
    // scene's value is a starting state, not a change.
    Slider* slider = LoadSlider(R"("minValue": 15, "maxValue": 100, "value": 150)");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 100.0f);
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(UiTest, NewSliderLimitsMoveTheValueAndReportIt) {
    // The age slider: limits 15 to 100 set by the game, then the saved age.
    Slider* slider = LoadSlider(R"("value": 0.5)");
    ASSERT_NE(slider, nullptr);
    slider->SetMaxValue(100);
    EXPECT_EQ(Take(), Journal{});  // 0.5 is still within 0..100
    // 0.5 falls below the new minimum and is moved up to 15. That is a real change of value, so it
    // is reported though nobody set the value directly.
    slider->SetMinValue(15);
    EXPECT_EQ(slider->value(), 15.0f);
    EXPECT_EQ(Take(), Journal{Changed(15)});
    // Both calls are held at 100. The first changes the value from 15 and the second finds it
    // already there, so one event is expected, not two.
    slider->SetValue(101);
    slider->SetValue(101);
    EXPECT_EQ(Take(), Journal{Changed(100)});
    // For code that only needs the slider to show a value: it is stored, and the listener is not
    // called.
    slider->SetValueWithoutNotify(40);
    EXPECT_EQ(slider->value(), 40.0f);
    EXPECT_EQ(Take(), Journal{});
    slider->SetValue(34.5f);
    // Switching to whole numbers rounds the current value at once. 34.5 lies halfway and goes to
    // the even 34, which is reported as a second change.
    slider->SetWholeNumbers(true);
    EXPECT_EQ(slider->value(), 34.0f);
    EXPECT_EQ(Take(), (Journal{Changed(34.5f), Changed(34)}));
}

// The four flags are the conditions a click needs, and each failing row turns off exactly one of
// them, so a failure points at the condition that was missed.
struct ButtonCase {
    const char* what;
    bool interactable, objectActive, buttonEnabled, canvasEnabled;
    bool clicks;
};

TEST_F(UiTest, ButtonClicksOnlyWhenInteractableAndShown) {
    const ButtonCase cases[] = {
        {"interactable and shown", true, true, true, true, true},
        {"not interactable", false, true, true, true, false},
        {"its object inactive", true, false, true, true, false},
        {"the button disabled", true, true, false, true, false},
        {"under a disabled canvas", true, true, true, false, false},
    };
    // Spells a bool the way JSON needs it, for pasting into the scene text.
    const auto flag = [](bool b) { return b ? std::string("true") : std::string("false"); };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh{EngineSettings{"/nonexistent"}};
        // The button sits two levels below the canvas, under Panel, so the check for a disabled
        // canvas has to look further up than the direct parent.
        ParseResult parsed = ParseText(
            R"({"scene": "Ui", "objects": [{"name": "Probe", "components": [{"type": "UiProbe"}]},
                {"name": "Canvas", "components": [{"type": "Canvas", "enabled": )" +
                flag(c.canvasEnabled) + R"(}], "children": [
                  {"name": "Panel", "children": [
                    {"name": "B", "active": )" +
                flag(c.objectActive) + R"(, "components": [{"type": "Button", "enabled": )" +
                flag(c.buttonEnabled) + R"(, "interactable": )" + flag(c.interactable) + R"(,
                      "onClick": [{"target": "/Probe:UiProbe", "call": "Clicked"}]}]}]}]}]})",
            "ui.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
        ASSERT_EQ(fresh.Build(*parsed.blueprint, nullptr, true), Journal{});
        Button* button = fresh.FindPath("/Canvas/Panel/B")->GetComponent<Button>();
        EXPECT_EQ(button->CanClick(), c.clicks);
        // Click is called even when CanClick says no, because it must refuse by itself and not
        // rely on the caller to ask first.
        button->Click();
        EXPECT_EQ(Take(), c.clicks ? Journal{"click"} : Journal{});
    }
}

TEST_F(UiTest, TypingGivesOneChangeThenTheEndOfTheEdit) {
    ASSERT_EQ(Load(R"([{"name": "Probe", "components": [{"type": "UiProbe"}]},
        {"name": "Name", "components": [{"type": "InputField", "text": "Al",
          "onValueChanged": [{"target": "/Probe:UiProbe", "call": "TextChanged"}],
          "onEndEdit": [{"target": "/Probe:UiProbe", "call": "EditEnded"}]}]}])"),
              Journal{});
    InputField* field = Get<InputField>("/Name");
    // An edit by the user stores the text first, then reports the change, then the end of the
    // edit. The end comes even when the text stays the same, so a listener that saves on the end
    // runs on every confirmation.
    field->SetTextFromUser("Bob");
    EXPECT_EQ(field->text(), "Bob");
    EXPECT_EQ(Take(), (Journal{"text Bob", "end Bob"}));
    field->SetTextFromUser("Bob");  // confirmed unchanged: no change to report
    EXPECT_EQ(Take(), Journal{"end Bob"});
    field->SetText("Cy");  // the game sets it: a change, no edit
    // Sets the text without telling anyone, which is why only "Cy" shows up in the journal.
    field->SetTextWithoutNotify("Di");
    EXPECT_EQ(Take(), Journal{"text Cy"});

    field->gameObject()->SetActive(false);
    // A hidden field takes no typing: it keeps "Di" and sends neither a change nor an end.
    field->SetTextFromUser("Ed");
    EXPECT_EQ(field->text(), "Di");
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(UiTest, RectanglesIncludeTheirLowerLeftEdgesOnly) {
    // Covers x from 10 up to but not including 40, and y from 20 up to but not including 60. Two
    // rectangles side by side therefore never both claim a point on their shared edge.
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(39.9f, 59.9f));
    EXPECT_FALSE(r.Contains(40, 30));
    EXPECT_FALSE(r.Contains(20, 60));
    EXPECT_FALSE(r.Contains(9.9f, 30));
    // With no width or height there is nothing inside, not even its own corner.
    EXPECT_FALSE((Rect{5, 5, 0, 0}.Contains(5, 5)));
    // The corner plus half the size: 10 + 15 and 20 + 20.
    EXPECT_EQ(r.Center(), (Vec2{25, 40}));
}

TEST_F(UiTest, SceneFieldsLoadAndBadRectanglesAreErrors) {
    ASSERT_EQ(
        Load(
            R"([{"name": "L", "components": [{"type": "Text", "text": "0 / 5", "rect": [1, 2, 3, 4]},
                                                     {"type": "Image", "fillAmount": 0.25}]}])"),
        Journal{});
    Text* label = Get<Text>("/L");
    EXPECT_EQ(label->text, "0 / 5");
    EXPECT_TRUE(label->HitTest(1, 2));
    // x runs from 1 for a width of 3, so 4 is the first value outside.
    EXPECT_FALSE(label->HitTest(4, 2));
    EXPECT_EQ(Get<Image>("/L")->fillAmount, 0.25f);
    // The runner reads the rectangle's parts through the description.
    Value rect = Text::StaticType().FindField("rect")->read(static_cast<Component*>(label));
    // A rectangle reads as a record with a type of its own, so its parts are looked up in a second
    // step on that type. Height is the last of the four numbers.
    ASSERT_EQ(rect.kind, Value::Kind::Record);
    EXPECT_EQ(rect.recordType->FindField("height")->read(rect.record).number, 4);

    struct Bad {
        const char* rect;
        const char* message;
    };
    // A wrong count and a wrong kind of entry share one message. 1e39 is valid JSON but exceeds
    // the largest float, about 3.4e38, so it is refused instead of becoming infinity.
    for (const Bad& bad : {Bad{"[0, 0, -1, 5]", "width and height cannot be negative"},
                           Bad{"[0, 0, 1]", "expected [x, y, width, height]"},
                           Bad{R"([0, 0, "1", 2])", "expected [x, y, width, height]"},
                           Bad{"[0, 0, 1e39, 2]", "out of the 32-bit float range"}}) {
        std::vector<std::string> errors =
            Load(std::string(R"([{"name": "X", "components": [{"type": "Button", "rect": )") +
                 bad.rect + "}]}]");
        // Exactly one error is wanted, so one bad rectangle must not set off further messages.
        ASSERT_EQ(errors.size(), 1u) << bad.rect;
        // The message starts from the object's path, the component type and the field, which lets
        // whoever edits the scene find the entry.
        EXPECT_NE(errors[0].find("/X:Button.rect: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(bad.message), std::string::npos) << errors[0];
    }
    // UIElement is the common base of the widgets and cannot be placed in a scene itself, so
    // loading it has to return an error.
    EXPECT_NE(Load(R"([{"name": "X", "components": [{"type": "UIElement"}]}])"), Journal{});
}

}  // namespace
}  // namespace mobtown
