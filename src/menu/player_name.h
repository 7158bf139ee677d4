#pragma once
// The player's name as the profile keeps it. A name arrives as whatever the keyboard
// sent; it is kept as one line of valid UTF-8 of bounded length, so it can always be
// saved, read back the same and shown on a label.
#include <string>
#include <string_view>

namespace mobtown {

// Long enough for a first and a last name; the profile card shows this many at once.
inline constexpr size_t kPlayerNameMaxCharacters = 24;

// Tabs and line breaks become spaces, other control characters and the direction
// overrides (which would turn the card's text around) are dropped, bytes that are not
// UTF-8 become U+FFFD, and the name ends after kPlayerNameMaxCharacters code points.
std::string CleanPlayerName(std::string_view typed);

}  // namespace mobtown
