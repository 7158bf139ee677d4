// The quick scene reader that loads go through: a file it takes on gives the very
// blueprint the full path (document first, then its structure) gives, and every file the
// full path refuses, it leaves to the full path, which names the fault.
#include "platform/scene/blueprint_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/kits/car_sounds.h"
#include "platform/ui/look.h"
#include "same_json.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;

// Runs the two steps apart, syntax first and structure second. Text that is not JSON comes back
// with errors and no blueprint, so callers must test the blueprint before they read it.
ParseResult FullPath(const std::string& text, FileKind kind) {
    Json doc;
    ParseResult result;
    if (!ParseJson(text, "x.json", doc, result.errors)) return result;
    return ParseDocument(doc, "x.json", kind);
}

// Compares two objects and, by recursion, everything below them. Both blueprints come along
// because a component's fields are looked up through the blueprint that owns it. The path in `at`
// grows by one name per level, as in "/A/X", so a failure tells which object differs.
void ExpectSame(const Blueprint& quickPlan, const ObjectSpec& quick, const Blueprint& fullPlan,
                const ObjectSpec& full, const std::string& at) {
    EXPECT_EQ(quick.name, full.name) << at;
    EXPECT_EQ(quick.tag, full.tag) << at;
    EXPECT_EQ(quick.active, full.active) << at;
    // Positions and rotations are compared exactly, with no tolerance: both readers must turn the
    // same digits into the same float.
    for (const auto& [q, f] :
         {std::pair{quick.position, full.position}, {quick.rotation, full.rotation}}) {
        EXPECT_EQ(q.x, f.x) << at;
        EXPECT_EQ(q.y, f.y) << at;
        EXPECT_EQ(q.z, f.z) << at;
    }
    // The fatal check keeps the loop below from indexing past the shorter list. It leaves only
    // this call, so the siblings of this object are still compared.
    ASSERT_EQ(quick.components.size(), full.components.size()) << at;
    for (size_t i = 0; i < quick.components.size(); ++i) {
        const ComponentSpec &q = quick.components[i], &f = full.components[i];
        EXPECT_EQ(q.type, f.type) << at;
        EXPECT_EQ(q.enabled, f.enabled) << at;
        // Room for FieldsOf to read fields into. The references taken next may point into these
        // two, so they have to live as long as the comparison, and a fresh pair per component
        // keeps one component's fields out of the next.
        Json qRead, fRead;
        const Json &qf = FieldsOf(quickPlan, q, qRead), &ff = FieldsOf(fullPlan, f, fRead);
        EXPECT_TRUE(Same(qf, ff)) << at << ": " << qf.dump() << " against " << ff.dump();
    }
    // Children are matched by index, not by name, so a reader that kept them all but changed their
    // order fails here too.
    ASSERT_EQ(quick.children.size(), full.children.size()) << at;
    for (size_t i = 0; i < quick.children.size(); ++i)
        ExpectSame(quickPlan, quick.children[i], fullPlan, full.children[i],
                   at + "/" + full.children[i].name);
}

// The quick reader takes `text` on, as a file of `kind`, and makes the full path's blueprint.
void ExpectReadAsTheFullPath(const std::string& text, FileKind kind) {
    // The blueprint gets its own copy of the text and the reader runs on that copy, not on the
    // argument, so fields that are read later are read from text the blueprint itself holds.
    Blueprint quick;
    quick.text = text;
    // Has no value until the reader sets it; the fatal check below returns before it could be read
    // unset.
    FileKind found;
    ASSERT_TRUE(ReadSoundBlueprint(quick.text, found, quick)) << text.substr(0, 300);
    EXPECT_EQ(found, kind);
    // The quick reader has to find the kind out by itself, while the full path is told it.
    const ParseResult full = FullPath(text, kind);
    ASSERT_TRUE(full.blueprint) << full.errors.front();
    EXPECT_EQ(quick.name, full.blueprint->name);
    EXPECT_EQ(quick.objectCount, full.blueprint->objectCount);
    ASSERT_EQ(quick.roots.size(), full.blueprint->roots.size());
    for (size_t i = 0; i < quick.roots.size(); ++i)
        ExpectSame(quick, quick.roots[i], *full.blueprint, full.blueprint->roots[i],
                   "/" + quick.roots[i].name);
}

// The quick reader gives `text` up, and the full path refuses it with errors, the first
// beginning with `first`.
void ExpectLeftToTheFullPath(const std::string& text, const std::string& first) {
    // Only the verdict counts here: whatever the reader left in these two when it gave up is never
    // looked at.
    Blueprint quick;
    FileKind found;
    EXPECT_FALSE(ReadSoundBlueprint(text, found, quick)) << text.substr(0, 300);
    const ParseResult parsed = ParseText(text, "x.json", FileKind::Scene);
    EXPECT_FALSE(parsed.blueprint) << text.substr(0, 300);
    // Guards front() in the next check, which would be undefined on an empty list.
    ASSERT_FALSE(parsed.errors.empty()) << text.substr(0, 300);
    // Searching backwards from position 0 can match only at the very start, so the result is 0
    // when the message begins with `first` and npos otherwise.
    EXPECT_EQ(parsed.errors.front().rfind(first, 0), 0u) << parsed.errors.front();
}

// Each text is sound but unusual in one way, so a shortcut in the quick reader that relies on key
// order, spacing or plain values shows as a difference.
TEST(BlueprintReaderTest, ASoundFileGivesTheFullPathsBlueprint) {
    const std::string scenes[] = {
        R"({"scene": "Empty", "objects": []})",
        // Keys in any order, the type after the fields, spaces anywhere.
        R"( { "objects" : [ { "children" : [ { "name" : "B" } ] , "position" : [ 1 , -2.5 , 3e2 ] ,
              "components" : [ { "mass" : 2 , "type" : "Rigidbody2D" } ] , "name" : "A" } ] ,
            "scene" : "Street" } )",
        // A behaviour's switch is the loader's; on any other component it is a field.
        R"({"scene": "S", "objects": [{"name": "A", "components": [
              {"type": "CarSounds", "enabled": false},
              {"enabled": true, "type": "Look", "art": "lamp"}]}]})",
        // Every kind of field value, nested and null, and names of every kind of letter.
        R"({"scene": "S", "objects": [{"name": "Café €", "tag": "Respawn", "active": false,
              "rotation": [0, 90, -0.0], "components": [{"type": "Look", "art": null,
              "icon": "a\u00e9\"", "tint": [1, [2, {"x": {}}], []], "size": {"w": 1.5}}],
              "children": []}, {"name": "Two", "components": []}]})",
        // The same name under different parents is no twin.
        R"({"scene": "S", "objects": [{"name": "A", "children": [{"name": "X"}]},
              {"name": "B", "children": [{"name": "X"}, {"name": "Y"}]}]})",
    };
    for (const std::string& text : scenes) ExpectReadAsTheFullPath(text, FileKind::Scene);
    ExpectReadAsTheFullPath(
        R"({"object": {"name": "Car", "components": [{"type": "Look"}]}, "template": "Prefabs/Car"})",
        FileKind::Template);
}

TEST(BlueprintReaderTest, EveryFaultIsLeftToTheFullPathWhichNamesIt) {
    // Wraps the members into an otherwise sound scene, so that the given member is the only fault.
    // They follow a comma, so they must not be empty.
    const auto object = [](const std::string& members) {
        return R"({"scene": "S", "objects": [{"name": "A", )" + members + "}]}";
    };
    // Goes one level further in: "1" becomes an object A whose component list is [1], a list with
    // something in it that is no component.
    const auto component = [&](const std::string& members) {
        return object(R"("components": [)" + members + "]");
    };
    // One leaf wrapped 49 times makes 50 objects, each inside the one before. With the scene
    // around them the brackets nest 101 deep: 2 for the scene and its list, 50 objects and 49
    // child lists.
    std::string deep = R"({"name": "Leaf"})";
    for (int i = 0; i < 49; ++i) deep = R"({"name": "N", "children": [)" + deep + "]}";
    const std::string scenes[] = {
        "",
        R"({"scene": "S", "objects": [],})",
        R"({"scene": "S", "objects": []} [])",
        R"({"scene": "S"})",
        R"({"objects": []})",
        R"({"scene": "", "objects": []})",
        R"({"scene": 1, "objects": []})",
        R"({"scene": "S", "scene": "T", "objects": []})",
        R"({"scene": "S", "objects": [], "extra": 1})",
        R"({"scene": "S", "objects": {}})",
        R"({"scene": "S", "object": {"name": "A"}})",
        R"({"template": "T", "objects": []})",
        R"({"scene": "S", "objects": [1]})",
        R"({"scene": "S", "objects": [{}]})",
        R"({"scene": "S", "objects": [{"tag": "T"}]})",
        R"({"scene": "S", "objects": [{"name": ""}]})",
        R"({"scene": "S", "objects": [{"name": 5}]})",
        R"({"scene": "S", "objects": [{"name": "A/B"}]})",
        R"({"scene": "S", "objects": [{"name": "A:B"}]})",
        R"({"scene": "S", "objects": [{"name": "A", "name": "B"}]})",
        R"({"scene": "S", "objects": [{"name": "A"}, {"name": "A"}]})",
        object(R"("tag": null)"),
        object(R"("active": 1)"),
        object(R"("position": [1, 2])"),
        object(R"("position": [1, 2, 3, 4])"),
        object(R"("position": [1, "2", 3])"),
        object(R"("rotation": [1, 2, 1e39])"),
        object(R"("position": {"x": 1})"),
        object(R"("colour": "red")"),
        object(R"("children": {})"),
        object(R"("children": [{"name": "B"}, {"name": "B"}])"),
        object(R"("components": {})"),
        object(R"("components": [], "components": [])"),
        component("1"),
        component("{}"),
        component(R"({"type": 1})"),
        component(R"({"type": "NoSuchThing"})"),
        component(R"({"type": "Rect"})"),
        component(R"({"type": "Look"}, {"type": "Look"})"),
        component(R"({"type": "CarSounds", "enabled": "yes"})"),
        component(R"({"type": "CarSounds", "enabled": null})"),
        component(R"({"type": "Look", "type": "Look"})"),
        component(R"({"type": "Look", "art": "a", "art": "b"})"),
        component(R"({"type": "Look", "art": 1e400})"),
        R"({"scene": "S", "objects": [)" + deep + "]}",
    };
    // The prefix is only the file name, so this asks for a refusal that names the file, not for a
    // certain wording.
    for (const std::string& text : scenes) ExpectLeftToTheFullPath(text, "x.json: ");
}

// A file past the size whose fields the blueprint holds: `cars` objects, each with three
// components, with `more` written into the last object's last.
std::string LargeScene(int cars, const std::string& more = "") {
    std::string objects;
    for (int i = 0; i < cars; ++i) {
        const std::string name = "Car" + std::to_string(i);
        objects +=
            (i ? ",\n" : "") + std::string(R"({"name": ")") + name +
            R"(", "components": [{"type": "AudioSource"}, {"lightImpact": 1.5, "type": "CarSounds", )" +
            R"("enabled": )" + (i % 2 ? "true" : "false") + R"(, "engine": "/)" + name +
            R"(:AudioSource"}, {"type": "Look", "art": "lamp \u00e9", "tint": "#AABBCC")" +
            (i == cars - 1 ? more : "") + "}]}";
    }
    return R"({"scene": "Large", "objects": [)" + objects + "]}";
}

TEST(BlueprintReaderTest, ALargeFilesFieldsAreReadAsEachComponentIsBuilt) {
    const std::string text = LargeScene(6000);
    // Makes sure the text is past 1 MiB, or the test would quietly check the small-file way again.
    // With 6000 objects that takes about 175 bytes each.
    ASSERT_GT(text.size(), size_t{1} << 20);
    ExpectReadAsTheFullPath(text, FileKind::Scene);
    // Look takes "enabled" as a plain field, unlike CarSounds, so the large-file way has to keep
    // it among the fields.
    ExpectReadAsTheFullPath(LargeScene(6000, R"(, "enabled": true)"), FileKind::Scene);
    // Built, every field and reference lands where the file says.
    Engine engine{EngineSettings{"/nonexistent"}};
    const ParseResult parsed = ParseText(text, "large.json", FileKind::Scene);
    ASSERT_TRUE(parsed.blueprint);
    std::vector<GameObject*> roots;
    const std::vector<std::string> errors = engine.Build(*parsed.blueprint, nullptr, true, &roots);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(roots.size(), 6000u);
    // The first, the second and the last object: both values of the switch, and both ends of the
    // file.
    for (size_t i : {size_t{0}, size_t{1}, size_t{5999}}) {
        auto* sounds = roots[i]->GetComponent<CarSounds>();
        ASSERT_TRUE(sounds);
        EXPECT_EQ(sounds->enabled(), i % 2 == 1);
        EXPECT_EQ(sounds->lightImpact, 1.5f);
        // Every car has an AudioSource, so comparing pointers catches a path that resolved to
        // another car's.
        EXPECT_EQ(sounds->engine.get(), roots[i]->GetComponent<AudioSource>());
        // The file spells this letter as a JSON escape, while here the compiler has already made
        // it one character; they are equal only if the escape was decoded.
        EXPECT_EQ(roots[i]->GetComponent<Look>()->art, "lamp \u00e9");
    }
    // A fault deep in it is still the full path's to name.
    for (const std::string& fault :
         {std::string(R"(, "art": "again")"), std::string(R"(, "size": 1e999)"),
          std::string(R"(, "size": {"w": 1, "w": 2})"), std::string(", \"size\": \"\x01\"")}) {
        SCOPED_TRACE(fault);
        ExpectLeftToTheFullPath(LargeScene(6000, fault), "x.json: line 6000, column ");
    }
}

TEST(BlueprintReaderTest, EverySceneAndTemplateOfTheGameGivesTheFullPathsBlueprint) {
    int files = 0;
    for (const char* folder : {"scenes", "resources"}) {
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(MOBTOWN_ROOT) / folder)) {
            if (entry.path().extension() != ".json") continue;
            // Binary mode hands over the bytes as they are on disk, line ends included.
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            const Json doc = Json::parse(text.str());
            if (!doc.is_object() || (!doc.contains("scene") && !doc.contains("template")))
                continue;  // the build list
            SCOPED_TRACE(entry.path().string());
            ExpectReadAsTheFullPath(text.str(),
                                    doc.contains("scene") ? FileKind::Scene : FileKind::Template);
            // A mismatch ends only the helper's call, so the walk goes on and one run reports
            // every file that differs.
            ++files;
        }
    }
    // Without this the test would pass on folders that hold no scenes at all.
    EXPECT_GT(files, 4);
}

}  // namespace
}  // namespace mobtown
