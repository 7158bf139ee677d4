#pragma once
// One application run: the engine on a game root, the save store opened on the data
// folder, the run's service clients (remote configuration, ad network, consent), class-
// level state fresh, and the boot scene (build index 0) loaded, as when the player
// launches the game. A run ends by quitting (the store is flushed) or by a crash (the
// store is dropped unflushed, as when the process dies).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/device/web.h"
#include "platform/services/ad_network.h"
#include "platform/services/consent.h"
#include "platform/services/remote_config.h"

namespace mobtown {

struct ApplicationSettings {
    std::string root = MOBTOWN_ROOT;  // scenes/, resources/ and config/
    std::string dataDir;              // a prepared folder (see data_dir.h)
    // The remote configuration source: a file (relative to `root` unless absolute) or an
    // http:// address.
    std::string remoteConfig = "config/remote_config.json";
    bool offline = false;    // no network: fetches, ad loads and consent updates fail
    std::uint64_t seed = 0;  // the ad network's draws
};

class Application {
  public:
    explicit Application(ApplicationSettings settings);
    // A run still going quits normally.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Launches a run. `beforeBoot` runs once the engine, the services and the store are
    // up and before the boot scene loads (values a previous run left in the store, for
    // instance). False with the reason when the run cannot start; it is then over.
    bool Launch(std::string& error, const std::function<void()>& beforeBoot = {});
    // The player quits: every object goes, then the store is flushed.
    void Quit();
    // The process dies: nothing more reaches the data folder.
    void Crash();

    bool running() const { return engine_ != nullptr; }
    Engine& engine() { return *engine_; }
    // The run's log and device, kept from launch to launch.
    RunState& run() { return run_; }
    AdNetwork& ads() { return *ads_; }
    RemoteConfigClient& remoteConfig() { return *remoteConfig_; }
    ConsentService& consent() { return *consent_; }
    // Changes reach the next launch.
    ApplicationSettings& settings() { return settings_; }

  private:
    void Stop();

    ApplicationSettings settings_;
    RunState run_;
    std::unique_ptr<RemoteConfigClient> remoteConfig_;
    std::unique_ptr<AdNetwork> ads_;
    std::unique_ptr<ConsentService> consent_;
    WebOpenerReaper webOpenerReaper_;  // before the engine that ticks it
    std::unique_ptr<Engine> engine_;
};

}  // namespace mobtown
