/*
 * Turns scene and template files into one flat list of error lines. Each file goes the same way:
 * the parser reports its own errors and shows the file's components to a LookCheck, an engine
 * builds the blueprint to bring out field and reference errors, and the look faults are added
 * last. Named files get only these checks; without names, the build list and resources/ supply the
 * files and the city check follows.
 */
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
    // A file with parse errors that still gave a blueprint is built too, so one run shows both
    // kinds of error.
    if (!parsed.blueprint) return;
    std::vector<std::string> built = engine.Build(*parsed.blueprint, nullptr, /*activate=*/false);
    errors.insert(errors.end(), built.begin(), built.end());
}

// Template paths under resources/ ("Prefabs/Environment"), sorted.
std::vector<std::string> TemplatePaths(const std::string& root, std::vector<std::string>& errors) {
    std::vector<std::string> paths;
    const fs::path resources = fs::path(root) / "resources";
    std::error_code ec;
    // A root without resources/ simply has no templates; that is no error.
    if (!fs::exists(resources, ec)) return paths;
    // The error_code forms keep an unreadable folder from throwing: the loop ends, the error is
    // reported below, and the paths found so far are still checked.
    for (fs::recursive_directory_iterator it(resources, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        // "resources/Prefabs/Environment.json" becomes "Prefabs/Environment", with forward slashes
        // on every platform.
        fs::path relative = it->path().lexically_relative(resources);
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    if (ec) errors.push_back("resources/: cannot list: " + ec.message());
    // Directory order is unspecified; sorting keeps the report in the same order from run to run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A look at a file's components that keeps the faults of their looks.
ComponentLook LooksOf(LookCheck& check) {
    // Holds `check` by reference, so the LookCheck has to outlive the parse that calls this.
    return [&check](const std::string& path, const std::string& type,
                    const std::function<Json()>& members) { check.Component(path, type, members); };
}

void CheckNamedFile(Engine& engine, const std::string& root, const std::string& path,
                    std::vector<std::string>& errors) {
    std::string text;
    std::vector<std::string> readErrors;
    if (!ReadTextFile(path, path, text, readErrors)) {
        errors.insert(errors.end(), readErrors.begin(), readErrors.end());
        return;
    }
    LookCheck looks(root, path);
    Check(engine, ParseSceneOrTemplateText(std::move(text), path, LooksOf(looks)), errors);
    errors.insert(errors.end(), looks.faults.begin(), looks.faults.end());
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
            // Counts a file that could not be read as well.
            ++checked;
        }
        return errors;
    }
    std::vector<BuildEntry> scenes;
    std::string listError;
    // A failed build list is one error among the others; the templates are still checked.
    if (!ReadBuildList(root, scenes, listError)) errors.push_back(listError);
    for (const BuildEntry& scene : scenes) {
        LookCheck looks(root, "scenes/" + scene.file);
        Check(engine, ParseSceneFile(root, scene.file, scene.name, LooksOf(looks)), errors);
        errors.insert(errors.end(), looks.faults.begin(), looks.faults.end());
        ++checked;
    }
    for (const std::string& path : TemplatePaths(root, errors)) {
        LookCheck looks(root, "resources/" + path + ".json");
        Check(engine, ParseTemplateFile(root, path, LooksOf(looks)), errors);
        errors.insert(errors.end(), looks.faults.begin(), looks.faults.end());
        ++checked;
    }
    // The map is checked once its files are good.
    if (errors.empty()) errors = CheckCity(root).faults;
    return errors;
}

}  // namespace mobtown
