#pragma once
// Client of the remote configuration service: the switches the operators flip on the
// server reach the game through it. The source is a JSON object of key -> boolean, read
// from a file on the game thread or over plain HTTP (http_get.h) on the client's one
// worker thread; every completion is handed to the game thread through its run's
// MainThreadQueue, so the game never waits on the network. A fetch has an overall
// deadline, the name lookup included, and size limits on the answer's head and body, so
// no server (and no resolver) can hold it or fill the memory.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/main_thread.h"
#include "platform/services/http_get.h"

namespace mobtown {

// The most a configuration document may hold, from a file or a server.
inline constexpr std::size_t kMaxRemoteConfigBytes = std::size_t{256} << 10;

// True when `source` names an address rather than a file (it holds "://").
bool IsRemoteAddress(std::string_view source);

// Outcome of the dependency check, as the platform's service layer reports it.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);

// Status of the last fetch: Pending until one has finished.
enum class LastFetchStatus { Success, Failure, Pending };
std::string_view LastFetchStatusName(LastFetchStatus status);

struct RemoteConfigFetchResult {
    // False when the request was refused because an earlier fetch is still running.
    bool isCompleted = true;
    LastFetchStatus status = LastFetchStatus::Pending;
    std::string error;  // why the fetch failed; empty on success
};

struct RemoteConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    std::string fetchTime;  // the clock's text at the last successful fetch
    std::string lastFetchError;
};

struct RemoteConfigSettings {
    // Where relative file sources are found (the game's root directory).
    std::string root = ".";
    // A file path (relative to `root` unless absolute) or "http://host[:port][/path]".
    std::string source = "config/remote_config.json";
    double connectTimeoutSeconds = 3;
    double readTimeoutSeconds = 3;
    // However the server trickles its answer, a fetch fails once this has passed.
    double deadlineSeconds = 10;
    std::size_t maxBytes = kMaxRemoteConfigBytes;
    std::size_t maxHeadBytes = kMaxHttpHeadBytes;
    // How host names are looked up; a lookup still running at the deadline is left to
    // itself.
    HostResolver resolve = SystemResolve;
    // Text of the device's date and time, read on the game thread when a fetch succeeds;
    // the application passes its clock. Unset: the machine's UTC time.
    std::function<std::string()> clock;
};

class RemoteConfigClient : public Service {
  public:
    // Completions run where `mainThread` is drained: the game thread of its run.
    explicit RemoteConfigClient(MainThreadQueue& mainThread, RemoteConfigSettings settings = {});
    // A fetch still running is abandoned (its result is never delivered) and the worker
    // thread joined, which never waits for a name lookup in progress.
    ~RemoteConfigClient() override;
    RemoteConfigClient(const RemoteConfigClient&) = delete;
    RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

    // ---- what the game calls (completions run on the game thread) ----
    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done);
    void SetAnalyticsCollectionEnabled(bool enabled);
    bool analyticsCollectionEnabled() const;
    // Values GetBool falls back to for keys the activated configuration lacks.
    void SetDefaults(std::map<std::string, bool> defaults, std::function<void()> done);
    // Every fetch goes to the source; nothing is cached.
    void Fetch(std::function<void(const RemoteConfigFetchResult&)> done);
    RemoteConfigInfo Info() const;
    // Makes the last fetched values current; reports whether any value changed.
    void Activate(std::function<void(bool changed)> done);
    // The activated value, else the default, else false.
    bool GetBool(const std::string& key) const;
    // The activated values, as the last fetch brought them (a recording of the run names
    // them so that a replay finds the same source).
    std::map<std::string, bool> ActiveValues() const;

    // ---- what the application and the runner set ----
    void SetSource(std::string source);
    // The source serves `value` under `key`, whatever it holds there itself.
    void SetSourceValue(const std::string& key, bool value);
    // No network: every fetch fails.
    void SetOffline(bool offline);
    // What the dependency check reports (Available unless the device lacks services).
    void SetDependencyStatus(DependencyStatus status);

    // A fetch past its deadline is cut off and fails. The engine calls it every frame
    // (Tick) and the scenario runner while it waits for a fetch.
    void EnforceDeadline();
    void Tick(double) override { EnforceDeadline(); }

  private:
    struct State;
    struct FetchJob;
    std::shared_ptr<State> state_;
    std::thread http_;  // the worker of the latest HTTP fetch
};

}  // namespace mobtown
