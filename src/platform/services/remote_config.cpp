/*
 * Gets a set of boolean switches, a JSON object, from a file or over HTTP and answers lookups from
 * it. A successful fetch only parks its values; Activate makes them the active set, and GetBool
 * falls back from there to the defaults. File sources are read inside Fetch, HTTP ones on a worker
 * thread, and both report through tasks posted to the main thread queue. State belongs to the game
 * thread and has no lock, while the FetchJob shared with the worker carries a mutex.
 * EnforceDeadline fails an overdue HTTP fetch without waiting for its worker.
 */
#include "platform/services/remote_config.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/scene/scene_file.h"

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
    // Reached only by a value that no case names, such as an integer cast to the enum.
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

bool IsRemoteAddress(std::string_view source) {
    return source.find("://") != std::string_view::npos;
}

namespace {

using Switches = std::map<std::string, bool>;

// `values` counts only when `ok` is true, `error` only when it is false.
struct FetchOutcome {
    bool ok = false;
    Switches values;
    std::string error;
};

FetchOutcome Failed(std::string error) {
    return {false, {}, std::move(error)};
}

// A document is usable only when it is an object whose every value is a boolean; the
// runner's values replace the source's own before that check. The strict reader turns
// what the JSON library would throw on (a number beyond the double range) into an error.
FetchOutcome ParseSwitches(const std::string& text, const std::string& source,
                           const Switches& overrides) {
    nlohmann::json document;
    std::vector<std::string> errors;
    // front() needs at least one entry, so this relies on a failing ParseJson having added a
    // message.
    if (!ParseJson(text, source, document, errors)) return Failed(errors.front());
    if (!document.is_object()) return Failed(source + ": the configuration is not a JSON object");
    // An override can add a key the source lacks or repair one: {"a": 1} with a=true becomes {"a":
    // true} and passes. The object check has to come first, because indexing a null document by
    // key would turn it into an object.
    for (const auto& [key, value] : overrides) document[key] = value;
    FetchOutcome outcome{true, {}, {}};
    for (const auto& [key, value] : document.items()) {
        // One bad value refuses the whole document, so a fetch never yields part of a source. An
        // empty object passes and yields an empty set.
        if (!value.is_boolean())
            return Failed(Printable(source + ": value of \"" + key + "\" is not a boolean"));
        outcome.values[key] = value.get<bool>();
    }
    return outcome;
}

FetchOutcome ReadFileSource(const std::string& root, const std::string& source,
                            std::size_t maxBytes, const Switches& overrides) {
    std::filesystem::path path(source);
    if (path.is_relative()) path = std::filesystem::path(root) / path;
    std::error_code ec;
    // The error_code overload keeps a failing lookup from throwing; `ec` is not read, so a lookup
    // error can also end as "no such file".
    if (!std::filesystem::exists(path, ec)) return Failed(source + ": no such file");
    std::string text;
    std::vector<std::string> errors;
    if (!ReadTextFile(path.string(), source, text, errors, maxBytes)) return Failed(errors.front());
    return ParseSwitches(text, source, overrides);
}

// Month first, in UTC: 5 March 2024, 14:07:09 gives "03/05/2024 14:07:09", 19 characters and a
// terminator in the 32 available.
std::string UtcNowText() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &parts);
    return text;
}

using SteadyClock = std::chrono::steady_clock;

}  // namespace

// One HTTP fetch in flight, shared by the game thread and the worker.
struct RemoteConfigClient::FetchJob {
    // Set on the game thread before the worker starts.
    std::string source;
    // A copy, so SetSourceValue during the fetch neither races with the worker nor changes this
    // fetch.
    Switches overrides;
    HttpGetLimits limits;
    HostResolver resolve;

    // Guards `abandoned` and `http`; the worker also holds it while posting its result.
    std::mutex mutex;
    bool abandoned = false;
    HttpGet* http = nullptr;  // the request in progress, so Abandon can cut it

    // False when it was abandoned before.
    bool Abandon() {
        // The lock is held across Cut, so a RunHttp that has its answer waits to clear `http`
        // until Cut is done with the request. The flag is never set back, so only one caller gets
        // true.
        std::lock_guard lock(mutex);
        if (abandoned) return false;
        abandoned = true;
        if (http) http->Cut();
        return true;
    }

    FetchOutcome Run() {
        // An exception must not end the game from this thread: it is a failed fetch.
        try {
            return Prefixed(RunHttp());
        } catch (const std::exception& e) {
            return Prefixed(Failed(std::string("the fetch failed: ") + e.what()));
        }
    }

    FetchOutcome RunHttp() {
        std::string error;
        std::optional<HttpSource> address = ParseHttpSource(source, error);
        if (!address) return Failed(error);
        HttpGet get(std::move(*address), limits, resolve);
        {
            // Registering under the lock leaves no gap: an earlier Abandon is seen here, and a
            // later one finds `http` to cut. A cut that lands before get.Run() still counts, since
            // a Run after Cut fails.
            std::lock_guard lock(mutex);
            if (abandoned) return Failed("abandoned");
            http = &get;
        }
        const HttpAnswer answer = get.Run();
        {
            // `get` is destroyed when this function returns, so the pointer is withdrawn first; an
            // Abandon after this just sets the flag.
            std::lock_guard lock(mutex);
            http = nullptr;
        }
        if (answer.status == 0) return Failed(answer.error);
        if (answer.status != 200) return Failed("HTTP status " + std::to_string(answer.status));
        return ParseSwitches(answer.body, source, overrides);
    }

    // Rounds up to whole seconds: a limit of 2.5 s reads "3 s".
    std::string SecondsText() const {
        return std::to_string(static_cast<int>(std::ceil(
                   std::chrono::duration<double>(limits.deadline - limits.started).count()))) +
               " s";
    }

    FetchOutcome Prefixed(FetchOutcome outcome) const {
        // rfind with position 0 looks only at the start of the text. Errors from ParseSwitches may
        // already begin with the source and stay as they are, while "HTTP status 404" gets the
        // source put in front.
        if (!outcome.ok && outcome.error.rfind(source, 0) != 0)
            outcome.error = source + ": " + outcome.error;
        return outcome;
    }
};

// Held by the client through a shared_ptr; posted tasks and the worker keep weak_ptrs, so queued
// work does not prolong its life. Everything in it is read and written without a lock and must
// stay on the game thread.
struct RemoteConfigClient::State {
    explicit State(MainThreadQueue& queue) : mainThread(queue) {}
    MainThreadQueue& mainThread;
    RemoteConfigSettings settings;
    Switches overrides;
    bool offline = false;
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    bool analyticsEnabled = false;
    Switches defaults;
    // Optional rather than a plain map, so that a fetched empty set still differs from nothing
    // fetched.
    std::optional<Switches> fetched;  // fetched and not yet activated
    Switches active;
    RemoteConfigInfo info;
    bool fetching = false;           // from Fetch until its completion has run
    std::shared_ptr<FetchJob> http;  // the HTTP fetch in flight, if any
    std::function<void(const RemoteConfigFetchResult&)> fetchDone;

    void Finish(const FetchOutcome& outcome) {
        // Cleared before the completion runs, or a Fetch made from it would be refused as already
        // in progress. Dropping `http` makes a second task for the same job fail its identity
        // check.
        fetching = false;
        http.reset();
        RemoteConfigFetchResult result;
        if (outcome.ok) {
            // Replaces an earlier result that was not activated. A failure leaves `fetched`,
            // `active` and the last fetch time untouched.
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
        // A moved-from std::function is in an unspecified state, so it is emptied explicitly.
        fetchDone = nullptr;
        if (done) done(result);
    }
};

namespace {

// Runs `callback` on the game thread unless the client is gone by then.
template <class State, class F>
void PostIfAlive(const std::shared_ptr<State>& state, F callback) {
    // `alive` also keeps State in existence until the callback returns, even if the callback
    // destroys the client. If the client is already gone, the caller's completion is dropped
    // without a call.
    state->mainThread.Post([weak = std::weak_ptr<State>(state), callback = std::move(callback)] {
        if (std::shared_ptr<State> alive = weak.lock()) callback(*alive);
    });
}

}  // namespace

RemoteConfigClient::RemoteConfigClient(MainThreadQueue& mainThread, RemoteConfigSettings settings)
    : state_(std::make_shared<State>(mainThread)) {
    state_->settings = std::move(settings);
}

RemoteConfigClient::~RemoteConfigClient() {
    // Cutting the request first keeps the join short. The join is required: the worker uses the
    // queue by reference, and destroying a joinable std::thread terminates the program.
    if (state_->http) state_->http->Abandon();
    if (http_.joinable()) http_.join();
}

void RemoteConfigClient::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // The status is read when the task runs, so a SetDependencyStatus made in between is what gets
    // reported.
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
    // Replaces the whole set when the task runs; until then GetBool still answers from the old
    // defaults.
    PostIfAlive(state_, [defaults = std::move(defaults), done = std::move(done)](State& state) {
        state.defaults = defaults;
        if (done) done();
    });
}

void RemoteConfigClient::Fetch(std::function<void(const RemoteConfigFetchResult&)> done) {
    State& state = *state_;
    // The refusal goes to the new caller alone; `fetchDone` of the running fetch is left in place.
    if (state.fetching) {
        PostIfAlive(state_, [done = std::move(done)](State&) {
            RemoteConfigFetchResult refused;
            refused.isCompleted = false;
            refused.error = "a fetch is already in progress";
            if (done) done(refused);
        });
        return;
    }
    state.fetching = true;
    state.fetchDone = std::move(done);
    const RemoteConfigSettings& settings = state.settings;
    // Tested before the kind of source, so being offline fails file sources too. A fetch already
    // under way is not affected.
    if (state.offline) {
        PostIfAlive(state_, [](State& alive) { alive.Finish(Failed("network unavailable")); });
        return;
    }
    if (!IsRemoteAddress(settings.source)) {
        // A file is read at once; its completion still arrives like the network's.
        FetchOutcome outcome =
            ReadFileSource(settings.root, settings.source, settings.maxBytes, state.overrides);
        PostIfAlive(state_,
                    [outcome = std::move(outcome)](State& alive) { alive.Finish(outcome); });
        return;
    }
    auto job = std::make_shared<FetchJob>();
    job->source = settings.source;
    job->overrides = state.overrides;
    job->resolve = settings.resolve;
    HttpGetLimits& limits = job->limits;
    limits.connectTimeoutSeconds = settings.connectTimeoutSeconds;
    limits.readTimeoutSeconds = settings.readTimeoutSeconds;
    limits.maxHeadBytes = settings.maxHeadBytes;
    limits.maxBodyBytes = settings.maxBytes;
    // The clock starts before the worker does, so joining the previous worker and starting the
    // thread count against the deadline.
    limits.started = SteadyClock::now();
    limits.deadline = limits.started + std::chrono::duration_cast<SteadyClock::duration>(
                                           std::chrono::duration<double>(settings.deadlineSeconds));
    state.http = job;
    // The worker of the fetch before has posted its result already.
    if (http_.joinable()) http_.join();
    // The queue outlives the worker: the client joins it before it goes.
    http_ = std::thread([job, weak = std::weak_ptr<State>(state_), &queue = state.mainThread] {
        FetchOutcome outcome = job->Run();
        // Check and post share one lock, so Abandon cannot slip between them: once it has returned
        // true, the worker posts nothing.
        std::lock_guard lock(job->mutex);
        if (job->abandoned) return;
        queue.Post([weak, job, outcome = std::move(outcome)] {
            std::shared_ptr<State> alive = weak.lock();
            if (alive && alive->http == job) alive->Finish(outcome);
        });
    });
}

void RemoteConfigClient::EnforceDeadline() {
    std::shared_ptr<FetchJob> job = state_->http;
    // Abandon comes last because it has an effect: it must run only for a job past its deadline.
    // Its false on repeated calls keeps the failure from being posted twice.
    if (!job || SteadyClock::now() <= job->limits.deadline || !job->Abandon()) return;
    // The worker may have posted its answer just before Abandon. That task then runs first and
    // resets `http`, so this one finds another job or none and does nothing.
    PostIfAlive(state_, [job](State& alive) {
        if (alive.http == job)
            alive.Finish(Failed(job->source + ": no complete answer within " + job->SecondsText()));
    });
}

RemoteConfigInfo RemoteConfigClient::Info() const {
    return state_->info;
}

void RemoteConfigClient::Activate(std::function<void(bool changed)> done) {
    PostIfAlive(state_, [done = std::move(done)](State& state) {
        bool changed = false;
        if (state.fetched) {
            // Compared before the move empties the fetched map. The new set replaces the old one
            // without merging: {a, b} followed by {a} drops b, which then falls back to its
            // default.
            changed = *state.fetched != state.active;
            state.active = std::move(*state.fetched);
            // Moving the map out leaves the optional engaged; without the reset a second Activate
            // would install the moved-from map.
            state.fetched.reset();
        }
        if (done) done(changed);
    });
}

std::map<std::string, bool> RemoteConfigClient::ActiveValues() const {
    return state_->active;
}

bool RemoteConfigClient::GetBool(const std::string& key) const {
    // A key present here wins even when it is false, so an active false beats a default true. A
    // key in neither map is false.
    if (auto it = state_->active.find(key); it != state_->active.end()) return it->second;
    if (auto it = state_->defaults.find(key); it != state_->defaults.end()) return it->second;
    return false;
}

void RemoteConfigClient::SetSource(std::string source) {
    // Takes effect with the next Fetch, as a running HTTP fetch holds its own copy.
    state_->settings.source = std::move(source);
}

void RemoteConfigClient::SetSourceValue(const std::string& key, bool value) {
    // Stays in force for later fetches; the active value changes only after a fetch and an
    // Activate.
    state_->overrides[key] = value;
}

void RemoteConfigClient::SetOffline(bool offline) {
    state_->offline = offline;
}

void RemoteConfigClient::SetDependencyStatus(DependencyStatus status) {
    state_->dependencyStatus = status;
}

}  // namespace mobtown
