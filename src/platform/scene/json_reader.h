#pragma once
// A quick reader for the JSON of sound files, which scene loads spend most of their time
// on. It takes on only what it can read to the letter as the full reader does (strict
// JSON, at most kMaxDepth levels deep, no duplicate key, every number within the double
// range) and gives up on anything else, leaving the file to the full reader, which says
// what is wrong and where.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/type_info.h"

namespace mobtown {

// True with `out` the document when `text` is sound JSON nested at most `maxDepth`
// levels; false (and `out` unspecified) when the full reader must look at it.
bool ReadSoundJson(std::string_view text, size_t maxDepth, Json& out);

// The reader itself, for readers that take a known shape apart as they go (the scene
// reader) and read the values inside it as documents. Every call returns false where the
// text is not sound; the caller then gives the text up whole.
class SoundJsonReader {
  public:
    SoundJsonReader(std::string_view text, size_t maxDepth)
        : at_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    // The whole text as one value.
    bool Document(Json& out);

    // Steps over spaces.
    void Space();
    // True, stepping over it and the spaces after, when the next byte is `c`.
    bool Take(char c);
    // True when the next byte is `c` (spaces already stepped over).
    bool Next(char c) const { return at_ < end_ && *at_ == c; }
    bool AtEnd() const { return at_ == end_; }
    // A text, at its opening quote, in place of what `out` held; the spaces after are
    // stepped over.
    bool Text(std::string& out);
    // A value within `depth` open brackets; the spaces after are stepped over.
    bool Value(Json& out, size_t depth);
    // Whether brackets opened around `depth` others stay within the depth allowed.
    bool MayOpen(size_t depth) const { return depth < maxDepth_; }
    // A value within `depth` open brackets, checked as `Value` checks it but not kept.
    bool Skip(size_t depth);
    // An object within `depth` open brackets, checked whole: `member` is shown each key at
    // its value and either reads the value (true in `read`) or leaves it to be stepped
    // over; false from it gives the text up.
    bool Members(size_t depth,
                 const std::function<bool(const std::string& key, bool& read)>& member);
    // Where the reader is in the text.
    const char* At() const { return at_; }

  private:
    static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    std::uint64_t Eight() const;
    // Whether any of eight bytes of a text ends its run of plain ASCII: a quote, a
    // backslash, a control character or a byte past ASCII.
    static bool EndsPlainRun(std::uint64_t eight);
    bool Word(std::string_view word);
    bool Object(Json& out, size_t depth);
    bool Array(Json& out, size_t depth);
    bool String(std::string& out);
    bool Escape(std::string& out);
    bool Hex(std::uint32_t& point);
    bool Utf8(std::string& out);
    bool Number(Json& out);
    bool Digits();

    const char* at_;
    const char* end_;
    size_t maxDepth_;
    // The items of the lists being read, one level each, so a list is laid out once at
    // its full length.
    std::vector<std::vector<Json>> items_;
    // The keys of the objects being checked, one level each, kept to tell duplicates.
    struct Keys {
        std::vector<std::string> names;  // the first `count` are this object's
        size_t count = 0;
    };
    std::vector<Keys> keys_;
    std::string skipped_;  // a text checked and let go
};

}  // namespace mobtown
