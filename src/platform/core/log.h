#pragma once
// The game's log: plain and error lines. Every line goes to the run's record (which
// scenarios check) and, when streaming is on, to stderr. Each run keeps its own log
// (`engine.log()`).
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
    void Info(std::string_view text) { Write(false, text); }
    void Error(std::string_view text) { Write(true, text); }

    // The record of the run.
    const std::vector<LogLine>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    // True when any line of the record contains `needle`.
    bool Contains(std::string_view needle) const;

    // When on, each line is also written to stderr as it is logged.
    void SetStreaming(bool on) { streaming_ = on; }
    // Prefix streamed lines with this function's text (the runner shows game time).
    void SetStreamPrefix(std::string (*prefix)()) { prefix_ = prefix; }

  private:
    void Write(bool error, std::string_view text);

    std::vector<LogLine> lines_;
    bool streaming_ = false;
    std::string (*prefix_)() = nullptr;
};

// Lines in the log of the engine at work (its frame, load or close; engine.cpp), for code
// that holds no engine of its own: a list read outside its entries, an operation given the
// wrong kind of argument, the run's services.
void LogRunningInfo(std::string_view text);
void LogRunningError(std::string_view text);

}  // namespace mobtown
