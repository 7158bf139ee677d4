#include "platform/services/http_get.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/type_info.h"
#include "platform/scene/scene_file.h"

namespace mobtown {

namespace {

using Clock = std::chrono::steady_clock;
// The reason given wherever a cut is noticed, so it reads the same in each phase.
constexpr const char* kAbandoned = "abandoned";

// Only what stands for itself may go into the request line and the Host header.
bool Visible(std::string_view text) {
    // Bytes from 0x80 up fail whether char is signed (negative, so below a space) or unsigned
    // (above 0x7f). Refusing CR and LF keeps an address from adding header lines of its own.
    return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// An '@' is not among these, so an address with a user name before its host is refused.
bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_';
}

bool Ipv6Character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
           c == ':' || c == '.';
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The whole of `text` as a number in `base`, or nothing.
std::optional<std::uint64_t> Number(std::string_view text, int base) {
    std::uint64_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, failure] = std::from_chars(text.data(), last, value, base);
    // The `end` test refuses trailing text such as "80x". from_chars takes no sign or leading
    // space for an unsigned value, and a number too large for 64 bits comes back as a failure.
    if (text.empty() || failure != std::errc() || end != last) return std::nullopt;
    return value;
}

// Drops the zeros std::to_string pads with: 2.5 becomes "2.500000" and then "2.5 s", while 30
// becomes "30." and then "30 s".
std::string SecondsText(double seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text + " s";
}

// An address given as digits needs no lookup.
std::optional<SocketAddress> NumericAddress(const std::string& host, int port) {
    // Both pointers look at the same storage. The length set below tells connect() which of the
    // two forms was filled in.
    SocketAddress found;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&found.address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&found.address);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        found.length = sizeof(sockaddr_in);
        return found;
    }
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        found.length = sizeof(sockaddr_in6);
        return found;
    }
    return std::nullopt;
}

}  // namespace

std::optional<HttpSource> ParseHttpSource(std::string_view address, std::string& error) {
    constexpr std::string_view scheme = "http://";
    if (address.substr(0, scheme.size()) != scheme) {
        error = address.substr(0, 8) == "https://"
                    ? "https:// is not built into this game; give an http:// address"
                    : "only http:// addresses are supported";
        return std::nullopt;
    }
    std::string_view rest = address.substr(scheme.size());
    if (!Visible(rest)) {
        error = "the address holds a space or a control character";
        return std::nullopt;
    }
    HttpSource source;
    // The path is cut off first, so that a ':' or ']' in it cannot be taken for part of the host
    // or port.
    const size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
        source.path = std::string(rest.substr(slash));
        rest = rest.substr(0, slash);
    }
    // A fragment belongs to the reader of a page; it is never sent.
    if (const size_t hash = source.path.find('#'); hash != std::string::npos)
        source.path.resize(hash);
    std::optional<std::string_view> portText;
    bool goodHost = true;
    // Brackets are needed because an IPv6 address holds colons itself; without them the first
    // colon is taken to start the port.
    if (rest.substr(0, 1) == "[") {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            error = "the IPv6 address lacks its closing ']'";
            return std::nullopt;
        }
        source.host = std::string(rest.substr(1, close - 1));
        goodHost = std::all_of(source.host.begin(), source.host.end(), Ipv6Character);
        rest = rest.substr(close + 1);
        if (!rest.empty()) {
            // Only a port may follow the bracket. Anything else marks the host as bad, which is
            // reported before portText is looked at.
            if (rest.front() != ':') goodHost = false;
            portText = rest.substr(1);
        }
    } else {
        const size_t colon = rest.find(':');
        source.host = std::string(rest.substr(0, colon));
        goodHost = std::all_of(source.host.begin(), source.host.end(), NameCharacter);
        if (colon != std::string_view::npos) portText = rest.substr(colon + 1);
    }
    // Tested before goodHost, since all_of is true for an empty host.
    if (source.host.empty()) {
        error = "no host in the address";
        return std::nullopt;
    }
    if (!goodHost) {
        error = Printable("\"" + source.host + "\" is not a host name or address");
        return std::nullopt;
    }
    if (portText) {
        const std::optional<std::uint64_t> port = Number(*portText, 10);
        if (!port || *port < 1 || *port > 65535) {
            error = "the port must be a number from 1 to 65535";
            return std::nullopt;
        }
        source.port = static_cast<int>(*port);
    }
    return source;
}

// The default HostResolver. It blocks for as long as the system's resolver does, which is why
// Exchange::Lookup calls it on a separate thread.
std::vector<SocketAddress> SystemResolve(const std::string& host, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo may list each address several times, once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (code != 0) {
        error = "cannot find " + host + ": " +
                (code == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(code));
        return {};
    }
    std::vector<SocketAddress> addresses;
    for (const addrinfo* at = found; at; at = at->ai_next) {
        // Keeps the copy below within the storage of a SocketAddress.
        if (at->ai_addrlen > sizeof(sockaddr_storage)) continue;
        SocketAddress address;
        std::memcpy(&address.address, at->ai_addr, at->ai_addrlen);
        address.length = at->ai_addrlen;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

// What the fetching thread, the thread that cuts it and the lookup's thread share.
struct HttpGet::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool cut = false;
    int socket = -1;  // the connection under way, which a cut shuts
    // Separate from `addresses`, because a lookup that failed has ended too and leaves the list
    // empty.
    bool looked = false;
    std::vector<SocketAddress> addresses;
    std::string lookupError;
};

// One run of the exchange: the lookup, the connection, the request and the answer.
class HttpGet::Exchange {
  public:
    explicit Exchange(HttpGet& get) : get_(get), s_(*get.shared_), limits_(get.limits_) {}
    ~Exchange() { Close(); }

    // Each phase runs only if the one before it succeeded. The first failure returns with its
    // reason already in answer.error.
    HttpAnswer Run() {
        HttpAnswer answer;
        std::string& error = answer.error;
        std::vector<SocketAddress> addresses;
        if (!Lookup(addresses, error) || !Connect(addresses, error) || !SendRequest(error))
            return answer;
        int status = 0;
        std::optional<std::uint64_t> length;
        bool chunked = false;
        if (!ReadHead(status, length, chunked, error)) return answer;
        // For other statuses the body is left unread and only the status is reported.
        if (status == 200) {
            // Chunks frame the body themselves, a length says where it stops, and with neither the
            // body runs until the server closes the connection.
            const bool read = chunked ? ReadChunks(answer.body, error)
                              : length ? ReadLength(*length, answer.body, error)
                                       : ReadToEnd(answer.body, error);
            if (!read) return answer;
        }
        // Set last, so an exchange that failed while reading the body does not report the status
        // it had seen.
        answer.status = status;
        return answer;
    }

  private:
    bool IsCut() const {
        std::lock_guard lock(s_.mutex);
        return s_.cut;
    }

    // The Host header and the connection error both use this text. An IPv6 host gets its brackets
    // back, as in "[::1]:8080".
    std::string Where() const {
        const HttpSource& source = get_.source_;
        const bool v6 = source.host.find(':') != std::string::npos;
        return (v6 ? "[" + source.host + "]" : source.host) + ":" + std::to_string(source.port);
    }

    std::string PastDeadline() const {
        // Rounded up to whole seconds: a span of 29.2 s is reported as "30 s".
        return "no complete answer within " +
               SecondsText(std::ceil(
                   std::chrono::duration<double>(limits_.deadline - limits_.started).count()));
    }

    double SecondsLeft() const {
        return std::chrono::duration<double>(limits_.deadline - Clock::now()).count();
    }

    // Waits until `fd` is ready for `events`, at most `seconds` and never past the deadline.
    // 1 ready, 0 `seconds` went by, -1 with `error` set: the deadline, a cut or a failure.
    int Wait(short events, double seconds, std::string& error) const {
        for (;;) {
            if (IsCut()) {
                error = kAbandoned;
                return -1;
            }
            const double left = SecondsLeft();
            if (left <= 0) {
                error = PastDeadline();
                return -1;
            }
            // With 10 s asked for and 3 s left, poll gets 3 s. When it runs out, 3 < 10 sends the
            // loop round again and the deadline is reported, not a timeout of 10 s.
            const double wait = std::min(left, seconds);
            pollfd ready{fd_, events, 0};
            // Rounded up, since a remainder under a millisecond would otherwise become 0 and make
            // the loop spin until the deadline.
            const int n = ::poll(&ready, 1, static_cast<int>(std::ceil(wait * 1000)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = std::string("waiting for the server failed: ") + std::strerror(errno);
                return -1;
            }
            // A cut shuts the socket, which makes poll report it as ready; without this second
            // look the caller would take that for data or a connection.
            if (IsCut()) {
                error = kAbandoned;
                return -1;
            }
            if (n > 0) return 1;
            if (wait < seconds) continue;  // the deadline's turn, above
            return 0;
        }
    }

    bool Lookup(std::vector<SocketAddress>& addresses, std::string& error) {
        const HttpSource& source = get_.source_;
        if (std::optional<SocketAddress> numeric = NumericAddress(source.host, source.port)) {
            addresses = {*numeric};
            return true;
        }
        // The resolver may hang beyond any deadline; it runs on a thread of its own that
        // leaves its answer here, and this waits for it only until the deadline or a cut.
        std::thread([shared = get_.shared_, resolve = get_.resolve_, host = source.host,
                     port = source.port] {
            std::string why;
            std::vector<SocketAddress> found = resolve(host, port, why);
            std::lock_guard lock(shared->mutex);
            shared->looked = true;
            shared->addresses = std::move(found);
            shared->lookupError = std::move(why);
            shared->changed.notify_all();
        }).detach();
        std::unique_lock lock(s_.mutex);
        const bool ended =
            s_.changed.wait_until(lock, limits_.deadline, [&] { return s_.looked || s_.cut; });
        // A cut wins even when the lookup has ended too.
        if (s_.cut) {
            error = kAbandoned;
            return false;
        }
        if (!ended) {
            error = PastDeadline() + " (the name lookup of " + source.host + " had not ended)";
            return false;
        }
        if (s_.addresses.empty()) {
            error = s_.lookupError.empty() ? "cannot find " + source.host : s_.lookupError;
            return false;
        }
        addresses = s_.addresses;
        return true;
    }

    // The socket is the one a cut shuts; false when a cut came first.
    bool Hold(int fd) {
        std::lock_guard lock(s_.mutex);
        // Tested under the same lock that Cut takes: a cut either is seen here or finds the socket
        // to shut.
        if (s_.cut) return false;
        s_.socket = fd;
        fd_ = fd;
        return true;
    }

    void Close() {
        if (fd_ < 0) return;
        {
            std::lock_guard lock(s_.mutex);
            // Cleared before the descriptor is closed. The system may hand the same number to
            // another file at once, and a late Cut would then shut that one.
            s_.socket = -1;
        }
        ::close(fd_);
        fd_ = -1;
    }

    // Tries the addresses in order until one accepts, each with its own connect timeout. Only the
    // last address's reason is reported; a cut or the deadline ends the whole search.
    bool Connect(const std::vector<SocketAddress>& addresses, std::string& error) {
        std::string why = "no address";
        for (const SocketAddress& address : addresses) {
            const int fd =
                ::socket(address.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                why = std::strerror(errno);
                continue;
            }
            if (!Hold(fd)) {
                ::close(fd);
                error = kAbandoned;
                return false;
            }
            int result =
                ::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length);
            if (result != 0 && errno == EINPROGRESS) {
                const int ready = Wait(POLLOUT, get_.limits_.connectTimeoutSeconds, error);
                if (ready < 0) return false;
                if (ready == 0) {
                    why = "no connection within " + SecondsText(limits_.connectTimeoutSeconds);
                    Close();
                    continue;
                }
                // Writable only means that the attempt has ended; SO_ERROR says how.
                int failure = 0;
                socklen_t size = sizeof failure;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0) failure = errno;
                result = failure == 0 ? 0 : -1;
                // Lets the strerror below serve both an immediate failure and one that came later.
                errno = failure;
            }
            if (result == 0) return true;
            why = std::strerror(errno);
            Close();
        }
        error = "cannot connect to " + Where() + ": " + why;
        return false;
    }

    bool SendRequest(std::string& error) {
        const HttpSource& source = get_.source_;
        // "Connection: close" asks the server to close after its answer, which is what ReadToEnd
        // relies on to find the end of a body without a length.
        const std::string request = "GET " + source.path + " HTTP/1.1\r\nHost: " + Where() +
                                    "\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
        size_t sent = 0;
        while (sent < request.size()) {
            // May take only part of the request, so `sent` moves on by what was accepted.
            // MSG_NOSIGNAL turns a closed connection into an error return where SIGPIPE could end
            // the process.
            const ssize_t n =
                ::send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                error = std::string("sending the request failed: ") + std::strerror(errno);
                return false;
            }
            // Reached when the socket's buffer is full; the wait starts afresh after each part
            // sent.
            const int ready = Wait(POLLOUT, limits_.readTimeoutSeconds, error);
            if (ready < 0) return false;
            if (ready == 0) {
                error = "the server took nothing for " + SecondsText(limits_.readTimeoutSeconds);
                return false;
            }
        }
        return true;
    }

    // Appends what the server sent next to `in_`. False with the reason on silence, the
    // deadline, a cut, or the end of the connection (then `ended_`).
    bool ReadMore(std::string& error) {
        for (;;) {
            // The read timeout limits one silence, not the whole answer; a server that sends
            // slowly but steadily is stopped by the deadline.
            const int ready = Wait(POLLIN, limits_.readTimeoutSeconds, error);
            if (ready < 0) return false;
            if (ready == 0) {
                error = "the server sent nothing for " + SecondsText(limits_.readTimeoutSeconds);
                return false;
            }
            char chunk[16384];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n < 0) {
                error = std::string("reading the answer failed: ") + std::strerror(errno);
                return false;
            }
            if (n == 0) {
                // A cut also makes recv return 0. Only a close by the server may set ended_,
                // because ReadToEnd takes that as success.
                ended_ = !IsCut();
                error = ended_ ? "the server closed the connection before the whole answer"
                               : kAbandoned;
                return false;
            }
            in_.append(chunk, static_cast<size_t>(n));
            return true;
        }
    }

    bool HeadTooLarge(std::string& error) const {
        error = "the answer's head is larger than " + SizeText(limits_.maxHeadBytes);
        return false;
    }

    // One line of the head (CRLF or a bare LF ends it), counted against the head's bound.
    bool ReadLine(std::string& line, std::string& error) {
        // Where the next search starts. After more data has arrived only the new bytes are
        // searched.
        size_t from = 0;
        for (;;) {
            const size_t end = in_.find('\n', from);
            if (end != std::string::npos) {
                // The line end counts too: "A: b" with CRLF uses 6 bytes of headLeft_.
                if (end + 1 > headLeft_) return HeadTooLarge(error);
                headLeft_ -= end + 1;
                line.assign(in_, 0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                in_.erase(0, end + 1);
                return true;
            }
            // Stops a line that never ends as soon as it has passed the bound, without waiting for
            // its LF.
            if (in_.size() > headLeft_) return HeadTooLarge(error);
            from = in_.size();
            if (!ReadMore(error)) return false;
        }
    }

    // Reads the status line and the headers up to the empty line. Whatever arrived beyond them
    // stays in in_ as the start of the body.
    bool ReadHead(int& status, std::optional<std::uint64_t>& length, bool& chunked,
                  std::string& error) {
        std::string line;
        if (!ReadLine(line, error)) return false;
        // "HTTP/1.1 200 OK"
        const std::optional<std::uint64_t> code =
            line.size() >= 12 && line.compare(0, 7, "HTTP/1.") == 0 && line[7] >= '0' &&
                    line[7] <= '9' && line[8] == ' ' &&
                    (line.size() == 12 || line[12] == ' ')
                ? Number(std::string_view(line).substr(9, 3), 10)
                : std::nullopt;
        // "099" passes as a number but is not a status.
        if (!code || *code < 100) {
            error = Printable("the server's answer is not HTTP: \"" + line.substr(0, 40) + "\"");
            return false;
        }
        status = static_cast<int>(*code);
        bool encoded = false;
        for (;;) {
            if (!ReadLine(line, error)) return false;
            if (line.empty()) break;
            const size_t colon = line.find(':');
            // A line that starts with a blank would continue the header before it; such folded
            // headers are refused.
            if (line.front() == ' ' || line.front() == '\t' || colon == std::string::npos ||
                colon == 0) {
                error = Printable("the answer has a malformed header line: \"" +
                                  line.substr(0, 40) + "\"");
                return false;
            }
            const std::string name = Lower(std::string_view(line).substr(0, colon));
            const std::string_view value = Trimmed(std::string_view(line).substr(colon + 1));
            if (name == "content-length") {
                // Two lengths frame the body two ways; which one the server meant is a guess.
                if (length) {
                    error = "the answer gives its Content-Length twice";
                    return false;
                }
                length = Number(value, 10);
                if (!length) {
                    error = Printable("the answer's Content-Length \"" + std::string(value) +
                                      "\" is not a number");
                    return false;
                }
            } else if (name == "transfer-encoding") {
                if (chunked || Lower(value) != "chunked") {
                    error = Printable("the answer's Transfer-Encoding \"" + std::string(value) +
                                      "\" is not one this client reads");
                    return false;
                }
                chunked = true;
            } else if (name == "content-encoding") {
                encoded = Lower(value) != "identity";
            }
        }
        if (length && chunked) {
            error = "the answer gives both a Content-Length and chunks";
            return false;
        }
        // Only a body that will be read has to be uncompressed, so an encoded error page still
        // yields its status.
        if (encoded && status == 200) {
            error = "the answer is compressed, which this client did not ask for";
            return false;
        }
        return true;
    }

    bool TooLarge(std::string& error) const {
        error = "the answer is larger than " + SizeText(limits_.maxBodyBytes);
        return false;
    }

    bool ReadLength(std::uint64_t length, std::string& body, std::string& error) {
        // Refused on the announced length alone, before the body is waited for.
        if (length > limits_.maxBodyBytes) return TooLarge(error);
        while (in_.size() < length)
            if (!ReadMore(error)) {
                if (ended_)
                    error = "the answer ended after " + std::to_string(in_.size()) + " of its " +
                            std::to_string(length) + " bytes";
                return false;
            }
        // Bytes beyond the announced length stay in in_ and are not part of the body.
        body.assign(in_, 0, static_cast<size_t>(length));
        return true;
    }

    bool ReadToEnd(std::string& body, std::string& error) {
        for (;;) {
            // Looks before each read, so body bytes that came along with the head are counted as
            // well.
            if (in_.size() > limits_.maxBodyBytes) return TooLarge(error);
            if (!ReadMore(error)) break;
        }
        // The loop ends on any failure of ReadMore. Only a close by the server completes the body,
        // and the reason it left in `error` is then cleared.
        if (!ended_) return false;
        error.clear();
        body = std::move(in_);
        return true;
    }

    bool ReadChunks(std::string& body, std::string& error) {
        std::string line;
        for (;;) {
            if (!ReadLine(line, error)) return false;
            // Cuts off a chunk extension: "1a;name=x" leaves "1a", which is 26 in base 16.
            const std::string_view sizeText =
                Trimmed(std::string_view(line).substr(0, line.find(';')));
            const std::optional<std::uint64_t> size = Number(sizeText, 16);
            if (!size) {
                error = Printable("a chunk's size line is malformed: \"" + line.substr(0, 40) +
                                  "\"");
                return false;
            }
            if (*size == 0) break;
            // Written as a subtraction because adding a huge size to body.size() could wrap round.
            // The body never passes the bound, so the difference cannot go below zero.
            if (*size > limits_.maxBodyBytes - body.size()) return TooLarge(error);
            const size_t whole = static_cast<size_t>(*size) + 2;  // and its CRLF
            while (in_.size() < whole)
                if (!ReadMore(error)) {
                    if (ended_) error = "the answer ended inside a chunk";
                    return false;
                }
            // For a chunk of 26 bytes `whole` is 28, and the CRLF must be at 26 and 27.
            if (in_.compare(whole - 2, 2, "\r\n") != 0) {
                error = "a chunk does not end where its size says";
                return false;
            }
            body.append(in_, 0, whole - 2);
            in_.erase(0, whole);
        }
        // The trailer lines are read and dropped. ReadLine counts them, like the size lines,
        // against headLeft_.
        do {  // the trailer lines, up to the empty one
            if (!ReadLine(line, error)) return false;
        } while (!line.empty());
        return true;
    }

    HttpGet& get_;
    Shared& s_;
    const HttpGetLimits& limits_;
    // The same descriptor as Shared::socket, kept here so that the fetching thread can use it
    // without the lock.
    int fd_ = -1;
    std::string in_;  // read and not yet taken
    bool ended_ = false;
    // Initialised from limits_, which therefore has to be declared before it.
    size_t headLeft_ = limits_.maxHeadBytes;
};

HttpGet::HttpGet(HttpSource source, HttpGetLimits limits, HostResolver resolve)
    : source_(std::move(source)),
      limits_(limits),
      resolve_(resolve ? std::move(resolve) : SystemResolve),
      shared_(std::make_shared<Shared>()) {}

// Nothing is joined here: a lookup still running keeps Shared alive through its own pointer.
HttpGet::~HttpGet() = default;

HttpAnswer HttpGet::Run() {
    // The temporary Exchange closes the socket as it is destroyed, whichever way the run ended.
    return Exchange(*this).Run();
}

// Does not wait for Run to return. The flag is not reset, so a cut made before Run makes it give
// up before connecting.
void HttpGet::Cut() {
    std::lock_guard lock(shared_->mutex);
    shared_->cut = true;
    // Shuts the socket but leaves closing it to the fetching thread. Holding the mutex keeps the
    // descriptor valid meanwhile, as Close must take it first.
    if (shared_->socket >= 0) ::shutdown(shared_->socket, SHUT_RDWR);
    shared_->changed.notify_all();
}

}  // namespace mobtown
