#include "app/tools/validate.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/tools/validate_city.h"
#include "app/tools/validate_looks.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;

// The field and reference errors of a parsed file, found by building it unattached.
void Check(Engine& engine, const ParseResult& parsed, std::vector<std::string>& errors) {
    errors.insert(errors.end(), parsed.errors.begin(), parsed.errors.end());
    if (!parsed.blueprint) return;
    std::vector<std::string> built = engine.Build(*parsed.blueprint, nullptr, /*activate=*/false);
    errors.insert(errors.end(), built.begin(), built.end());
}

// Template paths under resources/ ("Prefabs/Environment"), sorted.
std::vector<std::string> TemplatePaths(const std::string& root, std::vector<std::string>& errors) {
    std::vector<std::string> paths;
    const fs::path resources = fs::path(root) / "resources";
    std::error_code ec;
    if (!fs::exists(resources, ec)) return paths;
    for (fs::recursive_directory_iterator it(resources, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        fs::path relative = it->path().lexically_relative(resources);
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    if (ec) errors.push_back("resources/: cannot list: " + ec.message());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A look at a file's document that keeps the faults of its looks.
DocumentLook LooksOf(const std::string& root, const std::string& shownName,
                     std::vector<std::string>& faults) {
    return [&root, shownName, &faults](const Json& doc) { faults = CheckLooks(root, shownName, doc); };
}

void CheckNamedFile(Engine& engine, const std::string& root, const std::string& path,
                    std::vector<std::string>& errors) {
    std::string text;
    Json doc;
    std::vector<std::string> parseErrors;
    if (!ReadTextFile(path, path, text, parseErrors) || !ParseJson(text, path, doc, parseErrors)) {
        errors.insert(errors.end(), parseErrors.begin(), parseErrors.end());
        return;
    }
    const FileKind kind =
        doc.is_object() && doc.contains("template") ? FileKind::Template : FileKind::Scene;
    std::vector<std::string> faults = CheckLooks(root, path, doc);
    Check(engine, ParseDocument(doc, path, kind), errors);
    errors.insert(errors.end(), faults.begin(), faults.end());
}

}  // namespace

std::vector<std::string> ValidateFiles(const std::string& root,
                                       const std::vector<std::string>& files, size_t& checked) {
    std::vector<std::string> errors;
    // Components are built by an engine; this one loads no scene of its own.
    Engine engine{EngineSettings{root}};
    checked = 0;
    if (!files.empty()) {
        for (const std::string& file : files) {
            CheckNamedFile(engine, root, file, errors);
            ++checked;
        }
        return errors;
    }
    std::vector<BuildEntry> scenes;
    std::string listError;
    if (!ReadBuildList(root, scenes, listError)) errors.push_back(listError);
    std::vector<std::string> looks;
    for (const BuildEntry& scene : scenes) {
        looks.clear();
        Check(engine,
              ParseSceneFile(root, scene.file, scene.name,
                             LooksOf(root, "scenes/" + scene.file, looks)),
              errors);
        errors.insert(errors.end(), looks.begin(), looks.end());
        ++checked;
    }
    for (const std::string& path : TemplatePaths(root, errors)) {
        looks.clear();
        Check(engine,
              ParseTemplateFile(root, path, LooksOf(root, "resources/" + path + ".json", looks)),
              errors);
        errors.insert(errors.end(), looks.begin(), looks.end());
        ++checked;
    }
    // The map is checked once its files are good.
    if (errors.empty()) errors = CheckCity(root).faults;
    return errors;
}

}  // namespace mobtown
