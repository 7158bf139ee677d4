#pragma once
// Remote configuration sources for the tests: a folder of configuration files owned by
// one test process, client settings that read from it on a fixed clock, and a free
// loopback port to serve (or refuse) from.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/services/remote_config.h"

namespace mobtown {

// A TCP socket bound to a free port of 127.0.0.1; `port` takes the port.
inline int BoundLoopbackSocket(int& port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return socket;
}

class ConfigFolderTest : public ::testing::Test {
  protected:
    // The folder is `prefix` and the process id under the temporary folder; a fetch
    // that does not answer within `readTimeoutSeconds` fails.
    ConfigFolderTest(const std::string& prefix, double readTimeoutSeconds)
        : dir_(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))),
          readTimeoutSeconds_(readTimeoutSeconds) {
        std::filesystem::create_directories(dir_);
    }
    ~ConfigFolderTest() override { std::filesystem::remove_all(dir_); }

    // Writes a file into the folder and gives the source name that reads it.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return name;
    }

    RemoteConfigSettings Settings(std::string source) const {
        RemoteConfigSettings settings;
        settings.root = dir_.string();
        settings.source = std::move(source);
        settings.connectTimeoutSeconds = 1;
        settings.readTimeoutSeconds = readTimeoutSeconds_;
        settings.clock = [] { return std::string("01/01/2026 12:00:00"); };
        return settings;
    }

    std::filesystem::path dir_;

  private:
    double readTimeoutSeconds_;
};

}  // namespace mobtown
