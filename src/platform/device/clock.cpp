/*
 * Keeps dates and spans as single 64-bit counts of microseconds, so adding and comparing are
 * integer operations and calendar fields are worked out only on demand. A moment counts from
 * 0001-01-01 and stays within 0..kMaxMicros, while a span is signed and may use the whole 64-bit
 * range. Both date readers pass their text through FieldReader for the layout, then FieldError for
 * the ranges, then FromParts for the count. The clock adds its real seconds to an anchor moment at
 * each reading, so setting and jumping change the anchor.
 */
#include "platform/device/clock.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace mobtown {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerMinute = 60 * kMicrosPerSecond;
constexpr std::int64_t kMicrosPerHour = 60 * kMicrosPerMinute;
constexpr std::int64_t kMicrosPerDay = 24 * kMicrosPerHour;
constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinInt64 = std::numeric_limits<std::int64_t>::min();

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil),
// exact for every year without tables or time zone data.
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // January and February are counted with the year before, which puts the leap day at the end of
    // the counted year, where it shifts no later month.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is lowered by 399 first to land in the
    // 400-year era below it.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Months run from March = 0, and (153 * month + 2) / 5 gives the days before each: 0 for
    // March, 31 for April, 61 for May.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01. For
    // 1970-01-01 itself, era 4 gives 584388 and doe is 135080, which add up to 719468, so the
    // result is 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int year, month, day;
};

// The inverse of DaysFromCivil: undoes the shift to March, then peels off era, year of era, day of
// year and month in turn.
constexpr Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 cannot run ahead into the
    // next year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Month numbers 0..9 are March to December, 10 and 11 are January and February, which also get
    // back the year taken from them in DaysFromCivil.
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

constexpr std::int64_t kFirstDay = DaysFromCivil(1, 1, 1);
// One microsecond before the year 10000 starts.
constexpr std::int64_t kMaxMicros = (DaysFromCivil(10000, 1, 1) - kFirstDay) * kMicrosPerDay - 1;

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1..12, as it indexes the table.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Why the fields name no moment, or empty when they do.
std::string FieldError(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1 || year > 9999) return "year " + std::to_string(year) + " outside 1..9999";
    if (month < 1 || month > 12) return "month " + std::to_string(month) + " outside 1..12";
    // Comes after the year and month tests because DaysInMonth relies on a month already in range.
    if (day < 1 || day > DaysInMonth(year, month))
        return "day " + std::to_string(day) + " outside 1.." +
               std::to_string(DaysInMonth(year, month)) + " for month " + std::to_string(month) +
               " of " + std::to_string(year);
    if (hour < 0 || hour > 23) return "hour " + std::to_string(hour) + " outside 0..23";
    if (minute < 0 || minute > 59) return "minute " + std::to_string(minute) + " outside 0..59";
    if (second < 0 || second > 59) return "second " + std::to_string(second) + " outside 0..59";
    return {};
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    // A sum overflows only when both numbers have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMaxInt64 : kMinInt64;
    return sum;
}

std::int64_t ClampToCalendar(std::int64_t micros) {
    return micros < 0 ? 0 : (micros > kMaxMicros ? kMaxMicros : micros);
}

// Reads a fixed layout of digits and separators, all or nothing.
class FieldReader {
  public:
    explicit FieldReader(std::string_view text) : text_(text) {}
    // Exactly `width` ASCII digits.
    bool Digits(int width, int& out) {
        // After a failure `out` holds the digits read so far and the position stays at the
        // offending character, so callers give up at the first false.
        out = 0;
        for (int i = 0; i < width; ++i, ++pos_) {
            if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') return false;
            out = out * 10 + (text_[pos_] - '0');
        }
        return true;
    }
    bool Literal(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    bool AtEnd() const { return pos_ == text_.size(); }

  private:
    std::string_view text_;
    size_t pos_ = 0;
};

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The reason is worked out here because FromParts tests the same fields but returns only an empty
// result.
std::optional<DateTime> FromFields(const Fields& f, std::string_view text, std::string* error) {
    std::string why = FieldError(f.year, f.month, f.day, f.hour, f.minute, f.second);
    if (why.empty()) return DateTime::FromParts(f.year, f.month, f.day, f.hour, f.minute, f.second);
    if (error) *error = "\"" + std::string(text) + "\": " + why;
    return std::nullopt;
}

// The result is empty in every case; the return type lets a parser report and leave in one
// statement.
std::optional<DateTime> ShapeError(std::string_view text, const char* form, std::string* error) {
    if (error) *error = "\"" + std::string(text) + "\" is not a date and time of the form " + form;
    return std::nullopt;
}

}  // namespace

// ---- TimeSpan ----

TimeSpan::TimeSpan(int hours, int minutes, int seconds)
    : micros_(hours * kMicrosPerHour + minutes * kMicrosPerMinute + seconds * kMicrosPerSecond) {}

TimeSpan TimeSpan::FromMicroseconds(std::int64_t microseconds) {
    TimeSpan span;
    span.micros_ = microseconds;
    return span;
}

TimeSpan TimeSpan::FromSeconds(double seconds) {
    const double micros = seconds * static_cast<double>(kMicrosPerSecond);
    if (std::isnan(micros)) return {};
    // 9.2e18 lies just inside the 64-bit limit of about 9.223e18, so whatever gets past both tests
    // fits llround. Infinities end here too.
    if (!(micros < 9.2e18)) return FromMicroseconds(kMaxInt64);
    if (!(micros > -9.2e18)) return FromMicroseconds(kMinInt64);
    return FromMicroseconds(std::llround(micros));
}

std::optional<TimeSpan> TimeSpan::Parse(std::string_view text, std::string* error) {
    constexpr size_t kMaxHourDigits = 9;  // keeps every value inside the span's range
    auto fail = [&] {
        if (error) *error = "\"" + std::string(text) + "\" is not a time of the form [+|-]H:MM:SS";
        return std::nullopt;
    };
    std::string_view rest = text;
    bool negative = false;
    // The sign is kept apart from the hours because zero hours cannot carry it: "-0:30:00" must
    // give minus 1,800 seconds.
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const size_t colon = rest.find(':');
    // The colon's position is also the number of hour digits, so 0 means there are none.
    if (colon == 0 || colon == std::string_view::npos || colon > kMaxHourDigits) return fail();
    FieldReader reader(rest);
    int hours = 0, minutes = 0, seconds = 0;
    if (!reader.Digits(static_cast<int>(colon), hours) || !reader.Literal(':') ||
        !reader.Digits(2, minutes) || !reader.Literal(':') || !reader.Digits(2, seconds) ||
        !reader.AtEnd())
        return fail();
    if (minutes > 59 || seconds > 59) {
        if (error) *error = "\"" + std::string(text) + "\": minutes and seconds must be 00..59";
        return std::nullopt;
    }
    const std::int64_t micros = static_cast<std::int64_t>(hours) * kMicrosPerHour +
                                minutes * kMicrosPerMinute + seconds * kMicrosPerSecond;
    return FromMicroseconds(negative ? -micros : micros);
}

double TimeSpan::TotalSeconds() const {
    return static_cast<double>(micros_) / static_cast<double>(kMicrosPerSecond);
}
double TimeSpan::TotalMinutes() const {
    return static_cast<double>(micros_) / static_cast<double>(kMicrosPerMinute);
}
double TimeSpan::TotalHours() const {
    return static_cast<double>(micros_) / static_cast<double>(kMicrosPerHour);
}
int TimeSpan::Days() const {
    return static_cast<int>(micros_ / kMicrosPerDay);
}
// The remainder takes the sign of the count, so minus 26 hours gives Days -1 and Hours -2. It is
// taken before the cast, as the total hours of a huge span do not fit an int.
int TimeSpan::Hours() const {
    return static_cast<int>(micros_ / kMicrosPerHour % 24);
}
int TimeSpan::Minutes() const {
    return static_cast<int>(micros_ / kMicrosPerMinute % 60);
}
int TimeSpan::Seconds() const {
    return static_cast<int>(micros_ / kMicrosPerSecond % 60);
}

TimeSpan TimeSpan::operator+(TimeSpan other) const {
    return FromMicroseconds(SaturatingAdd(micros_, other.micros_));
}
TimeSpan TimeSpan::operator-(TimeSpan other) const {
    return *this + (-other);
}
TimeSpan TimeSpan::operator-() const {
    // The lowest 64-bit value has no positive counterpart, so negating it gives the highest
    // instead of overflowing.
    return FromMicroseconds(micros_ == kMinInt64 ? kMaxInt64 : -micros_);
}

// ---- DateTime ----

DateTime DateTime::MaxValue() {
    return DateTime(kMaxMicros);
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute,
                                            int second) {
    // DaysFromCivil does not check its input and would turn 30 February into a day in March, so
    // the fields are tested first.
    if (!FieldError(year, month, day, hour, minute, second).empty()) return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, month, day) - kFirstDay;
    return DateTime(days * kMicrosPerDay + hour * kMicrosPerHour + minute * kMicrosPerMinute +
                    second * kMicrosPerSecond);
}

std::string DateTime::ToString() const {
    // The stored count is never negative, so plain division finds the day, and kFirstDay moves it
    // to the 1970 base CivilFromDays expects.
    const Civil date = CivilFromDays(micros_ / kMicrosPerDay + kFirstDay);
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", date.month, date.day,
                  date.year, Hour(), Minute(), Second());
    return text;
}

std::optional<DateTime> DateTime::Parse(std::string_view text, std::string* error) {
    FieldReader r(text);
    Fields f;
    // Widths are exact, so "1/2/2026 9:00:00" is refused for its missing zeros. The chain stops at
    // the first mismatch.
    if (!r.Digits(2, f.month) || !r.Literal('/') || !r.Digits(2, f.day) || !r.Literal('/') ||
        !r.Digits(4, f.year) || !r.Literal(' ') || !r.Digits(2, f.hour) || !r.Literal(':') ||
        !r.Digits(2, f.minute) || !r.Literal(':') || !r.Digits(2, f.second) || !r.AtEnd())
        return ShapeError(text, "MM/dd/yyyy HH:mm:ss", error);
    return FromFields(f, text, error);
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text, std::string* error) {
    FieldReader r(text);
    Fields f;
    if (!r.Digits(4, f.year) || !r.Literal('-') || !r.Digits(2, f.month) || !r.Literal('-') ||
        !r.Digits(2, f.day) || !r.Literal('T') || !r.Digits(2, f.hour) || !r.Literal(':') ||
        !r.Digits(2, f.minute) || !r.Literal(':') || !r.Digits(2, f.second) || !r.AtEnd())
        return ShapeError(text, "yyyy-MM-ddTHH:mm:ss", error);
    return FromFields(f, text, error);
}

int DateTime::Year() const {
    return CivilFromDays(micros_ / kMicrosPerDay + kFirstDay).year;
}
int DateTime::Month() const {
    return CivilFromDays(micros_ / kMicrosPerDay + kFirstDay).month;
}
int DateTime::Day() const {
    return CivilFromDays(micros_ / kMicrosPerDay + kFirstDay).day;
}
// The remainder drops the larger units and the division drops the smaller: 13:45:30 is 49,530
// seconds into its day, which gives hour 13.
int DateTime::Hour() const {
    return static_cast<int>(micros_ % kMicrosPerDay / kMicrosPerHour);
}
int DateTime::Minute() const {
    return static_cast<int>(micros_ % kMicrosPerHour / kMicrosPerMinute);
}
int DateTime::Second() const {
    return static_cast<int>(micros_ % kMicrosPerMinute / kMicrosPerSecond);
}
int DateTime::Microsecond() const {
    return static_cast<int>(micros_ % kMicrosPerSecond);
}

DateTime DateTime::operator+(TimeSpan span) const {
    // Limited twice: the sum first stays within 64 bits, then within the calendar, so a huge span
    // ends at the last moment instead of wrapping round to an early one.
    return DateTime(ClampToCalendar(SaturatingAdd(micros_, span.TotalMicroseconds())));
}
DateTime DateTime::operator-(TimeSpan span) const {
    return *this + (-span);
}
TimeSpan DateTime::operator-(DateTime other) const {
    // Cannot overflow, as both counts lie in 0..kMaxMicros.
    return TimeSpan::FromMicroseconds(micros_ - other.micros_);
}

// ---- Clock ----

DateTime Clock::DefaultLaunch() {
    return *DateTime::FromParts(2026, 1, 1, 12, 0, 0);
}

// Both fields change together; with the old real seconds kept, the clock would read later than
// `now`.
void Clock::Set(DateTime now) {
    anchor_ = now;
    realSeconds_ = 0;
}

void Clock::AdvanceReal(double seconds) {
    // One infinity or NaN let into the sum would stay there and spoil each later reading until
    // Set.
    if (std::isfinite(seconds) && seconds > 0) realSeconds_ += seconds;
}

// Moves the anchor and leaves the real seconds alone: launched at 12:00:00 with 90 seconds passed,
// a jump of one hour makes Now 13:01:30.
void Clock::Jump(TimeSpan offset) {
    anchor_ = anchor_ + offset;
}

}  // namespace mobtown
