/*
 * Exercises the simulated ad network, its banner slots, its configuration parser and the consent
 * service, with time and threads under the test's control. Time reaches the network through Tick
 * as a running total, and results wait in a MainThreadQueue until Drain, so a test can look at the
 * state before, between and after the two. The fixture writes ad events and app hooks into one
 * list of strings, which is compared whole, so order and absence are checked along with presence.
 * Names, configuration and consent need no fixture and use plain tests.
 */
#include "platform/services/ad_network.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/main_thread.h"
#include "platform/services/consent.h"

namespace mobtown {
namespace {

constexpr const char* kTestInterstitial = "ca-app-pub-3940256099942544/1033173712";
constexpr const char* kTestRewarded = "ca-app-pub-3940256099942544/5224354917";
constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kOwnUnit = "ca-app-pub-1111111111111111/2222222222";

using Events = std::vector<std::string>;

// One network on a hand-driven real clock; `Advance` is a frame: tick, then drain.
class AdNetworkTest : public ::testing::Test {
  protected:
    // Comes first because members are built in the order they are declared: the engine takes its
    // address, mainThread refers into it, and network_ further down is built on mainThread.
    RunState run;
    Engine engine{EngineSettings{"/nonexistent", &run}};  // its log takes the lines
    MainThreadQueue& mainThread = run.mainThread;
    AdNetworkTest() {
        // Members are built before this body runs, so the log checks see only lines written from
        // here on.
        run.log.Clear();
        HookUp(network_);
    }

    // Kept apart from the constructor so that a test with an AdNetwork of its own can record the
    // same two events.
    void HookUp(AdNetwork& network) {
        network.SetAppHooks({[this] { events_.push_back("background"); },
                             [this] { events_.push_back("foreground"); }});
    }

    void Advance(double seconds) {
        now_ += seconds;
        // The network gets the total time, not the step, so Advance(0) ticks once more at the same
        // moment.
        network_.Tick(now_);
        mainThread.Drain();
    }

    // `done` tells a callback that has run from one still waiting; before it runs, both `ad` and
    // `error` are empty.
    struct Loaded {
        std::shared_ptr<FullScreenAd> ad;
        std::optional<AdError> error;
        bool done = false;
    };
    Loaded Load(AdFormat format, const std::string& unit) {
        Loaded result;
        network_.LoadAd(format, unit, AdRequest{}, [&](auto ad, auto error) {
            result = {ad, error, true};
        });
        // The callback writes to a local by reference, so it has to run before this method
        // returns. Half a second is the default latency; a test that sets a longer one must call
        // LoadAd itself.
        Advance(0.5);
        EXPECT_TRUE(result.done);
        return result;
    }

    // Records every event of `ad` in `events_`.
    void Record(FullScreenAd& ad) {
        // The currency alone is recorded, so the expected lists hold whatever amount is paid.
        ad.OnAdPaid = [this](const AdValue& v) { events_.push_back("paid " + v.currencyCode); };
        ad.OnAdImpressionRecorded = [this] { events_.push_back("impression"); };
        ad.OnAdClicked = [this] { events_.push_back("clicked"); };
        ad.OnAdFullScreenContentOpened = [this] { events_.push_back("opened"); };
        ad.OnAdFullScreenContentClosed = [this] { events_.push_back("closed"); };
        ad.OnAdFullScreenContentFailed = [this](const AdError& e) {
            events_.push_back("failed: " + e.message);
        };
    }
    // Separate from Record because the reward handler is an argument of Show, not a field of the
    // ad.
    std::function<void(const AdReward&)> RecordReward() {
        return [this](const AdReward& r) {
            events_.push_back("reward " + r.type + " " + std::to_string(r.amount));
        };
    }

    AdNetwork network_{mainThread};
    double now_ = 0;
    Events events_;
};

// "background" comes during Show; the rest follows when the ad ends, with "foreground" ahead of
// the ad's own events and the reward just before "closed".
const Events kWatchedRewarded = {"background", "foreground",      "opened", "impression",
                                 "paid USD",   "reward coins 10", "closed"};
// The same list without the reward. It also fits an interstitial that is watched to its end.
const Events kClosedEarly = {"background", "foreground", "opened",
                             "impression", "paid USD",   "closed"};

// One load and its expected outcome. `setUp` changes the network after it has been put back to
// online with fill on, and `message` must match the error's text exactly.
struct FillCase {
    const char* name;
    std::function<void(AdNetwork&)> setUp;
    AdFormat format;
    const char* unit;
    int errorCode;  // -1: fills
    const char* message;
};

// The rows tell the causes of a failed load apart: code 1 for a bad request, 2 for being offline,
// 3 for no fill. In "other format off", rewarded fill is off but an interstitial is loaded, so it
// still fills.
TEST_F(AdNetworkTest, LoadsFillByFormatSettingUnitAndNetwork) {
    const FillCase cases[] = {
        {"own unit, fill on", [](AdNetwork&) {}, AdFormat::Interstitial, kOwnUnit, -1, ""},
        {"own unit, fill off", [](AdNetwork& n) { n.SetFill(AdFormat::Interstitial, false); },
         AdFormat::Interstitial, kOwnUnit, 3, "No fill."},
        {"other format off", [](AdNetwork& n) { n.SetFill(AdFormat::Rewarded, false); },
         AdFormat::Interstitial, kOwnUnit, -1, ""},
        {"all off", [](AdNetwork& n) { n.SetFillAll(false); }, AdFormat::AppOpen, kOwnUnit, 3,
         "No fill."},
        {"test unit, fill on", [](AdNetwork&) {}, AdFormat::Rewarded, kTestRewarded, -1, ""},
        // A test unit fills only when the network can serve.
        {"test unit, fill off", [](AdNetwork& n) { n.SetFill(AdFormat::Rewarded, false); },
         AdFormat::Rewarded, kTestRewarded, 3, "No fill."},
        {"offline, test unit", [](AdNetwork& n) { n.SetOffline(true); }, AdFormat::Rewarded,
         kTestRewarded, 2, "Network error."},
        {"empty unit", [](AdNetwork&) {}, AdFormat::RewardedInterstitial, "", 1,
         "Invalid request: the ad unit ID is empty."},
        {"banner as full-screen", [](AdNetwork&) {}, AdFormat::Banner, kTestBanner, 1,
         "Invalid request: banners load through a banner view."},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One network serves the whole table, so a row that turned fill off or went offline must
        // not carry over into the next.
        network_.SetFillAll(true);
        network_.SetOffline(false);
        c.setUp(network_);
        const Loaded loaded = Load(c.format, c.unit);
        if (c.errorCode < 0) {
            // A missing ad ends the test here, since the checks below dereference it.
            ASSERT_TRUE(loaded.ad);
            EXPECT_FALSE(loaded.error);
            EXPECT_EQ(loaded.ad->format(), c.format);
            EXPECT_EQ(loaded.ad->adUnitId(), c.unit);
            EXPECT_TRUE(loaded.ad->CanShowAd());
            EXPECT_NE(loaded.ad->GetResponseInfo().ToString().find("AdMobAdapter"),
                      std::string::npos);
        } else {
            EXPECT_FALSE(loaded.ad);
            ASSERT_TRUE(loaded.error);
            EXPECT_EQ(loaded.error->code, c.errorCode);
            EXPECT_EQ(loaded.error->message, c.message);
            EXPECT_NE(loaded.error->ToString().find(c.message), std::string::npos);
        }
    }
}

// The clock runs on through both rounds, so the latency has to count from the moment of the load.
// The first load is made at 0 and due at 0.5; the second is made at 0.5 with a latency of 2 and
// due at 2.5. Each is checked 0.01 seconds early and again when due.
TEST_F(AdNetworkTest, LoadTakesTheLatencyInRealTimeAndCompletesOnTheGameThread) {
    for (double latency : {0.5, 2.0}) {
        SCOPED_TRACE(latency);
        network_.SetLatency(latency);
        bool done = false;
        network_.LoadAd(AdFormat::Interstitial, kTestInterstitial, {},
                        [&](auto, auto) { done = true; });
        Advance(latency - 0.01);
        EXPECT_FALSE(done);
        // Done by hand because Advance would drain at once and hide the state between tick and
        // drain.
        now_ += 0.01;
        network_.Tick(now_);
        EXPECT_FALSE(done);  // due, but only the game thread runs it
        mainThread.Drain();
        EXPECT_TRUE(done);
    }
}

TEST_F(AdNetworkTest, InitializeCompletesOnTheGameThread) {
    bool initialized = false;
    // No tick takes part: the completion goes to the queue without any latency, and a drain alone
    // delivers it.
    network_.Initialize([&] { initialized = true; });
    EXPECT_FALSE(initialized);
    mainThread.Drain();
    EXPECT_TRUE(initialized);
}

// With no user action set, the user watches to the end. The ad stays open until its whole duration
// has passed: at 0.1 seconds before the end the list is unchanged, and the last 0.1 seconds bring
// all the other events in one frame.
TEST_F(AdNetworkTest, WatchedRewardedAdRewardsThenClosesAfterFiveSeconds) {
    Loaded loaded = Load(AdFormat::Rewarded, kTestRewarded);
    ASSERT_TRUE(loaded.ad);
    Record(*loaded.ad);
    loaded.ad->Show(RecordReward());
    // Nothing has been drained since Show, so the background hook must run inside the call itself.
    EXPECT_EQ(events_, Events{"background"});
    EXPECT_TRUE(network_.IsFullScreenAdOpen());
    // An ad is used up as soon as it is shown, not when it closes.
    EXPECT_FALSE(loaded.ad->CanShowAd());
    EXPECT_EQ(network_.ShownCount(AdFormat::Rewarded), 1);
    EXPECT_TRUE(run.log.Contains(std::string("Ad shown: rewarded ") + kTestRewarded));

    Advance(AdNetwork::kAdDurationSeconds - 0.1);
    EXPECT_EQ(events_, Events{"background"});
    Advance(0.1);
    EXPECT_EQ(events_, kWatchedRewarded);
    EXPECT_FALSE(network_.IsFullScreenAdOpen());
}

TEST_F(AdNetworkTest, InterstitialWatchedToTheEndGrantsNoReward) {
    Loaded loaded = Load(AdFormat::Interstitial, kTestInterstitial);
    ASSERT_TRUE(loaded.ad);
    Record(*loaded.ad);
    // The reward handler is passed on purpose: an interstitial has to ignore it even after its
    // full duration.
    loaded.ad->Show(RecordReward());
    Advance(AdNetwork::kAdDurationSeconds);
    EXPECT_EQ(events_, kClosedEarly);
    EXPECT_EQ(network_.ShownCount(AdFormat::Interstitial), 1);
    EXPECT_EQ(network_.ShownCount(AdFormat::Rewarded), 0);
}

TEST_F(AdNetworkTest, UserWhoClosesAtOnceEndsTheAdOnTheNextTickWithoutReward) {
    network_.SetUserAction(AdUserAction::Close);
    Loaded loaded = Load(AdFormat::Rewarded, kTestRewarded);
    ASSERT_TRUE(loaded.ad);
    Record(*loaded.ad);
    loaded.ad->Show(RecordReward());
    EXPECT_TRUE(network_.IsFullScreenAdOpen());
    // No time passes, yet one tick is enough to end the ad. Show alone leaves it open, as the
    // check above requires.
    Advance(0);
    EXPECT_EQ(events_, kClosedEarly);
}

// `line` is the network method that ends the open ad, and its result tells whether there was an ad
// to act on. `events` is the whole list expected from Show to the end.
struct WaitCase {
    const char* name;
    bool (AdNetwork::*line)();
    Events events;
};

TEST_F(AdNetworkTest, WaitingUserLeavesTheAdOpenUntilTold) {
    const WaitCase cases[] = {
        {"ad watch", &AdNetwork::WatchOpenAd, kWatchedRewarded},
        {"ad close", &AdNetwork::CloseOpenAd, kClosedEarly},
        {"ad fail",
         &AdNetwork::FailOpenAd,
         {"background", "foreground", "failed: The ad failed to show."}},
    };
    network_.SetUserAction(AdUserAction::Wait);
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        // Holds in the later rounds too, because each round ends the ad it opened.
        EXPECT_FALSE((network_.*c.line)());  // nothing open yet
        Loaded loaded = Load(AdFormat::Rewarded, kTestRewarded);
        ASSERT_TRUE(loaded.ad);
        Record(*loaded.ad);
        loaded.ad->Show(RecordReward());
        // For a waiting user time alone ends nothing, however far it runs past the ad's duration.
        Advance(100);
        EXPECT_EQ(events_, Events{"background"});
        EXPECT_TRUE((network_.*c.line)());
        // Draining is enough: the call has already ended the ad without a tick, and only its
        // events are still queued.
        mainThread.Drain();
        EXPECT_EQ(events_, c.events);
    }
    // One for each row. The ad that was told to fail counts as well, since the count goes up at
    // Show.
    EXPECT_EQ(network_.ShownCount(AdFormat::Rewarded), 3);
}

TEST_F(AdNetworkTest, TapOnTheOpenAdIsReportedAfterItOpened) {
    network_.SetUserAction(AdUserAction::Wait);
    Loaded loaded = Load(AdFormat::Interstitial, kTestInterstitial);
    ASSERT_TRUE(loaded.ad);
    Record(*loaded.ad);
    loaded.ad->Show();
    // The tap is made before any of the ad's events has been delivered, yet "clicked" must come
    // after "opened", "impression" and "paid", and before "closed".
    EXPECT_TRUE(network_.ClickOpenAd());
    network_.CloseOpenAd();
    mainThread.Drain();
    EXPECT_EQ(events_, (Events{"background", "foreground", "opened", "impression", "paid USD",
                               "clicked", "closed"}));
}

TEST_F(AdNetworkTest, ShowingAUsedAdOrAnAdOverAnotherFailsWithoutLeavingTheGame) {
    network_.SetUserAction(AdUserAction::Wait);
    Loaded first = Load(AdFormat::Interstitial, kTestInterstitial);
    // The format comes from the argument, not from the unit, so an interstitial's unit can load as
    // an app-open ad.
    Loaded second = Load(AdFormat::AppOpen, kTestInterstitial);
    ASSERT_TRUE(first.ad && second.ad);
    first.ad->Show();
    // Drops the "background" of the first ad, so whatever follows comes from the refused second
    // Show.
    events_.clear();
    Record(*second.ad);
    second.ad->Show();
    mainThread.Drain();
    // A single event means that neither app hook ran: a refused ad does not send the game to the
    // background.
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_NE(events_[0].find("another full-screen ad is showing"), std::string::npos);
    EXPECT_TRUE(second.ad->CanShowAd());  // still usable once the first one is gone

    network_.CloseOpenAd();
    mainThread.Drain();
    events_.clear();
    // Recorded only now, so the events of its first, successful showing are not in the list.
    Record(*first.ad);
    first.ad->Show();
    mainThread.Drain();
    EXPECT_EQ(events_, Events{"failed: The ad has already been shown."});
    // Refused shows are not counted: the interstitial keeps its one real showing and the app-open
    // ad stays at zero.
    EXPECT_EQ(network_.ShownCount(AdFormat::Interstitial), 1);
    EXPECT_EQ(network_.ShownCount(AdFormat::AppOpen), 0);
}

TEST_F(AdNetworkTest, HandlerMayReplaceItselfAndReloadItsFormat) {
    std::shared_ptr<FullScreenAd> held = Load(AdFormat::Interstitial, kTestInterstitial).ad;
    ASSERT_TRUE(held);
    const std::string label(64, 'x');  // keeps the handler's state off the small buffer
    std::string seen;
    // Covers a handler that destroys its ad, clears itself and starts the next load, all while it
    // is being called.
    held->OnAdFullScreenContentClosed = [this, &held, &seen, label] {
        held->Destroy();
        held->OnAdFullScreenContentClosed = nullptr;  // destroys this handler's original
        // Reads a captured value after the stored handler is gone, which works only if the network
        // is running a copy of it.
        seen = label;
        network_.LoadAd(AdFormat::Interstitial, kTestInterstitial, {},
                        [&held](auto ad, auto) { held = ad; });
    };
    held->Show();
    Advance(AdNetwork::kAdDurationSeconds);
    EXPECT_EQ(seen, label);
    // The reload was requested while the last Advance drained, so it is due one latency later.
    // `held` must then be the new ad, as the old one was shown and destroyed.
    Advance(0.5);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->CanShowAd());
}

TEST_F(AdNetworkTest, DestroyedAdRaisesNothingButTheGameComesBack) {
    network_.SetUserAction(AdUserAction::Wait);
    Loaded loaded = Load(AdFormat::Rewarded, kTestRewarded);
    ASSERT_TRUE(loaded.ad);
    Record(*loaded.ad);
    loaded.ad->Show(RecordReward());
    // Silences the ad's own handlers and the reward, but not the app hooks, which belong to the
    // network. The showing still has to be ended, or the game would stay in the background.
    loaded.ad->Destroy();
    network_.WatchOpenAd();
    mainThread.Drain();
    EXPECT_EQ(events_, (Events{"background", "foreground"}));
}

TEST_F(AdNetworkTest, AdsOutliveTheirNetworkHarmlessly) {
    std::shared_ptr<FullScreenAd> ad;
    std::shared_ptr<BannerView> banner;
    bool loadDone = false;
    {
        // Shares the fixture's queue but dies at the end of this block, while `ad` and `banner`
        // live on outside it.
        AdNetwork network{mainThread};
        HookUp(network);
        network.LoadAd(AdFormat::Interstitial, kTestInterstitial, {},
                       [&](auto a, auto) { ad = a; });
        network.LoadAd(AdFormat::Rewarded, kTestRewarded, {}, [&](auto, auto) { loadDone = true; });
        banner = network.CreateBannerView(kTestBanner, AdSize::Banner, AdPosition::TopLeft);
        // Completes the first two loads, so `ad` is set and `loadDone` is true before the network
        // goes.
        network.Tick(0.5);
        mainThread.Drain();
        network.SetLatency(10);
        // Still pending when the network is destroyed. Its callback would turn `loadDone` back to
        // false, so the later check shows that it never ran.
        network.LoadAd(AdFormat::AppOpen, kTestInterstitial, {},
                       [&](auto, auto) { loadDone = false; });
    }
    mainThread.Drain();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(loadDone);
    EXPECT_FALSE(ad->CanShowAd());
    // HookUp was applied to that network, so a Show that still reached the app hooks would leave a
    // "background" in the list.
    ad->Show();
    banner->LoadAd({});
    banner->Show();
    mainThread.Drain();
    EXPECT_TRUE(events_.empty());
}

// A slot together with the name it parses from and the size and position that must map to it.
struct SlotCase {
    BannerSlot slot;
    const char* name;
    AdSize size;
    AdPosition position;
};

// Position alone does not decide the slot: three rows share Top and differ by size, namely
// full-width adaptive, adaptive at width 500, and smart. A size without a slot at that position,
// such as a medium rectangle at Top, gives no value.
TEST_F(AdNetworkTest, BannerSlotsGoFromNoneToShownHiddenAndBack) {
    const SlotCase cases[] = {
        {BannerSlot::TopLeft, "top-left", AdSize::Banner, AdPosition::TopLeft},
        {BannerSlot::TopRight, "top-right", AdSize::Banner, AdPosition::TopRight},
        {BannerSlot::BottomLeft, "bottom-left", AdSize::MediumRectangle, AdPosition::BottomLeft},
        {BannerSlot::AdaptiveTop, "adaptive-top",
         AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(AdSize::FullWidth),
         AdPosition::Top},
        {BannerSlot::CustomTop, "custom-top",
         AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(500), AdPosition::Top},
        {BannerSlot::SmartTop, "smart-top", AdSize::SmartBanner, AdPosition::Top},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseBannerSlot(c.name), c.slot);
        EXPECT_EQ(SlotOf(c.size, c.position), c.slot);
        int loadedEvents = 0;
        std::shared_ptr<BannerView> banner =
            network_.CreateBannerView(kTestBanner, c.size, c.position);
        banner->OnBannerAdLoaded = [&] { ++loadedEvents; };
        banner->LoadAd({});
        // A slot counts as taken only once its banner has loaded, not when the view is created or
        // the load begins.
        EXPECT_EQ(network_.BannerState(c.slot), BannerSlotState::None);  // still loading
        Advance(0.5);
        EXPECT_EQ(loadedEvents, 1);
        EXPECT_EQ(network_.BannerState(c.slot), BannerSlotState::Shown);  // shows itself
        banner->Hide();
        EXPECT_EQ(network_.BannerState(c.slot), BannerSlotState::Hidden);
        banner->Show();
        EXPECT_EQ(network_.BannerState(c.slot), BannerSlotState::Shown);
        // Empties the slot again, whereas Hide keeps it taken.
        banner->Destroy();
        EXPECT_EQ(network_.BannerState(c.slot), BannerSlotState::None);
    }
    // Six slots with two showings each: one when the load completes and one when Show follows
    // Hide.
    EXPECT_EQ(network_.ShownCount(AdFormat::Banner), 12);
    EXPECT_TRUE(run.log.Contains(std::string("Ad shown: banner ") + kTestBanner));
    EXPECT_FALSE(SlotOf(AdSize::MediumRectangle, AdPosition::Top).has_value());
    EXPECT_FALSE(ParseBannerSlot("middle").has_value());
}

TEST_F(AdNetworkTest, BannerHiddenWhileLoadingStaysHiddenUntilShown) {
    auto banner = network_.CreateBannerView(kTestBanner, AdSize::Banner, AdPosition::TopRight);
    banner->LoadAd({});
    // Hiding is remembered during the load, so the finished banner takes its slot as hidden and is
    // not counted as shown. A later Show needs no second load.
    banner->Hide();
    Advance(0.5);
    EXPECT_EQ(network_.BannerState(BannerSlot::TopRight), BannerSlotState::Hidden);
    EXPECT_EQ(network_.ShownCount(AdFormat::Banner), 0);
    banner->Show();
    EXPECT_EQ(network_.BannerState(BannerSlot::TopRight), BannerSlotState::Shown);
}

TEST_F(AdNetworkTest, BannerThatDoesNotFillReportsFailureAndShowsNothing) {
    network_.SetFill(AdFormat::Banner, false);
    std::vector<std::string> seen;
    auto banner =
        network_.CreateBannerView(kOwnUnit, AdSize::MediumRectangle, AdPosition::BottomLeft);
    banner->OnBannerAdLoaded = [&] { seen.push_back("loaded"); };
    banner->OnBannerAdLoadFailed = [&](const AdError& e) { seen.push_back(e.message); };
    banner->LoadAd({});
    Advance(0.5);
    // Only the failure is reported, and the slot stays empty. This one entry remains in `seen` for
    // the counts below.
    EXPECT_EQ(seen, std::vector<std::string>{"No fill."});
    EXPECT_EQ(network_.BannerState(BannerSlot::BottomLeft), BannerSlotState::None);

    // Two loads in a row: only the latest one reports.
    network_.SetFill(AdFormat::Banner, true);
    banner->LoadAd({});
    Advance(0.25);
    banner->LoadAd({});
    Advance(0.25);
    // The clock stands at 1.0. The first load, made at 0.5, would be due now but was replaced by
    // the one made at 0.75, which is due at 1.25. The single entry is still the earlier "No
    // fill.".
    EXPECT_EQ(seen.size(), 1u);
    Advance(0.25);
    EXPECT_EQ(seen, (std::vector<std::string>{"No fill.", "loaded"}));
    EXPECT_EQ(network_.BannerState(BannerSlot::BottomLeft), BannerSlotState::Shown);
}

TEST_F(AdNetworkTest, OfflineBannersFailWithANetworkError) {
    network_.SetOffline(true);
    std::string error;
    auto banner = network_.CreateBannerView(kTestBanner, AdSize::Banner, AdPosition::TopLeft);
    banner->OnBannerAdLoadFailed = [&](const AdError& e) { error = e.message; };
    banner->LoadAd({});
    Advance(0.5);
    EXPECT_EQ(error, "Network error.");
    EXPECT_EQ(network_.BannerState(BannerSlot::TopLeft), BannerSlotState::None);
}

// Everything a seeded run can observe of the network, as text.
// `reseed`: the seed comes after construction, as a runner's `seed` line does.
Events Transcript(std::uint64_t seed, bool reseed = false) {
    MainThreadQueue mainThread;
    // With `reseed` the network starts from seed 0 and gets the real seed before its first load,
    // which must make no difference to the transcript.
    AdNetwork network(mainThread, {}, reseed ? 0 : seed);
    if (reseed) network.SetSeed(seed);
    Events transcript;
    std::vector<std::shared_ptr<FullScreenAd>> ads;
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen})
        network.LoadAd(format, kTestRewarded, {}, [&](auto ad, auto) { ads.push_back(ad); });
    // One tick at the default latency completes all three loads, and `ads` keeps the order in
    // which their callbacks ran.
    network.Tick(0.5);
    mainThread.Drain();
    for (const auto& ad : ads) {
        transcript.push_back(ad->GetResponseInfo().responseId);
        ad->OnAdPaid = [&](const AdValue& v) {
            transcript.push_back(std::to_string(v.valueMicros));
        };
    }
    double now = 0.5;
    // The ads run one after another, because a Show over an open ad would fail. Time goes on from
    // the 0.5 of the load tick, so each ad gets its full duration before the next begins.
    for (const auto& ad : ads) {
        ad->Show();
        now += AdNetwork::kAdDurationSeconds;
        network.Tick(now);
        mainThread.Drain();
    }
    return transcript;
}

TEST_F(AdNetworkTest, SameSeedReplaysTheSameAdsAndAnotherSeedDoesNot) {
    const Events first = Transcript(7);
    // Three response IDs come first, then the three amounts paid, one of each per ad.
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(Transcript(7), first);
    EXPECT_EQ(Transcript(7, true), first);
    const Events other = Transcript(8);
    ASSERT_EQ(other.size(), 6u);
    // Only the first response ID has to differ between seeds; the other entries are not compared.
    EXPECT_NE(other[0], first[0]);
}

TEST(AdNetworkNames, FormatsAndUserActionsReadAsTheRunnerWritesThem) {
    // Each name must parse back to the format it came from, so the two functions cannot drift
    // apart unnoticed.
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::AppOpen, AdFormat::Rewarded,
                            AdFormat::RewardedInterstitial, AdFormat::Banner})
        EXPECT_EQ(ParseAdFormat(AdFormatName(format)), format);
    EXPECT_EQ(AdFormatName(AdFormat::AppOpen), "app_open");
    EXPECT_EQ(AdFormatName(AdFormat::RewardedInterstitial), "rewarded_interstitial");
    EXPECT_FALSE(ParseAdFormat("all").has_value());
    EXPECT_EQ(ParseAdUserAction("wait"), AdUserAction::Wait);
    EXPECT_FALSE(ParseAdUserAction("skip").has_value());
    EXPECT_EQ(BannerSlotStateName(BannerSlotState::Hidden), "hidden");
}

// `errorPart` needs to appear somewhere in the message, so a row can leave out the file name or
// the position.
struct BadConfigCase {
    const char* text;
    const char* errorPart;
};

// Columns count from 1. The text {"latency": with its trailing space is 12 characters long, so the
// missing value is reported at column 13. In the duplicate case the second key's opening quote is
// the 16th character. 1e400 is well-formed JSON but too large for a double, and 2147483647 is the
// largest 32-bit signed integer.
TEST(AdNetworkConfig, BadContentIsAClearError) {
    const BadConfigCase cases[] = {
        {R"({"latency": )", "ads.json: line 1, column 13: bad JSON"},
        {R"({"latency": 1e400})", "ads.json: line 1, column 13: number out of range"},
        {R"({"latency": 1, "latency": 2})",
         "ads.json: line 1, column 16: duplicate key \"latency\""},
        {R"({"latency": 3600.5})", "\"latency\" must be a number of seconds from 0 to 3600"},
        {"[1, 2]", "must be a JSON object"},
        {R"({"speed": 1})", "unknown key \"speed\""},
        {R"({"fill": true})", "\"fill\" must be an object"},
        {R"({"fill": {"video": true}})", "unknown format \"video\""},
        {R"({"fill": {"banner": "yes"}})", "\"banner\" must be true or false"},
        {R"({"latency": -1})", "\"latency\" must be a number of seconds from 0 to 3600"},
        {R"({"latency": "fast"})", "\"latency\" must be a number"},
        {R"({"reward": []})", "\"reward\" must be an object"},
        {R"({"reward": {"amount": -5}})", "\"amount\" must be a whole number from 0 to 2147483647"},
        {R"({"reward": {"amount": 2.5}})",
         "\"amount\" must be a whole number from 0 to 2147483647"},
        {R"({"reward": {"amount": 9999999999}})",
         "\"amount\" must be a whole number from 0 to 2147483647"},
        {R"({"reward": {"type": 3}})", "\"type\" must be a text"},
        {R"({"reward": {"kind": "coins"}})", "unknown key \"kind\""},
    };
    for (const BadConfigCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseAdsConfig(c.text, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

// Defaults apply key by key, inside nested objects too: giving only the reward's amount keeps its
// type "coins", and switching off one format leaves the others filling.
TEST(AdNetworkConfig, MissingKeysKeepTheirDefaults) {
    std::string error;
    const std::optional<AdsConfig> config =
        ParseAdsConfig(R"({"fill": {"rewarded": false}, "reward": {"amount": 3}})", error);
    ASSERT_TRUE(config) << error;
    EXPECT_FALSE(config->Fills(AdFormat::Rewarded));
    EXPECT_TRUE(config->Fills(AdFormat::Interstitial));
    EXPECT_DOUBLE_EQ(config->latency, 0.5);
    EXPECT_EQ(config->reward.type, "coins");
    EXPECT_EQ(config->reward.amount, 3);
}

TEST(AdNetworkConfig, ShippedFileLoadsAndAMissingOneNamesItself) {
    std::string error;
    // MOBTOWN_ROOT has to be a string literal, since it is joined to the path at compile time.
    const std::optional<AdsConfig> shipped = LoadAdsConfig(MOBTOWN_ROOT "/config/ads.json", error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_DOUBLE_EQ(shipped->latency, 0.5);
    for (std::size_t i = 0; i < kAdFormatCount; ++i) EXPECT_TRUE(shipped->fill[i]);

    EXPECT_FALSE(LoadAdsConfig("/nonexistent/ads.json", error));
    EXPECT_EQ(error, "/nonexistent/ads.json: file: cannot be read");

    const std::string large = ::testing::TempDir() + "/large-ads.json";
    // The two braces take the file 2 bytes past the limit. Apart from its size it is a valid empty
    // object, so nothing else can cause the error. The temporary stream closes at the end of the
    // statement, so the file is complete before it is loaded.
    std::ofstream(large) << "{" << std::string(kMaxAdsConfigBytes, ' ') << "}";
    EXPECT_FALSE(LoadAdsConfig(large, error));
    EXPECT_NE(error.find("large-ads.json: file: larger than 1 MiB"), std::string::npos) << error;
    std::remove(large.c_str());
}

// Being under age outweighs the consent setting: the third row requires consent, yet ends as
// NotRequired with no form.
TEST(AdNetworkConsent, UpdateAndFormFollowTheUsersSituation) {
    MainThreadQueue mainThread;
    struct Case {
        const char* name;
        bool required;
        bool underAge;
        ConsentStatus afterUpdate;
        bool formAvailable;
    };
    const Case cases[] = {
        {"already consented", false, false, ConsentStatus::Obtained, false},
        {"consent still required", true, false, ConsentStatus::Required, true},
        {"under the age of consent", true, true, ConsentStatus::NotRequired, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each row, so no consent carries over from the one before.
        ConsentService consent{mainThread};
        consent.SetConsentRequired(c.required);
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // an error. A success is therefore a set value that holds an empty one.
        std::optional<std::optional<FormError>> updated, formDone;
        consent.Update({c.underAge},
                       [&](const std::optional<FormError>& e) { updated.emplace(e); });
        EXPECT_FALSE(updated.has_value());
        mainThread.Drain();
        ASSERT_TRUE(updated.has_value());
        EXPECT_FALSE(updated->has_value());
        EXPECT_EQ(consent.consentStatus(), c.afterUpdate);
        EXPECT_EQ(consent.IsConsentFormAvailable(), c.formAvailable);
        // In these rows ads are blocked exactly while a form is waiting to be shown.
        EXPECT_EQ(consent.CanRequestAds(), !c.formAvailable);
        // Succeeds whether or not there is a form to show. For the user who still owes consent,
        // this call is what allows ad requests.
        consent.LoadAndShowConsentFormIfRequired(
            [&](const std::optional<FormError>& e) { formDone.emplace(e); });
        mainThread.Drain();
        ASSERT_TRUE(formDone.has_value());
        EXPECT_FALSE(formDone->has_value());
        EXPECT_TRUE(consent.CanRequestAds());
    }
}

TEST(AdNetworkConsent, OfflineOrNotUpdatedFails) {
    MainThreadQueue mainThread;
    ConsentService consent{mainThread};
    std::optional<FormError> error;
    // Called before any Update, so it must report an error through the queue instead of showing a
    // form.
    consent.LoadAndShowConsentFormIfRequired([&](const std::optional<FormError>& e) { error = e; });
    mainThread.Drain();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "Consent information has not been updated.");

    consent.SetOffline(true);
    // Without this the check below could pass on the error left by the first call.
    error.reset();
    consent.Update({}, [&](const std::optional<FormError>& e) { error = e; });
    mainThread.Drain();
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("network"), std::string::npos);
    // A failed update leaves ad requests blocked.
    EXPECT_FALSE(consent.CanRequestAds());
}

}  // namespace
}  // namespace mobtown
