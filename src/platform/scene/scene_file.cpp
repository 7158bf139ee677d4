/*
 * Turns the text of a scene or template into a `Blueprint`, or into a list of faults with their
 * places. `Parse` tries the quick reader first; if that gives up, `ParseJson` makes a document and
 * `ParseDocument` takes it apart through `Parser`, which moves components out of it. On the quick
 * path the blueprint keeps the text, and `FieldsOf` reads each component's fields from it when
 * asked. A result has a blueprint only when it has no errors, and callers tell success by that.
 * `ParseSceneFile` and `ParseTemplateFile` add the reading from disk and a check that the file
 * holds the name it was asked for.
 */
#include "platform/scene/scene_file.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/core/object.h"
#include "platform/scene/blueprint_reader.h"
#include "platform/scene/json_reader.h"

namespace mobtown {
namespace {

// Line and column of increasing offsets into one text, found in one pass over it.
class Locator {
  public:
    // Keeps a reference, so the text must outlive the locator.
    explicit Locator(const std::string& text) : text_(text) {}
    std::string At(size_t offset) {
        for (; at_ < offset && at_ < text_.size(); ++at_) {
            auto byte = static_cast<unsigned char>(text_[at_]);
            if (byte == '\n') {
                ++line_;
                column_ = 1;
            } else if ((byte & 0xC0) != 0x80) {  // columns count characters, not UTF-8 bytes
                ++column_;
            }
        }
        return "line " + std::to_string(line_) + ", column " + std::to_string(column_);
    }

  private:
    const std::string& text_;
    size_t at_ = 0, line_ = 1, column_ = 1;
};

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The bytes the scan below acts on: strings, brackets, commas and numbers.
bool IsMark(char c) {
    return c == '"' || c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == '-' ||
           (c >= '0' && c <= '9');
}

// What the JSON parser either does not check or cannot place in the text: nesting depth
// (which bounds every later walk over the tree), numbers beyond the double range, and
// duplicate keys (which it would silently drop). Stops after a few reports; returns false
// when nesting is too deep.
bool ScanJson(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
    // The limit is looked at between marks, and closing one object can report many duplicates at
    // once, so `found` may run over it and is cut back after sorting.
    constexpr size_t kMaxReported = 20;
    struct Open {
        bool object;
        bool expectKey;
        size_t firstKey;  // into `keys`: the keys of an object are the tail from here
    };
    struct Key {
        std::string_view name;
        size_t offset;
        bool operator<(const Key& other) const {
            return name != other.name ? name < other.name : offset < other.offset;
        }
    };
    // One entry for each bracket now open; its size is the nesting depth.
    std::vector<Open> open;
    std::vector<Key> keys;
    // A deque because `keys` holds views into these strings, and adding to a deque's end leaves
    // the earlier ones in place.
    std::deque<std::string> decoded;                    // keys written with escapes, spelled out
    std::vector<std::pair<size_t, std::string>> found;  // offset, message
    // An object's keys are checked when it closes, sorted, without a set per object.
    auto close = [&] {
        if (open.back().object) {
            // The keys of inner objects were removed when those closed, so the tail from `first`
            // holds this object's keys alone.
            const size_t first = open.back().firstKey;
            // Equal names are ordered by offset, so the report falls on the repeat and not on the
            // first use.
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(first), keys.end());
            for (size_t k = first + 1; k < keys.size(); ++k)
                if (keys[k - 1].name == keys[k].name)
                    found.emplace_back(keys[k].offset,
                                       "duplicate key \"" + std::string(keys[k].name) + "\"");
            keys.resize(first);
        }
        open.pop_back();
    };
    for (size_t i = 0; i < text.size() && found.size() < kMaxReported;) {
        // Spaces, letters and punctuation within values need no look.
        while (i < text.size() && !IsMark(text[i])) ++i;
        if (i == text.size()) break;
        const char c = text[i];
        if (c == '"') {
            const size_t start = i++;
            bool escaped = false;
            // Jumps from a backslash over the byte it escapes, so an escaped quote does not end
            // the string, and neither does the second of two backslashes.
            for (i = text.find_first_of("\"\\", i); i != std::string::npos && text[i] == '\\';
                 i = text.find_first_of("\"\\", i + 2))
                escaped = true;
            if (i == std::string::npos || i >= text.size())
                break;  // unterminated: the parser says so
            ++i;
            // Values, and strings in lists, are stepped over; only a string where a key is due
            // goes on.
            if (open.empty() || !open.back().object || !open.back().expectKey) continue;
            open.back().expectKey = false;
            // Without the quotes: for "ab" from offset 0, `i` is now 4 and the length 4 - 0 - 2 =
            // 2.
            std::string_view name(text.data() + start + 1, i - start - 2);
            if (escaped) {
                Json spelled = Json::parse(text.substr(start, i - start), nullptr, false);
                if (spelled.is_string()) name = decoded.emplace_back(spelled.get<std::string>());
            }
            keys.push_back({name, start});
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            // Takes any run of number characters, well formed or not. Only a value out of range is
            // reported here; a malformed number is the parser's to report.
            const size_t start = i;
            while (i < text.size() && IsNumberChar(text[i])) ++i;
            double value;
            if (std::from_chars(text.data() + start, text.data() + i, value).ec ==
                std::errc::result_out_of_range)
                found.emplace_back(start, "number out of range");
            continue;
        }
        if (c == '{' || c == '[') {
            // Tested before the push, so exactly `kMaxJsonDepth` levels pass and the next bracket
            // is refused. This return leaves out what is in `found`: the depth is the only fault
            // reported.
            if (open.size() == kMaxJsonDepth) {
                errors.push_back(Printable(file + ": " + LineAndColumn(text, i) +
                                           ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                                           " levels"));
                return false;
            }
            // An object starts out expecting a key, a list never does.
            open.push_back({c == '{', c == '{', keys.size()});
        } else if ((c == '}' || c == ']') && !open.empty()) {
            // Either closing bracket closes the innermost level; a mismatch such as "[}" is left
            // to the parser.
            close();
        } else if (c == ',' && !open.empty() && open.back().object) {
            // Only a comma directly within an object announces a key.
            open.back().expectKey = true;
        }
        ++i;
    }
    // Duplicates are found when an object closes, so an inner or later fault can come first.
    // `Locator` needs the offsets in rising order.
    std::sort(found.begin(), found.end());
    if (found.size() > kMaxReported) found.resize(kMaxReported);
    Locator locator(text);
    for (const auto& [offset, message] : found)
        errors.push_back(Printable(file + ": " + locator.At(offset) + ": " + message));
    return true;
}

// nlohmann's message without its prefix, and the text it last read kept short.
std::string JsonMessage(const std::string& what) {
    constexpr size_t kShownToken = 40;
    // A message without this marker is kept whole.
    size_t from = what.find("syntax error");
    std::string message = from == std::string::npos ? what : what.substr(from);
    const std::string lastRead = "; last read: '";
    size_t token = message.find(lastRead);
    // The extra 1 is for the closing quote: a token of 40 bytes with its quote makes 41 and stays
    // as it is when nothing follows.
    if (token != std::string::npos && message.size() - token - lastRead.size() > kShownToken + 1)
        message = message.substr(0, token + lastRead.size() + kShownToken) + "...'";
    return message;
}

// Fills a blueprint's objects from a document and notes each fault without stopping, so one pass
// reports many. What it fills in after a fault is only good for finding further ones:
// `ParseDocument` drops the blueprint when there is any error. The document is used up, since
// components are moved out of it.
class Parser {
  public:
    // Errors go straight into the caller's list, which must outlive the parser.
    Parser(std::string file, std::vector<std::string>& errors)
        : file_(std::move(file)), errors_(errors) {}

    void Error(const std::string& location, const std::string& message) {
        errors_.push_back(Printable(file_ + ": " + location + ": " + message));
    }

    // `parentPath` is the path of the parent ("" for a root); `fallback` names the object
    // in messages until its name is known (made only for a message: most objects have none).
    template <class Fallback>
    void Object(Json& j, const std::string& parentPath, const Fallback& fallback, ObjectSpec& out,
                size_t& count) {
        // Counted before anything is checked, and for each nested object as well, as `Children`
        // passes the same counter down.
        ++count;
        if (!j.is_object()) return Error(fallback(), "an object must be a JSON object");
        std::string path;
        const auto name = j.find("name");
        if (name == j.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            // Without a usable name the rest is still checked, with the fallback, such as
            // "objects[2]", as the path in its messages.
            path = fallback();
            Error(path, "an object needs a non-empty text \"name\"");
        } else {
            out.name = name->get_ref<const std::string&>();
            path.reserve(parentPath.size() + 1 + out.name.size());
            path.append(parentPath).append("/").append(out.name);
            if (!IsObjectName(out.name))
                Error(path, "an object name may not contain '/', ':' or control characters");
        }
        // Goes through the keys there are instead of asking for the known ones, so a misspelled
        // key is reported rather than ignored. Absent keys leave the defaults of `ObjectSpec`.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            Json& v = it.value();
            if (key == "name") continue;
            if (key == "tag") {
                if (v.is_string())
                    out.tag = v.get_ref<const std::string&>();
                else
                    Error(path, "\"tag\" must be a text");
            } else if (key == "active") {
                if (v.is_boolean())
                    out.active = v.get<bool>();
                else
                    Error(path, "\"active\" must be true or false");
            } else if (key == "position" || key == "rotation") {
                // `ReadVec3` gives a message on failure and null when the vector was read.
                if (const char* error =
                        ReadVec3(v, key == "position" ? out.position : out.rotation))
                    Error(path + "." + key, error);
            } else if (key == "components") {
                Components(v, path, out);
            } else if (key == "children") {
                if (v.is_array())
                    Children(v, path, out.children, count);
                else
                    Error(path, "\"children\" must be a list");
            } else {
                Error(path, "unknown key \"" + key + "\"");
            }
        }
    }

    void Components(Json& list, const std::string& path, ObjectSpec& out) {
        if (!list.is_array()) return Error(path, "\"components\" must be a list");
        out.components.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            Json& c = list[i];
            // Built only when a message needs it, as is `named` below.
            const auto at = [&] { return path + ".components[" + std::to_string(i) + "]"; };
            if (!c.is_object()) {
                Error(at(), "a component must be a JSON object");
                continue;
            }
            const auto typeField = c.find("type");
            if (typeField == c.end() || !typeField->is_string()) {
                Error(at(), "a component needs a text \"type\"");
                continue;
            }
            const std::string& typeName = typeField->get_ref<const std::string&>();
            const auto named = [&] { return path + ":" + typeName; };
            // The registry knows types that are not components too, so being found is not enough.
            const TypeInfo* type = TypeRegistry::Find(typeName);
            if (!type || !type->isComponent) {
                Error(named(), "unknown component type \"" + typeName + "\"");
                continue;
            }
            if (!type->create) {
                Error(named(), "\"" + typeName + "\" cannot be placed on an object");
                continue;
            }
            // Compares with the components accepted so far; one refused for a fault of its own
            // does not count as the first of its type.
            if (std::any_of(out.components.begin(), out.components.end(),
                            [&](const ComponentSpec& before) { return before.type == type; })) {
                Error(named(), "the object already has a " + typeName);
                continue;
            }
            ComponentSpec plan;
            plan.type = type;
            if (type->IsA(Behaviour::StaticType())) {
                // Only a type derived from `Behaviour` has this switch. For any other type
                // "enabled" stays among the fields and is treated like them.
                if (const auto enabled = c.find("enabled"); enabled != c.end()) {
                    if (enabled->is_boolean())
                        plan.enabled = enabled->get<bool>();
                    else
                        Error(named() + ".enabled", "expected true or false");
                    // Taken out so that it is not loaded as a field later on.
                    c.erase(enabled);
                }
            }
            // Anything else is a field, checked when built; the document is not needed
            // afterwards, so the component's members move over whole.
            c.erase(typeField);
            plan.fields = std::move(c);
            out.components.push_back(std::move(plan));
        }
    }

    // `list` is a JSON array; `parentPath` is "" for the roots.
    void Children(Json& list, const std::string& parentPath, std::vector<ObjectSpec>& out,
                  size_t& count) {
        // The siblings named as one before them, known from the names before the objects
        // are read (and their members moved away).
        std::vector<std::pair<std::string_view, size_t>> names;
        // Children that are no objects or have no usable name are left out here; `Object` reports
        // them.
        names.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& child = list[i];
            if (!child.is_object()) continue;
            const auto name = child.find("name");
            if (name != child.end() && name->is_string() &&
                !name->get_ref<const std::string&>().empty())
                names.emplace_back(name->get_ref<const std::string&>(), i);
        }
        // Sorted by name and then by index, so the first of a name is never marked. For A, B, A
        // the order is (A,0), (A,2), (B,1), and only index 2 becomes a twin.
        std::sort(names.begin(), names.end());
        std::vector<bool> twin(list.size(), false);
        for (size_t k = 1; k < names.size(); ++k)
            if (names[k].first == names[k - 1].first) twin[names[k].second] = true;
        // Sized once before the loop, so the reference to `out[i]` stays good while its own
        // children are read.
        out.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const auto fallback = [&] {
                return (parentPath.empty() ? std::string("objects") : parentPath + ".children") +
                       "[" + std::to_string(i) + "]";
            };
            Object(list[i], parentPath, fallback, out[i], count);
            // Reported after the object's own faults, and the twin is still read in full.
            if (twin[i])
                Error(parentPath + "/" + out[i].name,
                      "two siblings are named \"" + out[i].name + "\"");
        }
    }

  private:
    std::string file_;
    std::vector<std::string>& errors_;
};

// Each component of a document as the look sees it, whatever the document's faults.
void LookAtObject(const Json& object, const std::string& parent, const ComponentLook& look) {
    // Anything not of the expected shape is passed over in silence, since the document has not
    // been checked at this point; `ParseDocument` reports the faults afterwards.
    if (!object.is_object()) return;
    const auto name = object.find("name");
    // An object without a text name shows as "?", so its components and children can still be
    // looked at.
    const std::string path =
        parent + "/" +
        (name != object.end() && name->is_string() ? name->get<std::string>() : std::string("?"));
    if (const auto components = object.find("components");
        components != object.end() && components->is_array())
        for (const Json& component : *components)
            if (const auto type = component.is_object() ? component.find("type") : component.end();
                type != component.end() && type->is_string())
                look(path, type->get_ref<const std::string&>(), [&component] { return component; });
    // Recurses once for each level of children, which the depth limit of `ParseJson` keeps
    // bounded.
    if (const auto children = object.find("children");
        children != object.end() && children->is_array())
        for (const Json& child : *children) LookAtObject(child, path, look);
}

// Looks under both "objects" and "object", whatever kind of file it is, because the kind may not
// be settled yet.
void LookAtDocument(const Json& doc, const ComponentLook& look) {
    if (!doc.is_object()) return;
    if (const auto objects = doc.find("objects"); objects != doc.end() && objects->is_array())
        for (const Json& object : *objects) LookAtObject(object, "", look);
    if (const auto object = doc.find("object"); object != doc.end())
        LookAtObject(*object, "", look);
}

// The same for a blueprint read straight from a sound file.
void LookAtPlan(const Blueprint& blueprint, const ObjectSpec& object, const std::string& parent,
                const ComponentLook& look) {
    const std::string path = parent + "/" + object.name;
    for (const ComponentSpec& component : object.components)
        look(path, component.type->name, [&] {
            // A fresh document for each call; the lambda returns by value, so the result outlives
            // `read`. The fields are parsed only if the look asks for them.
            Json read;
            return FieldsOf(blueprint, component, read);
        });
    for (const ObjectSpec& child : object.children) LookAtPlan(blueprint, child, path, look);
}

// `kind` unset: a scene, or a template when the top names one.
ParseResult Parse(std::string text, const std::string& shownName, std::optional<FileKind> kind,
                  const ComponentLook& look) {
    // Most files are sound: the quick reader takes those straight to their blueprint, and
    // leaves every other to the full path, which places each fault.
    auto blueprint = std::make_shared<Blueprint>();
    // The text moves in before reading because the components of a quickly read blueprint are kept
    // as offsets into it.
    blueprint->text = std::move(text);
    FileKind found;
    // A sound file of the wrong kind also goes on to the full path, which words the error.
    if (ReadSoundBlueprint(blueprint->text, found, *blueprint) && (!kind || *kind == found)) {
        blueprint->file = shownName;
        if (look)
            for (const ObjectSpec& root : blueprint->roots) LookAtPlan(*blueprint, root, "", look);
        ParseResult result;
        result.blueprint = std::move(blueprint);
        return result;
    }
    // Takes the text back for the full path and drops whatever the quick reader had half filled.
    text = std::move(blueprint->text);
    blueprint.reset();
    ParseResult result;
    Json doc;
    if (!ParseJson(text, shownName, doc, result.errors)) return result;
    // Must come before `ParseDocument`, which moves the components out of the document.
    if (look) LookAtDocument(doc, look);
    // A document without "template" is read as a scene, so a file with neither key gets the
    // messages for a scene.
    if (!kind)
        kind = doc.is_object() && doc.contains("template") ? FileKind::Template : FileKind::Scene;
    return ParseDocument(doc, shownName, *kind);
}

}  // namespace

const Json& FieldsOf(const Blueprint& blueprint, const ComponentSpec& component, Json& read) {
    // Null means the fields were left in the text. A component that came through `Parser` holds an
    // object, even if an empty one, so it never gets past this line. The result refers either to
    // the blueprint or to `read`, and in the second case lasts only until `read` is used again.
    if (!component.fields.is_null()) return component.fields;
    // Read and checked once already, as a part of a sound file.
    const std::string_view text(blueprint.text.data() + component.at, component.length);
    ReadSoundJson(text, kMaxJsonDepth, read);
    // Takes away what `Components` also takes away, so both paths give the same fields. Erasing a
    // key that is not there does nothing.
    read.erase("type");
    if (component.type->IsA(Behaviour::StaticType())) read.erase("enabled");
    return read;
}

// Walks from the start of the text on each call; for many offsets one `Locator` does it in a
// single pass.
std::string LineAndColumn(const std::string& text, size_t offset) {
    return Locator(text).At(offset);
}

// Uses the largest unit that divides evenly, so nothing is rounded: 1048576 gives "1 MiB", 1572864
// gives "1536 KiB" and 1536 gives "1536 bytes".
std::string SizeText(size_t bytes) {
    if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool ReadTextFile(const std::string& path, const std::string& shownName, std::string& text,
                  std::vector<std::string>& errors, size_t maxBytes) {
    // The overloads taking an error code report failure through it instead of throwing.
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    const std::uintmax_t size = regular ? std::filesystem::file_size(path, ec) : 0;
    if (!regular || ec) {
        errors.push_back(Printable(shownName + ": file: cannot be read"));
        return false;
    }
    // Checked before the buffer is made, so an oversized file costs no memory.
    if (size > maxBytes) {
        errors.push_back(Printable(shownName + ": file: larger than " + SizeText(maxBytes)));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    text.assign(size, '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Cuts the buffer to what was really read, should the file have become shorter since its size
    // was taken.
    text.resize(static_cast<size_t>(in.gcount()));
    // A short read sets the end-of-file flag as well and is accepted; a file that could not be
    // opened has the fail flag alone and is refused.
    if (!in && !in.eof()) {
        errors.push_back(Printable(shownName + ": file: cannot be read"));
        return false;
    }
    return true;
}

bool ParseJson(const std::string& text, const std::string& shownName, Json& out,
               std::vector<std::string>& errors) {
    // The JSON reader stops at a NUL byte as at the end of the text, so whatever follows
    // one would pass unread.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        errors.push_back(shownName + ": " + LineAndColumn(text, nul) +
                         ": a NUL byte: this is not a text file");
        return false;
    }
    // Most files are sound: the quick reader takes those on, and leaves every other to
    // the full reader and the scan, which place each fault in the text.
    if (ReadSoundJson(text, kMaxJsonDepth, out)) return true;
    // The quick reader may have left part of a document behind.
    out = nullptr;
    std::vector<std::string> found;
    // Text nested too deep never reaches the full parser, and no document is made of it.
    if (!ScanJson(text, shownName, found)) {
        errors.insert(errors.end(), found.begin(), found.end());
        return false;
    }
    bool parsed = true;
    try {
        out = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // nlohmann reports the byte it stopped at, one past the offending character.
        size_t at = e.byte > 0 ? e.byte - 1 : 0;
        // A syntax error is reported alone: the scan's findings are not added on this way out.
        errors.push_back(Printable(shownName + ": " + LineAndColumn(text, at) +
                                   ": bad JSON: " + JsonMessage(e.what())));
        return false;
    } catch (const Json::exception& e) {
        // A number out of range, which the scan has placed already.
        parsed = false;
        // When the scan has already placed something, the parser's message without a place would
        // only repeat it.
        if (found.empty())
            errors.push_back(Printable(shownName + ": file: bad JSON: " + JsonMessage(e.what())));
    }
    errors.insert(errors.end(), found.begin(), found.end());
    // Duplicate keys parse without complaint, so the scan's findings must fail the call too.
    return parsed && found.empty();
}

ParseResult ParseText(std::string text, const std::string& shownName, FileKind kind,
                      const ComponentLook& look) {
    return Parse(std::move(text), shownName, kind, look);
}

ParseResult ParseSceneOrTemplateText(std::string text, const std::string& shownName,
                                     const ComponentLook& look) {
    return Parse(std::move(text), shownName, std::nullopt, look);
}

// The document is altered on the way: afterwards its components have been moved out, so it should
// not be read again.
ParseResult ParseDocument(Json& doc, const std::string& shownName, FileKind kind) {
    ParseResult result;
    auto blueprint = std::make_shared<Blueprint>();
    blueprint->file = shownName;
    Parser parser(shownName, result.errors);
    const bool scene = kind == FileKind::Scene;
    const std::string nameKey = scene ? "scene" : "template";
    const std::string objectsKey = scene ? "objects" : "object";
    if (!doc.is_object()) {
        parser.Error("top",
                     scene ? "a scene file must be {\"scene\": NAME, \"objects\": [...]}"
                           : "a template file must be {\"template\": PATH, \"object\": {...}}");
        return result;
    }
    // Goes through every key at the top, so unknown ones are reported. A "template" key in a scene
    // counts as unknown, and so does "scene" in a template.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        Json& value = it.value();
        if (key == nameKey) {
            if (value.is_string() && !value.get<std::string>().empty())
                blueprint->name = value.get<std::string>();
            else
                parser.Error("top", "\"" + nameKey + "\" must be a non-empty text");
        } else if (key == objectsKey && scene) {
            if (value.is_array())
                parser.Children(value, "", blueprint->roots, blueprint->objectCount);
            else
                parser.Error("top", "\"objects\" must be a list");
        } else if (key == objectsKey) {
            // A template has exactly one root, built in place and named "object" in messages until
            // its name is known.
            blueprint->roots.resize(1);
            parser.Object(
                value, "", [] { return std::string("object"); }, blueprint->roots[0],
                blueprint->objectCount);
        } else {
            parser.Error("top", "unknown key \"" + key + "\"");
        }
    }
    // Kept apart from the loop, which sees only keys that exist: a key with a bad value gets that
    // message and not this one.
    if (!doc.contains(nameKey)) parser.Error("top", "missing \"" + nameKey + "\"");
    if (!doc.contains(objectsKey)) parser.Error("top", "missing \"" + objectsKey + "\"");
    // The only place where a document's blueprint is handed out, so a result never holds both a
    // blueprint and errors.
    if (result.errors.empty()) result.blueprint = std::move(blueprint);
    return result;
}

ParseResult ParseFile(const std::string& path, const std::string& shownName, FileKind kind,
                      const ComponentLook& look) {
    ParseResult result;
    std::string text;
    if (!ReadTextFile(path, shownName, text, result.errors)) return result;
    return ParseText(std::move(text), shownName, kind, look);
}

// `name` is the build list's name for the scene, and the file must agree with it exactly.
ParseResult ParseSceneFile(const std::string& root, const std::string& file,
                           const std::string& name, const ComponentLook& look) {
    const std::string shown = "scenes/" + file;
    ParseResult result = ParseFile(root + "/" + shown, shown, FileKind::Scene, look);
    if (result.blueprint && result.blueprint->name != name) {
        result.errors.push_back(Printable(shown + ": top: the file holds scene \"" +
                                          result.blueprint->name +
                                          "\", the build list names it \"" + name + "\""));
        // Dropped so that callers, which test the blueprint, see a failure; the error added above
        // is what they then report.
        result.blueprint.reset();
    }
    return result;
}

ParseResult ParseTemplateFile(const std::string& root, const std::string& path,
                              const ComponentLook& look) {
    // The path "ui/menu" becomes "resources/ui/menu.json".
    const std::string shown = "resources/" + path + ".json";
    // Refused before the disk is touched.
    if (!IsContainedPath(path)) {
        ParseResult refused;
        refused.errors.push_back(Printable(shown + ": file: the path leaves resources/"));
        return refused;
    }
    ParseResult result = ParseFile(root + "/" + shown, shown, FileKind::Template, look);
    // A template's own name is its path without folder and ending, so a file moved or copied
    // elsewhere is refused until its name is changed as well.
    if (result.blueprint && result.blueprint->name != path) {
        result.errors.push_back(Printable(shown + ": top: the file holds template \"" +
                                          result.blueprint->name + "\", it was loaded as \"" +
                                          path + "\""));
        result.blueprint.reset();
    }
    return result;
}

// '/' and ':' are kept out because paths use them to set off children and components, as in
// "/A/B:Type". Bytes past ASCII pass, thanks to the unsigned cast. An empty name passes too;
// `Object` refuses that itself.
bool IsObjectName(const std::string& name) {
    for (char c : name)
        if (c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// Judges the spelling alone, part by part, without asking the file system. "a/b.json" passes.
// "../a" fails on its first part, and "/a", "a//b", "a/" and the empty text fail because one part
// is empty.
bool IsContainedPath(const std::string& relative) {
    size_t start = 0;
    while (true) {
        size_t slash = relative.find('/', start);
        std::string part =
            relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        // No slash left means the part just checked was the last.
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

}  // namespace mobtown
