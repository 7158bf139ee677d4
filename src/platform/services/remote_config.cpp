#include "platform/services/remote_config.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/core/main_thread.h"

namespace mobtown {

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

std::string_view LastFetchStatusName(LastFetchStatus status) {
    switch (status) {
        case LastFetchStatus::Success:
            return "Success";
        case LastFetchStatus::Failure:
            return "Failure";
        case LastFetchStatus::Pending:
            return "Pending";
    }
    return "Pending";
}

namespace {

using Switches = std::map<std::string, bool>;

struct FetchOutcome {
    bool ok = false;
    Switches values;
    std::string error;
};

FetchOutcome Failed(std::string error) {
    return {false, {}, std::move(error)};
}

struct HttpSource {
    std::string host;
    int port = 80;
    std::string path = "/";
};

bool IsUrl(std::string_view source) {
    return source.find("://") != std::string_view::npos;
}

std::optional<HttpSource> ParseHttpUrl(std::string_view url, std::string& error) {
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) != scheme) {
        error = "only http:// addresses are supported";
        return std::nullopt;
    }
    std::string_view rest = url.substr(scheme.size());
    HttpSource source;
    const size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
        source.path = std::string(rest.substr(slash));
        rest = rest.substr(0, slash);
    }
    const size_t colon = rest.find(':');
    source.host = std::string(rest.substr(0, colon));
    if (source.host.empty()) {
        error = "no host in the address";
        return std::nullopt;
    }
    if (colon != std::string_view::npos) {
        const std::string_view digits = rest.substr(colon + 1);
        int port = 0;
        const char* last = digits.data() + digits.size();
        const auto [end, failure] = std::from_chars(digits.data(), last, port);
        if (failure != std::errc() || end != last || port < 1 || port > 65535) {
            error = "bad port in the address";
            return std::nullopt;
        }
        source.port = port;
    }
    return source;
}

// A document is usable only when it is an object whose every value is a boolean; the
// runner's values replace the source's own before that check.
FetchOutcome ParseSwitches(const std::string& text, const Switches& overrides) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return Failed(std::string("malformed JSON: ") + e.what());
    }
    if (!document.is_object()) return Failed("the configuration is not a JSON object");
    for (const auto& [key, value] : overrides) document[key] = value;
    FetchOutcome outcome{true, {}, {}};
    for (const auto& [key, value] : document.items()) {
        if (!value.is_boolean()) return Failed("value of \"" + key + "\" is not a boolean");
        outcome.values[key] = value.get<bool>();
    }
    return outcome;
}

std::chrono::microseconds Micros(double seconds) {
    return std::chrono::microseconds(static_cast<std::int64_t>(seconds * 1e6));
}

std::string UtcNowText() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &parts);
    return text;
}

}  // namespace

// One fetch in flight. The worker thread owns it together with the client, so the
// client can be destroyed while the worker still waits on the network.
struct RemoteConfigClient::FetchJob {
    // Copied on the game thread when the fetch starts.
    std::string root;
    std::string source;
    Switches overrides;
    double connectTimeoutSeconds = 0;
    double readTimeoutSeconds = 0;

    std::mutex mutex;
    bool abandoned = false;
    httplib::Client* http = nullptr;  // the request in progress, so Abandon can cut it

    void Abandon() {
        std::lock_guard lock(mutex);
        abandoned = true;
        if (http) http->stop();
    }

    FetchOutcome Run() {
        if (IsUrl(source)) return RunHttp();
        std::filesystem::path path(source);
        if (path.is_relative()) path = std::filesystem::path(root) / path;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return Failed(source + ": no such file");
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) return Failed(source + ": cannot read the file");
        return Prefixed(ParseSwitches(text.str(), overrides));
    }

    FetchOutcome RunHttp() {
        std::string error;
        const std::optional<HttpSource> address = ParseHttpUrl(source, error);
        if (!address) return Failed(source + ": " + error);
        httplib::Client client(address->host, address->port);
        client.set_connection_timeout(Micros(connectTimeoutSeconds));
        client.set_read_timeout(Micros(readTimeoutSeconds));
        {
            std::lock_guard lock(mutex);
            if (abandoned) return Failed("abandoned");
            http = &client;
        }
        httplib::Result result = client.Get(address->path);
        {
            std::lock_guard lock(mutex);
            http = nullptr;
        }
        if (!result) return Failed(source + ": request failed (" + to_string(result.error()) + ")");
        if (result->status != 200)
            return Failed(source + ": HTTP status " + std::to_string(result->status));
        return Prefixed(ParseSwitches(result->body, overrides));
    }

    FetchOutcome Prefixed(FetchOutcome outcome) const {
        if (!outcome.ok) outcome.error = source + ": " + outcome.error;
        return outcome;
    }
};

struct RemoteConfigClient::State {
    RemoteConfigSettings settings;
    Switches overrides;
    bool offline = false;
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    bool analyticsEnabled = false;
    Switches defaults;
    std::optional<Switches> fetched;  // fetched and not yet activated
    Switches active;
    RemoteConfigInfo info;
    std::shared_ptr<FetchJob> job;  // the fetch in flight
    std::function<void(const RemoteConfigFetchResult&)> fetchDone;

    void Finish(const FetchOutcome& outcome) {
        job.reset();
        RemoteConfigFetchResult result;
        if (outcome.ok) {
            fetched = outcome.values;
            info.lastFetchStatus = LastFetchStatus::Success;
            info.fetchTime = settings.clock ? settings.clock() : UtcNowText();
            info.lastFetchError.clear();
        } else {
            info.lastFetchStatus = LastFetchStatus::Failure;
            info.lastFetchError = outcome.error;
        }
        result.status = info.lastFetchStatus;
        result.error = outcome.error;
        // Taken out first: the completion may start the next fetch.
        auto done = std::move(fetchDone);
        fetchDone = nullptr;
        if (done) done(result);
    }
};

namespace {

// Runs `callback` on the game thread unless the client is gone by then.
template <class State, class F>
void PostIfAlive(const std::shared_ptr<State>& state, F callback) {
    MainThreadQueue::Post([weak = std::weak_ptr<State>(state), callback = std::move(callback)] {
        if (std::shared_ptr<State> alive = weak.lock()) callback(*alive);
    });
}

}  // namespace

RemoteConfigClient::RemoteConfigClient(RemoteConfigSettings settings)
    : state_(std::make_shared<State>()) {
    state_->settings = std::move(settings);
}

RemoteConfigClient::~RemoteConfigClient() {
    if (state_->job) state_->job->Abandon();
}

void RemoteConfigClient::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    PostIfAlive(state_, [done = std::move(done)](State& state) {
        if (done) done(state.dependencyStatus);
    });
}

void RemoteConfigClient::SetAnalyticsCollectionEnabled(bool enabled) {
    state_->analyticsEnabled = enabled;
}

bool RemoteConfigClient::analyticsCollectionEnabled() const {
    return state_->analyticsEnabled;
}

void RemoteConfigClient::SetDefaults(std::map<std::string, bool> defaults,
                                     std::function<void()> done) {
    PostIfAlive(state_, [defaults = std::move(defaults), done = std::move(done)](State& state) {
        state.defaults = defaults;
        if (done) done();
    });
}

void RemoteConfigClient::Fetch(std::function<void(const RemoteConfigFetchResult&)> done) {
    State& state = *state_;
    if (state.job) {
        PostIfAlive(state_, [done = std::move(done)](State&) {
            RemoteConfigFetchResult refused;
            refused.isCompleted = false;
            refused.error = "a fetch is already in progress";
            if (done) done(refused);
        });
        return;
    }
    state.fetchDone = std::move(done);
    if (state.offline) {
        state.job = std::make_shared<FetchJob>();  // busy until the failure is delivered
        PostIfAlive(state_, [](State& alive) { alive.Finish(Failed("network unavailable")); });
        return;
    }
    auto job = std::make_shared<FetchJob>();
    job->root = state.settings.root;
    job->source = state.settings.source;
    job->overrides = state.overrides;
    job->connectTimeoutSeconds = state.settings.connectTimeoutSeconds;
    job->readTimeoutSeconds = state.settings.readTimeoutSeconds;
    state.job = job;
    // Detached: the job keeps what the worker needs, and a result that comes back after
    // the client is gone is dropped.
    std::thread([job, weak = std::weak_ptr<State>(state_)] {
        FetchOutcome outcome = job->Run();
        std::lock_guard lock(job->mutex);
        if (job->abandoned) return;
        MainThreadQueue::Post([weak, outcome = std::move(outcome)] {
            if (std::shared_ptr<State> alive = weak.lock()) alive->Finish(outcome);
        });
    }).detach();
}

RemoteConfigInfo RemoteConfigClient::Info() const {
    return state_->info;
}

void RemoteConfigClient::Activate(std::function<void(bool changed)> done) {
    PostIfAlive(state_, [done = std::move(done)](State& state) {
        bool changed = false;
        if (state.fetched) {
            changed = *state.fetched != state.active;
            state.active = std::move(*state.fetched);
            state.fetched.reset();
        }
        if (done) done(changed);
    });
}

bool RemoteConfigClient::GetBool(const std::string& key) const {
    if (auto it = state_->active.find(key); it != state_->active.end()) return it->second;
    if (auto it = state_->defaults.find(key); it != state_->defaults.end()) return it->second;
    return false;
}

void RemoteConfigClient::SetSource(std::string source) {
    state_->settings.source = std::move(source);
}

void RemoteConfigClient::SetSourceValue(const std::string& key, bool value) {
    state_->overrides[key] = value;
}

void RemoteConfigClient::SetOffline(bool offline) {
    state_->offline = offline;
}

void RemoteConfigClient::SetDependencyStatus(DependencyStatus status) {
    state_->dependencyStatus = status;
}

}  // namespace mobtown
