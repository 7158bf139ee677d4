#pragma once
// The game's log: plain and error lines. Every line goes to the run's record (which
// scenarios check) and, when streaming is on, to stderr.
#include <string>
#include <string_view>
#include <vector>

namespace mobtown {

struct LogLine {
    bool error = false;
    std::string text;
};

class Log {
  public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);

    // The record of the current application run.
    static const std::vector<LogLine>& Lines();
    static void Clear();
    // True when any line of the record contains `needle`.
    static bool Contains(std::string_view needle);

    // When on, each line is also written to stderr as it is logged.
    static void SetStreaming(bool on);
    // Prefix streamed lines with this function's text (the runner shows game time).
    static void SetStreamPrefix(std::string (*prefix)());
};

}  // namespace mobtown
