#include "platform/device/web.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/type_info.h"

extern char** environ;

namespace mobtown {
namespace {

bool launching = false;
std::vector<pid_t> openers;  // started and not yet collected

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Why `url` is refused, or empty when it is an http(s) address with a host.
std::string Refusal(std::string_view url) {
    for (char c : url) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return "it contains a space or control character";
    }
    size_t schemeLength;
    if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else
        return "only http:// and https:// addresses are opened";
    std::string_view authority = url.substr(schemeLength);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const size_t at = authority.rfind('@');
    std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::string_view host = hostPort;
    std::string_view port;
    const size_t colon = hostPort.rfind(':');
    const size_t bracket = hostPort.rfind(']');  // an IPv6 literal holds colons of its own
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = hostPort.substr(0, colon);
        port = hostPort.substr(colon + 1);
    }
    if (host.empty()) return "it names no host";
    if (port.find_first_not_of("0123456789") != std::string_view::npos)
        return "its port is not a number";
    return {};
}

// Starts the desktop's opener with the address as its only argument: no shell reads it,
// and the opener's output stays off the game's terminal.
void Launch(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    const int status = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        LogRunningError(std::string("Open URL: cannot start xdg-open: ") + std::strerror(status));
        return;
    }
    // The opener exits on its own; a later frame collects it (ReapOpeners).
    openers.push_back(pid);
}

}  // namespace

bool Web::OpenURL(std::string_view url) {
    const std::string why = Refusal(url);
    if (!why.empty()) {
        LogRunningError("Open URL refused: \"" + Printable(url) + "\": " + why);
        return false;
    }
    const std::string address(url);
    LogRunningInfo("Open URL: " + address);
    if (launching) Launch(address);
    return true;
}

size_t Web::ReapOpeners() {
    std::erase_if(openers, [](pid_t pid) {
        int exitStatus = 0;
        pid_t done;
        while ((done = waitpid(pid, &exitStatus, WNOHANG)) < 0 && errno == EINTR) {
        }
        return done != 0;  // exited and collected, or no longer ours to wait for
    });
    return openers.size();
}

void Web::SetLaunching(bool on) {
    launching = on;
}

}  // namespace mobtown
