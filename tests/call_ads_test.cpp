// The ad gate: its start-up against the remote configuration (log lines and the switches
// each kind of source leaves), the placement rule and the menu's ad markers.
#include "ads/call_ads.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <span>
#include <string_view>
#include <thread>

#include "ads/admob_ad_manager.h"
#include "ads/for_ads.h"
#include "ads/reward_grants.h"
#include "config_folder_fixture.h"
#include "core/game_state.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/log.h"
#include "platform/device/prefs_store.h"
#include "platform/services/ad_network.h"
#include "platform/services/remote_config.h"
#include "platform/services/run_services.h"
#include "remote_switch_keys.h"

namespace mobtown {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing_keys::kSwitchKeys;

// A switch as the runner's `expect field CallAds.KEY` reads it in `engine`'s run.
bool SwitchValue(Engine& engine, const char* key) {
    // The lookup goes by name through the type's description, and the engine is passed as the
    // object to read from. An unknown key records a failure and reads as false; a fatal check
    // cannot be used in a function that returns a value.
    const FieldInfo* field = CallAds::StaticType().FindField(key);
    EXPECT_NE(field, nullptr) << key;
    return field && field->read(&engine).boolean;
}

// Copies the texts in order and drops the error flag, so tests that care about the flag read the
// log's lines themselves.
std::vector<std::string> LogTexts(const Log& log) {
    std::vector<std::string> texts;
    for (const LogLine& line : log.Lines()) texts.push_back(line.text);
    return texts;
}

// An HTTP server on 127.0.0.1 that answers every request with 500.
class FailingServer {
  public:
    // The body would switch AllAds on, so a client that looked at the content and not at the
    // status would be caught. The handler is in place before the thread starts to listen.
    FailingServer() {
        server_.Get(".*", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"AllAds": true})", "application/json");
        });
        // Binding happens on this thread, before the other one starts, so the port is known by the
        // time Url can be called.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits up to about a second, 1000 rounds of 1 ms, until the server thread listens, so
        // that requests and the destructor's stop meet a running server.
        for (int i = 0; i < 1000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    // Stopping makes the listening call return, and only then can the join end. A thread destroyed
    // without being joined would terminate the whole test program.
    ~FailingServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A port on 127.0.0.1 that takes connections and never answers them.
class SilentPort {
  public:
    // The system completes connections into the backlog of 8 by itself. Since nobody accepts them,
    // a client connects, sends its request and then waits in vain.
    SilentPort() : socket_(BoundLoopbackSocket(port_)) { ::listen(socket_, 8); }
    ~SilentPort() { ::close(socket_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

  private:
    // Must stay declared before the socket: members are initialised in this order, and the call
    // that makes the socket writes the port here. The other way round, this 0 would overwrite it.
    int port_ = 0;
    int socket_;
};

class CallAdsTest : public ConfigFolderTest {
  protected:
    // One run state for the whole test, shared by the engines the tests create one after another.
    // Its log therefore keeps the lines of earlier cases unless a test clears it.
    RunState run;
    CallAdsTest() : ConfigFolderTest("mobtown_call_ads_", 0.3) { run.log.Clear(); }
    // The services are plain pointers to objects local to a test. A fatal check can leave a test
    // before it resets them, so they are reset here as well, or the next test would find dangling
    // ones.
    ~CallAdsTest() override {
        RunServices::Set(nullptr, nullptr, nullptr);
        run.log.Clear();
    }

    // The gate alone in a scene of `engine`, started against `client`; frames run until
    // its start-up has ended (the worker thread of a fetch takes wall time).
    static CallAds* StartGate(Engine& engine, RemoteConfigClient& client) {
        // The client is put in place before the gate exists, so the gate finds it however early it
        // looks.
        RunServices::Set(&client, nullptr, nullptr);
        auto* gate = engine.CreateObject("CallAds")->AddComponent<CallAds>();
        // The limit is in wall time, not in frames, because a fetch runs on a thread of its own.
        // Each round steps one frame to let the gate move on and sleeps 1 ms to let that thread
        // work.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!gate->StartUpEnded() && std::chrono::steady_clock::now() < deadline) {
            engine.Step(1.0f / 60);
            std::this_thread::sleep_for(1ms);
        }
        // Not fatal, since a value has to be returned: after a timeout the test goes on with a
        // gate whose start-up is unfinished.
        EXPECT_TRUE(gate->StartUpEnded()) << "the start-up did not end";
        return gate;
    }
};

// What the gate logs before the outcome of a fetch is known. It is compared whole, so an added,
// missing or reordered line fails.
const std::vector<std::string> kUpToTheFetch = {
    "Firebase dependencies are available!",
    "Firebase Analytics Enabled!",
    "RemoteConfig configured and ready!",
    "Fetching data...",
};

// One source and what it must leave behind. An empty reasonPart marks the case as a success: it
// decides both how many log lines are expected and whether the data counts as fetched.
struct SourceCase {
    const char* name;
    std::string source;
    // The lines after "Fetching data...": the outcome, then for a failure its reason.
    std::string outcomeLine;
    std::string reasonPart;
    std::set<std::string> on;  // switches on afterwards
};

TEST_F(CallAdsTest, EachSourceEndsTheStartUpWithItsLogLineAndItsSwitches) {
    FailingServer failing;
    SilentPort silent;
    const std::string failed = "FetchComplete failed. Status: Failure";
    // In the malformed text the 14 characters end in the middle of "true", so the fault is at
    // column 15, just past the end. In the non-boolean one a single bad value fails the whole
    // fetch: AllAds stays off although its own value is sound.
    const SourceCase cases[] = {
        {"missing file", "absent.json", failed, "absent.json: no such file", {}},
        {"malformed JSON",
         Write("bad.json", R"({"AllAds": tru)"),
         failed,
         "bad.json: line 1, column 15: bad JSON",
         {}},
        {"non-boolean value",
         Write("text.json", R"({"AllAds": true, "home": "yes"})"),
         failed,
         "value of \"home\" is not a boolean",
         {}},
        {"server answering 500", failing.Url(), failed, "HTTP status 500", {}},
        {"server that never answers", silent.Url(), failed, "the server sent nothing for 0.3 s", {}},
        // "pause" is not on the server: it reads false.
        {"valid JSON",
         Write("good.json", R"({"AllAds": true, "home": true, "next": false, "Topleft": true})"),
         "Remote data loaded. Last fetch time 01/01/2026 12:00:00.",
         "",
         {"AllAds", "home", "Topleft"}},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The run's log outlives each engine, so without this the exact comparison would also see
        // the previous case's lines.
        run.log.Clear();
        Engine engine{EngineSettings{"/nonexistent", &run}};
        RemoteConfigClient client(run.mainThread, Settings(c.source));
        StartGate(engine, client);

        std::vector<std::string> lines = LogTexts(run.log);
        // A success gives five lines, these four and the outcome. A failure gives a sixth with the
        // reason, which is matched by a part only and then taken off so that the rest can be
        // compared whole.
        std::vector<std::string> expected = kUpToTheFetch;
        expected.push_back(c.outcomeLine);
        const bool succeeded = c.reasonPart.empty();
        if (!succeeded) {
            ASSERT_EQ(lines.size(), expected.size() + 1) << ::testing::PrintToString(lines);
            EXPECT_NE(lines.back().find(c.reasonPart), std::string::npos) << lines.back();
            lines.pop_back();
        }
        EXPECT_EQ(lines, expected);
        // Goes through the log itself, not the shortened copy, so the reason is covered too: a
        // failed fetch is reported with ordinary lines, not errors.
        for (const LogLine& line : run.log.Lines()) EXPECT_FALSE(line.error) << line.text;

        // This flag is set even after a failed fetch; only dataFetched tells whether values
        // arrived.
        EXPECT_TRUE(GameOf(engine).isRemoteConfig);
        EXPECT_EQ(GameOf(engine).dataFetched, succeeded);
        EXPECT_TRUE(client.analyticsCollectionEnabled());
        for (const char* key : kSwitchKeys)
            EXPECT_EQ(SwitchValue(engine, key), c.on.count(key) == 1) << key;
        // The client dies at the end of this round, so the pointer to it has to go first.
        RunServices::Set(nullptr, nullptr, nullptr);
    }
}

TEST_F(CallAdsTest, OfflineStartUpFailsTheFetchAndLeavesEverySwitchOff) {
    Engine engine{EngineSettings{"/nonexistent", &run}};
    // The file is sound and would switch two placements on, so only being offline can make this
    // fetch fail.
    RemoteConfigClient client(run.mainThread, Settings(Write("good.json", R"({"AllAds": true, "home": true})")));
    client.SetOffline(true);
    StartGate(engine, client);
    EXPECT_TRUE(run.log.Contains("FetchComplete failed. Status: Failure"));
    EXPECT_TRUE(run.log.Contains("network unavailable"));
    EXPECT_FALSE(GameOf(engine).dataFetched);
    for (const char* key : kSwitchKeys) EXPECT_FALSE(SwitchValue(engine, key)) << key;
}

TEST_F(CallAdsTest, UnresolvedDependenciesStopBeforeAnalyticsAndFetch) {
    Engine engine{EngineSettings{"/nonexistent", &run}};
    RemoteConfigClient client(run.mainThread, Settings(Write("good.json", R"({"AllAds": true})")));
    // Has to come before the gate starts, as the status is the first thing its start-up depends
    // on.
    client.SetDependencyStatus(DependencyStatus::UnavailableMissing);
    StartGate(engine, client);
    ASSERT_EQ(run.log.Lines().size(), 1u);
    EXPECT_TRUE(run.log.Lines()[0].error);
    EXPECT_EQ(run.log.Lines()[0].text,
              "Could not resolve Firebase dependencies: UnavailableMissing");
    EXPECT_FALSE(client.analyticsCollectionEnabled());
    // Unlike after a failed fetch, this stays false: the start-up stopped before the configuration
    // was set up.
    EXPECT_FALSE(GameOf(engine).isRemoteConfig);
    EXPECT_FALSE(GameOf(engine).AllAds);
    EXPECT_EQ(client.Info().lastFetchStatus, LastFetchStatus::Pending) << "no fetch was made";
}

TEST_F(CallAdsTest, FetchRefusedWhileAnotherRunsIsRetrievalNotFinished) {
    SilentPort silent;
    Engine engine{EngineSettings{"/nonexistent", &run}};
    RemoteConfigClient client(run.mainThread, Settings(silent.Url()));
    // The silent port keeps this fetch open until the 0.3 s timeout, so the gate's own request
    // comes while it is running. The gate still has to end its start-up and not wait for a result
    // of its own.
    client.Fetch(nullptr);  // still waiting on the silent port when the gate asks
    StartGate(engine, client);
    EXPECT_EQ(LogTexts(run.log).back(), "Retrieval hasn't finished.");
    EXPECT_FALSE(GameOf(engine).dataFetched);
    EXPECT_FALSE(GameOf(engine).AllAds);
}

TEST_F(CallAdsTest, GatePublishesItselfAndSurvivesSceneLoads) {
    Engine engine{EngineSettings{"/nonexistent", &run}};
    RemoteConfigClient client(run.mainThread, Settings(Write("good.json", "{}")));
    CallAds* gate = StartGate(engine, client);
    // The published gate must be this very component, and surviving is read from its object's
    // persistent flag.
    EXPECT_EQ(Live<CallAds>(engine).get(), gate);
    EXPECT_TRUE(gate->gameObject()->persistent());
}

// Every placement with the sign that it asked the ad manager for its ad, and whether
// it leaves the global time scale at 1.
struct Placement {
    // The operation is the name under which CallAds offers the placement and the key is its
    // switch; they can differ in case alone, as "Home" and "home" do. The last member looks for
    // the trace that a request leaves in the manager.
    const char* operation;
    const char* key;
    bool interstitial;
    bool (*asked)(const AdmobAdManager&);
};
bool InterstitialAsked(const AdmobAdManager& m) {
    return m.isLoadingIntersitialAd;  // nothing held yet: the show request starts a load
}
// With no rewarded ad loaded yet, a request brings up the notice, so the notice stands for the
// request. A missing panel counts as not asked.
bool RewardedAsked(const AdmobAdManager& m) {
    const GameObject* panel = m.NoNetPanel.get();
    return panel && panel->activeSelf();
}
// Three banners, two rewarded ads and fifteen interstitials. The lambdas capture nothing, which is
// what lets them convert to the plain function pointer in the struct.
const Placement kPlacements[] = {
    {"showAdMobBannerTopLeft", "Topleft", false,
     [](const AdmobAdManager& m) { return m.bannerViewTopLeft != nullptr; }},
    {"showAdMobBannerTopRight", "TopRight", false,
     [](const AdmobAdManager& m) { return m.bannerViewTopRight != nullptr; }},
    {"showAdMobRectangleBannerBottomLeft", "Rectangle", false,
     [](const AdmobAdManager& m) { return m.bannerViewRectangleBottomLeft != nullptr; }},
    {"Reward_Scene_1", "reward_Scene_1", false, RewardedAsked},
    {"Reward_Scene_2", "reward_Scene_2", false, RewardedAsked},
    {"Splash_Inter", "Splash_Int", true, InterstitialAsked},
    {"Home", "home", true, InterstitialAsked},
    {"Next", "next", true, InterstitialAsked},
    {"Complete", "complete", true, InterstitialAsked},
    {"Failed", "failed", true, InterstitialAsked},
    {"Pause", "pause", true, InterstitialAsked},
    {"Decline", "decline", true, InterstitialAsked},
    {"Profile_Inter_1", "profile_Inter_1", true, InterstitialAsked},
    {"Profile_Inter_2", "profile_Inter_2", true, InterstitialAsked},
    {"Claim_Inter", "claim_Inter", true, InterstitialAsked},
    {"Setting_Inter_1", "setting_Inter_1", true, InterstitialAsked},
    {"Setting_Inter_2", "setting_Inter_2", true, InterstitialAsked},
    {"Garage_Inter", "garage_Inter", true, InterstitialAsked},
    {"ModeBack_Inter", "modeBack_Inter", true, InterstitialAsked},
    {"Level_Inter", "level_Inter", true, InterstitialAsked},
};

// The ad manager of the boot scene with its notice, on a network of its own.
AdmobAdManager* AddManager(Engine& engine) {
    // The object is switched off before the component is added and on again once everything is
    // set, so the manager wakes fully configured. The panel is its child but has its own flag off,
    // so waking the parent does not show it, and tests can take the flag as a sign that the notice
    // was asked for.
    GameObject* object = engine.CreateObject("AdmobAdManager");
    object->SetActive(false);  // configured before it wakes
    auto* manager = object->AddComponent<AdmobAdManager>();
    GameObject* panel = engine.CreateObject("NoNetPanel", object);
    panel->SetActive(false);
    manager->NoNetPanel = panel;
    manager->wantToShowVideoAd = true;
    manager->wantToShowRewardedInterstitialAd = true;
    object->SetActive(true);
    return manager;
}

TEST_F(CallAdsTest, PlacementAsksTheManagerOnlyWithAllAdsAndItsOwnSwitchOn) {
    struct Switches {
        bool allAds;
        bool own;
    };
    for (const Placement& p : kPlacements) {
        // Both on is the only pair that may ask; the other two each take one switch away, so
        // neither can stand in for the other.
        for (Switches s : {Switches{true, true}, Switches{false, true}, Switches{true, false}}) {
            SCOPED_TRACE(std::string(p.operation) + " AllAds " + (s.allAds ? "on" : "off") +
                         ", own switch " + (s.own ? "on" : "off"));
            Engine engine{EngineSettings{"/nonexistent", &run}};
            // Declared after the engine whose main thread it uses, so it is destroyed before the
            // engine.
            AdNetwork network{engine.mainThread()};
            RunServices::Set(nullptr, &network, nullptr);
            auto* gate = engine.CreateObject("CallAds")->AddComponent<CallAds>();
            AdmobAdManager* manager = AddManager(engine);
            // Every other switch on, so only these two decide.
            for (const char* key : kSwitchKeys)
                CallAds::StaticType().FindField(key)->assign(&engine, Arg{true});
            // These two come after the loop that switched everything on, or the loop would undo
            // them.
            GameOf(engine).AllAds = s.allAds;
            CallAds::StaticType().FindField(p.key)->assign(&engine, Arg{s.own});
            // A value that is neither 0 nor 1, so both a reset to 1 and a scale left alone can be
            // told apart.
            engine.timeScale = 0.25f;

            const OpInfo* op = CallAds::StaticType().FindOp(p.operation);
            ASSERT_NE(op, nullptr);
            op->invoke(gate, Arg{});
            EXPECT_EQ(p.asked(*manager), s.allAds && s.own);
            // Expected from the kind of placement alone, not from the switches: an interstitial
            // sets the time scale back to 1 even when its ad is switched off, while banners and
            // rewarded ads leave 0.25.
            EXPECT_FLOAT_EQ(engine.timeScale, p.interstitial ? 1.0f : 0.25f);
            RunServices::Set(nullptr, nullptr, nullptr);
        }
    }
}

// The no-ad notice shows only for an ad that was asked for (the ad manager takes it down
// 1.5 s later, scenarios/menu_coins_offer_on.scn); with the placement switched off no ad
// is asked for and the notice never shows, so nothing is left over the screens after it
// (or over their taps).
TEST_F(CallAdsTest, TheNoAdNoticeNeverStaysUp) {
    // The switches decide whether an ad is asked for, and being offline makes sure that none can
    // be shown. Only the first case has both, so only there does the notice appear.
    struct Case {
        const char* what;
        bool allAds;
        bool own;
        bool offline;
        bool shown;
    };
    const Case cases[] = {
        {"rewarded ads on, no ad to show", true, true, true, true},
        {"AllAds off", false, true, false, false},
        {"the placement's switch off", true, false, false, false},
        {"offline with the switches as the failed fetch leaves them", false, false, true, false},
    };
    for (CallAds::RewardedPlacement placement :
         {CallAds::RewardedPlacement::Menu, CallAds::RewardedPlacement::Level}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) +
                         (placement == CallAds::RewardedPlacement::Menu ? ", menu" : ", gameplay"));
            Engine engine{EngineSettings{"/nonexistent"}};
            AdNetwork network{engine.mainThread()};
            network.SetOffline(c.offline);
            RunServices::Set(nullptr, &network, nullptr);
            engine.CreateObject("CallAds")->AddComponent<CallAds>();
            AdmobAdManager* manager = AddManager(engine);
            GameOf(engine).AllAds = c.allAds;
            // Both placements get the same switch value, so the expectation holds whichever of the
            // two this round asks for.
            GameOf(engine).reward_Scene_1 = c.own;
            GameOf(engine).reward_Scene_2 = c.own;
            CallAds::RequestRewarded(engine, reward_kind::Coins100, placement);
            // No frame has run since the request, so the timer that takes the notice down has had
            // no time to hide it.
            EXPECT_EQ(manager->NoNetPanel.get()->activeSelf(), c.shown);
            RunServices::Set(nullptr, nullptr, nullptr);
        }
    }
}

// The grant follows what Reward holds when the dispatch runs, 0.5 s after the reward.
TEST_F(CallAdsTest, RewardWrittenAfterTheAdRewardedDecidesTheGrant) {
    // The two values are swapped between the cases. Asked for with 42 and then set to Coins100,
    // the reward pays 100; the other way round nothing is paid and no key is written.
    struct Case {
        int atRequest;
        int afterReward;
        int cash;  // "TotalCash" afterwards, -1 for no such key
    } cases[] = {{42, reward_kind::Coins100, 100}, {reward_kind::Coins100, 42, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.atRequest) + " then " + std::to_string(c.afterReward));
        // A data folder for each case, so coins saved by the first cannot appear as "TotalCash" in
        // the second.
        const fs::path data = dir_ / ("data" + std::to_string(c.atRequest));
        fs::create_directories(data);
        Engine engine{EngineSettings{"/nonexistent", &run}};
        run.prefs.Open(data.string());
        AdNetwork network{engine.mainThread()};
        // These let an ad send the engine to the background and bring it back, so the grant is
        // tested across that change.
        network.SetAppHooks(
            {[&] { engine.SetBackground(true); }, [&] { engine.SetBackground(false); }});
        engine.AddService(&network);
        RunServices::Set(nullptr, &network, nullptr);
        auto* gate = engine.CreateObject("CallAds")->AddComponent<CallAds>();
        AdmobAdManager* manager = AddManager(engine);
        GameOf(engine).AllAds = GameOf(engine).reward_Scene_1 = true;

        // Steps whole frames of 1/60 s until the given game time is reached, so one second is
        // about 60 steps.
        auto frames = [&](float seconds) {
            for (float t = 0; t < seconds; t += 1.0f / 60) engine.Step(1.0f / 60);
        };
        frames(1.0f);  // the rewarded ad has loaded
        // Fatal, because without a loaded ad the request below would bring up the notice and no
        // reward would follow.
        ASSERT_NE(manager->_rewardedAd, nullptr);
        GameOf(engine).Reward = c.atRequest;
        gate->Reward_Scene_1();
        for (int i = 0; i < 60 * 10 && !run.log.Contains("Rewarded ad rewarded the user"); ++i)
            engine.Step(1.0f / 60);
        ASSERT_TRUE(run.log.Contains("Rewarded ad rewarded the user"));
        GameOf(engine).Reward = c.afterReward;
        frames(0.6f);
        // A missing key is turned into -1, which keeps "never written" apart from a stored 0.
        EXPECT_EQ(run.prefs.HasKey("TotalCash") ? run.prefs.GetInt("TotalCash", 0) : -1, c.cash);
        EXPECT_EQ(GameOf(engine).Reward, c.afterReward) << "the manager never clears Reward";
        // The network is local to this round and is destroyed before the engine, so the engine
        // must let go of it first.
        engine.RemoveService(&network);
        RunServices::Set(nullptr, nullptr, nullptr);
        run.prefs.Discard();
    }
}

// The menu's markers: 0..4 follow one switch each, 5 and 6 follow reward_Scene_1.
struct MarkerCase {
    // The expected list is read by marker index. All seven markers start out shown, so true means
    // left alone and false means hidden by the menu.
    const char* name;
    std::set<std::string> on;      // switches on when the menu starts
    std::vector<bool> shownAfter;  // markers 0..6, all shown in the scene
};

TEST_F(CallAdsTest, MenuMarkersHideForSwitchedOffPlacements) {
    // The master switch and the six placements that the markers follow. The other sets each take
    // one name out, so a change in the markers has a single cause.
    const std::set<std::string> menu = {"AllAds",        "profile_Inter_1", "profile_Inter_2",
                                        "claim_Inter",   "setting_Inter_1", "setting_Inter_2",
                                        "reward_Scene_1"};
    std::set<std::string> noReward = menu;
    noReward.erase("reward_Scene_1");
    std::set<std::string> noMaster = menu;
    noMaster.erase("AllAds");
    std::set<std::string> noClaim = menu;
    noClaim.erase("claim_Inter");
    // Taking claim_Inter out hides only marker 2, the third in the list; taking reward_Scene_1 out
    // hides both 5 and 6, and without AllAds none is left.
    const MarkerCase cases[] = {
        {"before any fetch", {}, {false, false, false, false, false, false, false}},
        {"every menu switch on", menu, {true, true, true, true, true, true, true}},
        {"reward_Scene_1 off", noReward, {true, true, true, true, true, false, false}},
        {"AllAds off", noMaster, {false, false, false, false, false, false, false}},
        {"claim_Inter off", noClaim, {true, true, false, true, true, true, true}},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine{EngineSettings{"/nonexistent", &run}};
        // Every switch is written, the ones that are off as well, so no case depends on what a new
        // engine starts with.
        for (const char* key : kSwitchKeys)
            CallAds::StaticType().FindField(key)->assign(&engine, Arg{c.on.count(key) == 1});
        auto* markers = engine.CreateObject("Menu")->AddComponent<For_Ads>();
        std::vector<GameObject*> images;
        // The list has to be filled before the first step, since that is when the menu starts and
        // goes through its markers.
        for (int i = 0; i < 7; ++i) {
            images.push_back(engine.CreateObject("Marker" + std::to_string(i)));
            markers->adimage.items.emplace_back(images.back());
        }
        engine.Step(1.0f / 60);  // the menu scene starts
        for (int i = 0; i < 7; ++i) EXPECT_EQ(images[i]->activeSelf(), c.shownAfter[i]) << i;
    }
}

// The game's one list of switches is what the monkey flips and the start-up reads: it must
// hold every remote key, in order, each tied to the switch its description reads.
TEST_F(CallAdsTest, SwitchListHoldsEveryKeyTiedToItsOwnSwitch) {
    Engine engine{EngineSettings{"/nonexistent"}};
    const std::span<const AdSwitch> switches = AdSwitches();
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(switches.size(), std::size(kSwitchKeys));
    GameState& game = GameOf(engine);
    for (size_t i = 0; i < switches.size(); ++i) {
        SCOPED_TRACE(kSwitchKeys[i]);
        EXPECT_STREQ(switches[i].key, kSwitchKeys[i]);
        EXPECT_TRUE(IsAdSwitch(kSwitchKeys[i]));
        // Switches exactly one on through the list and then reads every key through the type's
        // description. Two keys tied to one switch, or a pair mixed up, would show as a wrong key
        // reading true.
        game.*switches[i].value = true;
        for (const char* key : kSwitchKeys)
            EXPECT_EQ(SwitchValue(engine, key), key == std::string_view(kSwitchKeys[i])) << key;
        // Off again, so that the next round also starts with all of them off.
        game.*switches[i].value = false;
    }
    // Compares addresses, not values, so it proves that the first entry is AllAds itself.
    EXPECT_EQ(&(game.*switches[0].value), &game.AllAds) << "the master switch comes first";
    EXPECT_FALSE(IsAdSwitch("TotalCash"));
}

TEST_F(CallAdsTest, MenuMarkersAreNeverShownByTheSwitches) {
    Engine engine{EngineSettings{"/nonexistent", &run}};
    for (const char* key : kSwitchKeys)
        CallAds::StaticType().FindField(key)->assign(&engine, Arg{true});
    GameObject* hidden = engine.CreateObject("Marker");
    // Hidden before the menu starts; with every switch on, the menu must leave it so and not show
    // it.
    hidden->SetActive(false);
    auto* markers = engine.CreateObject("Menu")->AddComponent<For_Ads>();
    markers->adimage.items.emplace_back(hidden);
    engine.Step(1.0f / 60);
    EXPECT_FALSE(hidden->activeSelf());
    // The list holds one marker while the menu knows indices up to 6, so a lookup past the first
    // would have logged this message.
    EXPECT_FALSE(run.log.Contains("index outside")) << "every switch on: no marker is looked up";
}

TEST_F(CallAdsTest, MissingMarkerIsLoggedAndTheOthersStillHide) {
    Engine engine{EngineSettings{"/nonexistent", &run}};  // every switch off
    auto* markers = engine.CreateObject("Menu")->AddComponent<For_Ads>();
    GameObject* first = engine.CreateObject("Marker0");
    markers->adimage.items.emplace_back(first);
    // Gives the list the name under which it reports a bad index; the message expected below
    // begins with it.
    markers->adimage.SetField("/Menu:For_Ads.adimage");
    engine.Step(1.0f / 60);
    EXPECT_FALSE(first->activeSelf());
    // Index 6 is the last marker the menu looks for, so this line also proves that the missing
    // ones before it did not stop the work.
    EXPECT_TRUE(run.log.Contains("/Menu:For_Ads.adimage[6]: index outside the list of 1"));
}

}  // namespace
}  // namespace mobtown
