#pragma once
// Reading and writing UTF-8 one code point at a time.
#include <string>
#include <string_view>

namespace mobtown {

struct CodePoint {
    char32_t value = 0;
    size_t length = 1;  // bytes taken from the text, at least 1
    bool valid = false;
};

// The code point that starts at text[at] (at < text.size()). A byte that starts no
// well-formed sequence (cut short, overlong, a surrogate, past U+10FFFF) is one invalid
// code point of length 1, so a reader always moves on.
CodePoint NextCodePoint(std::string_view text, size_t at);

// Appends `code` (a valid code point) in UTF-8.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace mobtown
