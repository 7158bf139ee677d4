/*
 * Builds one run of the game, boots its first scene and takes the run down again. Launch reads the
 * ad set-up, makes the services, lends them to a new engine as raw pointers, opens the save store
 * and loads scene 0. Whether a run exists is judged by the engine pointer alone, so everything
 * hinges on when that is set and reset. Quit and Crash share Stop and differ in what happens to
 * the store.
 */
#include "app/runner/application.h"

#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/device/clock.h"
#include "platform/device/prefs_store.h"
#include "platform/services/run_services.h"

namespace mobtown {

Application::Application(ApplicationSettings settings) : settings_(std::move(settings)) {}

Application::~Application() {
    if (running()) Quit();
}

bool Application::Launch(std::string& error, const std::function<void()>& beforeBoot) {
    // Ends the earlier run first, so its store is flushed and closed before Open is called again
    // below.
    if (running()) Quit();
    // A game root without an ad network set-up gets the network's defaults.
    AdsConfig adsConfig;
    const std::string adsFile = settings_.root + "/config/ads.json";
    std::error_code ec;
    // exists() follows links, so a dangling link would look the same as no file; this check puts
    // it in the log.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(adsFile, ec)) &&
        !std::filesystem::exists(adsFile, ec))
        run_.log.Error(adsFile + " links to " +
                       std::filesystem::read_symlink(adsFile, ec).string() +
                       ", which is missing: the ad network's defaults are used");
    if (std::filesystem::exists(adsFile, ec)) {
        std::optional<AdsConfig> loaded = LoadAdsConfig(adsFile, error);
        if (!loaded) {
            error = "the ad network configuration cannot be used:\n" + error;
            // No engine exists yet, so running() stays false and there is nothing to tear down.
            return false;
        }
        adsConfig = *loaded;
    }
    remoteConfig_ = std::make_unique<RemoteConfigClient>(
        run_.mainThread, RemoteConfigSettings{
                             .root = settings_.root,
                             .source = settings_.remoteConfig,
                             .clock = [this] { return run_.clock.Now().ToString(); },
                         });
    ads_ = std::make_unique<AdNetwork>(run_.mainThread, adsConfig, settings_.seed);
    consent_ = std::make_unique<ConsentService>(run_.mainThread);
    if (settings_.offline) {
        remoteConfig_->SetOffline(true);
        ads_->SetOffline(true);
        consent_->SetOffline(true);
    }

    // A new engine holds fresh game state and no live controllers, so each launch begins
    // as a new process would.
    engine_ = std::make_unique<Engine>(EngineSettings{settings_.root, &run_});
    engine_->AddService(ads_.get());
    engine_->AddService(&webOpenerReaper_);
    engine_->AddService(remoteConfig_.get());
    ads_->SetAppHooks(
        {[this] { engine_->SetBackground(true); }, [this] { engine_->SetBackground(false); }});
    engine_->runServices() = {remoteConfig_.get(), ads_.get(), consent_.get()};
    run_.prefs.Open(settings_.dataDir);
    // A phone may end a game in the background without warning: save on the way out.
    engine_->pauseListeners.push_back([this](bool paused) {
        if (paused) run_.prefs.Save();
    });
    if (beforeBoot) beforeBoot();
    if (engine_->LoadSceneNow(0)) return true;

    // Copied before Crash() destroys the engine that holds the message.
    error = engine_->fatalError();
    // With no message from the engine, the build list is read again to tell an unreadable list
    // from one without a boot scene.
    if (error.empty()) {
        std::vector<BuildEntry> entries;
        if (!ReadBuildList(settings_.root, entries, error))
            error = "cannot start: " + error;
        else
            error = "cannot start: scenes/build.json lists no boot scene";
    }
    Crash();
    return false;
}

void Application::Stop() {
    // Objects first: their last messages may still reach the services.
    engine_.reset();
    consent_.reset();
    ads_.reset();
    remoteConfig_.reset();
}

void Application::Quit() {
    if (!running()) return;
    // Before Close, so that what objects save while being destroyed can still be flushed.
    Stop();
    run_.prefs.Close();
}

void Application::Crash() {
    if (!running()) return;
    // Dropped ahead of Stop, whose teardown may still run object code.
    run_.prefs.Discard();
    engine_->Abandon();
    Stop();
}

}  // namespace mobtown
