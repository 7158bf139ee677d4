#pragma once
// Scene and template files: parsed and checked into blueprints that the engine builds.
//   scene:    {"scene": NAME, "objects": [OBJECT...]}
//   template: {"template": PATH, "object": OBJECT}
//   OBJECT:   {"name", "tag", "active", "position", "rotation", "components", "children"}
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/describe.h"

namespace mobtown {

// Bounds that keep any file, however made, from exhausting the stack or the memory.
constexpr size_t kMaxJsonDepth = 100;
constexpr size_t kMaxFileBytes = size_t{64} << 20;

struct ComponentSpec {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    Json fields;  // the component's field values, checked when built; or null, and
    // they are read then from the component as written, a JSON object in its blueprint's
    // `text` (so the fields of a large file never stand in memory all at once)
    size_t at = 0, length = 0;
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
    std::string text;  // what the components are read from
};

// The field values of `component` of `blueprint`, read into `read` when the blueprint
// does not hold them: its members but the loader's own ("type", and a behaviour's
// "enabled").
const Json& FieldsOf(const Blueprint& blueprint, const ComponentSpec& component, Json& read);

struct ParseResult {
    std::shared_ptr<const Blueprint> blueprint;  // null when there are errors
    std::vector<std::string> errors;             // "FILE: LOCATION: MESSAGE"
};

enum class FileKind { Scene, Template };

// Looks at each component of a file as it reads, so a tool that checks more than the
// structure reads the file once: the path of the object ("/A/B"), the type as written, and
// the component's members, read when asked for. A file whose structure is at fault still
// shows the components it has.
using ComponentLook = std::function<void(const std::string& path, const std::string& type,
                                         const std::function<Json()>& members)>;

// Reads and checks the structure of a file (not yet the component fields).
ParseResult ParseFile(const std::string& path, const std::string& shownName, FileKind kind,
                      const ComponentLook& look = {});
ParseResult ParseText(std::string text, const std::string& shownName, FileKind kind,
                      const ComponentLook& look = {});
// A scene, or a template when the file's top names one.
ParseResult ParseSceneOrTemplateText(std::string text, const std::string& shownName,
                                     const ComponentLook& look = {});
// The structure of a document already read; the document is taken apart.
ParseResult ParseDocument(Json& doc, const std::string& shownName, FileKind kind);

// The scene file `file` of the build list (under ROOT/scenes/), which must hold scene `name`.
ParseResult ParseSceneFile(const std::string& root, const std::string& file,
                           const std::string& name, const ComponentLook& look = {});
// The template at resource path `path` ("Prefabs/Environment" is
// ROOT/resources/Prefabs/Environment.json); a path that leaves resources/ is refused.
ParseResult ParseTemplateFile(const std::string& root, const std::string& path,
                              const ComponentLook& look = {});

// True when `name` may name an object: no '/', ':' or control character.
bool IsObjectName(const std::string& name);

// True when `relative` names something inside its folder: parts separated by '/', none
// of them empty, "." or "..", and no backslash or control character.
bool IsContainedPath(const std::string& relative);

// Reads a whole file of at most `maxBytes`; errors as "FILE: file: MESSAGE".
bool ReadTextFile(const std::string& path, const std::string& shownName, std::string& text,
                  std::vector<std::string>& errors, size_t maxBytes = kMaxFileBytes);
// "64 MiB", "1 KiB", "100 bytes": a size limit as messages name it.
std::string SizeText(size_t bytes);
// Parses JSON text. Bad JSON, nesting deeper than kMaxJsonDepth, numbers out of range and
// duplicate keys are errors "FILE: line L, column C: MESSAGE".
bool ParseJson(const std::string& text, const std::string& shownName, Json& out,
               std::vector<std::string>& errors);

// The line and column of a byte offset into `text`, as "line L, column C".
std::string LineAndColumn(const std::string& text, size_t offset);

}  // namespace mobtown
