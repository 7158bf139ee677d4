/*
 * Judges from the file system as it stands whether a path may take a recording, and changes
 * nothing there. The store's names in the data folder are refused even before such a file exists.
 * An existing path must be a writable regular file that is not a store file under another name; a
 * new one needs a writable folder.
 */
#include "app/record/record_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace mobtown {
namespace {

namespace fs = std::filesystem;

// The save store's files all begin with this name.
constexpr std::string_view kStoreFile = "prefs.json";

bool IsStoreName(const fs::path& path) {
    // A prefix test: "prefs.json.tmp" matches, "my-prefs.json" does not.
    return path.filename().string().rfind(kStoreFile, 0) == 0;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // Compares the folders themselves, so a relative and an absolute spelling match; an error
    // counts as different.
    return fs::equivalent(a, b, ec);
}

// True when `info` is one of the store's files under another name (a hard link).
bool IsStoreFile(const struct stat& info, const fs::path& dataDir) {
    std::error_code ec;
    for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsStoreName(it->path())) continue;
        struct stat store {};
        if (::lstat(it->path().c_str(), &store) == 0 && store.st_dev == info.st_dev &&
            store.st_ino == info.st_ino)
            return true;
    }
    return false;
}

}  // namespace

std::string RecordPathProblem(const std::string& path, const std::string& dataDir) {
    if (path.empty()) return "no file named";
    const fs::path file(path);
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const std::string ownFile = "it is one of the data folder's own files";
    if (IsStoreName(file) && SameFolder(folder, dataDir)) return ownFile;
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and the link test below could never
    // succeed.
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) return "it is a link: name the file itself";
        if (!S_ISREG(info.st_mode)) return "it is not a regular file";
        if (IsStoreFile(info, dataDir)) return ownFile;
        if (::access(path.c_str(), W_OK) != 0) return std::strerror(errno);
        return "";
    }
    if (errno != ENOENT) return std::strerror(errno);
    if (::access(folder.c_str(), W_OK) != 0)
        return "the folder " + folder.string() + ": " + std::strerror(errno);
    return "";
}

}  // namespace mobtown
