#include "platform/device/prefs_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "platform/core/log.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, PrefsValue, std::less<>>;
using Json = nlohmann::json;

// On disk every value is a one-entry object naming its type, so a float 1.0 stays a float:
//     {"TotalCash": {"int": 3000}, "Music": {"float": 0.5}, "Name": {"text": "Vito"}}
// JSON has no NaN or infinities, so those floats are written as these texts.
constexpr const char* kNaN = "NaN";
constexpr const char* kInfinity = "Infinity";
constexpr const char* kMinusInfinity = "-Infinity";

}  // namespace

struct detail::PrefsFiles {
    fs::path dir;  // empty while the store lives in memory only
    Values values;
    bool dirty = false;
    // True while prefs.json is a damaged file: it must never become the backup, and it is
    // kept aside as the restored store replaces it.
    bool mainDamaged = false;
};

namespace {

using Store = detail::PrefsFiles;

fs::path MainFile(const fs::path& dir) {
    return dir / "prefs.json";
}
fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}
std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}
std::string ErrnoText() {
    return std::error_code(errno, std::generic_category()).message();
}

bool SameValue(const PrefsValue& a, const PrefsValue& b) {
    // Bitwise for floats: -0.0 differs from 0.0, and a NaN rewritten is no change.
    const float* fa = std::get_if<float>(&a);
    const float* fb = std::get_if<float>(&b);
    if (fa && fb) return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(*fb);
    return a == b;
}

// ---- reading ----

std::string ParseInt(const Json& value, PrefsValue& out) {
    if (value.is_number_unsigned()) {
        std::uint64_t n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return "int value out of 32-bit range";
        out = static_cast<std::int32_t>(n);
        return "";
    }
    if (value.is_number_integer()) {
        std::int64_t n = value.get<std::int64_t>();
        if (n < std::numeric_limits<std::int32_t>::min() ||
            n > std::numeric_limits<std::int32_t>::max())
            return "int value out of 32-bit range";
        out = static_cast<std::int32_t>(n);
        return "";
    }
    return "int value is not a whole number";
}

std::string ParseFloat(const Json& value, PrefsValue& out) {
    if (value.is_number()) {
        double d = value.get<double>();
        if (std::fabs(d) > FLT_MAX) return "float value out of 32-bit range";
        out = static_cast<float>(d);
        return "";
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text == kNaN)
            out = std::numeric_limits<float>::quiet_NaN();
        else if (text == kInfinity)
            out = std::numeric_limits<float>::infinity();
        else if (text == kMinusInfinity)
            out = -std::numeric_limits<float>::infinity();
        else
            return "float value is not a number";
        return "";
    }
    return "float value is not a number";
}

std::string ParseEntry(const Json& entry, PrefsValue& out) {
    if (!entry.is_object() || entry.size() != 1)
        return "expected {\"int\": N}, {\"float\": X} or {\"text\": S}";
    const std::string& type = entry.begin().key();
    const Json& value = entry.begin().value();
    if (type == "int") return ParseInt(value, out);
    if (type == "float") return ParseFloat(value, out);
    if (type == "text") {
        if (!value.is_string()) return "text value is not a string";
        out = value.get<std::string>();
        return "";
    }
    return "unknown value type \"" + type + "\"";
}

// Returns the problem with the file's contents, or an empty text when they are sound.
// The strict reader refuses what nlohmann would take silently (a key given twice) or
// throw on (a number beyond the double range).
std::string ParseValues(const std::string& text, Values& out) {
    Json doc;
    std::vector<std::string> errors;
    if (!ParseJson(text, "prefs.json", doc, errors)) {
        std::string problem;
        for (const std::string& error : errors) problem += (problem.empty() ? "" : "; ") + error;
        return problem;
    }
    if (!doc.is_object()) return "the file is not a JSON object of keys";
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        PrefsValue value;
        if (std::string problem = ParseEntry(it.value(), value); !problem.empty())
            return Printable("key \"" + it.key() + "\": " + problem);
        out[it.key()] = std::move(value);
    }
    return "";
}

struct FileLoad {
    enum Outcome { kMissing, kLoaded, kDamaged } outcome = kMissing;
    Values values;
    std::string problem;
};

FileLoad LoadFile(const fs::path& path) {
    FileLoad result;
    // Without blocking, so a pipe in the file's place cannot hold the start up; only a
    // regular file is read, so a device cannot feed it without end.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return result;
        result.outcome = FileLoad::kDamaged;
        result.problem = "cannot open: " + ErrnoText();
        return result;
    }
    const auto damaged = [&](std::string problem) {
        ::close(fd);
        result.outcome = FileLoad::kDamaged;
        result.problem = std::move(problem);
        return result;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return damaged("cannot read: " + ErrnoText());
    if (!S_ISREG(info.st_mode)) return damaged("not a regular file");
    if (info.st_size > static_cast<off_t>(kMaxPrefsFileBytes))
        return damaged("larger than " + SizeText(kMaxPrefsFileBytes) + ", the most it may hold");
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        // A file that grows while it is read is held to the same bound.
        if (text.size() > kMaxPrefsFileBytes)
            return damaged("larger than " + SizeText(kMaxPrefsFileBytes) + ", the most it may hold");
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.outcome = FileLoad::kDamaged;
            result.problem = "cannot read: " + ErrnoText();
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.problem = ParseValues(text, result.values);
    result.outcome = result.problem.empty() ? FileLoad::kLoaded : FileLoad::kDamaged;
    return result;
}

// Keeps a damaged file under the first free name of `file`.corrupt, .corrupt1, ... so an
// earlier damaged file is never overwritten. A second name (a hard link) leaves the file
// where it is, so the store's file is never missing; a folder, which cannot be linked,
// is renamed. Returns the name it is kept under, or empty with `error` set; `full` tells
// that every name is taken.
constexpr int kMostKeptAside = 1000;
fs::path KeepAside(const fs::path& file, std::string& error, bool& full) {
    std::error_code ec;
    const bool folder = fs::is_directory(fs::symlink_status(file, ec));
    full = false;
    for (int n = 0; n < kMostKeptAside; ++n) {
        fs::path target = WithSuffix(file, n == 0 ? ".corrupt" : ".corrupt" + std::to_string(n));
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        if (folder ? ::rename(file.c_str(), target.c_str()) == 0
                   : ::link(file.c_str(), target.c_str()) == 0)
            return target;
        if (errno == EEXIST) continue;
        error = ErrnoText();
        return {};
    }
    full = true;
    error = std::to_string(kMostKeptAside) + " damaged files are kept already";
    return {};
}

std::string DamagedText(const fs::path& file, const std::string& problem) {
    return "Saved prefs file " + Quoted(file) + " is damaged (" + problem + ")";
}

// What the store starts from when prefs.json is missing or damaged. Nothing is moved or
// rewritten here: a kill at any moment of a start leaves the files as they were.
Store LoadStore(const fs::path& dir, Log& log) {
    Store store;
    store.dir = dir;
    fs::path main = MainFile(dir);
    fs::path backup = WithSuffix(main, ".bak");
    FileLoad loaded = LoadFile(main);
    if (loaded.outcome == FileLoad::kLoaded) {
        store.values = std::move(loaded.values);
        return store;
    }
    FileLoad fromBackup = LoadFile(backup);
    if (loaded.outcome == FileLoad::kMissing && fromBackup.outcome == FileLoad::kMissing)
        return store;  // a first run
    if (loaded.outcome == FileLoad::kDamaged) {
        log.Error(Printable(DamagedText(main, loaded.problem)));
        store.mainDamaged = true;
    }
    // What the store starts from is not what prefs.json holds, so it is written at once.
    store.dirty = true;
    if (fromBackup.outcome == FileLoad::kLoaded) {
        store.values = std::move(fromBackup.values);
        log.Info(
            "Saved prefs restored from backup " + Quoted(backup) +
            (loaded.outcome == FileLoad::kMissing ? " (" + Quoted(main) + " was missing)" : ""));
        return store;
    }
    if (fromBackup.outcome == FileLoad::kDamaged) {
        // The next flush replaces the backup, so the damaged one is kept first.
        std::string error;
        bool full = false;
        fs::path aside = KeepAside(backup, error, full);
        log.Error(Printable(DamagedText(backup, fromBackup.problem) +
                            (aside.empty() ? "; could not keep it aside: " + error
                                           : "; kept as " + Quoted(aside))));
    }
    log.Info("Saved prefs start empty: no readable backup " + Quoted(backup));
    return store;
}

// ---- writing ----

Json EntryJson(const PrefsValue& value) {
    if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) return {{"int", *i}};
    if (const float* f = std::get_if<float>(&value)) {
        if (std::isnan(*f)) return {{"float", kNaN}};
        if (std::isinf(*f)) return {{"float", *f > 0 ? kInfinity : kMinusInfinity}};
        // float to double is exact and the double is printed to round-trip.
        return {{"float", static_cast<double>(*f)}};
    }
    return {{"text", std::get<std::string>(value)}};
}

std::string DumpValues(const Values& values) {
    Json doc = Json::object();
    for (const auto& [key, value] : values) doc[key] = EntryJson(value);
    // Texts are arbitrary bytes; invalid UTF-8 is written as U+FFFD rather than failing.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Writes `bytes` to `path` and forces them to the device. Returns the problem, or empty.
// The file is made new: whatever was left under the name (a link to elsewhere included)
// is removed first, never written through.
std::string WriteSynced(const fs::path& path, const std::string& bytes) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return "cannot remove the old " + Quoted(path) + ": " + ErrnoText();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + Quoted(path) + ": " + ErrnoText();
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::string problem = "cannot write " + Quoted(path) + ": " + ErrnoText();
            ::close(fd);
            return problem;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        std::string problem = "cannot sync " + Quoted(path) + ": " + ErrnoText();
        ::close(fd);
        return problem;
    }
    if (::close(fd) != 0) return "cannot close " + Quoted(path) + ": " + ErrnoText();
    return "";
}

std::string SyncDir(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return "cannot open folder " + Quoted(dir) + ": " + ErrnoText();
    std::string problem;
    if (::fsync(fd) != 0) problem = "cannot sync folder " + Quoted(dir) + ": " + ErrnoText();
    ::close(fd);
    return problem;
}

// Makes prefs.json.bak the current prefs.json. A second name for the same file is
// renamed onto the backup, so prefs.json itself is never missing or partial.
void KeepBackup(const fs::path& main, Log& log) {
    fs::path backup = WithSuffix(main, ".bak");
    fs::path staged = WithSuffix(main, ".bak.tmp");
    ::unlink(staged.c_str());
    if (::link(main.c_str(), staged.c_str()) != 0) {
        if (errno != ENOENT)
            log.Error("Could not keep saved prefs backup " + Quoted(backup) + ": " + ErrnoText());
        return;
    }
    if (::rename(staged.c_str(), backup.c_str()) != 0) {
        log.Error("Could not keep saved prefs backup " + Quoted(backup) + ": " + ErrnoText());
        ::unlink(staged.c_str());
    }
}

bool Flush(Store& store, Log& log) {
    if (store.dir.empty() || !store.dirty) return true;
    fs::path main = MainFile(store.dir);
    const std::string bytes = DumpValues(store.values);
    if (bytes.size() > kMaxPrefsFileBytes) {
        log.Error("Could not save prefs to " + Quoted(main) + ": the store needs " +
                  std::to_string(bytes.size()) + " bytes, more than the " +
                  SizeText(kMaxPrefsFileBytes) + " a prefs file may hold");
        return false;
    }
    // The new file is whole on the device before anything else moves: until it replaces
    // prefs.json, a kill leaves the previous files as they were.
    fs::path temp = WithSuffix(main, ".tmp");
    std::string problem = WriteSynced(temp, bytes);
    if (problem.empty() && store.mainDamaged) {
        // The damaged file must not become the backup: the backup is what restored this
        // store. It is kept aside under a second name and then replaced.
        std::string error;
        bool full = false;
        fs::path aside = KeepAside(main, error, full);
        if (!aside.empty())
            log.Info("Damaged saved prefs file kept as " + Quoted(aside));
        else if (full)  // saving matters more than one more damaged copy
            log.Error("Damaged saved prefs file " + Quoted(main) + " is not kept: " + error);
        else
            problem = "the damaged file there cannot be kept aside: " + error;
    } else if (problem.empty()) {
        KeepBackup(main, log);
    }
    if (problem.empty() && ::rename(temp.c_str(), main.c_str()) != 0)
        problem = "cannot replace " + Quoted(main) + ": " + ErrnoText();
    if (!problem.empty()) {
        ::unlink(temp.c_str());
        log.Error("Could not save prefs to " + Quoted(main) + ": " + problem);
        return false;
    }
    store.mainDamaged = false;
    // Without this the rename itself may not survive a power cut.
    problem = SyncDir(store.dir);
    if (!problem.empty()) {
        log.Error("Could not save prefs to " + Quoted(main) + ": " + problem);
        return false;
    }
    store.dirty = false;
    return true;
}

void Set(Store& store, std::string_view key, PrefsValue value) {
    auto it = store.values.find(key);
    if (it == store.values.end()) {
        store.values.emplace(std::string(key), std::move(value));
    } else {
        if (SameValue(it->second, value)) return;
        it->second = std::move(value);
    }
    store.dirty = true;
}

template <class T>
const T* Stored(const Store& store, std::string_view key) {
    const Values& values = store.values;
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

PrefsStore::PrefsStore(Log& log) : log_(log), files_(std::make_unique<Store>()) {}
PrefsStore::~PrefsStore() = default;

void PrefsStore::Open(const std::string& dataDir) {
    Flush(*files_, log_);
    *files_ = LoadStore(dataDir, log_);
    // A restored store goes to the device before the game changes anything.
    Flush(*files_, log_);
}

bool PrefsStore::Close() {
    bool saved = Flush(*files_, log_);
    *files_ = Store{};
    return saved;
}

void PrefsStore::Discard() {
    *files_ = Store{};
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t absent) const {
    const std::int32_t* value = Stored<std::int32_t>(*files_, key);
    return value ? *value : absent;
}

float PrefsStore::GetFloat(std::string_view key, float absent) const {
    const float* value = Stored<float>(*files_, key);
    return value ? *value : absent;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view absent) const {
    const std::string* value = Stored<std::string>(*files_, key);
    return value ? *value : std::string(absent);
}

bool PrefsStore::HasKey(std::string_view key) const {
    return files_->values.contains(key);
}

std::optional<PrefsValue> PrefsStore::Find(std::string_view key) const {
    const Values& values = files_->values;
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

std::vector<std::pair<std::string, PrefsValue>> PrefsStore::Entries() const {
    const Values& values = files_->values;
    return {values.begin(), values.end()};
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
    Set(*files_, key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    Set(*files_, key, value);
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Set(*files_, key, std::string(value));
}

bool PrefsStore::Save() {
    return Flush(*files_, log_);
}

}  // namespace mobtown
