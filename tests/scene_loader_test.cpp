// What the scene loader reports for bad data: every error as "FILE: LOCATION: MESSAGE",
// and nothing in a file can crash it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/event.h"
#include "probe_type.h"

namespace mobtown {

// A record, not a component: it fills entries of LoaderProbe's routes, and a scene that gives it
// as a component type is told the type is unknown.
struct LoaderRoute {
    MOBTOWN_RECORD(LoaderRoute)
    ObjRef target;
    // A list inside a record inside a list, so its errors carry both indexes, as in
    // "routes[3].stops[1]".
    List<ObjRef> stops;
    float speed = 0;
};
MOBTOWN_PROBE_TYPE(LoaderRoute)
void LoaderRoute::Describe(Describer<LoaderRoute>& d) {
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, stops);
    MOBTOWN_FIELD(d, speed);
}

// A controller with a field of every kind scene data fills.
class LoaderProbe : public Script {
    MOBTOWN_COMPONENT(LoaderProbe, Script)
  public:
    // State of the run and not of one probe. Because Describe declares it, a scene that sets
    // "Shared" is told it is a class-level field and not that the field is unknown.
    struct Run {
        int Shared = 0;
    };
    // Also the source of the read-only "alive", which is true once count is above 0.
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 offset;
    ObjRef target;
    // A reference to a component and not to an object: a scene writes it as "PATH:LoaderProbe",
    // and a bare path such as "/World/B" is refused.
    Ref<LoaderProbe> peer;
    List<ObjRef> levels;
    List<LoaderRoute> routes;
    // Passes no value of its own, so a binding to an operation with a parameter must carry an
    // "arg".
    Event onClick;
    // Passes a number, so a binding without "arg" can call SetSpeed. SetCount wants a whole
    // number, and such a binding to it is an error when the scene is built.
    Event onValue{ArgKind::Float};
    std::string said;
    GameObject* shown = nullptr;

    // Between them these operations take nothing, a whole number, a number, a text and an object;
    // the boolean case is tested through SetActive on a plain object. What they do lands in fields
    // a test can read back.
    void Ping() { ++count; }
    void SetCount(int n) { count = n; }
    void SetSpeed(float s) { speed = s; }
    void Say(const std::string& text) { said = text; }
    void Show(GameObject* object) { shown = object; }
};
MOBTOWN_PROBE_TYPE(LoaderProbe)
void LoaderProbe::Describe(Describer<LoaderProbe>& d) {
    MOBTOWN_INSTANCE(d, instance);
    d.RunField("Shared", [](Engine& e) -> int& { return e.state<Run>().Shared; });
    MOBTOWN_FIELD(d, count);
    MOBTOWN_FIELD(d, speed);
    MOBTOWN_FIELD(d, flag);
    MOBTOWN_FIELD(d, label);
    MOBTOWN_FIELD(d, offset);
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, peer);
    MOBTOWN_FIELD(d, levels);
    MOBTOWN_FIELD(d, routes);
    MOBTOWN_FIELD(d, onClick);
    MOBTOWN_FIELD(d, onValue);
    // Computed from the probe when it is read, with no storage to write to, so a scene that sets
    // it gets "read-only" as its error.
    d.ReadOnly("alive", [](const LoaderProbe& p) { return p.count > 0; });
    MOBTOWN_OP(d, Ping);
    MOBTOWN_OP(d, SetCount);
    MOBTOWN_OP(d, SetSpeed);
    MOBTOWN_OP(d, Say);
    MOBTOWN_OP(d, Show);
}

// Has no fields or operations, which makes it the wrong component wherever a LoaderProbe or an
// operation is wanted. As a Script it still accepts "enabled".
class LoaderOther : public Script {
    MOBTOWN_COMPONENT(LoaderOther, Script)
};
MOBTOWN_PROBE_TYPE(LoaderOther)
void LoaderOther::Describe(Describer<LoaderOther>&) {}

// A component that cannot be switched off.
class LoaderBody : public Component {
    // Derives from Component directly, so "enabled" is an unknown field here, while on a Script it
    // is a known one.
    MOBTOWN_COMPONENT(LoaderBody, Component)
  public:
    float mass = 1;
};
MOBTOWN_PROBE_TYPE(LoaderBody)
void LoaderBody::Describe(Describer<LoaderBody>& d) {
    MOBTOWN_FIELD(d, mass);
}

// A small scene whose /Managers/GameManager carries a LoaderProbe with `fields`.
std::string WithProbe(const std::string& fields) {
    // The fields go right behind the "type" entry and its comma, so the text must hold at least
    // one field and no comma at either end. World gives references something to find: Level1 has
    // no components, and B carries a LoaderOther.
    return R"({"scene": "X", "objects": [
        {"name": "Managers", "children": [
            {"name": "GameManager", "components": [{"type": "LoaderProbe", )" +
           fields + R"(}]}]},
        {"name": "World", "children": [{"name": "Level1"}, {"name": "B", "components": [{"type": "LoaderOther"}]}]}
    ]})";
}

std::string WithObject(const std::string& object) {
    // The text is put into the list as it stands, so it may also be several objects parted by
    // commas, as the cases about names and siblings use it.
    return R"({"scene": "X", "objects": [)" + object + "]}";
}

// The common start of the messages for text that does not parse; a case adds the particular fault
// behind it.
const std::string kBadValue = "bad JSON: syntax error while parsing value - ";
const std::string kValueWanted = "expected '[', '{', or a literal";
const std::string kProbePath = "/Managers/GameManager:LoaderProbe";
// Built from kProbePath while the program starts. Constants in one file are initialised from top
// to bottom, so this one has to stay below it.
const std::string kProbe = "scenes/x.json: " + kProbePath;
// Just the "target" entry of a binding, without braces, so that a case can put it behind "{" and
// go on with "call" and "arg".
const std::string kManager = R"("target": "/Managers/GameManager:LoaderProbe")";

class SceneLoaderTest : public ::testing::Test {
  protected:
    RunState run;
    // Every error of a file: its structure first, then (when that is sound) its fields.
    std::vector<std::string> Errors(const std::string& text, FileKind kind) {
        // The label given here is how the expected messages begin, so it has to follow the kind. A
        // text that fails at this point gives no blueprint, and so structure errors and field
        // errors do not mix in one result.
        ParseResult parsed =
            ParseText(text, kind == FileKind::Scene ? "scenes/x.json" : "resources/p.json", kind);
        if (!parsed.blueprint) return parsed.errors;
        // Build gets false here, where its errors are the whole result; the tests that go on to
        // look up objects pass true.
        return engine.Build(*parsed.blueprint, nullptr, false);
    }
    // The root need not exist, since the tests on this fixture hand their text to ParseText and
    // load no file.
    Engine engine{EngineSettings{"/nonexistent", &run}};
};

// A case is compared as a complete list, so an extra, missing or moved message fails it. Errors of
// one JSON object follow its sorted keys and not the order in the text: "Ping", "Shared", "alive",
// "bogus", "instance", with capitals first by byte value. A missing key comes after the faults of
// the keys that are there, as the template case shows.
TEST_F(SceneLoaderTest, EveryKindOfBadDataGetsItsMessage) {
    struct Case {
        const char* what;
        // Decides the shape asked for at the top: "scene" with a list "objects", or "template"
        // with a single "object". In a template, references can reach the objects of that template
        // alone.
        FileKind kind;
        // Columns count from 1. In the first case the second line has 14 characters up to and
        // including "[", so the stray "}" is at column 15; a text cut off after 27 characters
        // fails at 28. The long token opens at column 11 and runs for 500 more, so its end is at
        // 512, and the message keeps 40 characters of it: the quote and 39 x. The text with a NUL
        // states its length of 36, since it would otherwise end at the NUL.
        std::string text;
        // References and bindings are resolved after the plain values. In the case of records
        // inside lists, the malformed entries routes[1], routes[2] and routes[4] therefore come
        // before the objects not found for routes[0] and routes[3].
        std::vector<std::string> errors;
    };
    const FileKind S = FileKind::Scene, T = FileKind::Template;
    const Case cases[] = {
        // ---- the text ----
        {"bad JSON",
         S,
         "{\"scene\": \"X\",\n  \"objects\": [}",
         {"scenes/x.json: line 2, column 15: " + kBadValue + "unexpected '}'; " + kValueWanted}},
        {"cut short",
         S,
         R"({"scene": "X", "objects": [)",
         {"scenes/x.json: line 1, column 28: " + kBadValue + "unexpected end of input; " +
          kValueWanted}},
        {"empty file",
         S,
         "",
         {"scenes/x.json: line 1, column 1: " + kBadValue + "unexpected end of input; " +
          kValueWanted}},
        {"a byte that is not UTF-8",
         S,
         "{\"scene\": \xff}",
         {"scenes/x.json: line 1, column 11: " + kBadValue +
          "invalid literal; last read: '\"scene\": \\xFF'"}},
        {"a text that is not UTF-8",
         S,
         "{\"scene\": \"\xc3\x28\"}",
         {"scenes/x.json: line 1, column 13: " + kBadValue +
          "invalid string: ill-formed UTF-8 byte; last read: '\"\\xC3('"}},
        {"a long token is cut in the message",
         S,
         "{\"scene\": \"" + std::string(500, 'x'),
         {"scenes/x.json: line 1, column 512: " + kBadValue +
          "invalid string: missing closing quote; last read: '\"" + std::string(39, 'x') + "...'"}},
        {"a NUL byte with more after it",
         S,
         std::string("{\"scene\": \"X\", \"objects\": []}\n\0{junk", 36),
         {"scenes/x.json: line 2, column 1: a NUL byte: this is not a text file"}},
        {"deep nesting",
         S,
         std::string(5000, '['),
         {"scenes/x.json: line 1, column 101: nested deeper than 100 levels"}},
        {"a number past the double range",
         S,
         WithObject(R"({"name": "A", "position": [0, 1e999, 0]})"),
         {"scenes/x.json: line 1, column 58: number out of range"}},
        {"duplicate keys",
         S,
         R"({"scene": "X", "objects": [{"name": "A", "n\u0061me": "B"}], "scene": "Y"})",
         {"scenes/x.json: line 1, column 42: duplicate key \"name\"",
          "scenes/x.json: line 1, column 62: duplicate key \"scene\""}},

        // ---- the file ----
        {"not an object",
         S,
         "[]",
         {R"(scenes/x.json: top: a scene file must be {"scene": NAME, "objects": [...]})"}},
        {"nothing in it",
         S,
         "{}",
         {R"(scenes/x.json: top: missing "scene")", R"(scenes/x.json: top: missing "objects")"}},
        {"null scene and objects, unknown key",
         S,
         R"({"scene": null, "objects": null, "extra": 1})",
         {R"(scenes/x.json: top: unknown key "extra")",
          R"(scenes/x.json: top: "objects" must be a list)",
          R"(scenes/x.json: top: "scene" must be a non-empty text)"}},
        {"template: object is not an object",
         T,
         R"({"template": "P", "object": []})",
         {"resources/p.json: object: an object must be a JSON object"}},
        {"template: scene keys",
         T,
         R"({"template": "", "objects": []})",
         {R"(resources/p.json: top: unknown key "objects")",
          R"(resources/p.json: top: "template" must be a non-empty text)",
          R"(resources/p.json: top: missing "object")"}},

        // ---- objects ----
        {"objects that are not objects",
         S,
         WithObject("null, 3"),
         {"scenes/x.json: objects[0]: an object must be a JSON object",
          "scenes/x.json: objects[1]: an object must be a JSON object"}},
        {"names",
         S,
         WithObject(
             R"({"tag": "x"}, {"name": ""}, {"name": 5}, {"name": "A/B"}, {"name": "A:B"}, {"name": "A\nB"})"),
         {R"(scenes/x.json: objects[0]: an object needs a non-empty text "name")",
          R"(scenes/x.json: objects[1]: an object needs a non-empty text "name")",
          R"(scenes/x.json: objects[2]: an object needs a non-empty text "name")",
          "scenes/x.json: /A/B: an object name may not contain '/', ':' or control characters",
          "scenes/x.json: /A:B: an object name may not contain '/', ':' or control characters",
          "scenes/x.json: /A\\x0AB: an object name may not contain '/', ':' or control "
          "characters"}},
        {"null everywhere",
         S,
         WithObject(
             R"({"name": "A", "tag": null, "active": null, "position": null, "rotation": null,
                        "components": null, "children": null})"),
         {R"(scenes/x.json: /A: "active" must be true or false)",
          R"(scenes/x.json: /A: "children" must be a list)",
          R"(scenes/x.json: /A: "components" must be a list)",
          "scenes/x.json: /A.position: expected [x, y, z]",
          "scenes/x.json: /A.rotation: expected [x, y, z]",
          R"(scenes/x.json: /A: "tag" must be a text)"}},
        {"poses",
         S,
         WithObject(R"({"name": "A", "position": [1e39, 0, 0], "rotation": [0, "x", 0]})"),
         {"scenes/x.json: /A.position: number out of the 32-bit float range",
          "scenes/x.json: /A.rotation: expected [x, y, z]"}},
        {"unknown keys, control characters shown",
         S,
         WithObject(R"({"name": "A", "layer": 3, "ta\u0007g": 1})"),
         {R"(scenes/x.json: /A: unknown key "layer")",
          R"(scenes/x.json: /A: unknown key "ta\x07g")"}},
        {"duplicate sibling names",
         S,
         WithObject(R"({"name": "A", "children": [{"name": "C"}, {"name": "C"}]}, {"name": "A"})"),
         {R"(scenes/x.json: /A/C: two siblings are named "C")",
          R"(scenes/x.json: /A: two siblings are named "A")"}},

        // ---- components ----
        {"components that are not objects",
         S,
         WithObject(R"({"name": "A", "components": [1, null, {"type": null}, {"enabled": true}]})"),
         {"scenes/x.json: /A.components[0]: a component must be a JSON object",
          "scenes/x.json: /A.components[1]: a component must be a JSON object",
          R"(scenes/x.json: /A.components[2]: a component needs a text "type")",
          R"(scenes/x.json: /A.components[3]: a component needs a text "type")"}},
        {"unknown types",
         S,
         WithObject(
             R"({"name": "A", "components": [{"type": "Rigidbody2"}, {"type": "LoaderRoute"}]})"),
         {R"(scenes/x.json: /A:Rigidbody2: unknown component type "Rigidbody2")",
          R"(scenes/x.json: /A:LoaderRoute: unknown component type "LoaderRoute")"}},
        {"one type twice",
         S,
         WithObject(
             R"({"name": "A", "components": [{"type": "LoaderOther"}, {"type": "LoaderOther"}]})"),
         {"scenes/x.json: /A:LoaderOther: the object already has a LoaderOther"}},
        {"enabled that is not a flag",
         S,
         WithObject(R"({"name": "A", "components": [{"type": "LoaderOther", "enabled": null}]})"),
         {"scenes/x.json: /A:LoaderOther.enabled: expected true or false"}},
        {"enabled on a component that cannot be switched off",
         S,
         WithObject(R"({"name": "A", "components": [{"type": "LoaderBody", "enabled": false}]})"),
         {R"(scenes/x.json: /A:LoaderBody: unknown field "enabled")"}},

        // ---- fields ----
        {"what Describe declares but scene files cannot set",
         S,
         WithProbe(R"("Shared": 1, "instance": null, "alive": true, "Ping": 1, "bogus": 2)"),
         {kProbe + R"(: "Ping" is an operation, not a field)",
          kProbe + R"(: "Shared" is a class-level field, which scene files cannot set)",
          kProbe + R"(: "alive" is read-only)", kProbe + R"(: unknown field "bogus")",
          kProbe + R"(: "instance" is a class-level field, which scene files cannot set)"}},
        {"wrong value types",
         S,
         WithProbe(R"("count": null, "flag": 1, "label": 5, "offset": [1, 2], "speed": "fast")"),
         {kProbe + ".count: expected a whole number", kProbe + ".flag: expected true or false",
          kProbe + ".label: expected a text", kProbe + ".offset: expected [x, y, z]",
          kProbe + ".speed: expected a number"}},
        {"numbers out of range",
         S,
         WithProbe(R"("count": 2147483648, "speed": 1e39, "offset": [0, -1e39, 0])"),
         {kProbe + ".count: whole number out of the 32-bit range",
          kProbe + ".offset: number out of the 32-bit float range",
          kProbe + ".speed: number out of the 32-bit float range"}},
        {"below the 32-bit range",
         S,
         WithProbe(R"("count": -2147483649)"),
         {kProbe + ".count: whole number out of the 32-bit range"}},
        {"past the 64-bit range",
         S,
         WithProbe(R"("count": 18446744073709551615)"),
         {kProbe + ".count: whole number out of the 32-bit range"}},
        {"a fraction for a whole number",
         S,
         WithProbe(R"("count": 1.5)"),
         {kProbe + ".count: expected a whole number"}},

        // ---- references ----
        {"references of the wrong shape",
         S,
         WithProbe(R"("target": 5, "peer": "/World/B")"),
         {kProbe + ".target: expected an object path or null",
          kProbe + R"(.peer: expected "PATH:LoaderProbe", got "/World/B")"}},
        {"a reference to nothing, a component of the wrong type",
         S,
         WithProbe(R"("target": "/World/Level4", "peer": "/World/B:LoaderOther")"),
         {kProbe + R"(.peer: "LoaderOther" is not a LoaderProbe)",
          kProbe + R"(.target: no object at "/World/Level4")"}},
        {"a missing component, a relative path",
         S,
         WithProbe(R"("peer": "/World/Level1:LoaderProbe", "target": "World/Level1")"),
         {kProbe + R"(.peer: no LoaderProbe on "/World/Level1")",
          kProbe + R"(.target: no object at "World/Level1")"}},
        {"a reference to an unknown type",
         S,
         WithProbe(R"("peer": "/World/B:Nope")"),
         {kProbe + R"(.peer: unknown type "Nope")"}},
        {"template references stay inside the template",
         T,
         R"({"template": "P", "object": {"name": "E", "components": [{"type": "LoaderProbe", "target": "/Managers"}]}})",
         {R"(resources/p.json: /E:LoaderProbe.target: no object at "/Managers")"}},

        // ---- lists and records ----
        {"a list that is not a list",
         S,
         WithProbe(R"("levels": {"a": 1})"),
         {kProbe + ".levels: expected a list"}},
        {"list entries",
         S,
         WithProbe(R"("levels": ["/World/Level1", null, 3, "/World/Level4"])"),
         {kProbe + ".levels[2]: expected an object path or null",
          kProbe + R"(.levels[3]: no object at "/World/Level4")"}},
        {"records inside lists",
         S,
         WithProbe(R"("routes": [{"target": "/Nowhere"}, 5, {"bogus": 1, "speed": "x"},
                                 {"stops": ["/World/Level1", "/World/X"]}, null])"),
         {kProbe + ".routes[1]: expected an object with the fields of LoaderRoute",
          kProbe + R"(.routes[2]: unknown field "bogus")",
          kProbe + ".routes[2].speed: expected a number",
          kProbe + ".routes[4]: expected an object with the fields of LoaderRoute",
          kProbe + R"(.routes[0].target: no object at "/Nowhere")",
          kProbe + R"(.routes[3].stops[1]: no object at "/World/X")"}},

        // ---- bindings ----
        {"bindings of the wrong shape",
         S,
         WithProbe(R"("onClick": [5, {"target": "/World/B:LoaderOther"},
                                  {"target": "/World/Level1", "call": "SetActive", "arg": true, "when": 1}, null])"),
         {kProbe + R"(.onClick[0]: expected {"target", "call", "arg"})",
          kProbe + R"(.onClick[1]: a binding needs a text "target" and a text "call")",
          kProbe + R"(.onClick[2]: unknown key "when")",
          kProbe + R"(.onClick[3]: expected {"target", "call", "arg"})"}},
        {"an event that is not a list",
         S,
         WithProbe(R"("onClick": {})"),
         {kProbe + R"(.onClick: expected a list of {"target", "call", "arg"})"}},
        {"operations that do not exist",
         S,
         WithProbe(R"("onClick": [{)" + kManager + R"(, "call": "Explode"},
                                  {"target": "/World/B:LoaderOther", "call": "Ping"},
                                  {"target": "/World/B:Nope", "call": "Ping"},
                                  {"target": "/World/Level1", "call": "Destroy"},
                                  {)" +
                   kManager + R"(, "call": "Ping", "arg": 1}])"),
         {kProbe + R"(.onClick[0]: LoaderProbe has no operation "Explode")",
          kProbe + R"(.onClick[1]: LoaderOther has no operation "Ping")",
          kProbe + R"(.onClick[2]: unknown component type "Nope")",
          kProbe + R"(.onClick[3]: objects have no operation "Destroy")",
          kProbe + ".onClick[4]: Ping takes no argument"}},
        {"operations that take another argument",
         S,
         WithProbe(R"("onClick": [{)" + kManager + R"(, "call": "SetCount", "arg": "3"},
                                  {)" +
                   kManager + R"(, "call": "SetCount", "arg": 2.5},
                                  {)" +
                   kManager + R"(, "call": "SetCount", "arg": 4294967296},
                                  {)" +
                   kManager + R"(, "call": "SetSpeed", "arg": 1e300},
                                  {)" +
                   kManager + R"(, "call": "Say", "arg": null},
                                  {)" +
                   kManager + R"(, "call": "Show", "arg": 3},
                                  {)" +
                   kManager + R"(, "call": "SetCount"},
                                  {"target": "/World/Level1", "call": "SetActive"},
                                  {"target": "/World/Level1", "call": "SetActive", "arg": "yes"}])"),
         {kProbe + ".onClick[0]: SetCount takes a whole number",
          kProbe + ".onClick[1]: SetCount takes a whole number",
          kProbe + ".onClick[2]: whole number out of the 32-bit range",
          kProbe + ".onClick[3]: number out of the 32-bit float range",
          kProbe + ".onClick[4]: Say takes a text",
          kProbe + ".onClick[5]: Show takes an object path or null",
          kProbe + ".onClick[6]: SetCount takes a whole number and this control passes no argument",
          kProbe + ".onClick[7]: SetActive takes a boolean and this control passes no argument",
          kProbe + ".onClick[8]: SetActive takes a boolean"}},
        {"a control's own value of another kind",
         S,
         WithProbe(R"("onValue": [{)" + kManager + R"(, "call": "SetSpeed"}, {)" + kManager +
                   R"(, "call": "SetCount"}])"),
         {kProbe + ".onValue[1]: SetCount takes a whole number and this control passes a number"}},
        {"binding targets and arguments that name nothing",
         S,
         WithProbe(R"("onClick": [{"target": "/World/Level9", "call": "SetActive", "arg": false},
                                  {"target": "/World/Level1:LoaderProbe", "call": "Ping"},
                                  {)" +
                   kManager + R"(, "call": "Show", "arg": "/World/Gone"}])"),
         {kProbe + R"(.onClick[0]: no object at "/World/Level9")",
          kProbe + R"(.onClick[1]: no LoaderProbe on "/World/Level1")",
          kProbe + R"(.onClick[2]: no object at "/World/Gone")"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Errors(c.text, c.kind), c.errors) << c.what;
}

// Values that would size memory without end, or give the physics and the traffic numbers
// they cannot work with, are scene errors that name the field and its bounds; a road
// network that is not one is an error of the scene too, not a city that plays on broken.
TEST_F(SceneLoaderTest, ValuesThatSizeMemoryOrBreakThePhysicsHaveBounds) {
    // Stops inside "junctions", right after junction 0, so a case goes on with junction 1, closes
    // the list and adds its roads. That makes two junctions, 0 and 1, which is why a road to 5 has
    // no end.
    const std::string network =
        R"({"name": "City", "components": [{"type": "RoadNetwork", "junctions": [[0, 0, 0], )";
    struct Case {
        const char* what;
        std::string object;
        // A message with a dot before the field, as in "RoadNetwork.roads[0].lanes", is about one
        // value outside its range. One with a colon after the type, as in "RoadNetwork: roads[0]",
        // is about values taken together, such as a length that follows from two junctions.
        std::vector<std::string> errors;
    };
    // Three lanes lie within 2 to 64, so that case passes the range and is caught because a
    // two-way road needs an even number. The long road measures 20000000 m, above 2^24 = 16777216,
    // past which a float can no longer hold each whole metre; the bound of 100000 m stops it well
    // before that.
    const Case cases[] = {
        {"two billion lanes",
         network + R"([100, 0, 0]], "roads": [{"from": 0, "to": 1, "lanes": 2000000000}]}]})",
         {"scenes/x.json: /City:RoadNetwork.roads[0].lanes: expected a whole number from 2 to "
          "64, not 2000000000"}},
        {"a road wider than a city block",
         network + R"([100, 0, 0]], "roads": [{"from": 0, "to": 1, "width": 1e9}]}]})",
         {"scenes/x.json: /City:RoadNetwork.roads[0].width: expected a number from 0.5 to 200, "
          "not 1e+09"}},
        {"a road longer than 2^24 m",
         network + R"([20000000, 0, 0]], "roads": [{"from": 0, "to": 1}]}]})",
         {"scenes/x.json: /City:RoadNetwork: roads[0]: is 20000000 m long, more than the 100000 "
          "m a road may be"}},
        {"an odd number of lanes and a road to nowhere",
         network + R"([100, 0, 0]], "roads": [{"from": 0, "to": 1, "lanes": 3}, {"from": 0, )"
                   R"("to": 5}]}]})",
         {"scenes/x.json: /City:RoadNetwork: roads[0]: a two-way road needs an even number of "
          "lanes and a width",
          "scenes/x.json: /City:RoadNetwork: roads[1]: no junction 5"}},
        {"no mass",
         R"({"name": "Box", "components": [{"type": "Rigidbody", "mass": 0}]})",
         {"scenes/x.json: /Box:Rigidbody.mass: expected a number from 0.001 to 1e+06, not 0"}},
        {"a box 1e20 m across, which Box2D aborts on, and one set 1e6 m off its object",
         R"({"name": "Box", "components": [{"type": "Collider", "size": [1e20, 1, 1e20]}], )"
         R"("children": [{"name": "Far", "components": [{"type": "Collider", "center": [0, 0, 1e6]}]}]})",
         {"scenes/x.json: /Box:Collider: size: 1e+20, 1, 1e+20 reaches beyond the 100000 m a "
          "collider may",
          "scenes/x.json: /Box/Far:Collider: center: 0, 0, 1e+06 reaches beyond the 100000 m a "
          "collider may"}},
        {"a collider of negative radius",
         R"({"name": "Box", "components": [{"type": "Collider", "radius": -1}]})",
         {"scenes/x.json: /Box:Collider.radius: expected a number from 0 to 1000, not -1"}},
        {"a car that drives backwards at top speed and one with endless torque",
         R"({"name": "Car", "components": [{"type": "Rigidbody"}, {"type": "CarController", )"
         R"("topSpeed": -5, "maxEngineTorque": 1e30}]})",
         {"scenes/x.json: /Car:CarController.maxEngineTorque: expected a number from 0 to "
          "100000, not 1e+30",
          "scenes/x.json: /Car:CarController.topSpeed: expected a number from 0 to 1000, not -5"}},
        {"a billion traffic cars",
         R"({"name": "Traffic", "components": [{"type": "TrafficSpawner", "maxCars": 1000000000}]})",
         {"scenes/x.json: /Traffic:TrafficSpawner.maxCars: expected a whole number from 0 to "
          "1000, not 1000000000"}},
        {"two billion walkers",
         R"({"name": "Crowd", "components": [{"type": "CrowdSpawner", "maxPeople": 2000000000}]})",
         {"scenes/x.json: /Crowd:CrowdSpawner.maxPeople: expected a whole number from 0 to "
          "1000, not 2000000000"}},
    };
    for (const Case& c : cases) {
        // Puts the case's name on a failure. The trace ends with the loop body, so it does not
        // carry over to the next case.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Errors(WithObject(c.object), FileKind::Scene), c.errors);
    }
}

// A scene that uses every kind of field, all of it sound.
std::string SoundScene() {
    // The values are picked to show something when read back: count is the smallest 32-bit
    // integer, the label has a JSON escape to decode, and peer points at the very component that
    // holds it. The binding of onValue has no "arg", so the control's own value must reach the
    // operation.
    return WithProbe(R"(
        "count": -2147483648, "speed": 1.5, "flag": true, "label": "caf\u00e9", "offset": [1, 2, 3],
        "target": "/World/Level1", "peer": "/Managers/GameManager:LoaderProbe",
        "levels": ["/World/Level1", null],
        "routes": [{"target": "/World/B", "stops": ["/World/Level1"], "speed": 4}],
        "onClick": [{)" +
                     kManager + R"(, "call": "Say", "arg": "hi"},
                    {)" +
                     kManager + R"(, "call": "Show", "arg": "/World/B"},
                    {"target": "/World/Level1", "call": "SetActive", "arg": false}],
        "onValue": [{)" +
                     kManager + R"(, "call": "SetSpeed"}])");
}

TEST_F(SceneLoaderTest, ASoundSceneLoadsEveryKindOfField) {
    const std::string text = SoundScene();
    ParseResult parsed = ParseText(text, "scenes/x.json", FileKind::Scene);
    // The text after << is evaluated on failure alone. With a sound scene the list of errors may
    // be empty, and front() on an empty vector is undefined.
    ASSERT_TRUE(parsed.blueprint) << parsed.errors.front();
    std::vector<GameObject*> roots;
    // An empty list of errors is the sign of success; the lookups by path below depend on it.
    ASSERT_EQ(engine.Build(*parsed.blueprint, nullptr, true, &roots), std::vector<std::string>{});
    auto* probe = engine.FindPath("/Managers/GameManager")->GetComponent<LoaderProbe>();
    GameObject* level1 = engine.FindPath("/World/Level1");
    GameObject* b = engine.FindPath("/World/B");
    ASSERT_TRUE(probe && level1 && b);
    EXPECT_EQ(probe->count, -2147483648);
    EXPECT_EQ(probe->speed, 1.5f);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->label, "caf\xc3\xa9");
    EXPECT_EQ(probe->offset, (Vec3{1, 2, 3}));
    EXPECT_EQ(probe->target.get(), level1);
    EXPECT_EQ(probe->peer.get(), probe);
    // The null in the file keeps its place as an entry, so the count is 2 and not 1.
    EXPECT_EQ(probe->levels.Count(), 2);
    EXPECT_EQ(probe->levels[0].get(), level1);
    EXPECT_EQ(probe->levels[1].get(), nullptr);
    ASSERT_EQ(probe->routes.Count(), 1);
    EXPECT_EQ(probe->routes[0].target.get(), b);
    EXPECT_EQ(probe->routes[0].stops[0].get(), level1);
    EXPECT_EQ(probe->routes[0].speed, 4.0f);
    run.log.Clear();
    // Two reads past the end: one in the list inside a record, one in the outer list, which
    // answers with an empty record whose target is null. The inner list's label includes the index
    // of its record, so the log says "routes[0].stops[3]".
    EXPECT_EQ(probe->routes[0].stops[3].get(), nullptr);
    EXPECT_EQ(probe->routes[1].target.get(), nullptr);
    EXPECT_TRUE(run.log.Contains(kProbePath + ".routes[0].stops[3]: index outside the list of 1"));
    EXPECT_TRUE(run.log.Contains(kProbePath + ".routes[1]: index outside the list of 1"));

    // One call runs the three bindings from the file: Say and Show on the probe, with the path
    // "/World/B" turned into the object itself, and SetActive on Level1.
    probe->onClick.Invoke();
    EXPECT_EQ(probe->said, "hi");
    EXPECT_EQ(probe->shown, b);
    EXPECT_FALSE(level1->activeSelf());
    // The binding has no argument of its own, so SetSpeed gets the 2.5 passed here.
    probe->onValue.Invoke(2.5f);
    EXPECT_EQ(probe->speed, 2.5f);
    run.log.Clear();
    // The scene's bindings were checked against the kind the event declares, but the kind passed
    // to Invoke is known only at the call. A mismatch is logged and the operation skipped, so
    // speed keeps the 2.5 from before.
    probe->onValue.Invoke(std::string("fast"));
    EXPECT_EQ(probe->speed, 2.5f) << "a value of another kind calls nothing";
    EXPECT_TRUE(run.log.Contains("LoaderProbe.SetSpeed takes a number, not a text"));
}

// Doubled and trailing slashes are forgiven, so "/World//Level1/" finds /World/Level1. The leading
// slash is still needed: "World/Level1" is among the errors in the table of bad data.
TEST_F(SceneLoaderTest, APathSpelledWithDoubledOrTrailingSlashesStillFindsItsObject) {
    ParseResult parsed = ParseText(
        WithProbe(R"("target": "/World//Level1/", "levels": ["/World/B/", "/Managers"])"),
        "scenes/x.json", FileKind::Scene);
    ASSERT_TRUE(parsed.blueprint) << parsed.errors.front();
    ASSERT_EQ(engine.Build(*parsed.blueprint, nullptr, true), std::vector<std::string>{});
    auto* probe = engine.FindPath("/Managers/GameManager")->GetComponent<LoaderProbe>();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->target.get(), engine.FindPath("/World/Level1"));
    EXPECT_EQ(probe->levels[0].get(), engine.FindPath("/World/B"));
    EXPECT_EQ(probe->levels[1].get(), engine.FindPath("/Managers"));
}

// Mangled copies of a sound scene, byte by byte and value by value: whatever a file
// holds, the loader answers with a verdict, never crashes, and every error is one line
// that names the file.
class SceneLoaderMangledTest : public SceneLoaderTest {
  protected:
    void ExpectVerdict(const std::string& text) {
        // No errors is a valid verdict too, since a mangled text can still be a sound scene. What
        // is checked is the form of the errors that do come.
        for (const std::string& error : Errors(text, FileKind::Scene)) {
            // With 0 as its start, rfind can match at the very beginning alone, which makes this a
            // test for the prefix.
            EXPECT_EQ(error.rfind("scenes/x.json: ", 0), 0u) << error;
            // Printable leaves a printable text unchanged, so a difference means that a control
            // character or an ill-formed byte from the file got into the message raw.
            EXPECT_EQ(Printable(error), error) << "not one printable line: " << error;
        }
    }
    // Gathers a node and then what lies below it, so the first entry is the root. The pointers
    // lead into the document itself: replacing a node destroys its children and leaves the
    // pointers to them dangling.
    static void Nodes(Json& node, std::vector<Json*>& out) {
        out.push_back(&node);
        // A scalar in this JSON library iterates as a range holding itself, so without this check
        // the recursion would not end. Iterating an object gives its values, so keys are not
        // gathered.
        if (node.is_structured())
            for (Json& child : node) Nodes(child, out);
    }
    // The fixed seed gives the same edits on each run, so a failure can be repeated. The fixture
    // is built afresh for each test, so both start at the head of the same sequence.
    std::mt19937 random{20240611};
};

TEST_F(SceneLoaderMangledTest, ByteEdits) {
    const std::string sound = SoundScene();
    // Sound JSON for the wrong place, half tokens, numbers past their range, a lone surrogate and
    // raw bytes. The NUL is built with a count, because the literal "\0" would convert to an empty
    // string.
    const std::string inserts[] = {
        "null", "[[[[[[", "1e999", "\"\\ud800\"",          "\xff", std::string(1, '\0'),
        "{}",   "\"x\":", "-",     "99999999999999999999", ",",    "\\"};
    for (int round = 0; round < 1500; ++round) {
        std::string text = sound;
        // One to three edits, each made on the result of the one before, so damage can pile up in
        // one text.
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            size_t at = random() % text.size();
            // Shared labels set the odds: of eight draws, one cuts the text short, two delete up
            // to seven bytes, two insert a fragment, and 5, 6 and 7 fall to the default and
            // overwrite one byte.
            switch (random() % 8) {
                case 0:
                    text.resize(at + 1);
                    break;
                case 1:
                case 2:
                    text.erase(at, random() % 8);
                    break;
                case 3:
                case 4:
                    text.insert(at, inserts[random() % std::size(inserts)]);
                    break;
                default:
                    // Ten characters that mean something in JSON; the index runs from 0 to 9 and
                    // so stops short of the literal's closing NUL.
                    text[at] = "{}[]\":,0n\\"[random() % 10];
                    break;
            }
        }
        ExpectVerdict(text);
    }
}

TEST_F(SceneLoaderMangledTest, ValueEdits) {
    // Edits made on the parsed document leave valid JSON behind, so these texts get past the
    // syntax to the checks of keys, types and references, which a byte edit may not reach.
    const Json sound = Json::parse(SoundScene());
    // Well-formed values that are wrong in many places: 2147483648 is one past the 32-bit range,
    // "/World/B:LoaderProbe" names a component B does not have, and the last is a binding whose
    // SetActive lacks its argument.
    const Json values[] = {nullptr,
                           true,
                           0,
                           -1,
                           2147483648LL,
                           1e38,
                           "",
                           "/World",
                           "/World/B:LoaderProbe",
                           Json::array(),
                           Json::object(),
                           Json::array({nullptr}),
                           Json{{"type", "LoaderProbe"}},
                           Json{{"name", "World"}},
                           Json{{"target", "/World"}, {"call", "SetActive"}}};
    for (int round = 0; round < 1500; ++round) {
        // A fresh copy for each round, so the damage of one does not carry into the next.
        Json doc = sound;
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            // Gathered anew for each edit, because the edit before may have destroyed nodes or
            // added some. The root is among them, so an edit can replace the whole document.
            std::vector<Json*> nodes;
            Nodes(doc, nodes);
            *nodes[random() % nodes.size()] = values[random() % std::size(values)];
        }
        ExpectVerdict(doc.dump());
    }
}

// Each level of the hierarchy is two levels of JSON ({"children": [...]}).
std::string Chain(int levels) {
    // The file itself opens two levels, "{" and "[", and each object two more: 49 objects make 2 +
    // 98 = 100, and 50 make 102.
    std::string text = R"({"scene": "X", "objects": [)";
    // The objects can share one name because each is its parent's single child, and so no two are
    // siblings.
    for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

TEST_F(SceneLoaderTest, TheNestingBoundLeavesRoomForDeepHierarchies) {
    // 49 objects reach exactly 100 levels, the deepest chain that is still accepted.
    ParseResult deep = ParseText(Chain(49), "scenes/x.json", FileKind::Scene);
    ASSERT_TRUE(deep.blueprint) << deep.errors.front();
    std::vector<GameObject*> roots;
    EXPECT_EQ(engine.Build(*deep.blueprint, nullptr, true, &roots), std::vector<std::string>{});
    // One "/N" and the 48 added by the loop spell the path of the 49th object, so this finds the
    // innermost one.
    EXPECT_TRUE(engine.FindPath("/N" + [] {
        std::string rest;
        for (int i = 1; i < 49; ++i) rest += "/N";
        return rest;
    }()));
    // The opening text is 27 characters long and so is each object's. The 50th object's "{"
    // therefore stands at 27 + 49 * 27 + 1 = 1351, and it opens level 101.
    EXPECT_EQ(ParseText(Chain(50), "scenes/x.json", FileKind::Scene).errors,
              std::vector<std::string>{
                  "scenes/x.json: line 1, column 1351: nested deeper than 100 levels"});
}

// Has no engine: the functions tested here read from disk and are told the folder, so a temporary
// directory is enough.
class SceneLoaderFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named after the running test, so that tests run side by side do not remove each other's
        // files.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("scene_file_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that broke off before TearDown may have left behind.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so the text is written
    // out before the next read. An existing file is replaced. Folders are not created: a test that
    // writes outside scenes/ makes them first.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(dir / relative, std::ios::binary) << text;
    }
    std::filesystem::path dir;
};

TEST_F(SceneLoaderFilesTest, FilesThatCannotBeReadOrAreTooLargeAreErrors) {
    // A folder under a file's name: some platforms let it be opened and fail at the read, so a
    // check of the opening alone would not be enough.
    std::filesystem::create_directories(dir / "folder.json");
    {
        std::ofstream huge(dir / "huge.json", std::ios::binary);  // sparse: no disk used
    }
    // One byte past the bound is the smallest size that must be refused. The block above has
    // closed the stream by now.
    std::filesystem::resize_file(dir / "huge.json", kMaxFileBytes + 1);
    struct Case {
        std::string file;
        std::string error;
    } cases[] = {
        {"missing.json", "scenes/missing.json: file: cannot be read"},
        {"folder.json", "scenes/folder.json: file: cannot be read"},
        {"huge.json", "scenes/huge.json: file: larger than 64 MiB"},
    };
    // The second argument of ParseFile is just the name used in messages: the files lie in the
    // directory itself, though the errors say "scenes/".
    for (const Case& c : cases)
        EXPECT_EQ(ParseFile((dir / c.file).string(), "scenes/" + c.file, FileKind::Scene).errors,
                  std::vector<std::string>{c.error});
}

TEST_F(SceneLoaderFilesTest, ASceneMustHoldTheNameTheBuildListGivesIt) {
    Write("scenes/town.json", R"({"scene": "Town", "objects": []})");
    // The same file is read twice and just the expected name changes, so the error of the second
    // read is due to the name alone.
    EXPECT_TRUE(ParseSceneFile(dir.string(), "town.json", "Town").blueprint);
    EXPECT_EQ(
        ParseSceneFile(dir.string(), "town.json", "City").errors,
        std::vector<std::string>{
            R"(scenes/town.json: top: the file holds scene "Town", the build list names it "City")"});
    // A template is held to the path it was loaded by, folder included: "Prefabs/Truck" is not
    // "Prefabs/Car". That its object is named "Car" does not help.
    std::filesystem::create_directories(dir / "resources/Prefabs");
    Write("resources/Prefabs/Car.json",
          R"({"template": "Prefabs/Truck", "object": {"name": "Car"}})");
    EXPECT_EQ(
        ParseTemplateFile(dir.string(), "Prefabs/Car").errors,
        std::vector<std::string>{
            R"(resources/Prefabs/Car.json: top: the file holds template "Prefabs/Truck", it was loaded as "Prefabs/Car")"});
}

TEST_F(SceneLoaderFilesTest, BadBuildListsAreRefusedWhole) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"scenes": [)", "scenes/build.json: line 1, column 13: " + kBadValue +
                                "unexpected end of input; " + kValueWanted},
        {R"({"scenes": {}})",
         R"(scenes/build.json: top: expected {"scenes": [{"name": NAME, "file": FILE}...]})"},
        {R"({"scenes": [], "extra": 1})",
         R"(scenes/build.json: top: expected {"scenes": [{"name": NAME, "file": FILE}...]})"},
        {R"({"scenes": [{"name": "Boot"}]})",
         R"(scenes/build.json: scenes[0]: expected {"name": NAME, "file": FILE})"},
        {R"({"scenes": [{"name": "Boot", "file": "../prefs.json"}]})",
         R"(scenes/build.json: scenes[0]: "../prefs.json" is not a file inside scenes/)"},
        {R"({"scenes": [{"name": "Boot", "file": "a.json"}, {"name": "Boot", "file": "b.json"}]})",
         R"(scenes/build.json: scenes[1]: two scenes are named "Boot")"},
    };
    for (const Case& c : cases) {
        // Overwrites the list of the case before, so each read sees one fault.
        Write("scenes/build.json", c.text);
        // Starts with an entry, so that a list left alone can be told from one emptied or added
        // to. In the last case the first scene is sound and the second repeats its name, and still
        // the size stays 1.
        std::vector<BuildEntry> entries{{"Kept", "kept.json"}};
        std::string error;
        EXPECT_FALSE(ReadBuildList(dir.string(), entries, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(entries.size(), 1u) << "a bad list changes nothing";
    }
}

// Well-formed sequences of two, three and four bytes pass through unchanged. Control characters,
// DEL (7F) among them, and ill-formed sequences are written byte by byte, so "\xff\xfe" becomes
// two escapes. The text with a NUL states its length of 3, without which it would end after "a".
TEST(SceneLoaderMessagesTest, KeepsUtf8AndShowsEverythingElseAsBytes) {
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97"},
        {"a\nb\tc\x7f", "a\\x0Ab\\x09c\\x7F"},
        {"\xff\xfe", "\\xFF\\xFE"},
        {"\xc3", "\\xC3"},                             // cut short
        {"\xc0\xaf", "\\xC0\\xAF"},                    // overlong '/'
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const Case& c : cases) EXPECT_EQ(Printable(c.text), c.shown);
}

}  // namespace mobtown
