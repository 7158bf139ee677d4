#include "menu/player_name.h"

#include "platform/core/utf8.h"

namespace mobtown {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Breaks that would split the name over lines become a plain space.
bool IsLineOrTab(char32_t c) {
    return c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

// Control characters draw nothing a player meant; direction overrides would turn the
// text around them on the profile card.
bool IsDropped(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string CleanPlayerName(std::string_view typed) {
    std::string name;
    size_t characters = 0;
    for (size_t at = 0; at < typed.size() && characters < kPlayerNameMaxCharacters;) {
        const CodePoint point = NextCodePoint(typed, at);
        at += point.length;
        char32_t c = point.valid ? point.value : kReplacement;
        if (IsLineOrTab(c))
            c = U' ';
        else if (IsDropped(c))
            continue;
        AppendUtf8(name, c);
        ++characters;
    }
    return name;
}

}  // namespace mobtown
