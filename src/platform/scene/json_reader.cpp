/*
 * Reads strict JSON in one forward pass over the text, giving up with a plain false and no reason.
 * `Value` picks a method by the first byte and recurses through `Object` and `Array`; `Skip` and
 * `Members` walk the same grammar without keeping a document. They share one cursor, `at_`, and
 * buffers per nesting level, `items_` and `keys_`, reused between values of the same depth.
 * `Value`, `Skip`, `Text` and `Take` leave the cursor past the spaces that follow, which the
 * callers count on when they test the next byte. A failed value does not put the cursor back.
 */
#include "platform/scene/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/utf8.h"

namespace mobtown {

bool SoundJsonReader::Document(Json& out) {
    Space();
    // Anything left after the value, such as a second one, refuses the text.
    return Value(out, 0) && at_ == end_;
}

void SoundJsonReader::Space() {
    // Indented files are mostly runs of spaces: eight at a time.
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020;
    for (;;) {
        while (end_ - at_ >= 8 && Eight() == kEightSpaces) at_ += 8;
        if (at_ == end_ || !IsSpace(*at_)) return;
        while (at_ < end_ && IsSpace(*at_)) ++at_;
        // Goes round again only at a space, where another run of eight may start, as after a line
        // break before indentation.
        if (at_ == end_ || *at_ != ' ') return;
    }
}

bool SoundJsonReader::Take(char c) {
    if (!Next(c)) return false;
    ++at_;
    Space();
    return true;
}

// Tests eight bytes at once. `zero` sets the high bit of a byte that is 0, and the XOR makes a
// quote or backslash 0. For control characters, 0x1F - 0x20 borrows and sets the high bit while
// 0x20 - 0x20 does not. A borrow can mark the byte above wrongly, but only when a byte below it is
// a true hit, so the yes or no for the whole stays right.
bool SoundJsonReader::EndsPlainRun(std::uint64_t eight) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const auto zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    return (zero(eight ^ (kOnes * '"')) | zero(eight ^ (kOnes * '\\')) |
            ((eight - kOnes * 0x20) & ~eight & kHighs) | (eight & kHighs)) != 0;
}

std::uint64_t SoundJsonReader::Eight() const {
    std::uint64_t bytes;
    // Copied because `at_` may have any alignment. The caller must have checked that eight bytes
    // are left.
    std::memcpy(&bytes, at_, 8);
    return bytes;
}

bool SoundJsonReader::Text(std::string& out) {
    out.clear();
    if (!Next('"') || !String(out)) return false;
    Space();
    return true;
}

// `depth`: the brackets open around this value.
bool SoundJsonReader::Value(Json& out, size_t depth) {
    if (at_ == end_) return false;
    bool read;
    switch (*at_) {
        case '{':
            // `depth` counts the brackets outside; the object itself makes one more.
            read = MayOpen(depth) && Object(out, depth + 1);
            break;
        case '[':
            read = MayOpen(depth) && Array(out, depth + 1);
            break;
        case '"':
            // Made an empty string first, so `String` can write straight into the document's own
            // text.
            out = Json::value_t::string;
            read = String(out.get_ref<std::string&>());
            break;
        case 't':
            read = Word("true") && (out = true, true);
            break;
        case 'f':
            read = Word("false") && (out = false, true);
            break;
        case 'n':
            read = Word("null") && (out = nullptr, true);
            break;
        default:
            read = Number(out);
    }
    if (read) Space();
    return read;
}

bool SoundJsonReader::Word(std::string_view word) {
    if (static_cast<size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
        return false;
    at_ += word.size();
    return true;
}

bool SoundJsonReader::Object(Json& out, size_t depth) {
    ++at_;
    out = Json::value_t::object;
    Json::object_t& members = out.get_ref<Json::object_t&>();
    Space();
    if (at_ < end_ && *at_ == '}') return ++at_, true;
    std::string key;
    for (;;) {
        if (!Text(key) || !Take(':')) return false;
        // Files written from a document have their keys in order: each goes at the end.
        const size_t before = members.size();
        // The end is only a hint: a key out of order still lands in its sorted place, just more
        // slowly. An existing key leaves the size unchanged, which the next check takes for a
        // duplicate.
        const auto member = members.try_emplace(members.end(), std::move(key));
        key.clear();
        if (members.size() == before) return false;  // a duplicate key
        if (!Value(member->second, depth)) return false;
        if (at_ == end_) return false;
        if (*at_ == '}') return ++at_, true;
        if (!Take(',')) return false;
    }
}

bool SoundJsonReader::Array(Json& out, size_t depth) {
    ++at_;
    Space();
    out = Json::value_t::array;
    if (at_ < end_ && *at_ == ']') return ++at_, true;
    // Level 1 uses `items_[0]`, and so on down; a list nested in this one works on the next entry,
    // never on this one.
    if (items_.size() < depth) items_.resize(depth);
    items_[depth - 1].clear();
    for (;;) {
        // Found anew each time: a list inside may add a level, and the levels move (their
        // items stay put).
        std::vector<Json>& items = items_[depth - 1];
        items.emplace_back();
        if (!Value(items.back(), depth)) return false;
        if (at_ == end_) return false;
        if (*at_ == ']') break;
        if (!Take(',')) return false;
    }
    ++at_;
    std::vector<Json>& items = items_[depth - 1];
    // The length is known by now, so the list is allocated once and the items are moved, not
    // copied.
    out.get_ref<Json::array_t&>().assign(std::make_move_iterator(items.begin()),
                                         std::make_move_iterator(items.end()));
    // Drops the emptied items but keeps the room for the next list at this level.
    items.clear();
    return true;
}

bool SoundJsonReader::Skip(size_t depth) {
    if (at_ == end_) return false;
    bool read;
    switch (*at_) {
        case '{':
            // `Members` takes the depth outside the object, as `Skip` does, and steps over the
            // trailing spaces itself.
            return MayOpen(depth) && Members(depth, nullptr);
        case '[':
            if (!MayOpen(depth)) return false;
            ++at_;
            Space();
            if (Take(']')) return true;
            // After a comma a value must follow: in "[1,]" `Skip` meets the bracket, tries it as a
            // number and fails.
            do {
                if (!Skip(depth + 1)) return false;
            } while (Take(','));
            return Take(']');
        case '"':
            skipped_.clear();
            read = String(skipped_);
            break;
        case 't':
            read = Word("true");
            break;
        case 'f':
            read = Word("false");
            break;
        case 'n':
            read = Word("null");
            break;
        default: {
            // Converted although it is dropped, so a number out of range is refused here as in
            // `Value`.
            Json number;
            read = Number(number);
        }
    }
    if (read) Space();
    return read;
}

bool SoundJsonReader::Members(
    size_t depth, const std::function<bool(const std::string& key, bool& read)>& member) {
    if (!Take('{')) return false;
    if (Take('}')) return true;
    if (keys_.size() <= depth) keys_.resize(depth + 1);
    // Only the count goes back to 0; the old strings stay to be overwritten, which saves
    // allocating them again.
    keys_[depth].count = 0;
    do {
        // As in `Array`: the level is found anew, its key stays put.
        Keys& keys = keys_[depth];
        if (keys.count == keys.names.size()) keys.names.emplace_back();
        std::string& key = keys.names[keys.count++];
        if (!Text(key) || !Take(':')) return false;
        bool read = false;
        // A false from `member` ends the walk at once, before the object's keys are compared for
        // duplicates.
        if (member && !member(key, read)) return false;
        if (!read && !Skip(depth + 1)) return false;
    } while (Take(','));
    if (!Take('}')) return false;
    const Keys& keys = keys_[depth];
    // No key twice: most objects have a few, looked at pair by pair.
    const auto begin = keys.names.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(keys.count);
    // At 16 keys this is at most 120 comparisons, with nothing allocated.
    if (keys.count <= 16) {
        for (auto a = begin; a != end; ++a)
            if (std::find(a + 1, end, *a) != end) return false;
        return true;
    }
    // Pointers are sorted, not the strings, so the buffers in `names` stay where they are.
    std::vector<const std::string*> sorted;
    for (auto a = begin; a != end; ++a) sorted.push_back(&*a);
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    return std::adjacent_find(
               sorted.begin(), sorted.end(),
               [](const std::string* a, const std::string* b) { return *a == *b; }) == sorted.end();
}

// At the opening quote.
bool SoundJsonReader::String(std::string& out) {
    ++at_;
    for (;;) {
        const char* run = at_;
        while (end_ - at_ >= 8 && !EndsPlainRun(Eight())) at_ += 8;
        while (at_ < end_ && *at_ != '"' && *at_ != '\\' &&
               static_cast<unsigned char>(*at_) >= 0x20 && static_cast<unsigned char>(*at_) < 0x80)
            ++at_;
        // The plain run goes over in one piece; only escapes and bytes past ASCII are handled one
        // by one.
        out.append(run, at_);
        if (at_ == end_) return false;
        const auto byte = static_cast<unsigned char>(*at_);
        if (byte == '"') return ++at_, true;
        if (byte < 0x20) return false;
        if (byte == '\\') {
            if (!Escape(out)) return false;
        } else if (!Utf8(out)) {
            return false;
        }
    }
}

bool SoundJsonReader::Escape(std::string& out) {
    // Starts at the backslash and needs at least the letter after it.
    if (end_ - at_ < 2) return false;
    const char c = at_[1];
    at_ += 2;
    switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
    }
    std::uint32_t point;
    if (!Hex(point)) return false;
    if (point >= 0xDC00 && point <= 0xDFFF) return false;  // a low half alone
    if (point >= 0xD800 && point <= 0xDBFF) {
        std::uint32_t low;
        if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
        at_ += 2;
        if (!Hex(low) || low < 0xDC00 || low > 0xDFFF) return false;
        // Each half carries ten bits. For D83D DE00: 0x3D << 10 is 0xF400, the low half gives
        // 0x200, and with 0x10000 the point is 0x1F600.
        point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
    }
    if (point == 0) return false;  // a NUL in a text: the full reader's to judge
    AppendUtf8(out, point);
    return true;
}

// Exactly four digits of either case, the highest first: "00e9" gives 0xE9.
bool SoundJsonReader::Hex(std::uint32_t& point) {
    if (end_ - at_ < 4) return false;
    point = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *at_++;
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return false;
        point = point << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
}

// One character of two to four bytes, well formed (no overlong form, no surrogate,
// nothing past U+10FFFF).
bool SoundJsonReader::Utf8(std::string& out) {
    // The lead byte gives the length, and the bounds of the second byte rule out the bad forms: E0
    // 80 would be overlong, ED A0 a surrogate, F4 90 past the last code point. C0 and C1 could
    // only start overlong forms, so they are no lead at all.
    const auto* bytes = reinterpret_cast<const unsigned char*>(at_);
    const size_t left = static_cast<size_t>(end_ - at_);
    const unsigned char lead = bytes[0];
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return false;
    }
    // The length is compared first, so no byte past the end is read.
    if (left < length || bytes[1] < low || bytes[1] > high) return false;
    for (size_t i = 2; i < length; ++i)
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) return false;
    out.append(at_, length);
    at_ += length;
    return true;
}

// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?, read as the full reader reads
// it: a whole number as a signed (negative) or unsigned one while it fits, else a
// double.
bool SoundJsonReader::Number(Json& out) {
    const char* start = at_;
    const bool negative = at_ < end_ && *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
    // A leading zero stands alone: in "01" the 1 is left over, and the caller finds neither a
    // comma, a closing bracket nor the end.
    if (*at_ == '0')
        ++at_;
    else
        Digits();
    bool whole = true;
    if (at_ < end_ && *at_ == '.') {
        whole = false;
        ++at_;
        if (!Digits()) return false;
    }
    if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
        whole = false;
        ++at_;
        if (at_ < end_ && (*at_ == '+' || *at_ == '-')) ++at_;
        if (!Digits()) return false;
    }
    // A whole number too large for 64 bits falls through to the double: 18446744073709551615 stays
    // unsigned, 18446744073709551616 does not.
    if (whole) {
        if (negative) {
            std::int64_t value;
            if (std::from_chars(start, at_, value).ec == std::errc{}) {
                out = value;
                return true;
            }
        } else {
            std::uint64_t value;
            if (std::from_chars(start, at_, value).ec == std::errc{}) {
                out = value;
                return true;
            }
        }
    }
    double value;
    if (std::from_chars(start, at_, value).ec != std::errc{}) return false;  // out of range
    out = value;
    return true;
}

bool SoundJsonReader::Digits() {
    const char* start = at_;
    while (at_ < end_ && *at_ >= '0' && *at_ <= '9') ++at_;
    // False when there was no digit at all, which refuses "1." and "1e".
    return at_ > start;
}

bool ReadSoundJson(std::string_view text, size_t maxDepth, Json& out) {
    return SoundJsonReader(text, maxDepth).Document(out);
}

}  // namespace mobtown
