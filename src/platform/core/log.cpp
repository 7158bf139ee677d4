/*
 * Keeps one process-wide record of log lines and, while streaming is on, echoes each line to
 * stderr as it is added. Info and Error both go through Write, and the state is built on first
 * use, so logging works even during static initialisation.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace mobtown {
namespace {
struct LogState {
    std::vector<LogLine> lines;
    bool streaming = false;
    std::string (*prefix)() = nullptr;
};
LogState& State() {
    static LogState state;
    return state;
}
void Write(bool error, std::string_view text) {
    LogState& s = State();
    s.lines.push_back({error, std::string(text)});
    if (s.streaming) {
        std::string pre = s.prefix ? s.prefix() : std::string();
        // The length is passed explicitly because a string_view need not end in a zero byte.
        std::fprintf(stderr, "%s%s%.*s\n", pre.c_str(), error ? "ERROR: " : "",
                     static_cast<int>(text.size()), text.data());
    }
}
}  // namespace

void Log::Info(std::string_view text) {
    Write(false, text);
}
void Log::Error(std::string_view text) {
    Write(true, text);
}
const std::vector<LogLine>& Log::Lines() {
    return State().lines;
}
// Streaming and the prefix stay as they were set.
void Log::Clear() {
    State().lines.clear();
}
bool Log::Contains(std::string_view needle) {
    for (const LogLine& line : State().lines)
        if (line.text.find(needle) != std::string::npos) return true;
    return false;
}
void Log::SetStreaming(bool on) {
    State().streaming = on;
}
void Log::SetStreamPrefix(std::string (*prefix)()) {
    State().prefix = prefix;
}

}  // namespace mobtown
