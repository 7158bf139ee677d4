#pragma once
// The save store: 32-bit ints, 32-bit floats and texts under case-sensitive keys. Values
// live in memory, so a write is visible to every later read at once; a flush writes them
// to <data-dir>/prefs.json, replacing the file atomically and keeping the previous one as
// prefs.json.bak. Each run has its store, reached through its engine:
//     int cash = engine().prefs().GetInt("TotalCash", 0);
// Until Open is called the store is empty and kept in memory only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace mobtown {

// The most a prefs file may hold: a larger file is read as damaged, and a store that
// would need more is not written.
inline constexpr std::size_t kMaxPrefsFileBytes = std::size_t{8} << 20;

// One stored value, with its type.
using PrefsValue = std::variant<std::int32_t, float, std::string>;

class Log;
namespace detail {
struct PrefsFiles;
}

class PrefsStore {
  public:
    // What goes wrong with the files is written to `log`.
    explicit PrefsStore(Log& log);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Starts the run's store on `dataDir`, loading prefs.json. A damaged or missing
    // prefs.json beside a readable prefs.json.bak restores the backup; with neither the
    // store starts empty. A restored store is written at once, and only once it is written
    // does a damaged file go aside as prefs.json.corrupt, so a kill at any moment loses
    // nothing that was flushed. The store open before is flushed.
    void Open(const std::string& dataDir);
    // Flushes, then leaves an empty in-memory store. False when the flush failed.
    bool Close();
    // Drops the store without flushing, as when the process dies.
    void Discard();

    // A read of an absent key, or of a key stored with another type, returns `absent`.
    std::int32_t GetInt(std::string_view key, std::int32_t absent) const;
    float GetFloat(std::string_view key, float absent) const;
    std::string GetString(std::string_view key, std::string_view absent) const;
    // True when a value of any type is stored under `key`.
    bool HasKey(std::string_view key) const;
    // The stored value with its type, for checks that compare as the stored type.
    std::optional<PrefsValue> Find(std::string_view key) const;
    // Every stored key with its value, in key order.
    std::vector<std::pair<std::string, PrefsValue>> Entries() const;

    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Writes prefs.json when a value changed since the last flush. False when writing
    // failed (the error is logged); the changes stay pending for the next flush. An
    // in-memory store has nothing to write and returns true.
    bool Save();

  private:
    Log& log_;
    std::unique_ptr<detail::PrefsFiles> files_;
};

}  // namespace mobtown
