// Large scenes are read a share of their roots per core; what comes out must be what a
// whole read gives, and any fault must bring the whole read's message.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/object.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

// A scene of `roots` roots, each with `children` children carrying a Behaviour, big
// enough (well over 256 KiB) to be read in shares. `extra` is added to root `at`.
std::string LargeScene(int roots, int children, int at = -1, const std::string& extra = "") {
    std::string text = R"({"scene": "Large", "objects": [)";
    for (int r = 0; r < roots; ++r) {
        if (r) text += ",\n";
        text += R"({"name": "Root)" + std::to_string(r) + R"(", "position": [)" +
                std::to_string(r) + R"(, 0, 0])";
        if (r == at) text += extra;
        text += R"(, "children": [)";
        for (int c = 0; c < children; ++c) {
            if (c) text += ", ";
            text += R"({"name": "Child)" + std::to_string(c) + R"(", "tag": "T)" +
                    std::to_string(c % 3) +
                    R"(", "components": [{"type": "Behaviour", "enabled": )" +
                    (c % 2 ? "true" : "false") + "}]}";
        }
        text += "]}";
    }
    return text + "]}";
}

TEST(SceneFileLargeTest, ASharedReadGivesEveryRootInOrderWithItsContent) {
    const std::string text = LargeScene(12, 300);
    ASSERT_GT(text.size(), size_t{256} << 10);
    ParseResult parsed = ParseText(text, "scenes/large.json", FileKind::Scene);
    ASSERT_TRUE(parsed.blueprint) << (parsed.errors.empty() ? "" : parsed.errors.front());
    const Blueprint& b = *parsed.blueprint;
    EXPECT_EQ(b.name, "Large");
    EXPECT_EQ(b.objectCount, size_t{12 * 301});
    ASSERT_EQ(b.roots.size(), 12u);
    for (int r = 0; r < 12; ++r) {
        const ObjectSpec& root = b.roots[r];
        EXPECT_EQ(root.name, "Root" + std::to_string(r));
        EXPECT_EQ(root.position.x, static_cast<float>(r));
        ASSERT_EQ(root.children.size(), 300u);
        EXPECT_EQ(root.children[299].name, "Child299");
        EXPECT_EQ(root.children[5].tag, "T2");
        ASSERT_EQ(root.children[5].components.size(), 1u);
        EXPECT_TRUE(root.children[5].components[0].enabled);
        EXPECT_FALSE(root.children[4].components[0].enabled);
    }
}

// Each fault as a large file gets the message the same fault gets in a small one.
TEST(SceneFileLargeTest, FaultsInALargeFileGetTheWholeReadsMessages) {
    struct Case {
        const char* what;
        std::string large;
        std::string small;
    } cases[] = {
        {"unknown key in one root", LargeScene(12, 300, 7, R"(, "colour": 1)"),
         LargeScene(2, 1, 1, R"(, "colour": 1)")},
        {"unknown component type", LargeScene(12, 300, 3, R"(, "components": [{"type": "Nope"}])"),
         LargeScene(2, 1, 1, R"(, "components": [{"type": "Nope"}])")},
        {"duplicate key", LargeScene(12, 300, 9, R"(, "position": [1, 2, 3])"),
         LargeScene(2, 1, 1, R"(, "position": [1, 2, 3])")},
    };
    for (const Case& c : cases) {
        ParseResult large = ParseText(c.large, "scenes/x.json", FileKind::Scene);
        ParseResult small = ParseText(c.small, "scenes/x.json", FileKind::Scene);
        EXPECT_FALSE(large.blueprint) << c.what;
        ASSERT_FALSE(small.errors.empty()) << c.what;
        ASSERT_EQ(large.errors.size(), small.errors.size()) << c.what;
        // The small file names another root and another line; the message is the same.
        const auto tail = [](const std::string& e) { return e.substr(e.rfind(": ")); };
        EXPECT_EQ(tail(large.errors.front()), tail(small.errors.front())) << c.what;
    }

    // Two roots of one name, and an entry that is no object at all.
    std::string twins = LargeScene(12, 300);
    twins.replace(twins.find(R"("name": "Root4")"), 15, R"("name": "Root3")");
    ParseResult twinsParsed = ParseText(twins, "scenes/x.json", FileKind::Scene);
    ASSERT_EQ(twinsParsed.errors.size(), 1u);
    EXPECT_EQ(twinsParsed.errors[0], "scenes/x.json: /Root3: two siblings are named \"Root3\"");

    std::string scalar = LargeScene(12, 300);
    scalar.insert(scalar.rfind("]}"), ", 7");
    ParseResult scalarParsed = ParseText(scalar, "scenes/x.json", FileKind::Scene);
    ASSERT_EQ(scalarParsed.errors.size(), 1u);
    EXPECT_EQ(scalarParsed.errors[0],
              "scenes/x.json: objects[12]: an object must be a JSON object");
}

}  // namespace
}  // namespace mobtown
