/*
 * Reads the text of a scene or template file in one pass into a Blueprint, without building a
 * document of the whole. The methods follow the nesting of the file, from the top object through
 * lists of objects to components and their members, and all draw from one JSON reader that moves
 * forward through the text. Whatever does not fit the format makes the method at hand return
 * false, and its callers pass that up at once without a reason. Component fields are either stored
 * or merely checked, depending on the size of the file, and the place of each component in the
 * text is recorded in both cases.
 */
#include "platform/scene/blueprint_reader.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/object.h"
#include "platform/scene/json_reader.h"

namespace mobtown {
namespace {

// Each `depth` below counts the brackets open around what is read, as the JSON reader's.
class BlueprintReader {
  public:
    // Only views the text, which must outlive the reader. A file of exactly 1,048,576 bytes still
    // has its fields kept.
    explicit BlueprintReader(std::string_view text)
        : text_(text), json_(text, kMaxJsonDepth), keepFields_(text.size() <= kKeptFieldsBytes) {}

    // The name and the content may come in either order, but both must be there, once each. `kind`
    // and the object count are written only on success.
    bool File(FileKind& kind, Blueprint& out) {
        json_.Space();
        if (!json_.Take('{')) return false;
        std::optional<FileKind> found;
        bool named = false, filled = false;
        // Each top key says what the file holds; the two must say the same.
        const auto holds = [&found](FileKind said) {
            // With "scene" read first, `found` is Scene; a later "object" says Template and the
            // file is refused.
            if (found && *found != said) return false;
            found = said;
            return true;
        };
        do {
            if (!json_.Text(key_) || !json_.Take(':')) return false;
            if (key_ == "scene" || key_ == "template") {
                Json name;
                if (named || !holds(key_ == "scene" ? FileKind::Scene : FileKind::Template) ||
                    !json_.Value(name, 1) || !name.is_string() ||
                    name.get_ref<const std::string&>().empty())
                    return false;
                out.name = std::move(name.get_ref<std::string&>());
                named = true;
            } else if (key_ == "objects") {
                if (filled || !holds(FileKind::Scene) || !Objects(out.roots, 1)) return false;
                filled = true;
            } else if (key_ == "object") {
                if (filled || !holds(FileKind::Template)) return false;
                // A template has a single root, which Object fills in place.
                out.roots.resize(1);
                if (!Object(out.roots[0], 1)) return false;
                filled = true;
            } else {
                return false;
            }
        } while (json_.Take(','));
        // AtEnd refuses text left over after the closing brace.
        if (!json_.Take('}') || !json_.AtEnd() || !named || !filled) return false;
        kind = *found;
        out.objectCount = count_;
        return true;
    }

  private:
    // A list of objects, siblings.
    bool Objects(std::vector<ObjectSpec>& out, size_t depth) {
        // The depth is checked before the bracket is taken, which bounds the recursion. Each
        // generation adds two: a scene's root objects are at depth 2, their children's list at 3,
        // the children at 4.
        if (!json_.MayOpen(depth) || !json_.Take('[')) return false;
        if (json_.Take(']')) return true;
        do {
            // Filled in place: the recursion grows only the new object's own lists, so the
            // reference to it stays valid.
            out.emplace_back();
            if (!Object(out.back(), depth + 1)) return false;
        } while (json_.Take(','));
        return json_.Take(']') && NamedApart(out);
    }

    // Sorts pointers to the names, so equal names become neighbours while the siblings keep their
    // order and no string is copied: "pin", "rim", "pin" sorts to "pin", "pin", "rim" and is
    // refused.
    static bool NamedApart(const std::vector<ObjectSpec>& siblings) {
        std::vector<const std::string*> names;
        names.reserve(siblings.size());
        for (const ObjectSpec& sibling : siblings) names.push_back(&sibling.name);
        std::sort(names.begin(), names.end(),
                  [](const std::string* a, const std::string* b) { return *a < *b; });
        return std::adjacent_find(names.begin(), names.end(),
                                  [](const std::string* a, const std::string* b) {
                                      return *a == *b;
                                  }) == names.end();
    }

    // Only "name" is required; keys left out keep the defaults of ObjectSpec. An empty object is
    // refused at once, as it has no name.
    bool Object(ObjectSpec& out, size_t depth) {
        ++count_;
        if (!json_.MayOpen(depth) || !json_.Take('{') || json_.Next('}')) return false;
        // One bit for each key, gathered in `seen`.
        enum Seen {
            kName = 1,
            kTag = 2,
            kActive = 4,
            kPosition = 8,
            kRotation = 16,
            kComponents = 32,
            kChildren = 64
        };
        unsigned seen = 0;
        // After "name" and "tag", `seen` is 3; a second "name" finds 3 & 1 set and fails.
        const auto first = [&seen](Seen key) {
            if (seen & key) return false;  // a duplicate key
            seen |= key;
            return true;
        };
        do {
            // Nested objects and components reuse `key_`, so it must not be relied on once a value
            // has been read.
            if (!json_.Text(key_) || !json_.Take(':')) return false;
            Json value;
            if (key_ == "name") {
                if (!first(kName) || !json_.Value(value, depth + 1) || !value.is_string())
                    return false;
                out.name = std::move(value.get_ref<std::string&>());
                if (out.name.empty() || !IsObjectName(out.name)) return false;
            } else if (key_ == "tag") {
                if (!first(kTag) || !json_.Value(value, depth + 1) || !value.is_string())
                    return false;
                out.tag = std::move(value.get_ref<std::string&>());
            } else if (key_ == "active") {
                if (!first(kActive) || !json_.Value(value, depth + 1) || !value.is_boolean())
                    return false;
                out.active = value.get<bool>();
            } else if (key_ == "position") {
                if (!first(kPosition) || !Vec3Of(out.position, depth + 1)) return false;
            } else if (key_ == "rotation") {
                if (!first(kRotation) || !Vec3Of(out.rotation, depth + 1)) return false;
            } else if (key_ == "components") {
                if (!first(kComponents) || !Components(out, depth + 1)) return false;
            } else if (key_ == "children") {
                if (!first(kChildren) || !Objects(out.children, depth + 1)) return false;
            } else {
                return false;
            }
        } while (json_.Take(','));
        return json_.Take('}') && (seen & kName);
    }

    // [x, y, z], each a number a float holds.
    bool Vec3Of(Vec3& out, size_t depth) {
        // Takes exactly three numbers: a shorter list fails at the missing comma, a longer one at
        // the closing bracket.
        if (!json_.MayOpen(depth) || !json_.Take('[')) return false;
        float xyz[3];
        for (int i = 0; i < 3; ++i) {
            Json number;
            if ((i > 0 && !json_.Take(',')) || !json_.Value(number, depth + 1) ||
                ReadFloat(number, xyz[i]))
                return false;
        }
        if (!json_.Take(']')) return false;
        // Written only now, so a refused list leaves `out` unchanged.
        out = {xyz[0], xyz[1], xyz[2]};
        return true;
    }

    bool Components(ObjectSpec& out, size_t depth) {
        if (!json_.MayOpen(depth) || !json_.Take('[')) return false;
        if (json_.Take(']')) return true;
        do {
            // Added to the object only once it is read, so the duplicate check in Component
            // compares it with the earlier ones alone.
            ComponentSpec plan;
            if (!Component(out, plan, depth + 1)) return false;
            out.components.push_back(std::move(plan));
        } while (json_.Take(','));
        return json_.Take(']');
    }

    // Its "type" and a behaviour's "enabled" are the loader's; every other member is a
    // field, read now as a document when the file is small, or checked now and read when
    // built.
    bool Component(const ObjectSpec& object, ComponentSpec& out, size_t depth) {
        // Next looks at the brace without taking it, so `start` points at the brace itself.
        if (!json_.MayOpen(depth) || !json_.Next('{')) return false;
        const char* start = json_.At();
        bool typed = false, switched = false;
        Json enabled;
        const bool read = keepFields_ ? ReadMembers(out, typed, switched, enabled, depth)
                                      : CheckMembers(typed, switched, enabled, depth);
        if (!read || !typed) return false;
        // The reader has already moved past spaces that follow the brace. For {"type":"X"} and one
        // space, 13 characters come down to a length of 12.
        const char* end = json_.At();
        while (end[-1] != '}') --end;  // the spaces after it
        out.at = static_cast<size_t>(start - text_.data());
        out.length = static_cast<size_t>(end - start);
        // Looked up after all members are read, since "type" need not come first.
        const TypeInfo* type = TypeRegistry::Find(typeName_);
        // Refuses unknown names, types that are not components and those with no way to create
        // them.
        if (!type || !type->isComponent || !type->create) return false;
        for (const ComponentSpec& before : object.components)
            if (before.type == type) return false;
        out.type = type;
        // What "enabled" means depends on the type, so its value was held back until here. For a
        // Behaviour it is the switch and must be a boolean; for other components it is an ordinary
        // field and joins the kept ones.
        if (switched && type->IsA(Behaviour::StaticType())) {
            if (!enabled.is_boolean()) return false;
            out.enabled = enabled.get<bool>();
        } else if (switched && keepFields_) {
            out.fields["enabled"] = std::move(enabled);
        }
        return true;
    }

    // A component's members, its fields read into its document as they come (the
    // document's keys tell a duplicate).
    bool ReadMembers(ComponentSpec& out, bool& typed, bool& switched, Json& enabled, size_t depth) {
        if (!json_.Take('{')) return false;
        // Makes the document an empty object first, as get_ref needs it to hold one already.
        out.fields = Json::value_t::object;
        Json::object_t& fields = out.fields.get_ref<Json::object_t&>();
        // An empty component passes here, but Component then refuses it for having no type.
        if (json_.Take('}')) return true;
        do {
            if (!json_.Text(key_) || !json_.Take(':')) return false;
            if (key_ == "type") {
                if (typed || !json_.Next('"') || !json_.Text(typeName_)) return false;
                typed = true;
            } else if (key_ == "enabled") {
                if (switched || !json_.Value(enabled, depth + 1)) return false;
                switched = true;
            } else {
                // try_emplace with a hint does not say whether it inserted, so the size tells: if
                // it does not grow, the key was there already. The hint at the end saves the
                // search when keys come in sorted order.
                const size_t before = fields.size();
                Json& value = fields.try_emplace(fields.end(), std::move(key_))->second;
                if (fields.size() == before || !json_.Value(value, depth + 1)) return false;
            }
        } while (json_.Take(','));
        return json_.Take('}');
    }

    // The same, the fields only checked.
    bool CheckMembers(bool& typed, bool& switched, Json& enabled, size_t depth) {
        // `took` tells Members whether the callback has read the value itself; for fields it is
        // set back to false and the value is left to Members.
        return json_.Members(depth, [&](const std::string& key, bool& took) {
            took = true;
            if (key == "type") {
                typed = true;
                return json_.Next('"') && json_.Text(typeName_);
            }
            if (key == "enabled") {
                switched = true;
                return json_.Value(enabled, depth + 1);
            }
            took = false;
            return true;
        });
    }

    std::string_view text_;
    SoundJsonReader json_;
    // A small file's fields are read once, with it; a large one's would not all fit in
    // the caches, so each is read as its component is built and let go after it.
    static constexpr size_t kKeptFieldsBytes = size_t{1} << 20;
    bool keepFields_;
    std::string typeName_;  // the type being read, one buffer for all
    std::string key_;       // the key being read, one buffer for all
    // Objects at all levels, counted as Object is entered.
    size_t count_ = 0;
};

}  // namespace

// Each call uses a reader of its own. On false `kind` is untouched, but `out` may hold what was
// read before the failure.
bool ReadSoundBlueprint(std::string_view text, FileKind& kind, Blueprint& out) {
    return BlueprintReader(text).File(kind, out);
}

}  // namespace mobtown
