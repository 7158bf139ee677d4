#pragma once
// One HTTP/1.1 GET over a plain socket, as the remote configuration fetches its switches.
// Every wait has a bound: the name lookup and the connection count against the fetch's
// deadline as each read does, the answer's head may hold `maxHeadBytes` and its body
// `maxBodyBytes`, and a head that frames its body two ways (Content-Length given twice,
// or beside chunks) is refused rather than guessed at. `Cut` ends a fetch from another
// thread at once, also while the resolver is still looking the name up: that lookup ends
// on a thread of its own, which nothing waits for.
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mobtown {

// The most the head of an answer (status line, header lines, and a chunked body's size
// lines and trailers) may hold.
inline constexpr std::size_t kMaxHttpHeadBytes = std::size_t{64} << 10;

// An address the client can fetch from: "http://host[:port][/path]", the host a name, an
// IPv4 address or an IPv6 one in brackets ("http://[::1]:8080/").
struct HttpSource {
    std::string host;  // without brackets
    int port = 80;
    std::string path = "/";
};
// Empty with the reason in `error` when the address is not one the client can fetch.
std::optional<HttpSource> ParseHttpSource(std::string_view address, std::string& error);

// A socket address the resolver found.
struct SocketAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
};
// The addresses of `host` for `port`, or none with the reason in `error`. It may take as
// long as it likes: a fetch waits for it only until its deadline.
using HostResolver =
    std::function<std::vector<SocketAddress>(const std::string& host, int port, std::string& error)>;
// The system's resolver.
std::vector<SocketAddress> SystemResolve(const std::string& host, int port, std::string& error);

struct HttpGetLimits {
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point deadline;  // the whole fetch, lookup included
    double connectTimeoutSeconds = 3;
    double readTimeoutSeconds = 3;  // the longest silence of the server
    std::size_t maxHeadBytes = kMaxHttpHeadBytes;
    std::size_t maxBodyBytes = 0;
};

struct HttpAnswer {
    int status = 0;     // 0: no answer, `error` says why
    std::string body;   // read for status 200 only
    std::string error;
};

class HttpGet {
  public:
    // An empty `resolve` is the system's.
    HttpGet(HttpSource source, HttpGetLimits limits, HostResolver resolve = SystemResolve);
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    // Blocks until the answer, a failure, the deadline or a cut.
    HttpAnswer Run();
    // From any thread: a Run under way returns at once ("abandoned"), a later one fails.
    void Cut();

  private:
    struct Shared;
    class Exchange;
    HttpSource source_;
    HttpGetLimits limits_;
    HostResolver resolve_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace mobtown
