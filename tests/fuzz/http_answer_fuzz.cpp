// Whatever a configuration server sends back, as the game's HTTP client reads it over a
// real connection on 127.0.0.1: the fetch ends (no hang, no crash), an answer it takes
// keeps to the bounds of head and body, and a failure says why.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "fuzz_support.h"
#include "platform/services/http_get.h"

using namespace mobtown;

namespace {

constexpr std::size_t kMaxBody = 4096;
constexpr std::size_t kMaxHead = 1024;

// A listening socket on a free port of 127.0.0.1, made once.
int Listener(int& port) {
    static int socket = -1;
    static int bound = 0;
    if (socket < 0) {
        socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        fuzz::Require(::bind(socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                          ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) ==
                              0 &&
                          ::listen(socket, 4) == 0,
                      "a loopback port to serve from");
        bound = ntohs(address.sin_port);
    }
    port = bound;
    return socket;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int port = 0;
    const int listener = Listener(port);
    const std::string answer(fuzz::Text(data, size));
    std::thread server([listener, &answer] {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0) return;
        std::string request;
        char c;
        while (request.find("\r\n\r\n") == std::string::npos && ::recv(peer, &c, 1, 0) == 1)
            request += c;
        ::send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(peer);
    });
    HttpGetLimits limits;
    limits.started = std::chrono::steady_clock::now();
    limits.deadline = limits.started + std::chrono::seconds(5);
    limits.maxHeadBytes = kMaxHead;
    limits.maxBodyBytes = kMaxBody;
    HttpGet get({"127.0.0.1", port, "/config"}, limits);
    const HttpAnswer got = get.Run();
    server.join();
    fuzz::Require(std::chrono::steady_clock::now() < limits.deadline,
                  "the server's bytes end the fetch before its deadline");
    if (got.status == 0) {
        fuzz::Require(!got.error.empty(), "a failed fetch says why");
        return 0;
    }
    fuzz::Require(got.status >= 100 && got.status <= 999, "the status is three digits");
    fuzz::Require(got.body.size() <= kMaxBody, "the body keeps to its bound");
    fuzz::Require(answer.size() >= got.body.size(), "the body came from the server");
    fuzz::Require(got.status == 200 || got.body.empty(), "only a 200 answer's body is read");
    return 0;
}
