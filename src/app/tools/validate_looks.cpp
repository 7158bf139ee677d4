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

bool IsColour(const std::string& tint) {
    if (tint.size() != 7 && tint.size() != 9) return false;
    if (tint[0] != '#') return false;
    return tint.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
}

class LookCheck {
  public:
    LookCheck(const std::string& root, const std::string& shownName)
        : art_(fs::path(root) / "resources" / "art"), file_(shownName) {}

    void Object(const Json& object, const std::string& parent) {
        if (!object.is_object()) return;
        const auto name = object.find("name");
        const std::string path =
            parent + "/" +
            (name != object.end() && name->is_string() ? name->get<std::string>()
                                                       : std::string("?"));
        if (const auto components = object.find("components");
            components != object.end() && components->is_array())
            for (const Json& component : *components) Component(component, path);
        if (const auto children = object.find("children");
            children != object.end() && children->is_array())
            for (const Json& child : *children) Object(child, path);
    }

    std::vector<std::string> faults;

  private:
    void Component(const Json& component, const std::string& path) {
        if (!component.is_object()) return;
        const auto type = component.find("type");
        if (type == component.end() || !type->is_string()) return;
        if (*type == "Look") {
            const auto figure = component.find("figure");
            const bool parts = figure != component.end() && figure->is_boolean() && *figure;
            Names(component, path, "Look", "art",
                  parts ? std::initializer_list<const char*>{"_head", "_torso", "_arm", "_leg"}
                        : std::initializer_list<const char*>{""});
            Names(component, path, "Look", "icon", {""});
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
        } else if (*type == "SpriteRenderer") {
            Names(component, path, "SpriteRenderer", "sprite", {""});
        }
    }

    // Every name in the field (names apart by spaces) is a drawing of the art folder, or
    // for each of `parts` the drawing NAME + part.
    void Names(const Json& component, const std::string& path, const char* type, const char* field,
               std::initializer_list<const char*> parts) {
        const auto value = component.find(field);
        if (value == component.end() || !value->is_string()) return;
        std::istringstream names(value->get<std::string>());
        for (std::string name; names >> name;) {
            const bool plain = name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") ==
                               std::string::npos;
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

    void Fault(const std::string& path, const char* type, const char* field,
               const std::string& message) {
        faults.push_back(file_ + ": " + path + ":" + type + "." + field + ": " + message);
    }

    fs::path art_;
    std::string file_;
};

}  // namespace

std::vector<std::string> CheckLooks(const std::string& root, const std::string& shownName,
                                    const Json& doc) {
    LookCheck check(root, shownName);
    if (!doc.is_object()) return {};
    if (const auto objects = doc.find("objects"); objects != doc.end() && objects->is_array())
        for (const Json& object : *objects) check.Object(object, "");
    if (const auto object = doc.find("object"); object != doc.end()) check.Object(*object, "");
    return check.faults;
}

}  // namespace mobtown
