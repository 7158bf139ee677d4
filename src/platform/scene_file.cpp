/*
 * Turns the JSON text of a scene or template into a Blueprint and, once the JSON itself parses,
 * gathers structural errors as it goes instead of stopping at the first. ParseFile reads the bytes
 * and hands them to ParseText, which walks the top-level keys. From there Children and Object call
 * each other down the tree, and Object calls Components for its component list. They all append to
 * the one error list of the ParseResult, and the blueprint is handed over only if that list is
 * still empty at the end.
 */
#include "platform/scene_file.h"

#include <fstream>
#include <set>
#include <sstream>

namespace mobtown {
namespace {

// Holds a reference to the caller's error list, so that list must outlive the parser. A failed
// check records a message and the walk goes on with whatever can still be read.
class Parser {
  public:
    Parser(std::string file, std::vector<std::string>& errors)
        : file_(std::move(file)), errors_(errors) {}

    void Error(const std::string& location, const std::string& message) {
        errors_.push_back(file_ + ": " + location + ": " + message);
    }

    // Checks all three elements before writing, so a failed read leaves `out` with its old value.
    // [0, 1, 2] is accepted, while [1, 2] and [1, "2", 3] are not.
    bool ReadVec3(const Json& j, Vec3& out) {
        if (!j.is_array() || j.size() != 3) return false;
        for (const Json& e : j)
            if (!e.is_number()) return false;
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
        return true;
    }

    // `parentPath` is the path of the parent ("" for a root); `fallback` names the object
    // in messages until its name is known.
    void Object(const Json& j, const std::string& parentPath, const std::string& fallback,
                ObjectSpec& out, size_t& count) {
        // Runs before the type check, so malformed entries count too. The counter is passed by
        // reference through the whole recursion and ends as the total over all depths.
        ++count;
        if (!j.is_object()) return Error(fallback, "an object must be a JSON object");
        std::string path = fallback;
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
            Error(fallback, "an object needs a non-empty text \"name\"");
        } else {
            out.name = j["name"].get<std::string>();
            // Under the parent "/Town" the name "Shop" gives "/Town/Shop"; a root has the parent
            // path "" and becomes "/Town".
            path = parentPath + "/" + out.name;
            // Locations in messages use '/' between objects and ':' before a component type, so
            // either one inside a name would make a path ambiguous.
            if (out.name.find('/') != std::string::npos || out.name.find(':') != std::string::npos)
                Error(path, "an object name may not contain '/' or ':'");
        }
        // Goes through the keys that are present instead of looking up the known ones. A misspelt
        // key is therefore reported, and an absent one leaves the default of ObjectSpec.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            if (key == "name") continue;
            if (key == "tag") {
                if (v.is_string())
                    out.tag = v.get<std::string>();
                else
                    Error(path, "\"tag\" must be a text");
            } else if (key == "active") {
                if (v.is_boolean())
                    out.active = v.get<bool>();
                else
                    Error(path, "\"active\" must be true or false");
            } else if (key == "position") {
                if (!ReadVec3(v, out.position)) Error(path, "\"position\" must be [x, y, z]");
            } else if (key == "rotation") {
                if (!ReadVec3(v, out.rotation)) Error(path, "\"rotation\" must be [x, y, z]");
            } else if (key == "components") {
                Components(v, path, out);
            } else if (key == "children") {
                Children(v, path, out.children, count);
            } else {
                Error(path, "unknown key \"" + key + "\"");
            }
        }
    }

    void Components(const Json& list, const std::string& path, ObjectSpec& out) {
        if (!list.is_array()) return Error(path, "\"components\" must be a list");
        std::set<const TypeInfo*> seen;
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            // The index locates the entry until its type is known: "/Town/Shop.components[2]"
            // first, then "/Town/Shop:Door".
            std::string at = path + ".components[" + std::to_string(i) + "]";
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                Error(at, "a component needs a text \"type\"");
                continue;
            }
            std::string typeName = c["type"].get<std::string>();
            at = path + ":" + typeName;
            const TypeInfo* type = TypeRegistry::Find(typeName);
            if (!type || !type->isComponent) {
                Error(at, "unknown component type \"" + typeName + "\"");
                continue;
            }
            if (!type->create) {
                Error(at, "\"" + typeName + "\" cannot be placed on an object");
                continue;
            }
            // `second` is false when the type is already in the set, so the first entry of a type
            // stays and later ones are dropped with an error.
            if (!seen.insert(type).second) {
                Error(at, "the object already has a " + typeName);
                continue;
            }
            ComponentSpec spec;
            spec.type = type;
            // A default Json is null; starting from an empty object means a component without
            // fields still carries an object.
            spec.fields = Json::object();
            for (auto it = c.begin(); it != c.end(); ++it) {
                if (it.key() == "type") continue;
                if (it.key() == "enabled") {
                    if (it.value().is_boolean())
                        spec.enabled = it.value().get<bool>();
                    else
                        Error(at + ".enabled", "expected true or false");
                    continue;
                }
                // Copied without a check, so a misspelt or ill-typed field raises no error at this
                // stage.
                spec.fields[it.key()] = it.value();
            }
            out.components.push_back(std::move(spec));
        }
    }

    void Children(const Json& list, const std::string& parentPath, std::vector<ObjectSpec>& out,
                  size_t& count) {
        if (!list.is_array()) return Error(parentPath, "\"children\" must be a list");
        // Sized once before the loop, so the references to out[i] stay valid while Object
        // recurses, and out[i] matches list[i] even when an entry is malformed.
        out.resize(list.size());
        std::set<std::string> names;
        for (size_t i = 0; i < list.size(); ++i) {
            // The first root is "objects[0]" and the third child of "/Town" is
            // "/Town.children[2]".
            std::string fallback =
                (parentPath.empty() ? std::string("objects") : parentPath + ".children") + "[" +
                std::to_string(i) + "]";
            Object(list[i], parentPath, fallback, out[i], count);
            // Nameless entries were already reported by Object; skipping them keeps two of them
            // from also clashing on the empty name.
            if (!out[i].name.empty() && !names.insert(out[i].name).second)
                Error(parentPath + "/" + out[i].name,
                      "two siblings are named \"" + out[i].name + "\"");
        }
    }

  private:
    std::string file_;
    std::vector<std::string>& errors_;
};

}  // namespace

std::string LineAndColumn(const std::string& text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

ParseResult ParseText(const std::string& text, const std::string& shownName, FileKind kind) {
    ParseResult result;
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // nlohmann reports the byte it stopped at, one past the offending character.
        size_t at = e.byte > 0 ? e.byte - 1 : 0;
        std::string what = e.what();
        // Drops the library's prefix ahead of this phrase, since the message already has its own
        // position; without the phrase the whole text is kept.
        size_t colon = what.find("syntax error");
        result.errors.push_back(shownName + ": " + LineAndColumn(text, at) + ": bad JSON: " +
                                (colon == std::string::npos ? what : what.substr(colon)));
        return result;
    }
    auto blueprint = std::make_shared<Blueprint>();
    blueprint->file = shownName;
    Parser parser(shownName, result.errors);
    const char* nameKey = kind == FileKind::Scene ? "scene" : "template";
    if (!doc.is_object()) {
        parser.Error("top",
                     kind == FileKind::Scene
                         ? "a scene file must be {\"scene\": NAME, \"objects\": [...]}"
                         : "a template file must be {\"template\": PATH, \"object\": {...}}");
        return result;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        if (key == nameKey) {
            if (it.value().is_string())
                blueprint->name = it.value().get<std::string>();
            else
                parser.Error(key, "must be a text");
        } else if (kind == FileKind::Scene && key == "objects") {
            parser.Children(it.value(), "", blueprint->roots, blueprint->objectCount);
        } else if (kind == FileKind::Template && key == "object") {
            // Done even when the value turns out malformed, so empty roots further down can only
            // mean that the key was absent.
            blueprint->roots.resize(1);
            parser.Object(it.value(), "", "object", blueprint->roots[0], blueprint->objectCount);
        } else {
            parser.Error("top", "unknown key \"" + key + "\"");
        }
    }
    // An empty name counts as missing, and a name of the wrong type gets this message as well as
    // the one above.
    if (blueprint->name.empty())
        parser.Error("top", std::string("missing text \"") + nameKey + "\"");
    // A scene without "objects" is accepted, with no roots and a count of 0.
    if (kind == FileKind::Template && blueprint->roots.empty())
        parser.Error("top", "missing \"object\"");
    if (result.errors.empty()) result.blueprint = std::move(blueprint);
    return result;
}

ParseResult ParseFile(const std::string& path, const std::string& shownName, FileKind kind) {
    // Binary mode keeps the bytes as they are on disk, so the line and column of a JSON error fit
    // the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ParseResult result;
        result.errors.push_back(shownName + ": file: cannot be read");
        return result;
    }
    std::stringstream buffer;
    // An empty file gives empty text, which ParseText then reports as bad JSON.
    buffer << in.rdbuf();
    return ParseText(buffer.str(), shownName, kind);
}

}  // namespace mobtown
