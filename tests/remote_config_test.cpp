#include "platform/services/remote_config.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "config_folder_fixture.h"
#include "platform/core/main_thread.h"
#include "remote_switch_keys.h"

namespace mobtown {
namespace {

using namespace std::chrono_literals;

// Runs the game thread's queue until `done` holds; false after `limit` of wall time.
bool PumpQueueUntil(MainThreadQueue& queue, const std::function<bool()>& done,
                    std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        queue.Drain();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A configuration server on 127.0.0.1: "/ok" serves switches, "/error" answers 500 and
// "/stall" accepts the request and answers nothing until the fixture ends.
class ConfigServer {
  public:
    ConfigServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"AllAds": true, "home": false})", "application/json");
        });
        server_.Get("/overflow", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"AllAds": 1e400})", "application/json");
        });
        server_.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"AllAds\": true" + std::string(5000, ' ') + "}", "application/json");
        });
        server_.Get("/large-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 const std::string part(500, ' ');
                                                 if (offset < 5000)
                                                     sink.write(part.data(), 500);
                                                 else
                                                     sink.done();
                                                 return true;
                                             });
        });
        server_.Get("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"AllAds": true})", "application/json");
        });
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, 10s, [this] { return release_; });
            res.status = 503;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 1000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    ~ConfigServer() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

// A port on 127.0.0.1 that is taken but not listening, so connecting is refused.
class RefusingPort {
  public:
    RefusingPort() : socket_(BoundLoopbackSocket(port_)) {}
    ~RefusingPort() { ::close(socket_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    int port_ = 0;
    int socket_;
};

// A server on 127.0.0.1 that sends its answer one byte every 20 ms: the head when
// `inHead`, else a head at once and then the body. Either would take minutes in all.
class TrickleServer {
  public:
    explicit TrickleServer(bool inHead) : socket_(BoundLoopbackSocket(port_)) {
        ::listen(socket_, 1);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n";
        const std::string slow = inHead ? "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(10000, 'a')
                                        : "{" + std::string(9998, ' ') + "}";
        thread_ = std::thread([this, inHead, head, slow] {
            const int peer = ::accept(socket_, nullptr, nullptr);
            if (peer < 0) return;
            if (!inHead) ::send(peer, head.data(), head.size(), MSG_NOSIGNAL);
            for (char c : slow) {
                std::unique_lock lock(mutex_);
                if (stopped_.wait_for(lock, 20ms, [this] { return stop_; })) break;
                if (::send(peer, &c, 1, MSG_NOSIGNAL) != 1) break;
            }
            ::close(peer);
        });
    }
    ~TrickleServer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        ::shutdown(socket_, SHUT_RDWR);
        thread_.join();
        ::close(socket_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    int port_ = 0;
    int socket_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
};

class RemoteConfigTest : public ConfigFolderTest {
  protected:
    RemoteConfigTest() : ConfigFolderTest("mobtown_rc_", 0.5) {}

    // The game thread's queue of the clients the tests make.
    MainThreadQueue mainThread;

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        return PumpQueueUntil(mainThread, done, limit);
    }
    RemoteConfigFetchResult Fetch(RemoteConfigClient& client) {
        std::optional<RemoteConfigFetchResult> result;
        client.Fetch([&](const RemoteConfigFetchResult& r) { result = r; });
        EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }));
        return result.value_or(RemoteConfigFetchResult{});
    }

    bool Activate(RemoteConfigClient& client) {
        std::optional<bool> changed;
        client.Activate([&](bool c) { changed = c; });
        EXPECT_TRUE(PumpUntil([&] { return changed.has_value(); }));
        return changed.value_or(false);
    }

    ConfigServer server_;
};

struct SourceCase {
    const char* name;
    std::string source;
    LastFetchStatus status;
    const char* errorPart;  // expected in the error text; empty on success
    bool allAds;
    bool home;
};

TEST_F(RemoteConfigTest, EachSourceFetchesOrFailsWithItsReason) {
    RefusingPort refusing;
    const LastFetchStatus failure = LastFetchStatus::Failure;
    const SourceCase cases[] = {
        {"missing file", "absent.json", failure, "absent.json: no such file", false, false},
        {"malformed JSON", Write("bad.json", R"({"AllAds": tru)"), failure,
         "bad.json: line 1, column 15: bad JSON", false, false},
        {"number beyond the double range", Write("overflow.json", R"({"AllAds": 1e400})"), failure,
         "overflow.json: line 1, column 12: number out of range", false, false},
        {"key given twice", Write("twice.json", R"({"AllAds": true, "AllAds": false})"), failure,
         "twice.json: line 1, column 18: duplicate key \"AllAds\"", false, false},
        {"file larger than a configuration may hold",
         Write("large.json", "{\"AllAds\": true" + std::string(kMaxRemoteConfigBytes, ' ') + "}"),
         failure, "large.json: file: larger than 256 KiB", false, false},
        {"server answering a number beyond the double range", server_.Url("/overflow"), failure,
         "/overflow: line 1, column 12: number out of range", false, false},
        {"not an object", Write("list.json", "[true, false]"), failure, "not a JSON object", false,
         false},
        {"non-boolean value", Write("text.json", R"({"AllAds": true, "home": "yes"})"), failure,
         "value of \"home\" is not a boolean", false, false},
        {"valid file", Write("good.json", R"({"AllAds": true, "home": true})"),
         LastFetchStatus::Success, "", true, true},
        {"server answering 500", server_.Url("/error"), failure, "HTTP status 500", false, false},
        {"server that never answers", server_.Url("/stall"), failure, "request failed (Read)",
         false, false},
        {"nothing listening", refusing.Url(), failure, "request failed (Connection)", false, false},
        {"https address", "https://127.0.0.1/", failure, "https:// is not built into this game",
         false, false},
        {"bad port", "http://127.0.0.1:99999/", failure, "port must be a number from 1 to 65535",
         false, false},
        {"server answering switches", server_.Url("/ok"), LastFetchStatus::Success, "", true,
         false},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteConfigClient client(mainThread, Settings(c.source));
        const RemoteConfigFetchResult result = Fetch(client);
        EXPECT_TRUE(result.isCompleted);
        EXPECT_EQ(result.status, c.status);
        const RemoteConfigInfo info = client.Info();
        EXPECT_EQ(info.lastFetchStatus, c.status);
        if (c.status == LastFetchStatus::Success) {
            EXPECT_EQ(result.error, "");
            EXPECT_EQ(info.fetchTime, "01/01/2026 12:00:00");
        } else {
            EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
            EXPECT_EQ(info.lastFetchError, result.error);
            EXPECT_EQ(info.fetchTime, "");
        }
        EXPECT_EQ(Activate(client), c.status == LastFetchStatus::Success);
        EXPECT_EQ(client.GetBool("AllAds"), c.allAds);
        EXPECT_EQ(client.GetBool("home"), c.home);
        EXPECT_FALSE(client.GetBool("next"));  // not defined anywhere
    }
}

TEST_F(RemoteConfigTest, AnswerLargerThanTheLimitIsCutOffAndFails) {
    for (const char* path : {"/large", "/large-chunked"}) {
        SCOPED_TRACE(path);
        RemoteConfigSettings settings = Settings(server_.Url(path));
        settings.maxBytes = 1000;
        RemoteConfigClient client(mainThread, settings);
        const RemoteConfigFetchResult result = Fetch(client);
        EXPECT_EQ(result.status, LastFetchStatus::Failure);
        EXPECT_NE(result.error.find("the answer is larger than 1000 bytes"), std::string::npos)
            << result.error;
    }
}

TEST_F(RemoteConfigTest, ServerThatTricklesFailsAtTheDeadline) {
    for (bool inHead : {true, false}) {
        SCOPED_TRACE(inHead ? "head" : "body");
        TrickleServer trickle(inHead);
        RemoteConfigSettings settings = Settings(trickle.Url());
        settings.deadlineSeconds = 1;
        RemoteConfigClient client(mainThread, settings);
        std::optional<RemoteConfigFetchResult> result;
        const auto start = std::chrono::steady_clock::now();
        client.Fetch([&](const RemoteConfigFetchResult& r) { result = r; });
        // The engine ticks the client every frame; so does this loop.
        ASSERT_TRUE(PumpUntil([&] {
            client.Tick(0);
            return result.has_value();
        }));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
        EXPECT_EQ(result->status, LastFetchStatus::Failure);
        EXPECT_NE(result->error.find("no complete answer within 1 s"), std::string::npos)
            << result->error;
    }
}

TEST_F(RemoteConfigTest, SourceValuesReplaceOnlyTheKeysNamed) {
    const std::string file = Write("mixed.json", R"({"AllAds": false, "home": true, "next": 3})");
    RemoteConfigClient client(mainThread, Settings(file));
    client.SetSourceValue("AllAds", true);
    client.SetSourceValue("next",
                          false);  // also replaces the source's unusable value
    EXPECT_EQ(Fetch(client).status, LastFetchStatus::Success);
    Activate(client);
    EXPECT_TRUE(client.GetBool("AllAds"));
    EXPECT_TRUE(client.GetBool("home"));
    EXPECT_FALSE(client.GetBool("next"));
}

TEST_F(RemoteConfigTest, OfflineFetchFailsAndLeavesSwitchesFalse) {
    RemoteConfigClient client(mainThread, Settings(Write("good.json", R"({"AllAds": true})")));
    client.SetOffline(true);
    const RemoteConfigFetchResult result = Fetch(client);
    EXPECT_EQ(result.status, LastFetchStatus::Failure);
    EXPECT_EQ(result.error, "network unavailable");
    EXPECT_FALSE(Activate(client));
    EXPECT_FALSE(client.GetBool("AllAds"));
}

TEST_F(RemoteConfigTest, ValuesChangeOnlyWhenActivated) {
    const std::string file = Write("good.json", R"({"AllAds": true})");
    RemoteConfigClient client(mainThread, Settings(file));
    EXPECT_EQ(client.Info().lastFetchStatus, LastFetchStatus::Pending);
    EXPECT_EQ(Fetch(client).status, LastFetchStatus::Success);
    EXPECT_FALSE(client.GetBool("AllAds"));  // fetched, not yet active
    EXPECT_TRUE(Activate(client));
    EXPECT_TRUE(client.GetBool("AllAds"));
    EXPECT_FALSE(Activate(client));  // nothing new fetched

    EXPECT_EQ(Fetch(client).status, LastFetchStatus::Success);
    EXPECT_FALSE(Activate(client));  // the same values again

    // A failed fetch keeps the active values.
    client.SetSource("absent.json");
    EXPECT_EQ(Fetch(client).status, LastFetchStatus::Failure);
    EXPECT_FALSE(Activate(client));
    EXPECT_TRUE(client.GetBool("AllAds"));
}

TEST_F(RemoteConfigTest, DefaultsAnswerForKeysTheConfigurationLacks) {
    RemoteConfigClient client(mainThread, Settings(Write("good.json", R"({"home": false})")));
    bool registered = false;
    client.SetDefaults({{"home", true}, {"next", true}}, [&] { registered = true; });
    EXPECT_TRUE(PumpUntil([&] { return registered; }));
    EXPECT_TRUE(client.GetBool("home"));
    Fetch(client);
    Activate(client);
    EXPECT_FALSE(client.GetBool("home"));
    EXPECT_TRUE(client.GetBool("next"));
}

TEST_F(RemoteConfigTest, DependencyCheckCompletesOnlyWhenTheGameThreadDrains) {
    RemoteConfigClient client(mainThread, Settings("unused.json"));
    std::optional<DependencyStatus> seen;
    client.CheckAndFixDependencies([&](DependencyStatus s) { seen = s; });
    EXPECT_FALSE(seen.has_value());
    mainThread.Drain();
    EXPECT_EQ(seen, DependencyStatus::Available);

    client.SetDependencyStatus(DependencyStatus::UnavailableMissing);
    client.CheckAndFixDependencies([&](DependencyStatus s) { seen = s; });
    mainThread.Drain();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(DependencyStatusName(*seen), "UnavailableMissing");
}

TEST_F(RemoteConfigTest, AnalyticsCollectionFollowsTheSwitch) {
    RemoteConfigClient client(mainThread, Settings("unused.json"));
    EXPECT_FALSE(client.analyticsCollectionEnabled());
    client.SetAnalyticsCollectionEnabled(true);
    EXPECT_TRUE(client.analyticsCollectionEnabled());
}

TEST_F(RemoteConfigTest, SecondFetchWhileOneRunsIsRefused) {
    RemoteConfigClient client(mainThread, Settings(server_.Url("/stall")));
    std::optional<RemoteConfigFetchResult> first, second;
    client.Fetch([&](const RemoteConfigFetchResult& r) { first = r; });
    client.Fetch([&](const RemoteConfigFetchResult& r) { second = r; });
    ASSERT_TRUE(PumpUntil([&] { return first && second; }));
    EXPECT_FALSE(second->isCompleted);
    EXPECT_EQ(second->status, LastFetchStatus::Pending);
    EXPECT_TRUE(first->isCompleted);
    EXPECT_EQ(first->status, LastFetchStatus::Failure);
    EXPECT_EQ(client.Info().lastFetchStatus, LastFetchStatus::Failure);
}

TEST_F(RemoteConfigTest, ClientDestroyedDuringFetchDeliversNothing) {
    bool delivered = false;
    {
        RemoteConfigSettings settings = Settings(server_.Url("/stall"));
        settings.readTimeoutSeconds = 5;
        RemoteConfigClient client(mainThread, settings);
        client.Fetch([&](const RemoteConfigFetchResult&) { delivered = true; });
        std::this_thread::sleep_for(50ms);  // let the request reach the server
    }
    EXPECT_FALSE(PumpUntil([&] { return delivered; }, 300ms));
}

TEST_F(RemoteConfigTest, ShippedConfigurationSwitchesEveryPlacementOn) {
    RemoteConfigSettings settings = Settings("config/remote_config.json");
    settings.root = MOBTOWN_ROOT;
    RemoteConfigClient client(mainThread, settings);
    ASSERT_EQ(Fetch(client).status, LastFetchStatus::Success);
    Activate(client);
    for (const char* key : testing_keys::kSwitchKeys) EXPECT_TRUE(client.GetBool(key)) << key;
}

}  // namespace
}  // namespace mobtown
