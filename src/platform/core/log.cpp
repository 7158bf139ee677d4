/*
 * Appends each line to the in-memory record before any echo to stderr, so Contains finds it
 * whether or not streaming is on.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace mobtown {

void Log::Write(bool error, std::string_view text) {
    lines_.push_back({error, std::string(text)});
    if (streaming_) {
        std::string pre = prefix_ ? prefix_() : std::string();
        // The view need not end in a null, so its length bounds the print.
        std::fprintf(stderr, "%s%s%.*s\n", pre.c_str(), error ? "ERROR: " : "",
                     static_cast<int>(text.size()), text.data());
    }
}

bool Log::Contains(std::string_view needle) const {
    for (const LogLine& line : lines_)
        if (line.text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace mobtown
