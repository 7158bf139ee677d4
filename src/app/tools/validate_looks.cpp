/*
 * Tests the art names, tints and follow settings that a file's components carry against the art
 * folder and the allowed values. A LookCheck serves one file: Component is called for a component
 * of it, picks the fields to test by type, and has Names look each drawing up on disk. Faults
 * gather in `faults`, which the caller reads after the parse.
 */
#include "app/tools/validate_looks.h"

#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/core/log.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;

// The length test comes first, so there is a first character to look at: 7 is '#' with six digits,
// 9 adds two for alpha.
bool IsColour(const std::string& tint) {
    if (tint.size() != 7 && tint.size() != 9) return false;
    if (tint[0] != '#') return false;
    return tint.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
}

}  // namespace

LookCheck::LookCheck(const std::string& root, const std::string& shownName)
    : art_(fs::path(root) / "resources" / "art"), file_(shownName) {}

void LookCheck::Component(const std::string& path, const std::string& type,
                          const std::function<Json()>& members) {
    // Only these two name art: the members of the others are not read.
    if (type != "Look" && type != "SpriteRenderer") return;
    const Json component = members();
    if (type == "Look") {
        const auto figure = component.find("figure");
        // A figure is drawn from parts: the name "boss" then needs boss_head, boss_torso, boss_arm
        // and boss_leg, and boss.svg itself is not asked for. A `figure` that is missing or no
        // boolean counts as false.
        const bool parts = figure != component.end() && figure->is_boolean() && *figure;
        Names(component, path, "Look", "art",
              parts ? std::initializer_list<const char*>{"_head", "_torso", "_arm", "_leg"}
                    : std::initializer_list<const char*>{""});
        Names(component, path, "Look", "icon", {""});
        // Missing, empty and non-string values pass here; the type is tested first because
        // get<std::string> throws on any other.
        if (const auto follows = component.find("follows");
            follows != component.end() && follows->is_string() && *follows != "" &&
            *follows != "stick" && *follows != "steering")
            Fault(path, "Look", "follows",
                  "\"" + Printable(follows->get<std::string>()) +
                      "\" is neither \"stick\" nor \"steering\"");
        if (const auto tint = component.find("tint");
            tint != component.end() && tint->is_string() && !tint->get<std::string>().empty() &&
            !IsColour(tint->get<std::string>()))
            Fault(path, "Look", "tint",
                  "\"" + Printable(tint->get<std::string>()) +
                      "\" is no colour (#RRGGBB or #RRGGBBAA)");
    } else if (type == "SpriteRenderer") {
        Names(component, path, "SpriteRenderer", "sprite", {""});
    }
}

// Every name in the field (names apart by spaces) is a drawing of the art folder, or
// for each of `parts` the drawing NAME + part.
void LookCheck::Names(const Json& component, const std::string& path, const char* type,
                      const char* field, std::initializer_list<const char*> parts) {
    const auto value = component.find(field);
    if (value == component.end() || !value->is_string()) return;
    // Splits at any run of white space, so "tree  rock" is two names and an empty field is none,
    // which passes.
    std::istringstream names(value->get<std::string>());
    for (std::string name; names >> name;) {
        // Tested before the disk is touched: a name with a slash or a dot is reported and never
        // becomes part of a path.
        const bool plain =
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
        // With an error code a failed lookup does not throw but counts as a missing drawing.
        std::error_code ec;
        if (!plain)
            Fault(path, type, field,
                  "\"" + Printable(name) + "\" is no art name (lower-case letters, digits, _)");
        else
            for (const char* part : parts)
                if (!fs::is_regular_file(art_ / (name + part + ".svg"), ec))
                    Fault(path, type, field,
                          "names no art: resources/art/" + name + part + ".svg is missing");
    }
}

void LookCheck::Fault(const std::string& path, const char* type, const char* field,
                      const std::string& message) {
    faults.push_back(file_ + ": " + path + ":" + type + "." + field + ": " + message);
}

}  // namespace mobtown
