#pragma once
// Scene and template files: parsed and checked into blueprints that the engine builds.
//   scene:    {"scene": NAME, "objects": [OBJECT...]}
//   template: {"template": PATH, "object": OBJECT}
//   OBJECT:   {"name", "tag", "active", "position", "rotation", "components", "children"}
#include <memory>
#include <string>
#include <vector>

#include "platform/describe.h"

namespace mobtown {

struct ComponentSpec {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    Json fields;  // the component's field values, checked when built
};

struct ObjectSpec {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position;
    Vec3 rotation;
    std::vector<ComponentSpec> components;
    std::vector<ObjectSpec> children;
};

struct Blueprint {
    std::string file;  // as given, for messages
    std::string name;  // the scene name or the template path
    std::vector<ObjectSpec> roots;
    size_t objectCount = 0;
};

struct ParseResult {
    std::shared_ptr<const Blueprint> blueprint;  // null when there are errors
    std::vector<std::string> errors;             // "FILE: LOCATION: MESSAGE"
};

enum class FileKind { Scene, Template };

// Reads and checks the structure of a file (not yet the component fields).
ParseResult ParseFile(const std::string& path, const std::string& shownName, FileKind kind);
ParseResult ParseText(const std::string& text, const std::string& shownName, FileKind kind);

// The line and column of a byte offset into `text`, as "line L, column C".
std::string LineAndColumn(const std::string& text, size_t offset);

}  // namespace mobtown
