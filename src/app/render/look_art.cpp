/*
 * Turns the text fields of a look into arguments for the painter: a hex string into a colour, a
 * space-separated list into one name. DrawLookArt joins the two, multiplying the look's colour by
 * the caller's channel by channel.
 */
#include "app/render/look_art.h"

#include <charconv>

namespace mobtown {
namespace {

unsigned char Times(unsigned char a, unsigned char b) {
    return static_cast<unsigned char>(a * b / 255);
}

}  // namespace

Color TintOf(std::string_view tint) {
    if ((tint.size() != 7 && tint.size() != 9) || tint[0] != '#') return kWhite;
    unsigned value = 0;
    const auto [end, fault] =
        std::from_chars(tint.data() + 1, tint.data() + tint.size(), value, 16);
    // Reading stops at the first character that is no hex digit, so "#12G456" ends early and gives
    // white.
    if (fault != std::errc() || end != tint.data() + tint.size()) return kWhite;
    if (tint.size() == 7) value = (value << 8) | 0xFF;
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

std::string_view ModelOf(const Look& look, int pick) {
    const std::string_view names = look.art;
    int count = 0;
    for (size_t at = names.find_first_not_of(' '); at != std::string_view::npos;
         at = names.find_first_not_of(' ', names.find(' ', at)))
        ++count;
    if (count == 0) return {};
    // The second remainder brings a negative pick into range: with 3 names, -1 gives 2 and 4 gives
    // 1.
    int wanted = ((pick % count) + count) % count;
    for (size_t at = names.find_first_not_of(' '); at != std::string_view::npos;
         at = names.find_first_not_of(' ', names.find(' ', at))) {
        // After the last name `find` gives npos; substr cuts the oversized length at the string's
        // end.
        if (wanted-- == 0) return names.substr(at, names.find(' ', at) - at);
    }
    return {};
}

bool DrawLookArt(Painter& painter, const Look& look, int pick, float x, float y, float w, float h,
                 Color tint, float turn, float border) {
    const std::string_view art = ModelOf(look, pick);
    if (art.empty()) return false;
    const Color own = TintOf(look.tint);
    return painter.Art(
        art, x, y, w, h,
        {Times(own.r, tint.r), Times(own.g, tint.g), Times(own.b, tint.b), Times(own.a, tint.a)},
        turn, border);
}

}  // namespace mobtown
