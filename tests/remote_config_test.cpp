/*
 * Tests RemoteConfigClient from the outside: a client is pointed at a file or a small loopback
 * server, made to fetch and activate, and then asked for its switches, status and error text. The
 * client reports back through callbacks that run only when the MainThreadQueue is drained, so the
 * fixture's Fetch and Activate pump that queue until the answer arrives. ConfigServer gives
 * well-formed HTTP answers, while RefusingPort, TrickleServer and RawServer produce the failures a
 * normal HTTP library would not. Each server owns a thread that its destructor wakes and joins,
 * except RefusingPort, which only holds a port. Tests declare a server before the client that uses
 * it, so the client is destroyed first.
 */
#include "platform/services/remote_config.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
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
    // The condition is tested before the clock, so a condition that already holds returns true
    // without draining, and one met by the last drain still counts after the limit has passed.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Callbacks run here, on the test's own thread, so the variables they set need no lock.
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
        // 1e400 is valid JSON grammar but exceeds the largest double, about 1.8e308, so only the
        // conversion of the number can fail.
        server_.Get("/overflow", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"AllAds": 1e400})", "application/json");
        });
        server_.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            // The padding is legal JSON whitespace: 15 + 5000 + 1 = 5016 bytes that would parse if
            // the size limit let them through. The length is announced in the head.
            res.set_content("{\"AllAds\": true" + std::string(5000, ' ') + "}", "application/json");
        });
        server_.Get("/large-chunked", [](const httplib::Request&, httplib::Response& res) {
            // No length is announced here, so a client can find the answer too large only by
            // counting what it receives. The provider is called again with the offset reached:
            // offsets 0 to 4500 each send 500 bytes, and offset 5000 ends the answer.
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
        // The body is a valid configuration on purpose: a client that ignored the status would
        // turn AllAds on and fail the test.
        server_.Get("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"AllAds": true})", "application/json");
        });
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // The predicate covers spurious wake-ups and a release that came before the wait. The
            // 10 s cap keeps a handler from blocking for good.
            released_.wait_for(lock, 10s, [this] { return release_; });
            res.status = 503;
        });
        // Binding happens before the thread starts, so port_ is known and fixed by the time a test
        // can call Url().
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits up to about a second for the accept loop, since stopping a server that has not
        // begun to run would leave the thread's later listen unaffected.
        for (int i = 0; i < 1000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    // The stalled handlers are released before the server is stopped, because the listening thread
    // waits for its workers on the way out and the join would otherwise last until their 10 s cap.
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
    int port() const { return port_; }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    // Guarded by mutex_; set once, by the destructor, and never cleared.
    bool release_ = false;
};

// A port on 127.0.0.1 that is taken but not listening, so connecting is refused.
class RefusingPort {
  public:
    // The helper reports the port it got through the reference to port_. The socket is bound but
    // listen() is never called, so the kernel refuses connections while no other process can take
    // the port.
    RefusingPort() : socket_(BoundLoopbackSocket(port_)) {}
    ~RefusingPort() { ::close(socket_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    // Must stay declared before socket_: members are initialised in declaration order, and a later
    // "= 0" would wipe the port that initialising socket_ has just stored.
    int port_ = 0;
    int socket_;
};

// A server on 127.0.0.1 that sends its answer one byte every 20 ms: the head when
// `inHead`, else a head at once and then the body. Either would take minutes in all.
class TrickleServer {
  public:
    // Serves a single connection. At 20 ms a byte, 10000 bytes take about 200 s. The slow head
    // never reaches its blank line, and the slow body is 1 + 9998 + 1 = 10000 bytes, exactly the
    // announced length, so nothing but the time it takes is wrong with it.
    explicit TrickleServer(bool inHead) : socket_(BoundLoopbackSocket(port_)) {
        ::listen(socket_, 1);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n";
        const std::string slow = inHead ? "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(10000, 'a')
                                        : "{" + std::string(9998, ' ') + "}";
        thread_ = std::thread([this, inHead, head, slow] {
            const int peer = ::accept(socket_, nullptr, nullptr);
            if (peer < 0) return;
            // MSG_NOSIGNAL matters because the client hangs up at its deadline: a plain send to a
            // closed connection would raise SIGPIPE and end the whole test program.
            if (!inHead) ::send(peer, head.data(), head.size(), MSG_NOSIGNAL);
            for (char c : slow) {
                std::unique_lock lock(mutex_);
                // This wait is the 20 ms pause between bytes, and one the destructor can cut short
                // through stop_.
                if (stopped_.wait_for(lock, 20ms, [this] { return stop_; })) break;
                if (::send(peer, &c, 1, MSG_NOSIGNAL) != 1) break;
            }
            ::close(peer);
        });
    }
    // Two waits may need ending: the flag and the notify end the pause between bytes, and the
    // shutdown ends an accept() that no client ever answered. The socket is closed only after the
    // join, so the thread cannot use a descriptor number that has been handed out again.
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
    // Declared before socket_, whose initialiser fills it in.
    int port_ = 0;
    int socket_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
};

// A server on 127.0.0.1, or ::1, that reads each request's head and sends `answer` as it
// is, then, when `endless`, header lines for as long as the client takes them, and closes.
class RawServer {
  public:
    // Connections are served one after another on one thread until accept() fails. The answer is
    // moved into the thread's lambda, so it lives as long as the thread does.
    explicit RawServer(std::string answer, bool endless = false, bool v6 = false)
        : socket_(v6 ? BoundLoopbackSocket6(port_) : BoundLoopbackSocket(port_)), v6_(v6) {
        ::listen(socket_, 4);
        thread_ = std::thread([this, answer = std::move(answer), endless] {
            for (;;) {
                const int peer = ::accept(socket_, nullptr, nullptr);
                // The destructor's shutdown makes accept() fail, which is how the thread ends.
                if (peer < 0) return;
                std::string request;
                char c;
                // The request is read to its blank line before answering, because closing a socket
                // with unread input can reset the connection and cost the client the answer. A
                // client that hangs up early ends the loop too.
                while (request.find("\r\n\r\n") == std::string::npos && ::recv(peer, &c, 1, 0) == 1)
                    request += c;
                bool open = ::send(peer, answer.data(), answer.size(), MSG_NOSIGNAL) ==
                            static_cast<ssize_t>(answer.size());
                const std::string line = "X-Pad: " + std::string(1000, 'a') + "\r\n";
                // Ends when the client closes its side and send() fails, or when the destructor
                // sets stopping_.
                while (endless && open && !stopping_)
                    open = ::send(peer, line.data(), line.size(), MSG_NOSIGNAL) > 0;
                ::close(peer);
            }
        });
    }
    ~RawServer() {
        // Set before the shutdown and the join, so an endless answer in progress stops as well as
        // a pending accept().
        stopping_ = true;
        ::shutdown(socket_, SHUT_RDWR);
        thread_.join();
        ::close(socket_);
    }
    std::string Url() const {
        return (v6_ ? "http://[::1]:" : "http://127.0.0.1:") + std::to_string(port_) + "/";
    }

  private:
    // A TCP socket bound to a free port of ::1.
    static int BoundLoopbackSocket6(int& port) {
        // The zeroed address asks for port 0, which lets the kernel pick a free one; getsockname()
        // then reads back the choice, in network byte order.
        const int socket = ::socket(AF_INET6, SOCK_STREAM, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        socklen_t size = sizeof address;
        ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin6_port);
        return socket;
    }

    // Declared before socket_, whose initialiser fills it in; thread_ comes last so that all it
    // uses exists before it and outlives it.
    int port_ = 0;
    int socket_;
    bool v6_;
    // Atomic because the test's thread writes it while the server's thread reads it without a
    // lock.
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

class RemoteConfigTest : public ConfigFolderTest {
  protected:
    RemoteConfigTest() : ConfigFolderTest("mobtown_rc_", 0.5) {}

    // The game thread's queue of the clients the tests make.
    MainThreadQueue mainThread;

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        return PumpQueueUntil(mainThread, done, limit);
    }
    // Starts a fetch and pumps the queue until its callback has run. If none comes within 10 s the
    // expectation fails and a default result is returned, so the calling test goes on to its own
    // checks.
    RemoteConfigFetchResult Fetch(RemoteConfigClient& client) {
        std::optional<RemoteConfigFetchResult> result;
        client.Fetch([&](const RemoteConfigFetchResult& r) { result = r; });
        EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }));
        return result.value_or(RemoteConfigFetchResult{});
    }

    // Returns what the client reports: whether the active values changed. A timeout also gives
    // false, but with a failed expectation beside it.
    bool Activate(RemoteConfigClient& client) {
        std::optional<bool> changed;
        client.Activate([&](bool c) { changed = c; });
        EXPECT_TRUE(PumpUntil([&] { return changed.has_value(); }));
        return changed.value_or(false);
    }

    ConfigServer server_;
};

// One source and what must come of it. The last two fields are the switches expected after
// activation, which for a failed fetch are both false.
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
    // Error texts are matched as parts, so the folder or port in front of them does not matter.
    // Columns count from 1: in {"AllAds": tru the text is 14 characters long, so the error is at
    // column 15, just past its end; the number in {"AllAds": 1e400} starts at column 12; the
    // second "AllAds" of the repeated key opens at column 18. The oversized file holds 16 bytes
    // more than the limit and is otherwise valid JSON.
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
        {"server that never answers", server_.Url("/stall"), failure,
         "the server sent nothing for 0.5 s", false, false},
        {"nothing listening", refusing.Url(), failure, "cannot connect to 127.0.0.1:", false, false},
        {"https address", "https://127.0.0.1/", failure, "https:// is not built into this game",
         false, false},
        {"bad port", "http://127.0.0.1:99999/", failure, "port must be a number from 1 to 65535",
         false, false},
        {"a line break in the address", "http://127.0.0.1/ok\r\nX-Evil: 1", failure,
         "the address holds a space or a control character", false, false},
        {"a user in the address", "http://me@127.0.0.1/ok", failure,
         "\"me@127.0.0.1\" is not a host name or address", false, false},
        {"an IPv6 address without its bracket", "http://[::1/ok", failure,
         "lacks its closing ']'", false, false},
        {"server answering switches", server_.Url("/ok"), LastFetchStatus::Success, "", true,
         false},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so no switch or error carries over from the one before.
        RemoteConfigClient client(mainThread, Settings(c.source));
        const RemoteConfigFetchResult result = Fetch(client);
        // A fetch that fails has still completed; isCompleted is false only for one that was
        // refused, as SecondFetchWhileOneRunsIsRefused shows.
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
        // A new client has no active values, so the first successful fetch always counts as a
        // change here, and a failed one leaves nothing to activate.
        EXPECT_EQ(Activate(client), c.status == LastFetchStatus::Success);
        EXPECT_EQ(client.GetBool("AllAds"), c.allAds);
        EXPECT_EQ(client.GetBool("home"), c.home);
        EXPECT_FALSE(client.GetBool("next"));  // not defined anywhere
    }
}

// Covers both ways a limit can be passed: "/large" announces 5016 bytes in its head, while
// "/large-chunked" announces nothing and sends 5000 bytes in pieces. The error must be the same
// for both.
TEST_F(RemoteConfigTest, AnswerLargerThanTheLimitIsCutOffAndFails) {
    for (const char* path : {"/large", "/large-chunked"}) {
        SCOPED_TRACE(path);
        RemoteConfigSettings settings = Settings(server_.Url(path));
        // Lowered so that answers of about 5 kB are too large; under the usual 256 KiB they would
        // fit.
        settings.maxBytes = 1000;
        RemoteConfigClient client(mainThread, settings);
        const RemoteConfigFetchResult result = Fetch(client);
        EXPECT_EQ(result.status, LastFetchStatus::Failure);
        EXPECT_NE(result.error.find("the answer is larger than 1000 bytes"), std::string::npos)
            << result.error;
    }
}

// What a server sends back is read only when its head and body are bounded and framed one
// way; everything else fails with its reason, long before the deadline.
TEST_F(RemoteConfigTest, AnAnswerIsReadOnlyWhenItsHeadIsBoundedAndFramedOneWay) {
    const std::string json = R"({"AllAds": true})";
    // The JSON text is 16 bytes long, which is also the number the cases below rely on when they
    // spell out lengths by hand.
    const std::string length = "Content-Length: " + std::to_string(json.size()) + "\r\n";
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    std::string manyLines;  // 70 header lines of 1 KiB: each one short, all of them too many
    // Each line is 7 + 1024 + 2 = 1033 bytes, so 70 of them make 72310, above the 65536 bytes a
    // head may have.
    for (int i = 0; i < 70; ++i) manyLines += "X-Pad: " + std::string(1024, 'a') + "\r\n";
    struct Case {
        const char* name;
        std::string answer;
        // Makes RawServer follow the answer with header lines until the client hangs up; the head
        // then never ends.
        bool endless;
        const char* errorPart;  // empty: the switches are read
    };
    // Chunk sizes are hexadecimal. In "chunks", 5 covers {"All and b covers the 11 bytes of Ads":
    // true}, joined to the 16 byte text; the ";x=1" extension and the trailer line must be
    // skipped. Beside a Content-Length, size 10 also means 16 bytes: both framings agree, and the
    // answer is refused all the same, as is a Content-Length repeated with the same value. The
    // size ffffffffffffffff is the largest 64-bit number, so adding it to a byte count would wrap
    // round; it must be reported as over the limit.
    const Case cases[] = {
        {"a plain answer", ok + length + "\r\n" + json, false, ""},
        {"lines ended by LF alone", "HTTP/1.1 200 OK\n" + length.substr(0, length.size() - 2) +
                                        "\n\n" + json, false, ""},
        {"no length: the body ends with the connection", ok + "\r\n" + json, false, ""},
        {"chunks", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\n{\"All\r\nb;x=1\r\nAds\": true}\r\n0\r\n"
                   "X-Trailer: 1\r\n\r\n", false, ""},
        {"a head of many short lines", ok + manyLines + length + "\r\n" + json, false,
         "the answer's head is larger than 64 KiB"},
        {"header lines without end", ok, true, "the answer's head is larger than 64 KiB"},
        {"the same Content-Length twice", ok + length + length + "\r\n" + json, false,
         "the answer gives its Content-Length twice"},
        {"two different Content-Lengths", ok + length + "Content-Length: 3\r\n\r\n" + json, false,
         "the answer gives its Content-Length twice"},
        {"a Content-Length beside chunks",
         ok + length + "Transfer-Encoding: chunked\r\n\r\n10\r\n" + json + "\r\n0\r\n\r\n", false,
         "both a Content-Length and chunks"},
        {"a Content-Length that is no number", ok + "Content-Length: 16, 16\r\n\r\n" + json, false,
         "Content-Length \"16, 16\" is not a number"},
        {"a body shorter than its length", ok + "Content-Length: 100\r\n\r\n" + json, false,
         "the answer ended after 16 of its 100 bytes"},
        {"a transfer coding not asked for", ok + "Transfer-Encoding: gzip\r\n\r\n" + json, false,
         "Transfer-Encoding \"gzip\" is not one this client reads"},
        {"a compressed body", ok + "Content-Encoding: gzip\r\n" + length + "\r\n" + json, false,
         "compressed"},
        {"a chunk size that is no number", ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         "a chunk's size line is malformed"},
        {"chunks larger than the limit",
         ok + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n", false,
         "the answer is larger than 256 KiB"},
        {"a folded header line", ok + " folded\r\n" + length + "\r\n" + json, false,
         "malformed header line"},
        {"not HTTP at all", "SSH-2.0-OpenSSH_9.2\r\n", false, "the server's answer is not HTTP"},
        {"a status below 100", "HTTP/1.1 000 Zero\r\n\r\n", false, "the server's answer is not HTTP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer raw(c.answer, c.endless);
        RemoteConfigClient client(mainThread, Settings(raw.Url()));
        const auto start = std::chrono::steady_clock::now();
        const RemoteConfigFetchResult result = Fetch(client);
        // Finishing this early shows that the client judged the bytes it got instead of running
        // into its time limit.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "the deadline is 10 s";
        if (*c.errorPart == 0) {
            EXPECT_EQ(result.status, LastFetchStatus::Success) << result.error;
            Activate(client);
            EXPECT_TRUE(client.GetBool("AllAds"));
        } else {
            EXPECT_EQ(result.status, LastFetchStatus::Failure);
            EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
        }
    }
}

TEST_F(RemoteConfigTest, AServerOnTheIpv6LoopbackAnswers) {
    // The answer's text is 16 bytes, as its length says. The last argument selects ::1, so Url()
    // gives the address in brackets; the machine running the test needs an IPv6 loopback.
    RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n{\"AllAds\": true}", false, true);
    RemoteConfigClient client(mainThread, Settings(raw.Url()));
    EXPECT_EQ(Fetch(client).status, LastFetchStatus::Success);
    Activate(client);
    EXPECT_TRUE(client.GetBool("AllAds"));
}

// A name lookup that hangs (a resolver that never answers) counts against the deadline,
// and a client destroyed meanwhile does not wait for it.
TEST_F(RemoteConfigTest, TheNameLookupCountsAgainstTheDeadlineAndIsNeverWaitedFor) {
    // The resolver of a test: "config.test" is the server on 127.0.0.1, "nowhere.test" is
    // not found, "hanging.test" answers only once the test lets go of it.
    struct Resolver {
        std::mutex mutex;
        std::condition_variable released;
        bool release = false;
    };
    // Shared, not local to the test's frame: a lookup the client has given up on may still be
    // inside the resolver after the client, and even the test, has ended. The lambda's copy keeps
    // the mutex and condition variable alive for it.
    auto resolver = std::make_shared<Resolver>();
    const HostResolver resolve = [resolver](const std::string& host, int port, std::string& error) {
        if (host == "hanging.test") {
            std::unique_lock lock(resolver->mutex);
            // Thirty seconds is far beyond every time limit checked below, so a client that waited
            // for the lookup could not pass.
            resolver->released.wait_for(lock, 30s, [&] { return resolver->release; });
        }
        // "hanging.test" ends up here too once it is released. Failure is reported as an empty
        // list with the reason in error.
        if (host != "config.test") {
            error = "cannot find " + host + ": Name or service not known";
            return std::vector<SocketAddress>{};
        }
        SocketAddress loopback;
        // The address storage is filled in as an IPv4 address, with port and host in network byte
        // order, and length tells how much of it is in use.
        auto* v4 = reinterpret_cast<sockaddr_in*>(&loopback.address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        loopback.length = sizeof(sockaddr_in);
        return std::vector<SocketAddress>{loopback};
    };
    const std::string port = std::to_string(server_.port());
    {
        RemoteConfigSettings settings = Settings("http://config.test:" + port + "/ok");
        settings.resolve = resolve;
        RemoteConfigClient client(mainThread, settings);
        EXPECT_EQ(Fetch(client).status, LastFetchStatus::Success);
    }
    {
        RemoteConfigSettings settings = Settings("http://nowhere.test:" + port + "/ok");
        settings.resolve = resolve;
        RemoteConfigClient client(mainThread, settings);
        const RemoteConfigFetchResult result = Fetch(client);
        EXPECT_NE(result.error.find("cannot find nowhere.test"), std::string::npos) << result.error;
    }
    // The deadline must hold whether or not anything calls Tick(), so the same hanging lookup is
    // tried both ways.
    for (const bool tick : {true, false}) {
        SCOPED_TRACE(tick ? "the engine ticks the client" : "only the fetch's own wait");
        RemoteConfigSettings settings = Settings("http://hanging.test:" + port + "/ok");
        settings.resolve = resolve;
        settings.deadlineSeconds = 1;
        RemoteConfigClient client(mainThread, settings);
        std::optional<RemoteConfigFetchResult> result;
        const auto start = std::chrono::steady_clock::now();
        client.Fetch([&](const RemoteConfigFetchResult& r) { result = r; });
        // An assertion, not an expectation, because the lines after it read through result.
        ASSERT_TRUE(PumpUntil([&] {
            if (tick) client.Tick(0);
            return result.has_value();
        }));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        EXPECT_EQ(result->status, LastFetchStatus::Failure);
        EXPECT_NE(result->error.find("no complete answer within 1 s"), std::string::npos)
            << result->error;
    }
    {
        // Declared outside the client's block, so a callback that came too late would still write
        // to a live variable and be noticed.
        bool delivered = false;
        const auto start = std::chrono::steady_clock::now();
        {
            RemoteConfigSettings settings = Settings("http://hanging.test:" + port + "/ok");
            settings.resolve = resolve;
            RemoteConfigClient client(mainThread, settings);
            client.Fetch([&](const RemoteConfigFetchResult&) { delivered = true; });
            std::this_thread::sleep_for(50ms);  // the lookup is under way
        }
        // The time includes the 50 ms sleep, which leaves the destructor under 450 ms while the
        // lookup could hang for 30 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "the destructor waited";
        EXPECT_FALSE(PumpUntil([&] { return delivered; }, 200ms));
    }
    {
        // Lets go of the lookups abandoned above, so their threads need not sit out the 30 s.
        // Changing the flag under the mutex keeps a waiter from missing it between its check and
        // its sleep.
        std::lock_guard lock(resolver->mutex);
        resolver->release = true;
    }
    resolver->released.notify_all();
}

// A byte every 20 ms keeps the connection from ever looking idle, so a limit on silence such as
// the 0.5 s of the "/stall" case cannot trigger; only the deadline for the whole answer can end
// these fetches.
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

// Values set on the client are laid over what the source gives, key by key: AllAds turns from
// false to true, home keeps the file's value. The 3 under "next" would fail the fetch as a
// non-boolean, were it not replaced.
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
    // The file is valid, so the offline setting is the only thing that can make this fetch fail.
    RemoteConfigClient client(mainThread, Settings(Write("good.json", R"({"AllAds": true})")));
    client.SetOffline(true);
    const RemoteConfigFetchResult result = Fetch(client);
    EXPECT_EQ(result.status, LastFetchStatus::Failure);
    EXPECT_EQ(result.error, "network unavailable");
    EXPECT_FALSE(Activate(client));
    EXPECT_FALSE(client.GetBool("AllAds"));
}

// Follows one client through its whole cycle: a fetch only stores values, activation puts them in
// force, and activation reports true only when that changes something.
TEST_F(RemoteConfigTest, ValuesChangeOnlyWhenActivated) {
    const std::string file = Write("good.json", R"({"AllAds": true})");
    RemoteConfigClient client(mainThread, Settings(file));
    EXPECT_EQ(client.Info().lastFetchStatus, LastFetchStatus::Pending);
    EXPECT_EQ(Fetch(client).status, LastFetchStatus::Success);
    EXPECT_FALSE(client.GetBool("AllAds"));  // fetched, not yet active
    EXPECT_TRUE(Activate(client));
    EXPECT_TRUE(client.GetBool("AllAds"));
    EXPECT_FALSE(Activate(client));  // nothing new fetched

    // This fetch succeeds and brings new data, but activation compares values, so equal ones count
    // as no change.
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
    // Both defaults are true, so the later false for "home" can come only from the fetched file,
    // which outranks a default even when it switches something off.
    client.SetDefaults({{"home", true}, {"next", true}}, [&] { registered = true; });
    EXPECT_TRUE(PumpUntil([&] { return registered; }));
    EXPECT_TRUE(client.GetBool("home"));
    Fetch(client);
    Activate(client);
    EXPECT_FALSE(client.GetBool("home"));
    EXPECT_TRUE(client.GetBool("next"));
}

// The status needs no waiting, yet the callback must never run inside the call itself: it is
// queued and runs at the next Drain().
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
    // The variable still holds the first answer at this point, so it is the name below that shows
    // the second callback ran.
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(DependencyStatusName(*seen), "UnavailableMissing");
}

TEST_F(RemoteConfigTest, AnalyticsCollectionFollowsTheSwitch) {
    RemoteConfigClient client(mainThread, Settings("unused.json"));
    EXPECT_FALSE(client.analyticsCollectionEnabled());
    client.SetAnalyticsCollectionEnabled(true);
    EXPECT_TRUE(client.analyticsCollectionEnabled());
}

// The refusal goes to the second call's own callback, as not completed and still Pending, and
// leaves the first fetch running to its own end. "/stall" keeps that first fetch busy long enough
// for the two to overlap.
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
        // Longer than the test itself, so the fetch cannot time out and finish on its own before
        // the client is destroyed.
        settings.readTimeoutSeconds = 5;
        RemoteConfigClient client(mainThread, settings);
        client.Fetch([&](const RemoteConfigFetchResult&) { delivered = true; });
        std::this_thread::sleep_for(50ms);  // let the request reach the server
    }
    // The queue is pumped after the client is gone, so a callback it had left behind would run
    // here and set delivered.
    EXPECT_FALSE(PumpUntil([&] { return delivered; }, 300ms));
}

// Checks the configuration file that ships with the game against the key list of the tests.
TEST_F(RemoteConfigTest, ShippedConfigurationSwitchesEveryPlacementOn) {
    RemoteConfigSettings settings = Settings("config/remote_config.json");
    // The source is a relative path, so the root is moved from the test's folder to the project's
    // own; the build must define MOBTOWN_ROOT.
    settings.root = MOBTOWN_ROOT;
    RemoteConfigClient client(mainThread, settings);
    // Asserted, since after a failed fetch every key below would fail as well and bury the real
    // reason.
    ASSERT_EQ(Fetch(client).status, LastFetchStatus::Success);
    Activate(client);
    // An unknown key reads as false, so a key that is missing or renamed in the file fails here
    // just like one switched off, and the message names it.
    for (const char* key : testing_keys::kSwitchKeys) EXPECT_TRUE(client.GetBool(key)) << key;
}

}  // namespace
}  // namespace mobtown
