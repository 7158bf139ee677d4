/*
 * Settles on one data folder and proves it usable before anything is stored there. ChooseDataDir
 * only picks a path from the flag and the environment it is handed, without touching the disk;
 * PrepareDataDir then creates the folder and tries a write. ResolveDataDir runs them in that order
 * and reports the first problem as text.
 */
#include "platform/device/data_dir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace mobtown {
namespace {

std::optional<std::string> Variable(const EnvReader& env, const char* name) {
    const char* value = env(name);
    // Treating empty as unset also guarantees that a returned value has a first character, which
    // ChooseDataDir reads with front().
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

}  // namespace

DataDirResult ChooseDataDir(const std::optional<std::string>& flagValue, const EnvReader& env) {
    if (flagValue) {
        // An empty flag is an error and does not fall through to the variables, so a mistyped
        // command cannot land in another folder.
        if (flagValue->empty()) return {"", "--data-dir needs a folder"};
        return {*flagValue, ""};
    }
    if (auto own = Variable(env, "MOBTOWN_DATA_DIR")) return {*own, ""};
    if (auto xdg = Variable(env, "XDG_DATA_HOME"); xdg && xdg->front() == '/')
        return {(std::filesystem::path(*xdg) / "mobtown").string(), ""};
    if (auto home = Variable(env, "HOME"))
        return {(std::filesystem::path(*home) / ".local/share/mobtown").string(), ""};
    return {"", "no data folder: give --data-dir, or set MOBTOWN_DATA_DIR or HOME"};
}

std::string PrepareDataDir(const std::string& path) {
    if (path.empty()) return "the data folder path is empty";
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return "cannot create data folder " + Quoted(path) + ": " + ec.message();
    if (!std::filesystem::is_directory(path, ec))
        return "data folder " + Quoted(path) + " is not a folder";

    // Permission bits do not tell the whole story (read-only mounts, root), so make a file.
    std::string probe = (std::filesystem::path(path) / ".write-check-XXXXXX").string();
    // mkstemp writes the name it picked over the X characters, so it needs a writable buffer
    // ending in a null.
    std::vector<char> name(probe.begin(), probe.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        std::string why = std::error_code(errno, std::generic_category()).message();
        return "cannot write in data folder " + Quoted(path) + ": " + why;
    }
    ::close(fd);
    ::unlink(name.data());
    return "";
}

DataDirResult ResolveDataDir(const std::optional<std::string>& flagValue) {
    DataDirResult chosen =
        ChooseDataDir(flagValue, [](const char* name) { return std::getenv(name); });
    if (!chosen.ok()) return chosen;
    // A folder that fails preparation gives up its path too, so a result holds either a path or an
    // error.
    if (std::string problem = PrepareDataDir(chosen.path); !problem.empty()) return {"", problem};
    return chosen;
}

}  // namespace mobtown
