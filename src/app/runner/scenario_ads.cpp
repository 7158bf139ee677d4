// Lines of the ad network and its user, and of the remote configuration source.
#include <chrono>
#include <thread>

#include "ads/call_ads.h"
#include "app/runner/scenario_builtin_lines.h"
#include "app/runner/scenario_session.h"
#include "app/runner/scenario_values.h"
#include "core/game_state.h"
#include "platform/core/live.h"
#include "platform/core/main_thread.h"
#include "platform/services/ad_network.h"
#include "platform/services/consent.h"
#include "platform/services/remote_config.h"
#include "platform/services/run_services.h"

namespace mobtown {

// The ad gate reads the remote configuration on a worker thread that takes wall time,
// while a scripted run steps frames as fast as it can. After each frame in which the gate
// waits for its fetch, the run waits too (in wall time, no game time passing) and hands
// the answer to the game at the end of that frame, so a run replays alike on any machine.
void HoldForRemoteFetch(Engine& engine) {
    using Clock = std::chrono::steady_clock;
    // Longer than the client's own deadline, which the loop enforces.
    constexpr auto kLongestFetch = std::chrono::seconds(30);
    const Ref<CallAds> gate = Live<CallAds>(engine);  // weak: what the drain runs may end it
    const Clock::time_point deadline = Clock::now() + kLongestFetch;
    const auto awaiting = [&gate] {
        const CallAds* live = gate.get();
        return live && live->AwaitingFetch();
    };
    while (awaiting() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (RemoteConfigClient* client = RunServices::remoteConfig()) client->EnforceDeadline();
        engine.mainThread().Drain();
    }
}

// The start-up that `start SCENE` lets finish: the gate's, which ends when the fetch has
// succeeded or failed. A game without the gate starts at once.
bool GateStartUpEnded(Engine& engine) {
    CallAds* gate = Live<CallAds>(engine).get();
    return !gate || gate->StartUpEnded();
}

namespace {

// The running network: the session launches the application before a line that plays.
AdNetwork& Network() {
    return *RunServices::ads();
}

// Applies `change` to the network now and again at every later launch: the network's
// fill, latency and user are the world the game runs in, not the game's state.
Outcome Environment(Session& s, const std::function<void(AdNetwork&)>& change) {
    s.launchSetup().services.push_back([change] {
        if (AdNetwork* network = RunServices::ads()) change(*network);
    });
    change(Network());
    return Outcome::Done();
}

bool Arity(const Words& args, size_t count, const char* what, std::string& error) {
    if (args.size() == count) return true;
    error = std::string("expected ") + what;
    return false;
}

std::optional<bool> OnOff(const Word& word) {
    if (word.text == "on") return true;
    if (word.text == "off") return false;
    return std::nullopt;
}

// remote KEY=VALUE ...: what the configuration source serves under those keys.
bool RemoteLine(const Words& args, Action& action, std::string& error) {
    if (args.empty()) return (error = "expected KEY=true|false ..."), false;
    std::vector<std::pair<std::string, bool>> values;
    for (const Word& word : args) {
        const size_t equals = word.text.find('=');
        const std::string key = word.text.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : word.text.substr(equals + 1);
        if (value != "true" && value != "false")
            return (error = "\"" + word.text + "\" is not KEY=true or KEY=false"), false;
        if (!IsAdSwitch(key))
            return (error = "\"" + key + "\" is not a remote key the game reads"), false;
        values.emplace_back(key, value == "true");
    }
    action = [values](Session& s) {
        s.launchSetup().services.push_back([values] {
            if (RemoteConfigClient* client = RunServices::remoteConfig())
                for (const auto& [key, value] : values) client->SetSourceValue(key, value);
        });
        return Outcome::Done();
    };
    return true;
}

bool NetworkLine(const Words& args, Action& action, std::string& error) {
    if (!Arity(args, 1, "`off`", error)) return false;
    if (args[0].text != "off") return (error = "the network can only be switched off"), false;
    action = [](Session& s) {
        s.launchSetup().services.push_back([] {
            if (RemoteConfigClient* client = RunServices::remoteConfig()) client->SetOffline(true);
            if (AdNetwork* network = RunServices::ads()) network->SetOffline(true);
            if (ConsentService* consent = RunServices::consent()) consent->SetOffline(true);
        });
        return Outcome::Done();
    };
    return true;
}

bool AdsFill(const Words& args, Action& action, std::string& error) {
    if (!Arity(args, 2, "a format and on|off", error)) return false;
    const std::optional<bool> fills = OnOff(args[1]);
    if (!fills) return (error = "expected on or off"), false;
    if (args[0].text == "all") {
        action = [on = *fills](Session& s) {
            return Environment(s, [on](AdNetwork& n) { n.SetFillAll(on); });
        };
        return true;
    }
    const std::optional<AdFormat> format = ParseAdFormat(args[0].text);
    if (!format)
        return (error =
                    "the formats are interstitial, app_open, rewarded, "
                    "rewarded_interstitial, banner and all"),
               false;
    action = [format = *format, on = *fills](Session& s) {
        return Environment(s, [format, on](AdNetwork& n) { n.SetFill(format, on); });
    };
    return true;
}

bool AdsLatency(const Words& args, Action& action, std::string& error) {
    // An hour is longer than any scenario waits for a load.
    const std::optional<double> seconds =
        args.size() == 1 ? ParseNumber(args[0].text) : std::nullopt;
    if (!seconds || *seconds < 0 || *seconds > kMaxAdLatencySeconds)
        return (error = "expected the seconds a load takes, from 0 to 3600"), false;
    action = [seconds = *seconds](Session& s) {
        return Environment(s, [seconds](AdNetwork& n) { n.SetLatency(seconds); });
    };
    return true;
}

bool AdsUser(const Words& args, Action& action, std::string& error) {
    if (!Arity(args, 1, "watch, close or wait", error)) return false;
    const std::optional<AdUserAction> user = ParseAdUserAction(args[0].text);
    if (!user) return (error = "the user can watch, close or wait"), false;
    action = [user = *user](Session& s) {
        return Environment(s, [user](AdNetwork& n) { n.SetUserAction(user); });
    };
    return true;
}

bool OpenAdLine(const Words& args, Action& action, std::string& error) {
    if (!Arity(args, 1, "watch, close or fail", error)) return false;
    bool (AdNetwork::*end)() = nullptr;
    if (args[0].text == "watch") end = &AdNetwork::WatchOpenAd;
    if (args[0].text == "close") end = &AdNetwork::CloseOpenAd;
    if (args[0].text == "fail") end = &AdNetwork::FailOpenAd;
    if (!end) return (error = "the open ad can be watched, closed or failed"), false;
    action = [end](Session&) {
        if ((Network().*end)()) return Outcome::Done();
        return Outcome::Fail("no full-screen ad is open");
    };
    return true;
}

bool ExpectAds(const Words& args, Action& action, std::string& error) {
    if (!Arity(args, 2, "a format and a count", error)) return false;
    const std::optional<AdFormat> format = ParseAdFormat(args[0].text);
    if (!format)
        return (error =
                    "the formats are interstitial, app_open, rewarded, "
                    "rewarded_interstitial and banner"),
               false;
    const std::optional<long long> count = ParseWhole(args[1].text, 0, INT32_MAX);
    if (!count) return (error = "expected a count from 0"), false;
    action = [format = *format, count = *count](Session&) {
        const int shown = Network().ShownCount(format);
        if (shown == count) return Outcome::Done();
        return Outcome::Fail("found " + std::to_string(shown));
    };
    return true;
}

bool ExpectBanner(const Words& args, Action& action, std::string& error) {
    if (!Arity(args, 2, "a slot and shown|hidden|none", error)) return false;
    const std::optional<BannerSlot> slot = ParseBannerSlot(args[0].text);
    if (!slot)
        return (error =
                    "the slots are top-left, top-right, bottom-left, adaptive-top, "
                    "custom-top and smart-top"),
               false;
    const std::string& wanted = args[1].text;
    if (wanted != "shown" && wanted != "hidden" && wanted != "none")
        return (error = "expected shown, hidden or none"), false;
    action = [slot = *slot, wanted](Session&) {
        const std::string_view state = BannerSlotStateName(Network().BannerState(slot));
        if (state == wanted) return Outcome::Done();
        return Outcome::Fail("found " + std::string(state));
    };
    return true;
}

}  // namespace

std::vector<LineHandler> AdLines() {
    const LineRole setUp = LineRole::SetUp, plays = LineRole::Plays, checks = LineRole::Checks;
    return {
        {"remote", setUp, "remote KEY=VALUE ...",
         "values on the remote configuration source (true/false)", RemoteLine},
        {"network", setUp, "network off",
         "no network: the configuration fetch fails and no ad loads", NetworkLine},
        {"ads fill", plays, "ads fill FORMAT on|off", "whether loads of FORMAT fill", AdsFill},
        {"ads latency", plays, "ads latency S", "seconds a load takes", AdsLatency},
        {"ads user", plays, "ads user watch|close|wait",
         "what the user does with each full-screen ad shown from now on", AdsUser},
        {"ad", plays, "ad watch|close|fail",
         "the open full-screen ad is watched, closed early, or fails to "
         "open",
         OpenAdLine},
        {"expect ads", checks, "expect ads FORMAT N",
         "N full-screen ads of FORMAT have been shown since the run began", ExpectAds},
        {"expect banner", checks, "expect banner SLOT shown|hidden|none",
         "the banner of SLOT is on screen, loaded but hidden, or absent", ExpectBanner},
    };
}

}  // namespace mobtown
