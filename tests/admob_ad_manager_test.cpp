// The ad manager against the simulated ad network: start-up loads, the gates, the
// app-open ad on return, rewarded requests and their grants, and the banner slots.
#include "ads/admob_ad_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ads/call_ads.h"
#include "ads/reward_grants.h"
#include "core/game_state.h"
#include "core/saved_keys.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/core/log.h"
#include "platform/device/prefs_store.h"
#include "platform/scene/scene_file.h"
#include "platform/services/ad_network.h"
#include "platform/services/run_services.h"
#include "platform/ui/ui.h"

namespace mobtown {
namespace {

// Every unit here differs from the others, so a test that reads adUnitId() from a loaded ad can
// tell which of the manager's fields the load was made with.
constexpr const char* kOwnInterstitial = "ca-app-pub-1111111111111111/1000000001";
constexpr const char* kOwnAppOpen = "ca-app-pub-1111111111111111/1000000002";
constexpr const char* kOwnRewardedInterstitial = "ca-app-pub-1111111111111111/1000000003";
constexpr const char* kOwnRewarded = "ca-app-pub-1111111111111111/1000000004";
constexpr const char* kBannerA = "ca-app-pub-1111111111111111/2000000001";
constexpr const char* kBannerB = "ca-app-pub-1111111111111111/2000000002";
constexpr const char* kBannerC = "ca-app-pub-1111111111111111/2000000003";

constexpr float kDt = 1.0f / 64;  // exact in binary, so waits land on known frames
// Half a second is 32 frames of kDt. Run(kDt) therefore lands while a load is still in flight, and
// Run(1.0) lands after it has finished.
constexpr double kLatency = 0.5;

using Configure = std::function<void(AdmobAdManager&)>;

// One engine run with a published ad network that the frames tick. The user leaves
// every shown full-screen ad open until the test watches, closes or fails it. The grants
// of kinds 0..8 are fakes that record what they were asked for.
class AdmobAdManagerTest : public ::testing::Test {
  protected:
    // Declared ahead of the engine, which is given its address, so it is built first and destroyed
    // last.
    RunState run;
    AdmobAdManagerTest() {
        run.prefs.Discard();
        run.log.Clear();
        network.SetLatency(kLatency);
        // With Wait, an ad that opens stays open until a test calls WatchOpenAd, CloseOpenAd or
        // FailOpenAd, so assertions can be made while it is on screen.
        network.SetUserAction(AdUserAction::Wait);
        // Opening a full-screen ad sends the app to the background and closing it brings the app
        // back. The manager thus gets the same leave and return signals from its own ads as from a
        // user who switches away, and has to tell them apart.
        network.SetAppHooks(
            {[this] { engine.SetBackground(true); }, [this] { engine.SetBackground(false); }});
        // Registering the network lets Step advance it; publishing it through RunServices is a
        // separate step that lets the manager find it. One test withdraws the second and keeps the
        // first.
        engine.AddService(&network);
        RunServices::Set(nullptr, &network, nullptr);
        // Coins100 is kind 9 and has no controller grant, so the loop stops before it. The fakes
        // return receiverPresent, and a false result stands for a receiver that no longer exists.
        for (int kind = 0; kind < reward_kind::Coins100; ++kind)
            RewardGrants::Replace(engine, kind, [this, kind](Engine&) {
                if (receiverPresent) granted.push_back(kind);
                return receiverPresent;
            });
    }
    // The body runs while the members are still alive. The network is destroyed before the engine,
    // so its published pointer and its service entry have to go first, or both would dangle.
    ~AdmobAdManagerTest() override {
        RunServices::Set(nullptr, nullptr, nullptr);
        engine.RemoveService(&network);
        run.prefs.Discard();
    }

    // A manager with units of its own, every format wanted, and a hidden notice panel
    // with an image; `configure` changes that before the manager wakes.
    AdmobAdManager& Wake(const Configure& configure = {}) {
        GameObject* object = engine.CreateObject("AdManager");
        // The object is switched off before the component is added, so the manager cannot wake
        // until its units, flags and panel are in place. Activating it at the end is what wakes
        // it.
        object->SetActive(false);
        auto* manager = object->AddComponent<AdmobAdManager>();
        // The fixture's pointers are overwritten on each call. In a test that wakes several
        // managers, panel and panelImage belong to the latest one.
        panel = engine.CreateObject("NoNetPanel", object);
        panelImage = panel->AddComponent<Image>();
        panel->SetActive(false);
        manager->NoNetPanel = panel;
        manager->interstitialAdID = kOwnInterstitial;
        manager->appOpenAdID = kOwnAppOpen;
        manager->RewardeInterstitialAdID = kOwnRewardedInterstitial;
        manager->rewardedVideoID = kOwnRewarded;
        manager->wantToShowRewardedInterstitialAd = true;
        manager->wantToShowVideoAd = true;
        manager->showAppOpenAd = true;
        // Runs after the defaults, so it can override any of them, and NoNetPanel is already set
        // for a callback that wants to add children to it. An empty function leaves the defaults
        // alone.
        if (configure) configure(*manager);
        object->SetActive(true);
        return *manager;
    }
    // Wakes a manager and lets the start-up loads finish.
    AdmobAdManager& WakeLoaded(const Configure& configure = {}) {
        AdmobAdManager& manager = Wake(configure);
        // 64 frames: initialisation completes on the first one and the loads it starts need
        // another half second.
        Run(1.0);
        return manager;
    }

    // Frames for `seconds` of real time (the network runs on in the background).
    void Run(double seconds) {
        // The small margin keeps rounding in the clock from adding a frame. Durations that are not
        // a multiple of kDt round up: Run(0.1) is 6.4 frames long and so steps 7, about 0.109 s.
        const double end = engine.realTime + seconds - 1e-9;
        while (engine.realTime < end) engine.Step(kDt);
    }
    // Frames until a line containing `text` is logged; the game time it took, or -1.
    double GameSecondsUntilLogged(const std::string& text, double limit) {
        const double start = engine.time;
        // Lines logged before the call never match. Each frame scans just the lines it added, so
        // two calls in a row find two successive occurrences of the same text.
        const size_t seen = run.log.Lines().size();
        while (engine.time - start < limit) {
            const size_t before = run.log.Lines().size();
            engine.Step(kDt);
            for (size_t i = std::max(before, seen); i < run.log.Lines().size(); ++i)
                if (run.log.Lines()[i].text.find(text) != std::string::npos)
                    return engine.time - start;
        }
        return -1;
    }
    int CountLogged(const std::string& text) {
        int count = 0;
        for (const LogLine& line : run.log.Lines())
            if (line.text.find(text) != std::string::npos) ++count;
        return count;
    }
    // Unlike run.log.Contains, this also requires the line to have been logged as an error.
    bool LoggedError(const std::string& text) {
        for (const LogLine& line : run.log.Lines())
            if (line.error && line.text.find(text) != std::string::npos) return true;
        return false;
    }
    // The return is signalled on the last line and no frame follows it. The manager's check for an
    // app-open ad is delayed, so a test must Run afterwards to see its effect.
    void LeaveAndReturn() {
        engine.SetBackground(true);
        Run(0.5);
        engine.SetBackground(false);
    }

    // The engine has to be built before the network, which takes its main thread, and it must
    // outlive it. Keep these two members in this order.
    Engine engine{EngineSettings{"/nonexistent", &run}};
    AdNetwork network{engine.mainThread()};
    GameObject* panel = nullptr;
    Image* panelImage = nullptr;
    std::vector<int> granted;
    // Read by the fakes at the moment a grant runs, so a test can clear it after the manager has
    // woken.
    bool receiverPresent = true;
};

using Units = std::vector<std::string>;

// ---- start-up ----

TEST_F(AdmobAdManagerTest, WakesAsTheInstanceSurvivesLoadsAndLoadsEveryFormatOnInitialisation) {
    // Two managers are awake at once. The second does not become the instance, yet it still
    // initialises and loads, so the checks below cover both.
    AdmobAdManager& first = Wake();
    AdmobAdManager& second = Wake();
    EXPECT_EQ(Live<AdmobAdManager>(engine).get(), &first) << "the first manager to wake stays";
    EXPECT_TRUE(first.gameObject()->persistent());
    // Zero is not a neutral value: it is the kind UnlockVehicle, so a grant before any request
    // sets a kind would go there.
    EXPECT_EQ(GameOf(engine).Reward, 0);
    // No frame has run since the managers woke, so the completion has had no chance to be
    // delivered.
    EXPECT_EQ(CountLogged("startInit"), 0) << "initialisation completes on the main thread";
    Run(1.0);
    EXPECT_EQ(CountLogged("startInit"), 2);
    for (AdmobAdManager* m : {&first, &second}) {
        ASSERT_TRUE(m->_interstitialAd && m->appOpenAd && m->_rewardedInterstitialAd &&
                    m->_rewardedAd);
        EXPECT_EQ(m->_interstitialAd->adUnitId(), kOwnInterstitial);
        EXPECT_EQ(m->appOpenAd->adUnitId(), kOwnAppOpen);
        EXPECT_EQ(m->_rewardedInterstitialAd->adUnitId(), kOwnRewardedInterstitial);
        EXPECT_EQ(m->_rewardedAd->adUnitId(), kOwnRewarded);
        // Despite its name the flag does not mean that a load is under way. It is set when a load
        // starts and is cleared when that load fails, not when it fills.
        EXPECT_TRUE(m->isLoadingIntersitialAd) << "stays set while the interstitial is held";
        EXPECT_TRUE(m->isLoadedRewardedIntersitialAd);
        EXPECT_FALSE(m->isLoadingRewardedINtersitialAd);
    }
    EXPECT_TRUE(run.log.Contains("Interstitial ad loaded with response : { \"Response ID\""));
    EXPECT_TRUE(run.log.Contains("Rewarded interstitial ad loaded with response : {"));
    EXPECT_TRUE(run.log.Contains("Rewarded ad loaded with response : {"));
}

TEST_F(AdmobAdManagerTest, NoticeImageIsSwitchedOffUnlessBothRewardedScenesAreOn) {
    struct Case {
        bool allAds, scene1, scene2, imageStaysOn;
    };
    // One row with everything on, one for each flag switched off alone, and one with everything
    // off. AllAds matters as much as the two scene flags: the second row has both scenes on and
    // still loses the image.
    const Case cases[] = {{true, true, true, true},
                          {false, true, true, false},
                          {true, false, true, false},
                          {true, true, false, false},
                          {false, false, false, false}};
    // The flags are written before Wake because the image is decided while the manager wakes; no
    // frame runs before the assertions.
    for (const Case& c : cases) {
        GameOf(engine).AllAds = c.allAds;
        GameOf(engine).reward_Scene_1 = c.scene1;
        GameOf(engine).reward_Scene_2 = c.scene2;
        GameObject* inner = nullptr;
        Image* innerImage = nullptr;
        // The child image is added during configuration so that it already exists when the manager
        // looks at the panel. Added later, it could not show whether child images are left alone.
        Wake([&](AdmobAdManager& m) {
            inner = engine.CreateObject("Text", m.NoNetPanel.get());
            innerImage = inner->AddComponent<Image>();
        });
        SCOPED_TRACE(testing::Message() << "AllAds " << c.allAds << ", reward_Scene_1 " << c.scene1
                                        << ", reward_Scene_2 " << c.scene2);
        // The panel object itself is inactive here, so this reads the component's own enabled flag
        // and not whether the image can be seen.
        EXPECT_EQ(panelImage->enabled(), c.imageStaysOn);
        EXPECT_TRUE(innerImage->enabled()) << "only the panel's own image";
    }
}

TEST_F(AdmobAdManagerTest, WithoutAnAdNetworkNothingLoadsAndRequestsOnlyShowTheNotice) {
    // Withdrawn before the manager wakes. The engine still ticks the network, but the manager has
    // no published service to ask.
    RunServices::Set(nullptr, nullptr, nullptr);
    AdmobAdManager& m = Wake();
    Run(1.0);
    m.ShowAdmobInterstitialAd();
    m.ShowAdMobRectangleBannerBottomLeft();
    GameOf(engine).Reward = 2;
    // A reward request still has a visible effect without a network: the notice comes up and goes
    // away by its own timer, well within the two seconds run below.
    m.Show_RewardedVideoAd_RewardedIntersitialAd();
    EXPECT_TRUE(panel->activeSelf());
    Run(2.0);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(m._interstitialAd || m.appOpenAd || m._rewardedAd || m._rewardedInterstitialAd);
    EXPECT_FALSE(m.isLoadingIntersitialAd) << "no load started, so none can stay pending";
    EXPECT_FALSE(m.bannerViewRectangleBottomLeft);
    EXPECT_TRUE(granted.empty());
}

TEST_F(AdmobAdManagerTest, TestUnitsReplaceEmptyUnitsAndEveryUnitWhenTestAdsAreOn) {
    struct Case {
        const char* name;
        bool showTestAds;
        std::string own;  // the unit configured for every format
        bool expectTestUnits;
    };
    // The unit is replaced for either of two reasons, an empty field or ShowTestAds. The third row
    // shows that ShowTestAds wins over a unit that is filled in.
    const Case cases[] = {{"own units", false, "ca-app-pub-1111111111111111/9", false},
                          {"empty units", false, "", true},
                          {"test ads over own units", true, "ca-app-pub-1111111111111111/9", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdmobAdManager& m = WakeLoaded([&](AdmobAdManager& config) {
            config.ShowTestAds = c.showTestAds;
            config.interstitialAdID = config.appOpenAdID = config.RewardeInterstitialAdID =
                config.rewardedVideoID = c.own;
        });
        auto expected = [&](const char* testUnit) { return c.expectTestUnits ? testUnit : c.own; };
        // The replacement is written back into the configuration fields. The fields are compared
        // with the expected unit first, then the loaded ads with the fields, so both the choice
        // and its use in the load are checked.
        EXPECT_EQ(m.interstitialAdID, expected(AdmobAdManager::kTestInterstitialUnit));
        EXPECT_EQ(m.appOpenAdID, expected(AdmobAdManager::kTestAppOpenUnit));
        EXPECT_EQ(m.RewardeInterstitialAdID,
                  expected(AdmobAdManager::kTestRewardedInterstitialUnit));
        EXPECT_EQ(m.rewardedVideoID, expected(AdmobAdManager::kTestRewardedUnit));
        ASSERT_TRUE(m._interstitialAd && m.appOpenAd && m._rewardedInterstitialAd && m._rewardedAd);
        EXPECT_EQ(m._interstitialAd->adUnitId(), m.interstitialAdID);
        EXPECT_EQ(m.appOpenAd->adUnitId(), m.appOpenAdID);
        EXPECT_EQ(m._rewardedInterstitialAd->adUnitId(), m.RewardeInterstitialAdID);
        EXPECT_EQ(m._rewardedAd->adUnitId(), m.rewardedVideoID);
    }
}

TEST_F(AdmobAdManagerTest, SceneDataConfiguresTheManagerBeforeItWakes) {
    // The same setup as Wake builds, but arriving through the scene loader. Reward is given on the
    // component and lands in the game state, and the empty appOpenAdID has to end up as the test
    // unit.
    const std::string text = R"({"scene": "Boot", "objects": [{"name": "Ads", "components": [
        {"type": "AdmobAdManager", "ShowTestAds": false, "stopShowingAds": false,
         "interstitialAdID": "ca-app-pub-1111111111111111/1000000001",
         "RewardeInterstitialAdID": "", "wantToShowRewardedInterstitialAd": true,
         "rewardedVideoID": "ca-app-pub-1111111111111111/1000000004", "wantToShowVideoAd": true,
         "appOpenAdID": "", "showAppOpenAd": true,
         "admobBannerIds": ["ca-app-pub-1111111111111111/2000000001", ""],
         "NoNetPanel": "/Ads/NoNetPanel", "Reward": 7}],
        "children": [{"name": "NoNetPanel", "active": false, "components": [{"type": "Image"}]}]}]})";
    ParseResult parsed = ParseText(text, "scenes/boot.json", FileKind::Scene);
    ASSERT_TRUE(parsed.blueprint) << parsed.errors.front();
    // Build returns its list of errors, so an empty list means success.
    ASSERT_EQ(engine.Build(*parsed.blueprint, nullptr, true), std::vector<std::string>{});
    AdmobAdManager* m = Live<AdmobAdManager>(engine).get();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->NoNetPanel.get(), engine.FindPath("/Ads/NoNetPanel"));
    // The empty banner entry is kept and counted, since it takes a turn of its own when units
    // rotate.
    EXPECT_EQ(m->admobBannerIds.Count(), 2);
    // Checked before any frame runs, so the value comes from building the scene and not from an ad
    // event.
    EXPECT_EQ(GameOf(engine).Reward, 7) << "the pending kind's start value";
    Run(1.0);
    ASSERT_TRUE(m->_interstitialAd && m->_rewardedAd && m->appOpenAd && m->_rewardedInterstitialAd);
    EXPECT_EQ(m->_interstitialAd->adUnitId(), kOwnInterstitial);
    EXPECT_EQ(m->_rewardedAd->adUnitId(), kOwnRewarded);
    EXPECT_EQ(m->appOpenAd->adUnitId(), AdmobAdManager::kTestAppOpenUnit);

    // The first field has the wrong type for Reward. The other two are members the manager changes
    // while running, and a scene may not set them.
    for (const char* field :
         {R"("Reward": "skip")", R"("bannerInc": 1)", R"("wentToBackground": true)"}) {
        SCOPED_TRACE(field);
        const std::string bad = std::string(R"({"scene": "Boot", "objects": [{"name": "Ads",
            "components": [{"type": "AdmobAdManager", )") +
                                field + "}]}]}";
        ParseResult refused = ParseText(bad, "scenes/boot.json", FileKind::Scene);
        // A bad field may be refused by the parser or later by Build. Whichever stage refuses it,
        // its errors are the ones counted, and there must be exactly one.
        std::vector<std::string> errors =
            refused.blueprint ? engine.Build(*refused.blueprint, nullptr, false) : refused.errors;
        EXPECT_EQ(errors.size(), 1u) << "run-time state is not scene data";
    }
}

// ---- the gates ----

TEST_F(AdmobAdManagerTest, StartUpLoadsOnlyWhatTheConfigurationLets) {
    struct Case {
        const char* name;
        Configure configure;
        bool interstitial, appOpen, rewardedInterstitial, rewarded;
    };
    // Two rows go against what the flag names suggest. stopShowingAds blocks three formats but
    // still lets the rewarded interstitial load, and switching showAppOpenAd off does not stop the
    // app-open ad from loading, since it gates the show on return.
    const Case cases[] = {
        {"everything wanted", {}, true, true, true, true},
        {"stopShowingAds", [](AdmobAdManager& m) { m.stopShowingAds = true; }, false, false, true,
         false},
        {"no rewarded interstitials",
         [](AdmobAdManager& m) { m.wantToShowRewardedInterstitialAd = false; }, true, true, false,
         true},
        {"no rewarded ads", [](AdmobAdManager& m) { m.wantToShowVideoAd = false; }, true, true,
         true, false},
        {"no app-open ads on return", [](AdmobAdManager& m) { m.showAppOpenAd = false; }, true,
         true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdmobAdManager& m = WakeLoaded(c.configure);
        EXPECT_EQ(m._interstitialAd != nullptr, c.interstitial);
        EXPECT_EQ(m.appOpenAd != nullptr, c.appOpen);
        EXPECT_EQ(m._rewardedInterstitialAd != nullptr, c.rewardedInterstitial);
        EXPECT_EQ(m._rewardedAd != nullptr, c.rewarded);
    }
}

TEST_F(AdmobAdManagerTest, ShowsAreGatedByTheFlagsAsTheyStandAtTheCall) {
    struct Case {
        const char* name;
        Configure afterLoad;
        std::function<void(AdmobAdManager&)> request;
        AdFormat format;
    };
    // Each row loads with every flag permitting ads and flips one flag afterwards. An ad is
    // therefore ready in every row, and a request that shows nothing was stopped by the flag as
    // read at the call.
    const Case cases[] = {
        {"interstitial, stopShowingAds", [](AdmobAdManager& m) { m.stopShowingAds = true; },
         [](AdmobAdManager& m) { m.ShowAdmobInterstitialAd(); }, AdFormat::Interstitial},
        {"app-open, stopShowingAds", [](AdmobAdManager& m) { m.stopShowingAds = true; },
         [](AdmobAdManager& m) { m.showAdmobAppOpenAd(); }, AdFormat::AppOpen},
        {"rewarded interstitial, stopShowingAds",
         [](AdmobAdManager& m) { m.stopShowingAds = true; },
         [](AdmobAdManager& m) { m.ShowRewardedInterstitialAd(); }, AdFormat::RewardedInterstitial},
        {"rewarded, stopShowingAds", [](AdmobAdManager& m) { m.stopShowingAds = true; },
         [](AdmobAdManager& m) { m.ShowRewardedVideoAd(); }, AdFormat::Rewarded},
        {"rewarded, not wanted", [](AdmobAdManager& m) { m.wantToShowVideoAd = false; },
         [](AdmobAdManager& m) { m.ShowRewardedVideoAd(); }, AdFormat::Rewarded},
        {"return, stopShowingAds", [](AdmobAdManager& m) { m.stopShowingAds = true; },
         [this](AdmobAdManager&) { LeaveAndReturn(); }, AdFormat::AppOpen},
        {"return, showAppOpenAd off", [](AdmobAdManager& m) { m.showAppOpenAd = false; },
         [this](AdmobAdManager&) { LeaveAndReturn(); }, AdFormat::AppOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdmobAdManager& m = WakeLoaded();
        // Compared as a before and after pair because the network's counts and the log carry over
        // from row to row.
        const int shownBefore = network.ShownCount(c.format);
        const int loadsBefore = CountLogged("loading intersitial ad");
        c.afterLoad(m);
        c.request(m);
        Run(1.0);
        EXPECT_EQ(network.ShownCount(c.format), shownBefore);
        EXPECT_FALSE(network.IsFullScreenAdOpen());
        // A refused request must not fall through to the branch that loads a missing ad either.
        EXPECT_EQ(CountLogged("loading intersitial ad"), loadsBefore);
        // For the two return rows this shows that the manager did not even reach the check for a
        // held ad, which would have logged this line if it found none.
        EXPECT_FALSE(run.log.Contains("App open ad is not ready yet."));
        // A refused rewarded interstitial must not be counted as a missing one, which would
        // schedule a retry.
        EXPECT_EQ(m.retryAttemptRewarded, 0);
        EXPECT_FALSE(m.wentToBackground);
        engine.Destroy(m.gameObject());  // the next row's return must reach its own manager only
    }
}

TEST_F(AdmobAdManagerTest, StoppedAdsStillLoadARewardedInterstitialButNeverShowIt) {
    AdmobAdManager& m = WakeLoaded([](AdmobAdManager& config) { config.stopShowingAds = true; });
    // The ad is loaded and usable, so the zero count below comes from the gate and not from an
    // empty slot.
    ASSERT_TRUE(m._rewardedInterstitialAd && m._rewardedInterstitialAd->CanShowAd());
    GameOf(engine).Reward = 3;
    m.Show_RewardedVideoAd_RewardedIntersitialAd();
    // Longer than both the notice and the half-second wait before a grant, so a late effect would
    // be seen.
    Run(2.0);
    EXPECT_EQ(network.ShownCount(AdFormat::RewardedInterstitial), 0);
    EXPECT_TRUE(granted.empty());
}

TEST_F(AdmobAdManagerTest, AnInterstitialLoadInProgressIsNotStartedTwice) {
    AdmobAdManager& m = Wake();
    // One frame is enough to start the load but far less than the network's latency, so both calls
    // below arrive while it is in flight.
    Run(kDt);  // initialisation: the first load starts
    ASSERT_EQ(CountLogged("loading intersitial ad"), 1);
    m.LoadInterstitialAd();
    m.ShowAdmobInterstitialAd();
    // Runs past the end of the first load, which would also reveal a second load that had been
    // queued behind it.
    Run(1.0);
    EXPECT_EQ(CountLogged("loading intersitial ad"), 1);
    EXPECT_TRUE(m._interstitialAd);
}

// ---- interstitials ----

TEST_F(AdmobAdManagerTest, ClosedInterstitialIsReplacedAndItsReturnShowsNoAppOpenAd) {
    AdmobAdManager& m = WakeLoaded();
    // Holding the old ad keeps its memory in use, so the replacement cannot be given the same
    // address and the inequality below is meaningful.
    std::shared_ptr<FullScreenAd> shown = m._interstitialAd;
    m.ShowAdmobInterstitialAd();
    // The show call opens the ad and runs the background hook at once, with no frame in between.
    ASSERT_TRUE(engine.inBackground());
    EXPECT_TRUE(m.wentToBackground);
    ASSERT_TRUE(network.CloseOpenAd());
    // The ad's opened and closed events reach the manager on the main thread, so a frame must pass
    // before their effects are checked.
    Run(kDt);
    EXPECT_TRUE(run.log.Contains("Intersitial ad opened"));
    EXPECT_TRUE(run.log.Contains("intersitial ad closed"));
    // The close event uses up the background mark that the ad itself caused, so this return is not
    // treated as the user coming back.
    EXPECT_FALSE(m.wentToBackground);
    EXPECT_TRUE(m.isLoadingIntersitialAd) << "the replacement is loading";
    Run(1.0);
    ASSERT_TRUE(m._interstitialAd);
    EXPECT_NE(m._interstitialAd, shown);
    EXPECT_TRUE(m._interstitialAd->CanShowAd());
    // An app-open ad is held and the 0.15 s delay has long passed, so the zero count means the
    // return was recognised as the ad's own. The missing log line rules out a check that merely
    // found no ad.
    EXPECT_EQ(network.ShownCount(AdFormat::AppOpen), 0);
    EXPECT_FALSE(run.log.Contains("App open ad is not ready yet."));
}

TEST_F(AdmobAdManagerTest, FailedInterstitialLoadIsRetriedOnlyByTheNextShowRequest) {
    // Fill is switched off before the manager wakes because its first load starts on the first
    // frame.
    network.SetFill(AdFormat::Interstitial, false);
    AdmobAdManager& m = WakeLoaded();
    EXPECT_TRUE(
        run.log.Contains("interstitial ad failed to load an ad with error : Code: 3, Domain: "
                         "com.google.android.gms.ads, Message: No fill."));
    // Clearing the flag on failure is what leaves a later request free to start a new load.
    EXPECT_FALSE(m.isLoadingIntersitialAd);
    EXPECT_FALSE(m._interstitialAd);
    Run(5.0);
    EXPECT_EQ(CountLogged("loading intersitial ad"), 1) << "no retry of its own";
    network.SetFill(AdFormat::Interstitial, true);
    // Set by hand, with no real trip to the background, to show that a show request clears the
    // mark even when it has no ad to open.
    m.wentToBackground = true;
    m.ShowAdmobInterstitialAd();
    EXPECT_FALSE(m.wentToBackground);
    Run(1.0);
    // The request with nothing held became a load: one from start-up and one from the call.
    EXPECT_EQ(CountLogged("loading intersitial ad"), 2);
    EXPECT_TRUE(m._interstitialAd);
    EXPECT_EQ(network.ShownCount(AdFormat::Interstitial), 0) << "loading is not showing";
}

TEST_F(AdmobAdManagerTest, InterstitialThatFailsToOpenLoadsAnother) {
    AdmobAdManager& m = WakeLoaded();
    m.ShowAdmobInterstitialAd();
    // The ad is already open when the show call returns; this makes it report a failure instead of
    // a normal close.
    ASSERT_TRUE(network.FailOpenAd());
    Run(kDt);
    EXPECT_TRUE(run.log.Contains("fail To load"));
    EXPECT_TRUE(run.log.Contains("intersitial ad fail to load"));
    // A failed opening uses the ad up just as a close does, so the manager must have asked for a
    // new one without another request.
    Run(1.0);
    ASSERT_TRUE(m._interstitialAd);
    EXPECT_TRUE(m._interstitialAd->CanShowAd());
}

// ---- app-open ads on return ----

TEST_F(AdmobAdManagerTest, ReturnShowsAHeldAppOpenAdAfterAShortDelay) {
    AdmobAdManager& m = WakeLoaded();
    ASSERT_TRUE(m.appOpenAd);
    engine.SetBackground(true);
    EXPECT_TRUE(m.wentToBackground);
    engine.SetBackground(false);
    // 8 frames, exactly 0.125 s. The next Run adds 4 more and reaches 0.1875 s, so the 0.15 s
    // deadline falls between the two checks.
    Run(0.125);
    EXPECT_EQ(network.ShownCount(AdFormat::AppOpen), 0) << "not before 0.15 s";
    Run(0.05);
    EXPECT_EQ(network.ShownCount(AdFormat::AppOpen), 1);
    EXPECT_TRUE(network.IsFullScreenAdOpen());
}

TEST_F(AdmobAdManagerTest, ReturnWithoutAHeldAppOpenAdStartsALoad) {
    network.SetFill(AdFormat::AppOpen, false);
    AdmobAdManager& m = WakeLoaded();
    EXPECT_FALSE(m.appOpenAd);
    // Covers the prefix shared by the manager's app-open messages, so a line about the failed
    // start-up load would be counted too.
    EXPECT_EQ(CountLogged("App open"), 0) << "app-open load failures are silent";
    network.SetFill(AdFormat::AppOpen, true);
    LeaveAndReturn();
    // Long enough for the delayed check to run and start a load, but shorter than the latency, so
    // no ad has arrived yet.
    Run(0.2);
    EXPECT_EQ(CountLogged("App open ad is not ready yet."), 1);
    EXPECT_EQ(network.ShownCount(AdFormat::AppOpen), 0);
    // Lets the load finish while the app is in the foreground. Its completion must not open the ad
    // in the middle of play.
    Run(1.0);
    ASSERT_TRUE(m.appOpenAd);
    EXPECT_TRUE(m.appOpenAd->CanShowAd());
    EXPECT_EQ(network.ShownCount(AdFormat::AppOpen), 0) << "shown only at the next return";
}

TEST_F(AdmobAdManagerTest, ReturnsInQuickSuccessionMakeOneCheck) {
    // With no fill there is never an ad to show, so each check logs the not-ready line and
    // counting that line counts the checks.
    network.SetFill(AdFormat::AppOpen, false);
    WakeLoaded();
    LeaveAndReturn();
    // 7 frames, about 0.109 s, so the check for the first return is still pending when the app
    // leaves again.
    Run(0.1);
    LeaveAndReturn();
    Run(0.5);
    EXPECT_EQ(CountLogged("App open ad is not ready yet."), 1);
}

TEST_F(AdmobAdManagerTest, AppOpenAdThatFailsToOpenLoadsAnother) {
    AdmobAdManager& m = WakeLoaded();
    // Called directly, the ad opens at once; the 0.15 s wait belongs to the return path.
    m.showAdmobAppOpenAd();
    ASSERT_TRUE(network.FailOpenAd());
    Run(kDt);
    EXPECT_TRUE(run.log.Contains(
        "App open ad failed to open full screen content with error : Code: 0, Domain: "
        "com.google.android.gms.ads, Message: The ad failed to show."));
    Run(1.0);
    ASSERT_TRUE(m.appOpenAd);
    EXPECT_TRUE(m.appOpenAd->CanShowAd());
}

// ---- rewarded requests ----

TEST_F(AdmobAdManagerTest, RequestWithNoAdReadyShowsTheNoticeBrieflyAndGrantsNothing) {
    // Both formats have to be empty, because the request falls back from the rewarded ad to the
    // rewarded interstitial.
    network.SetFill(AdFormat::Rewarded, false);
    network.SetFill(AdFormat::RewardedInterstitial, false);
    AdmobAdManager& m = WakeLoaded();
    GameOf(engine).Reward = 2;
    m.Show_RewardedVideoAd_RewardedIntersitialAd();
    EXPECT_TRUE(panel->activeSelf());
    // This ends at frame 93, about 1.453 s, and the next Run at frame 100, about 1.563 s. The
    // notice has to go away between the two.
    Run(1.45);
    EXPECT_TRUE(panel->activeSelf());
    Run(0.1);
    EXPECT_FALSE(panel->activeSelf());
    Run(5.0);
    EXPECT_TRUE(granted.empty());
    // A request that fails leaves the pending kind as it was.
    EXPECT_EQ(GameOf(engine).Reward, 2);
    EXPECT_EQ(m.retryAttemptRewarded, 0) << "the request entry never reaches the retry";
    // The one logged load is from start-up. The request entry neither loads nor schedules anything
    // when both formats are missing.
    EXPECT_EQ(CountLogged("Loading the rewarded ad."), 1) << "no load is started";
}

TEST_F(AdmobAdManagerTest, BothFormatsReadyTheRewardedAdIsShownAndGrantsHalfASecondLater) {
    AdmobAdManager& m = WakeLoaded();
    std::shared_ptr<FullScreenAd> rewarded = m._rewardedAd;
    GameOf(engine).Reward = reward_kind::PayTax;
    m.Show_RewardedVideoAd_RewardedIntersitialAd();
    EXPECT_EQ(network.ShownCount(AdFormat::Rewarded), 1);
    EXPECT_EQ(network.ShownCount(AdFormat::RewardedInterstitial), 0);
    // The notice comes up even though an ad was ready, and sits behind it until the reward or the
    // timer hides it.
    EXPECT_TRUE(panel->activeSelf());
    // Watching to the end both earns the reward and closes the ad, so both events are delivered by
    // the single frame below.
    ASSERT_TRUE(network.WatchOpenAd());
    Run(kDt);
    EXPECT_TRUE(run.log.Contains("Rewarded ad rewarded the user. Type: coins, amount: 10."));
    EXPECT_TRUE(run.log.Contains("Rewarded ad full screen content closed."));
    EXPECT_FALSE(panel->activeSelf()) << "the reward hides the notice";
    // The grant is due half a second after the reward event. This stops at about 0.453 s, and the
    // next Run goes to about 0.563 s.
    Run(0.45);
    EXPECT_TRUE(granted.empty());
    Run(0.1);
    EXPECT_EQ(granted, std::vector<int>{reward_kind::PayTax});
    EXPECT_EQ(GameOf(engine).Reward, reward_kind::PayTax) << "never cleared";
    EXPECT_TRUE(m.isLoadedRewardedIntersitialAd) << "the fall-back stays held";
    // Leaves time for a second grant to show up if one had been scheduled, and for the replacement
    // ad to load.
    Run(1.0);
    EXPECT_EQ(granted.size(), 1u);
    ASSERT_TRUE(m._rewardedAd);
    EXPECT_NE(m._rewardedAd, rewarded) << "a closed rewarded ad is replaced";
    EXPECT_TRUE(m._rewardedAd->CanShowAd());
}

TEST_F(AdmobAdManagerTest, RewardedInterstitialServesWhenNoRewardedAdIsReady) {
    network.SetFill(AdFormat::Rewarded, false);
    AdmobAdManager& m = WakeLoaded();
    GameOf(engine).Reward = reward_kind::SkipIntro;
    m.Show_RewardedVideoAd_RewardedIntersitialAd();
    EXPECT_EQ(network.ShownCount(AdFormat::RewardedInterstitial), 1);
    ASSERT_TRUE(network.WatchOpenAd());
    Run(kDt);
    EXPECT_TRUE(
        run.log.Contains("Rewarded interstitial ad rewarded the user. Type: coins, amount: 10."));
    EXPECT_TRUE(run.log.Contains("Rewarded interstitial ad full screen content closed."));
    EXPECT_FALSE(panel->activeSelf()) << "the reward hides the notice";
    // The ad has been used up and, unlike a closed rewarded ad, nothing replaces it, so the flag
    // stays down until another load fills.
    EXPECT_FALSE(m.isLoadedRewardedIntersitialAd);
    Run(1.0);
    EXPECT_EQ(granted, std::vector<int>{reward_kind::SkipIntro});
    Run(5.0);
    EXPECT_EQ(CountLogged("Loading the rewarded interstitial ad."), 1)
        << "its close starts no new load";
}

TEST_F(AdmobAdManagerTest, AdClosedBeforeItsEndGrantsNothing) {
    AdmobAdManager& m = WakeLoaded();
    GameOf(engine).Reward = reward_kind::SkipLevel;
    m.Show_RewardedVideoAd_RewardedIntersitialAd();
    // Closing early gives a close event without a reward event. No grant is scheduled, and the
    // notice has to leave by its own timer.
    ASSERT_TRUE(network.CloseOpenAd());
    Run(2.0);
    EXPECT_TRUE(granted.empty());
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(AdmobAdManagerTest, TheKindSetBeforeTheDispatchDecidesTheGrant) {
    AdmobAdManager& m = WakeLoaded();
    GameOf(engine).Reward = reward_kind::PayTax;
    m.Show_RewardedVideoAd_RewardedIntersitialAd();
    ASSERT_TRUE(network.WatchOpenAd());
    Run(kDt);
    // The change falls between the reward event and the delayed grant. The kind is read when the
    // grant runs, not captured with the ad, so code that writes Reward inside that half second
    // redirects the reward.
    GameOf(engine).Reward = reward_kind::Speed3x;
    Run(1.0);
    EXPECT_EQ(granted, std::vector<int>{reward_kind::Speed3x});
}

TEST_F(AdmobAdManagerTest, DispatchGrantsByKind) {
    struct Case {
        int kind;
        std::vector<int> grants;
        std::string logged;
    };
    // Kind 9 is the hundred coins: it goes to the saved total, so no fake records it and nothing
    // is logged. The kinds just outside the range, -1 and 10, are reported and dropped.
    const Case cases[] = {
        {0, {0}, ""},
        {1, {1}, ""},
        {4, {4}, ""},
        {8, {8}, ""},
        {9, {}, ""},
        {10, {}, "Reward 10 grants nothing"},
        {-1, {}, "Reward -1 grants nothing"},
    };
    // No ads are needed here: gotReward is called directly and grants before it returns, so the
    // loop runs no frames.
    AdmobAdManager& m = Wake();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        granted.clear();
        // Cleared for each row so that a message from an earlier kind cannot satisfy the check.
        run.log.Clear();
        GameOf(engine).Reward = c.kind;
        m.gotReward();
        EXPECT_EQ(granted, c.grants);
        if (!c.logged.empty()) {
            EXPECT_TRUE(run.log.Contains(c.logged));
        }
    }
}

TEST_F(AdmobAdManagerTest, HundredCoinsAddToTheSavedTotal) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> saved;
        std::int32_t expected;
    };
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    // The last row would pass the top of the range by 60 if the 100 were simply added. The total
    // has to stop at the maximum instead of wrapping to a negative number.
    const Case cases[] = {{"no total yet", std::nullopt, 100},
                          {"a total", 2500, 2600},
                          {"a total at the top of the range", kMost - 40, kMost}};
    AdmobAdManager& m = Wake();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.prefs.Discard();
        // In the first row the key is left absent rather than written as zero, so the addition has
        // to supply its own starting value.
        if (c.saved) run.prefs.SetInt(keys::TotalCash, *c.saved);
        GameOf(engine).Reward = reward_kind::Coins100;
        m.gotReward();
        EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), c.expected);
        EXPECT_TRUE(granted.empty());
    }
}

TEST_F(AdmobAdManagerTest, GrantWhoseReceiverIsGoneOrMissingIsDropped) {
    AdmobAdManager& m = Wake();
    // The grant is still registered but reports that it had nobody to act on. That is logged
    // differently from the case below, where no grant is registered at all.
    receiverPresent = false;
    GameOf(engine).Reward = reward_kind::Complete2;
    m.gotReward();
    EXPECT_TRUE(run.log.Contains("Reward 7 dropped: its receiver is gone"));
    // Replacing with an empty function removes the grant for that kind.
    RewardGrants::Replace(engine, reward_kind::UnlockVehicle, nullptr);
    GameOf(engine).Reward = reward_kind::UnlockVehicle;
    m.gotReward();
    EXPECT_TRUE(run.log.Contains("Reward 0 dropped: nothing grants it"));
    EXPECT_TRUE(granted.empty());
}

TEST_F(AdmobAdManagerTest, OnlyControllerKindsTakeARegisteredGrant) {
    // One kind below the range, the coins kind that the manager pays out itself, and one above the
    // range. Registering, replacing and running are all refused for these.
    for (int kind : {-1, reward_kind::Coins100, 10}) {
        EXPECT_FALSE(RewardGrants::Set(kind, [](Engine&) { return true; })) << kind;
        EXPECT_FALSE(RewardGrants::Replace(engine, kind, [](Engine&) { return true; })) << kind;
        EXPECT_FALSE(RewardGrants::Run(engine, kind)) << kind;
    }
    EXPECT_TRUE(LoggedError("RewardGrants: no controller grants reward kind 9"));
}

TEST_F(AdmobAdManagerTest, FailedFirstRewardedLoadLeavesTheRunToTheRewardedInterstitial) {
    network.SetFill(AdFormat::Rewarded, false);
    AdmobAdManager& m = WakeLoaded();
    EXPECT_TRUE(LoggedError("Rewarded ad failed to load an ad with error : Code: 3"));
    // Fill is restored so that a rewarded load would now succeed. The slot still being empty at
    // the end then proves that no second load was tried.
    network.SetFill(AdFormat::Rewarded, true);
    GameOf(engine).Reward = reward_kind::Complete1;
    m.Show_RewardedVideoAd_RewardedIntersitialAd();
    ASSERT_TRUE(network.WatchOpenAd());
    Run(1.0);
    EXPECT_EQ(granted, std::vector<int>{reward_kind::Complete1});
    // Emptied so that the final check speaks for the second request alone.
    granted.clear();
    m.Show_RewardedVideoAd_RewardedIntersitialAd();  // the rewarded interstitial is used up
    Run(2.0);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(granted.empty());
    EXPECT_EQ(CountLogged("Loading the rewarded ad."), 1);
    EXPECT_FALSE(m._rewardedAd);
}

TEST_F(AdmobAdManagerTest, MissingRewardedInterstitialRetriesAfterGrowingDelays) {
    network.SetFill(AdFormat::RewardedInterstitial, false);
    AdmobAdManager& m = WakeLoaded();
    ASSERT_TRUE(LoggedError("rewarded interstitial ad failed to load an ad with error : "));
    EXPECT_FALSE(m.isLoadingRewardedINtersitialAd);
    // The delay is two to the power of the attempt number, capped at the sixth: attempt 3 waits 8
    // s, attempt 6 waits 64 s, and attempt 7 still waits 64 s.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (int attempt = 0; attempt < 7; ++attempt) {
        SCOPED_TRACE(attempt + 1);
        // Set by hand in each round to show that a request clears the mark even when it can only
        // schedule a retry.
        m.wentToBackground = true;
        m.ShowRewardedInterstitialAd();
        EXPECT_FALSE(m.wentToBackground);
        // The counter keeps growing past the cap; it is the delay that is limited.
        EXPECT_EQ(m.retryAttemptRewarded, attempt + 1);
        // The limit of 100 leaves room for the longest delay of 64 s. A retry that never came
        // would give -1 and fail the comparison.
        EXPECT_NEAR(GameSecondsUntilLogged("Loading the rewarded interstitial ad.", 100),
                    expected[attempt], kDt);
        Run(1.0);  // the retried load fails again
        EXPECT_FALSE(m.isLoadingRewardedINtersitialAd);
    }
}

TEST_F(AdmobAdManagerTest, EarlierScheduledRetriesAreNotCancelled) {
    network.SetFill(AdFormat::RewardedInterstitial, false);
    AdmobAdManager& m = WakeLoaded();
    m.ShowRewardedInterstitialAd();
    m.ShowRewardedInterstitialAd();
    // The two calls are due 2 s and 4 s after they were made. The first search stops at 2 s, so
    // the second one has another 2 s to go. Had the later call replaced the earlier, the first
    // search would have taken 4 s.
    EXPECT_NEAR(GameSecondsUntilLogged("Loading the rewarded interstitial ad.", 10), 2, kDt);
    EXPECT_NEAR(GameSecondsUntilLogged("Loading the rewarded interstitial ad.", 10), 2, kDt)
        << "the second retry comes 4 s after the calls";
    network.SetFill(AdFormat::RewardedInterstitial, true);
    m.ShowRewardedInterstitialAd();  // the third retry, 8 s later, fills
    // Covers the third delay of 8 s plus the half second its load needs.
    Run(9.0);
    EXPECT_TRUE(m.isLoadedRewardedIntersitialAd);
    m.ShowRewardedInterstitialAd();  // ready now: shown, no further retry
    EXPECT_EQ(network.ShownCount(AdFormat::RewardedInterstitial), 1);
    // Neither the load that filled nor the show resets the counter, so a later miss would go on
    // from the fourth delay.
    EXPECT_EQ(m.retryAttemptRewarded, 3);
}

TEST_F(AdmobAdManagerTest, EventsAfterTheManagerIsGoneDoNothing) {
    AdmobAdManager& m = WakeLoaded();
    GameOf(engine).Reward = reward_kind::PayTax;
    m.Show_RewardedVideoAd_RewardedIntersitialAd();
    // The ad is still open at this point and outlives the manager that showed it.
    engine.Destroy(m.gameObject());
    EXPECT_FALSE(Live<AdmobAdManager>(engine));
    // The network delivers the reward and the close as usual, and the manager's handlers must
    // notice that their owner is gone before touching it.
    ASSERT_TRUE(network.WatchOpenAd());
    Run(2.0);
    EXPECT_TRUE(granted.empty());
    // Neither handler ran its body: the close line would have been logged even without a grant.
    EXPECT_FALSE(run.log.Contains("Rewarded ad full screen content closed."));
}

TEST_F(AdmobAdManagerTest, ResetPrefsZeroesTheFourRewardKeys) {
    AdmobAdManager& m = Wake();
    // Written as 1 first, so that a zero afterwards can only come from the reset.
    for (const char* key : {keys::PayTax, keys::LevelSkip, keys::UnlockCar, keys::SkipAnimation})
        run.prefs.SetInt(key, 1);
    run.prefs.SetInt(keys::TotalCash, 500);
    m.ResetPrefs();
    for (const char* key : {keys::PayTax, keys::LevelSkip, keys::UnlockCar, keys::SkipAnimation})
        EXPECT_EQ(run.prefs.GetInt(key, -1), 0) << key;
    EXPECT_EQ(run.prefs.GetInt(keys::TotalCash, -1), 500);
}

TEST_F(AdmobAdManagerTest, DelayedCallsReachTheOperationsByName) {
    AdmobAdManager& m = WakeLoaded();
    GameOf(engine).Reward = reward_kind::Speed2x;
    // The operations are looked up by text, so renaming one of these methods without its
    // registered name breaks the delayed calls without a compile error.
    m.Invoke("gotReward", 0.5f);
    m.Invoke("ShowAdmobInterstitialAd", 0.5f);
    Run(0.6);
    EXPECT_EQ(granted, std::vector<int>{reward_kind::Speed2x});
    EXPECT_EQ(network.ShownCount(AdFormat::Interstitial), 1);
    EXPECT_FALSE(run.log.Contains("has no operation"));
}

// ---- banners ----

TEST_F(AdmobAdManagerTest, BannerUnitsRotateAcrossSlotsInCreationOrder) {
    struct Case {
        const char* name;
        Units ids;
        bool showTestAds;
        Units expected;
        int incAfter;
    };
    const std::string test = AdmobAdManager::kTestBannerUnit;
    // Five banners from three units use entries 0, 1, 2, 0, 1, which leaves bannerInc at 2. An
    // empty entry yields the test unit but still moves the index on. With no units, or with test
    // ads on, the index does not move.
    const Case cases[] = {
        {"three units",
         {kBannerA, kBannerB, kBannerC},
         false,
         {kBannerA, kBannerB, kBannerC, kBannerA, kBannerB},
         2},
        {"an empty entry takes its turn",
         {kBannerA, "", kBannerC},
         false,
         {kBannerA, test, kBannerC, kBannerA, test},
         2},
        {"no units", {}, false, {test, test, test, test, test}, 0},
        {"test ads", {kBannerA, kBannerB, kBannerC}, true, {test, test, test, test, test}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdmobAdManager& m = Wake([&](AdmobAdManager& config) {
            config.admobBannerIds.items = c.ids;
            config.ShowTestAds = c.showTestAds;
        });
        // The order of these calls decides which unit each slot gets, and the list of views below
        // has to follow the same order.
        m.ShowAdMobBannerTopLeft();
        m.ShowAdMobBannerTopRight();
        m.ShowAdMobRectangleBannerBottomLeft();
        m.ShowAdmobAdpativeBannerTop();
        m.ShowAdmobSmartBannerTop();
        Units used;
        // No frames are needed: a banner has its unit from the moment it is created, before it has
        // loaded.
        for (const auto* view :
             {&m.bannerViewTopLeft, &m.bannerViewTopRight, &m.bannerViewRectangleBottomLeft,
              &m.bannerViewFullAdaptiveTop, &m.bannerViewSmartTop}) {
            ASSERT_TRUE(*view);
            used.push_back((*view)->adUnitId());
        }
        EXPECT_EQ(used, c.expected);
        EXPECT_EQ(m.bannerInc, c.incAfter);
    }
}

TEST_F(AdmobAdManagerTest, EachShowOperationFillsItsOwnSlot) {
    struct Case {
        void (AdmobAdManager::*show)();
        BannerSlot slot;
        bool AdmobAdManager::*loaded;
        bool AdmobAdManager::*showing;
    };
    using M = AdmobAdManager;
    // Each row ties a show method to its network slot and to its own pair of flags, so a method
    // wired to another slot's view or flags fails in its own row.
    const Case cases[] = {
        {&M::ShowAdMobBannerTopLeft, BannerSlot::TopLeft, &M::bannerViewTopLeftLoaded,
         &M::bannerViewTopLeftShowing},
        {&M::ShowAdMobBannerTopRight, BannerSlot::TopRight, &M::bannerViewTopRightLoaded,
         &M::bannerViewTopRightShowing},
        {&M::ShowAdMobRectangleBannerBottomLeft, BannerSlot::BottomLeft,
         &M::bannerViewRectangleBottomLeftLoaded, &M::bannerViewRectangleBottomLeftShowing},
        {&M::ShowAdmobAdpativeBannerTop, BannerSlot::AdaptiveTop,
         &M::bannerViewFullAdaptiveTopLoaded, &M::bannerViewFullAdaptiveTopShowing},
        {&M::ShowAdmobAdpativeBannerTopCustomWidth, BannerSlot::CustomTop,
         &M::bannerViewCustomWidthAdaptiveTopLoaded, &M::bannerViewCustomWidthAdaptiveTopShowing},
        {&M::ShowAdmobSmartBannerTop, BannerSlot::SmartTop, &M::bannerViewSmartTopLoaded,
         &M::bannerViewSmartTopShowing},
    };
    AdmobAdManager& m = Wake();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.slot));
        (m.*c.show)();
        EXPECT_FALSE(m.*c.loaded) << "loading";
        // The banner object exists by now, but its slot on screen stays empty until the load
        // fills.
        EXPECT_EQ(network.BannerState(c.slot), BannerSlotState::None);
        Run(1.0);
        EXPECT_TRUE(m.*c.loaded);
        EXPECT_TRUE(m.*c.showing);
        EXPECT_EQ(network.BannerState(c.slot), BannerSlotState::Shown);
    }
    // One call hides the three slots that share the top edge. The corner banners are separate and
    // stay up.
    m.HideAdmobTopBanner();
    for (BannerSlot top : {BannerSlot::AdaptiveTop, BannerSlot::CustomTop, BannerSlot::SmartTop})
        EXPECT_EQ(network.BannerState(top), BannerSlotState::Hidden);
    EXPECT_EQ(network.BannerState(BannerSlot::TopLeft), BannerSlotState::Shown);
    // Three of the banners are already hidden, so this also checks that hiding them again does no
    // harm.
    m.HideAllAdmobBanners();
    for (const Case& c : cases) {
        EXPECT_EQ(network.BannerState(c.slot), BannerSlotState::Hidden);
        EXPECT_FALSE(m.*c.showing);
        EXPECT_TRUE(m.*c.loaded) << "hiding keeps the banner loaded";
    }
}

TEST_F(AdmobAdManagerTest, ShowHideShowReusesTheLoadedBanner) {
    AdmobAdManager& m = Wake();
    m.ShowAdMobRectangleBannerBottomLeft();
    Run(1.0);
    // Kept to check that the second show brings back the same object and does not build a new one.
    std::shared_ptr<BannerView> first = m.bannerViewRectangleBottomLeft;
    m.HideAdmobBottomLeftBanner();
    EXPECT_FALSE(m.bannerViewRectangleBottomLeftShowing);
    EXPECT_EQ(network.BannerState(BannerSlot::BottomLeft), BannerSlotState::Hidden);
    // No frame follows before the checks: a banner that is already loaded comes back within the
    // call itself.
    m.ShowAdMobRectangleBannerBottomLeft();
    EXPECT_EQ(m.bannerViewRectangleBottomLeft, first);
    EXPECT_TRUE(m.bannerViewRectangleBottomLeftShowing);
    EXPECT_EQ(network.BannerState(BannerSlot::BottomLeft), BannerSlotState::Shown);
    // The count is of appearances on screen and not of banners made.
    EXPECT_EQ(network.ShownCount(AdFormat::Banner), 2) << "on screen twice, one banner";
}

TEST_F(AdmobAdManagerTest, SecondShowBeforeTheFirstLoadReplacesTheBannerWithTheNextUnit) {
    AdmobAdManager& m = Wake([](AdmobAdManager& config) {
        config.admobBannerIds.items = {kBannerA, kBannerB, kBannerC};
    });
    m.ShowAdMobRectangleBannerBottomLeft();
    std::shared_ptr<BannerView> first = m.bannerViewRectangleBottomLeft;
    // Reuse depends on the banner having loaded. The first one is still loading, so it is dropped
    // and the new one takes the next turn in the rotation.
    m.ShowAdMobRectangleBannerBottomLeft();
    ASSERT_TRUE(m.bannerViewRectangleBottomLeft);
    EXPECT_NE(m.bannerViewRectangleBottomLeft, first);
    EXPECT_EQ(m.bannerViewRectangleBottomLeft->adUnitId(), kBannerB);
    Run(1.0);
    EXPECT_TRUE(m.bannerViewRectangleBottomLeftLoaded);
    // The dropped banner's load was already under way, and its completion must not put it on
    // screen.
    EXPECT_EQ(network.ShownCount(AdFormat::Banner), 1) << "the first banner never comes up";
}

TEST_F(AdmobAdManagerTest, FailedBannerStaysUntilTheNextShowReplacesIt) {
    network.SetFill(AdFormat::Banner, false);
    AdmobAdManager& m = Wake([](AdmobAdManager& config) {
        config.admobBannerIds.items = {kBannerA, kBannerB};
    });
    m.ShowAdMobBannerTopLeft();
    Run(1.0);
    // The failed view stays in its slot, so a non-null pointer does not mean that a banner is
    // available; the loaded flag is what tells.
    std::shared_ptr<BannerView> failed = m.bannerViewTopLeft;
    EXPECT_TRUE(failed);
    EXPECT_FALSE(m.bannerViewTopLeftLoaded);
    EXPECT_FALSE(m.bannerViewTopLeftShowing);
    Run(5.0);
    EXPECT_EQ(m.bannerViewTopLeft, failed) << "no retry of its own";
    network.SetFill(AdFormat::Banner, true);
    m.ShowAdMobBannerTopLeft();
    Run(1.0);
    EXPECT_NE(m.bannerViewTopLeft, failed);
    // The failed attempt used up the first unit's turn, so the replacement gets the second.
    EXPECT_EQ(m.bannerViewTopLeft->adUnitId(), kBannerB);
    EXPECT_EQ(network.BannerState(BannerSlot::TopLeft), BannerSlotState::Shown);
}

TEST_F(AdmobAdManagerTest, StoppedAdsShowNoBannerAndHidingOnlyClearsTheShowingFlag) {
    AdmobAdManager& stopped = Wake([](AdmobAdManager& config) { config.stopShowingAds = true; });
    stopped.ShowAdMobBannerTopLeft();
    stopped.ShowAdmobSmartBannerTop();
    Run(1.0);
    EXPECT_FALSE(stopped.bannerViewTopLeft);
    EXPECT_FALSE(stopped.bannerViewSmartTop);
    EXPECT_EQ(network.BannerState(BannerSlot::TopLeft), BannerSlotState::None);

    // A second manager without the flag, needed because the banner has to be on screen before ads
    // are stopped.
    AdmobAdManager& m = Wake();
    m.ShowAdMobBannerTopRight();
    Run(1.0);
    m.stopShowingAds = true;
    m.HideAdmobTopRightBanner();
    EXPECT_FALSE(m.bannerViewTopRightShowing);
    EXPECT_TRUE(m.bannerViewTopRightLoaded);
    // With ads stopped, the hide call updates the manager's flag but does not reach the network,
    // so the flag and the slot disagree from here on.
    EXPECT_EQ(network.BannerState(BannerSlot::TopRight), BannerSlotState::Shown);
}

TEST_F(AdmobAdManagerTest, BannersGoWithTheManager) {
    AdmobAdManager& m = Wake();
    m.ShowAdMobBannerTopLeft();
    Run(1.0);
    EXPECT_EQ(network.BannerState(BannerSlot::TopLeft), BannerSlotState::Shown);
    engine.Destroy(m.gameObject());
    // The removal is checked after one frame, with no explicit hide call before the manager is
    // destroyed.
    Run(kDt);
    EXPECT_EQ(network.BannerState(BannerSlot::TopLeft), BannerSlotState::None);
}

}  // namespace
}  // namespace mobtown
