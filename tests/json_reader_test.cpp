// The quick JSON reader that scene loads go through: a document it takes on is the very
// document the full reader makes, number kinds included, and it leaves every text that is
// not sound strict JSON to the full reader, which names the fault and its place.
#include "platform/scene/json_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/scene/scene_file.h"
#include "same_json.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;

std::string Nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonReaderTest, ASoundTextReadsAsTheFullReaderReadsIt) {
    const std::string texts[] = {
        R"({"a": 1, "b": -1, "c": 0, "d": -0, "e": 1.5, "f": -0.0, "g": 1e5, "h": 1E-5, "i": -2.5e+3})",
        R"([18446744073709551615, 18446744073709551616, 9223372036854775807, -9223372036854775808,
            -9223372036854775809, 123456789012345678901234567890, 1.7976931348623157e308,
            2.2250738585072014e-308, 0.1, 3.141592653589793238462643383279])",
        R"(["", "plain", "caf\u00e9 \u20ac \ud83d\ude00", "\"\\\/\b\f\n\r\t", "café € 😀", "\u001f"])",
        R"({"z": 1, "a": {"y": [], "b": {}, "x": [{}], "c": [[1, [2, [3]]]]}, "m": null})",
        " \t\r\n {\"k\" : [ true , false , null ] } \n\t ",
        "{\n  \"scene\": \"Street\",\n        \"objects\": [\n                                   ]\n}",
        "5",
        "\"alone\"",
        // Long texts, read eight bytes at a time where they are plain.
        R"(["abcdefghijklmnopqrstuvwxyz0123456789", "abcdefgh\"ijklmnop\\qrstuvwx\u00e9yz", "abcdefghijklmnoé€😀pqrstuvwxyz"])",
        Nested(100),
    };
    for (const std::string& text : texts) {
        Json quick;
        ASSERT_TRUE(ReadSoundJson(text, kMaxJsonDepth, quick)) << text;
        EXPECT_TRUE(Same(quick, Json::parse(text))) << text << "\nquick: " << quick.dump();
    }
}

TEST(JsonReaderTest, AnythingButSoundStrictJsonIsLeftToTheFullReader) {
    const std::string texts[] = {
        "",
        "   ",
        R"({"a": 1, "a": 2})",
        R"({"a": {"b": 1, "c": 2, "b": 3}})",
        Nested(101),
        "1e400",
        "[-1e400]",
        "[1e-400]",
        "[1,]",
        R"({"a": 1,})",
        "[01]",
        "[1.]",
        "[.5]",
        "[+1]",
        "[1e]",
        "[-]",
        "[NaN]",
        "[tru]",
        "[nulls]",
        "[1] 2",
        "\xEF\xBB\xBF[1]",  // the byte-order mark, which only the full reader skips
        R"(["\x"])",
        R"(["\u12"])",
        R"(["\ud83d"])",
        R"(["\ude00"])",
        R"(["\ud83d\u0041"])",
        R"(["\u0000"])",
        "[\"a\tb\"]",
        "[\"abcdefghijklmnopqrst\tuvwxyz\"]",
        "[\"abcdefghijklmnopqrstuvwxyz\x01\"]",
        "[\"abcdefghijklmnopqrst\xC0\x80uvwxyz\"]",
        "[\"abcdefghijklmnopqrstuvwxyz",
        "[\"\xC0\x80\"]",      // an overlong form
        "[\"\xED\xA0\x80\"]",  // a surrogate written out
        "[\"\xF5\x80\x80\x80\"]",
        "[\"\xE2\x82\"]",
        "[\"\x80\"]",
        "[\"open",
        "{\"a\" 1}",
        "{1: 2}",
        "[1 2]",
    };
    for (const std::string& text : texts) {
        Json quick;
        EXPECT_FALSE(ReadSoundJson(text, kMaxJsonDepth, quick)) << text;
    }
    // Whatever it leaves, the full reader judges as before: the fault and its place.
    Json doc;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseJson("{\n  \"a\": 1,\n  \"a\": 2\n}", "x.json", doc, errors));
    EXPECT_EQ(errors, std::vector<std::string>{"x.json: line 3, column 3: duplicate key \"a\""});
}

TEST(JsonReaderTest, EveryFileOfTheGameReadsAsTheFullReaderReadsIt) {
    int files = 0;
    for (const char* folder : {"scenes", "resources", "config"}) {
        const fs::path root = fs::path(MOBTOWN_ROOT) / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            Json quick;
            ASSERT_TRUE(ReadSoundJson(text.str(), kMaxJsonDepth, quick)) << entry.path();
            EXPECT_TRUE(Same(quick, Json::parse(text.str()))) << entry.path();
            ++files;
        }
    }
    EXPECT_GT(files, 5);
}

}  // namespace
}  // namespace mobtown
