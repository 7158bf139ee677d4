// Selectors: what each form names in a running game, and what it says when it names nothing.
#include "app/runner/selector.h"

#include <gtest/gtest.h>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "probe_type.h"

namespace mobtown {

// Builds a small object tree in a real Engine and checks the text that selectors give against it.
// Each probe type lists its fields in Describe, under the names the selectors in the tables use.
// The fixture's Read runs ParseSelector, then Resolve, then FormatValue, and turns a failure of
// either of the first two into a prefixed string, so values and messages can be compared the same
// way. The last test only parses and needs no engine.
struct ProbeEntry {
    // A record, not a component: it can be a list entry, but "SelectorProbe:ProbeEntry" is refused
    // because no component type has that name.
    MOBTOWN_RECORD(ProbeEntry)
    ObjRef marker;
    Vec3 spot;
};
MOBTOWN_PROBE_TYPE(ProbeEntry)
void ProbeEntry::Describe(Describer<ProbeEntry>& d) {
    MOBTOWN_FIELD(d, marker);
    MOBTOWN_FIELD(d, spot);
}

// Describes no fields of its own, so "SelectorProbe.peer.enabled" and ".activeSelf" can only come
// from what every component and its object offer.
class SelectorLone : public Behaviour {
    MOBTOWN_COMPONENT(SelectorLone, Behaviour)
};
MOBTOWN_PROBE_TYPE(SelectorLone)
void SelectorLone::Describe(Describer<SelectorLone>&) {}

class SelectorProbe : public Behaviour {
    MOBTOWN_COMPONENT(SelectorProbe, Behaviour)
  public:
    int count = 3;
    float speed = 2.5f;
    std::string title = "Boss";
    // SetUp fills target and leaves empty unset, which gives the "is none" message its case.
    ObjRef target, empty;
    Ref<SelectorLone> peer;
    List<ProbeEntry> entries;
};
MOBTOWN_PROBE_TYPE(SelectorProbe)
void SelectorProbe::Describe(Describer<SelectorProbe>& d) {
    // The class-level instance that a bare "SelectorProbe" tries before it looks for a component
    // in the scene.
    MOBTOWN_INSTANCE(d, Main);
    MOBTOWN_FIELD(d, count);
    MOBTOWN_FIELD(d, speed);
    MOBTOWN_FIELD(d, title);
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, empty);
    MOBTOWN_FIELD(d, peer);
    MOBTOWN_FIELD(d, entries);
}

// Components for the rules that pick the live one of a class.
class SelectorTwin : public Behaviour {
    MOBTOWN_COMPONENT(SelectorTwin, Behaviour)
};
MOBTOWN_PROBE_TYPE(SelectorTwin)
void SelectorTwin::Describe(Describer<SelectorTwin>&) {}

class SelectorHidden : public Behaviour {
    MOBTOWN_COMPONENT(SelectorHidden, Behaviour)
  public:
    struct Run {
        int Limit = 9;
    };
};
MOBTOWN_PROBE_TYPE(SelectorHidden)
void SelectorHidden::Describe(Describer<SelectorHidden>& d) {
    // The value lives in the engine's state for Run, not in a component, so it still reads 9 after
    // the only SelectorHidden is destroyed.
    d.RunField("Limit", [](Engine& e) -> int& { return e.state<Run>().Limit; });
}

namespace {

class SelectorTest : public ::testing::Test {
  protected:
    // The order of creation matters: children are numbered from 0 as they are added, so Car is
    // /World/#0 and S1 is /World/Spots/#1.
    void SetUp() override {
        GameObject* world = engine.CreateObject("World");
        car = engine.CreateObject("Car", world);
        car->SetTag("Player");
        car->localPosition = {1, 0, -3};
        car->localEulerAngles = {0, 90, 0};
        engine.CreateObject("Wheel", car);
        GameObject* spots = engine.CreateObject("Spots", world);
        engine.CreateObject("S0", spots);
        GameObject* s1 = engine.CreateObject("S1", spots);
        GameObject* enemies = engine.CreateObject("Enemies");
        GameObject* a = engine.CreateObject("A", enemies);
        GameObject* b = engine.CreateObject("B", enemies);
        GameObject* c = engine.CreateObject("C", enemies);
        for (GameObject* enemy : {a, b, c}) enemy->SetTag("Enemy");
        // B keeps its tag but is inactive, and tags count active objects only: "tag:Enemy#2" is
        // therefore C, and "tag:Enemy#3" finds nothing.
        b->SetActive(false);

        probe = car->AddComponent<SelectorProbe>();
        probe->target = s1;
        probe->peer = a->AddComponent<SelectorLone>();
        probe->entries.items = {{world, {1, 2, 3}}, {s1, {4, 5, 6}}};
        // Two active objects carry a SelectorTwin, so the bare class name is ambiguous and must be
        // answered with a message instead of a pick.
        world->AddComponent<SelectorTwin>();
        enemies->AddComponent<SelectorTwin>();
        // The only SelectorHidden sits on an inactive object; its class name still finds it, as no
        // active one competes.
        b->AddComponent<SelectorHidden>();
    }

    // Returns the formatted value, or the message behind "parse error: " or "missing: ". The
    // prefix lets a table also pin down which stage failed.
    std::string Read(const std::string& text) {
        std::string error;
        auto selector = ParseSelector(text, error);
        if (!selector) return "parse error: " + error;
        Selected selected;
        std::string missing;
        if (!Resolve(*selector, engine, selected, missing)) return "missing: " + missing;
        return FormatValue(selected.value, false);
    }

    // GoogleTest makes a new fixture for each test, so objects destroyed in one test are back in
    // the next.
    Engine engine{EngineSettings{"/nonexistent"}};
    GameObject* car = nullptr;
    SelectorProbe* probe = nullptr;
};

// The counts differ by form: "[1]" and "/#1" start from 0 and name the second item, while
// "tag:Enemy#2" starts from 1.
TEST_F(SelectorTest, EachFormReadsWhatItNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"SelectorProbe", "/World/Car:SelectorProbe"},
        {"SelectorProbe.count", "3"},
        {"SelectorProbe.speed", "2.5"},
        {"SelectorProbe.title", "Boss"},
        {"SelectorProbe.target", "/World/Spots/S1"},
        {"SelectorProbe.target.name", "S1"},
        {"SelectorProbe.entries", "a list of 2"},
        {"SelectorProbe.entries[1].spot", "4,5,6"},
        {"SelectorProbe.entries[0].marker/#0", "/World/Car"},
        {"SelectorProbe.peer.enabled", "true"},
        {"SelectorProbe.peer.activeSelf", "true"},
        {"SelectorProbe/Wheel", "/World/Car/Wheel"},
        {"SelectorHidden", "/Enemies/B:SelectorHidden"},
        {"SelectorHidden.Limit", "9"},
        {"/World/Car", "/World/Car"},
        {"/World/Car:SelectorProbe.count", "3"},
        {"/World/Car.position", "1,0,-3"},
        {"/World/Car.tag", "Player"},
        {"/World/Spots/#1", "/World/Spots/S1"},
        {"/Enemies/B.activeSelf", "false"},
        {"tag:Enemy", "/Enemies/A"},
        {"tag:Enemy#2", "/Enemies/C"},
        {"tag:Player:SelectorProbe.title", "Boss"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Read(text), expected) << text;
}

TEST_F(SelectorTest, AnObjectsRotationReadsAsATurn) {
    std::string error;
    auto selector = ParseSelector("/World/Car.rotation", error);
    ASSERT_TRUE(selector) << error;
    Selected selected;
    std::string missing;
    ASSERT_TRUE(Resolve(*selector, engine, selected, missing)) << missing;
    EXPECT_TRUE(selected.isRotation) << "compared as a rotation, not as three numbers";
    EXPECT_NEAR(selected.value.vector.y, 90, 1e-3);
    // Reuses the same selected, whose isRotation is still true from the resolve above, so Resolve
    // has to reset the flag as well as set it.
    ASSERT_TRUE(Resolve(*ParseSelector("/World/Car.position", error), engine, selected, missing));
    EXPECT_FALSE(selected.isRotation);
}

// These selectors all parse; they fail against the scene. The message names the last part that was
// found: "/World/Boat" reports /World, and "entries[2]" reports a list of 2, whose last index is
// 1.
TEST_F(SelectorTest, NamingNothingSaysWhatIsMissing) {
    const std::pair<const char*, const char*> cases[] = {
        {"/Nowhere", "no object at /Nowhere"},
        {"/World/Boat", "no child \"Boat\" under /World"},
        {"/World/Spots/#5", "/World/Spots has 2 children"},
        {"/World:SelectorLone", "no SelectorLone on /World"},
        {"tag:Enemy#3", "only 2 active objects are tagged \"Enemy\""},
        {"tag:Ghost", "no active object is tagged \"Ghost\""},
        {"SelectorTwin",
         "2 active objects have a SelectorTwin (/World, /Enemies...): name one by path"},
        {"SelectorProbe.entries[2]", "SelectorProbe.entries has 2 entries"},
        {"SelectorProbe.empty.name", "SelectorProbe.empty is none"},
        {"SelectorProbe.wings", "SelectorProbe (/World/Car:SelectorProbe) has no field \"wings\""},
        {"SelectorProbe.count[0]", "SelectorProbe.count is not a list"},
        {"SelectorProbe.count/Wheel", "SelectorProbe.count is not an object or a component"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Read(text), std::string("missing: ") + expected) << text;
}

TEST_F(SelectorTest, TheClassLevelInstanceComesFirstAndAGoneOneFallsBack) {
    GameObject* spare = engine.CreateObject("Spare");
    spare->SetActive(false);
    // Car's probe is on an active object, yet the instance set here must win over it.
    Live<SelectorProbe>(engine) = spare->AddComponent<SelectorProbe>();
    EXPECT_EQ(Read("SelectorProbe"), "/Spare:SelectorProbe") << "even on an inactive object";
    // No frame runs between Destroy and the next Read, so the destroyed component must stop being
    // found at once.
    engine.Destroy(spare);
    EXPECT_EQ(Read("SelectorProbe"), "/World/Car:SelectorProbe")
        << "the instance reads empty once destroyed";
    engine.Destroy(car);
    // Takes away the last SelectorHidden, so the final check can't be answered through a
    // component.
    engine.Destroy(engine.FindPath("/Enemies/B"));
    EXPECT_EQ(Read("SelectorProbe"), "missing: no live SelectorProbe");
    EXPECT_EQ(Read("SelectorHidden.Limit"), "9") << "a class-level field needs no instance";
}

// Unknown class and component names are already refused while parsing. Positions count from 1 and
// may lie one past the end: "/World/" has 7 characters and fails at 8. For "tag:Enemy#0" the 0 is
// character 11 but 12 is reported, the place after the number.
TEST(SelectorParse, RejectsWhatIsNotASelector) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "an empty selector"},
        {"Nobody", "no class is named \"Nobody\""},
        {"1abc", "expected a class name, a /path or tag:Name at character 1 of \"1abc\""},
        {"/World/", "expected a child name after '/' at character 8 of \"/World/\""},
        {"tag:", "expected a tag name after \"tag:\" at character 5 of \"tag:\""},
        {"tag:Enemy#0", "expected a count from 1 after '#' at character 12 of \"tag:Enemy#0\""},
        {"SelectorProbe.entries[x]",
         "expected an index [i] at character 23 of \"SelectorProbe.entries[x]\""},
        {"SelectorProbe..count",
         "expected a field name after '.' at character 15 of \"SelectorProbe..count\""},
        {"SelectorProbe/#x",
         "expected a child number after \"/#\" at character 16 of \"SelectorProbe/#x\""},
        {"SelectorProbe:Nothing", "no component type is named \"Nothing\""},
        {"SelectorProbe:ProbeEntry", "no component type is named \"ProbeEntry\""},
        {"SelectorProbe!", "expected '.', '[', '/' or ':' at character 14 of \"SelectorProbe!\""},
    };
    for (const auto& [text, expected] : cases) {
        // Fresh for each case, so a message left by the previous one can't satisfy the comparison.
        std::string error;
        EXPECT_FALSE(ParseSelector(text, error)) << text;
        EXPECT_EQ(error, expected) << text;
    }
}

}  // namespace
}  // namespace mobtown
