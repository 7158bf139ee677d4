#pragma once
// The device's local date and time. A run's clock starts at a launch time the runner
// chooses and moves only with the run's real time and with explicit jumps, so headless
// runs never read the wall clock. Local time is taken as given: no time zones.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mobtown {

// A signed length of time, to the microsecond. Arithmetic saturates instead of wrapping.
class TimeSpan {
  public:
    constexpr TimeSpan() = default;
    TimeSpan(int hours, int minutes, int seconds);
    static TimeSpan FromMicroseconds(std::int64_t microseconds);
    // NaN reads as zero; values beyond the range saturate.
    static TimeSpan FromSeconds(double seconds);
    // "[+|-]H:MM:SS", any number of hour digits (the runner's `clock +01:00:00`).
    static std::optional<TimeSpan> Parse(std::string_view text, std::string* error = nullptr);

    std::int64_t TotalMicroseconds() const { return micros_; }
    double TotalSeconds() const;
    double TotalMinutes() const;
    double TotalHours() const;
    // Parts of the span, each truncated toward zero and carrying the span's sign:
    // 26 h 3 min 4 s has Days 1, Hours 2, Minutes 3, Seconds 4.
    int Days() const;
    int Hours() const;
    int Minutes() const;
    int Seconds() const;

    TimeSpan operator+(TimeSpan other) const;
    TimeSpan operator-(TimeSpan other) const;
    TimeSpan operator-() const;
    auto operator<=>(const TimeSpan&) const = default;

  private:
    std::int64_t micros_ = 0;
};

// A local date and time in the proleptic Gregorian calendar, from 0001-01-01 00:00:00
// to 9999-12-31 23:59:59.999999, to the microsecond. Arithmetic saturates at the ends.
class DateTime {
  public:
    // The earliest representable moment.
    constexpr DateTime() = default;
    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue();
    // Empty when a field is out of range (month 13, 30 February, hour 24...).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0);

    // The general date-time form "MM/dd/yyyy HH:mm:ss", as the store keeps time stamps.
    // Fractions of a second are not written.
    std::string ToString() const;
    // Strict reading of the general form; anything else (garbage, fields out of range,
    // extra text) is empty, with the reason in `error` when given.
    static std::optional<DateTime> Parse(std::string_view text, std::string* error = nullptr);
    // Strict reading of "yyyy-MM-ddTHH:mm:ss", the runner's form.
    static std::optional<DateTime> ParseIso(std::string_view text, std::string* error = nullptr);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Microsecond() const;

    DateTime AddSeconds(double seconds) const { return *this + TimeSpan::FromSeconds(seconds); }
    DateTime operator+(TimeSpan span) const;
    DateTime operator-(TimeSpan span) const;
    TimeSpan operator-(DateTime other) const;
    auto operator<=>(const DateTime&) const = default;

  private:
    explicit DateTime(std::int64_t micros) : micros_(micros) {}
    std::int64_t micros_ = 0;  // since 0001-01-01 00:00:00
};

// The device clock of a run: the local time at launch and the real time passed since.
class Clock {
  public:
    // 2026-01-01 12:00:00, the launch time when the runner names none.
    static DateTime DefaultLaunch();
    DateTime Now() const { return anchor_.AddSeconds(realSeconds_); }
    // The clock reads `now` from this moment on (the runner's `clock set` at launch).
    void Set(DateTime now);
    // The run's real time passed by `seconds` (also while the application is in the
    // background). Negative and non-finite amounts are ignored: real time only goes on.
    void AdvanceReal(double seconds);
    // The device clock jumps by `offset`, forward or back; real time does not move.
    void Jump(TimeSpan offset);

  private:
    DateTime anchor_ = DefaultLaunch();  // the local time when real time was 0
    double realSeconds_ = 0;             // real time passed since the anchor
};

}  // namespace mobtown
