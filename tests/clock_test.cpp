/*
 * Checks the calendar moments, time spans and device clock of the platform by comparing them with
 * hand-worked dates. The text tests send moments out through ToString and back through the
 * parsers, then feed in malformed texts that must fail with a reason. The calendar and span tests
 * cover rollovers, leap years, clamping at both ends of the calendar and the split into parts. The
 * last group drives a Clock through Set, AdvanceReal and Jump and reads Now after each step; it
 * leans on the same date arithmetic, so a failure there is best read after the calendar tests.
 */
#include "platform/device/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace mobtown {

// Failure messages show moments and spans as text.
static void PrintTo(const DateTime& t, std::ostream* os) {
    *os << t.ToString() << " +" << t.Microsecond() << "us";
}
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads stand in the namespace
// of the types they print. Inside the unnamed namespace below they would not be found.
static void PrintTo(const TimeSpan& span, std::ostream* os) {
    *os << span.TotalSeconds() << " s";
}

namespace {

// An impossible date is recorded as a failure but does not end the test: the default DateTime
// stands in for it, so no empty optional is dereferenced while the case tables are being built.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    auto t = DateTime::FromParts(y, mo, d, h, mi, s);
    EXPECT_TRUE(t.has_value()) << y << "-" << mo << "-" << d;
    return t.value_or(DateTime());
}

TEST(DateTimeText, GeneralFormRoundTrips) {
    struct Case {
        int y, mo, d, h, mi, s;
        const char* text;
    };
    // Each row is checked in both directions, from parts to text and from text to parts. The first
    // and last years of the calendar are here because they need zero padding (year 1 is written
    // 0001) and all four digits.
    const std::vector<Case> cases = {
        {2026, 1, 1, 12, 0, 0, "01/01/2026 12:00:00"},
        {2024, 2, 29, 23, 59, 59, "02/29/2024 23:59:59"},  // leap day
        {2000, 2, 29, 0, 0, 0, "02/29/2000 00:00:00"},     // leap century
        {2026, 12, 23, 10, 5, 9, "12/23/2026 10:05:09"},
        {1, 1, 1, 0, 0, 0, "01/01/0001 00:00:00"},
        {9999, 12, 31, 23, 59, 59, "12/31/9999 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DateTime t = At(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.ToString(), c.text);
        std::string error;
        const auto parsed = DateTime::Parse(c.text, &error);
        // An assertion and not an expectation, since the lines below dereference the result. It
        // ends the whole test, so rows after a failing one are not tried.
        ASSERT_TRUE(parsed.has_value()) << error;
        EXPECT_EQ(*parsed, t);
        EXPECT_EQ(parsed->Year(), c.y);
        EXPECT_EQ(parsed->Month(), c.mo);
        EXPECT_EQ(parsed->Day(), c.d);
        EXPECT_EQ(parsed->Hour(), c.h);
        EXPECT_EQ(parsed->Minute(), c.mi);
        EXPECT_EQ(parsed->Second(), c.s);
    }
}

TEST(DateTimeText, TextWritesWholeSecondsAndReadsBackThere) {
    // The fraction is cut from the text, not rounded: 7.75 seconds is written as 07 and not 08.
    // Reading the text back therefore gives the whole second, 0.75 s earlier than t.
    const DateTime t = At(2026, 3, 4, 5, 6, 7).AddSeconds(0.75);
    EXPECT_EQ(t.Microsecond(), 750000);
    EXPECT_EQ(t.ToString(), "03/04/2026 05:06:07");
    EXPECT_EQ(DateTime::Parse(t.ToString()), At(2026, 3, 4, 5, 6, 7));
}

TEST(DateTimeText, BadGeneralTextsAreErrors) {
    struct Case {
        std::string text;
        const char* reason;  // part of the error message
    };
    // Rows with the reason "form" break the fixed layout; the others fit it but hold a number out
    // of range, and the message must name that number. The two rows with a NUL pass their length
    // (10 + 1 + 8 = 19, and 19 + 1 = 20), as the text would otherwise end at the NUL. The first of
    // them is split into two literals because "\010" would be read as one octal escape.
    const std::vector<Case> cases = {
        {"", "form"},
        {"garbage", "form"},
        {"13/01/2026 10:00:00", "month 13"},
        {"00/10/2026 10:00:00", "month 0"},
        {"01/00/2026 10:00:00", "day 0"},
        {"02/29/2026 10:00:00", "day 29"},  // 2026 is no leap year
        {"02/29/2100 10:00:00", "day 29"},  // nor is 2100
        {"04/31/2026 10:00:00", "day 31"},
        {"01/01/0000 10:00:00", "year 0"},
        {"01/01/2026 24:00:00", "hour 24"},
        {"01/01/2026 10:60:00", "minute 60"},
        {"01/01/2026 10:00:60", "second 60"},
        {"1/1/2026 10:00:00", "form"},
        {"01/01/26 10:00:00", "form"},
        {"01/01/2026 10:00", "form"},
        {"01/01/2026 10:00:00 ", "form"},
        {" 01/01/2026 10:00:00", "form"},
        {"01/01/2026 10:00:00x", "form"},
        {"01/01/2026 10:00:00.5", "form"},
        {"01/01/2026T10:00:00", "form"},
        {"01-01-2026 10:00:00", "form"},
        {"2026-01-01T10:00:00", "form"},
        {"+1/01/2026 10:00:00", "form"},
        {std::string("01/01/2026\0"
                     "10:00:00",
                     19),
         "form"},
        {std::string("01/01/2026 10:00:00\0", 20), "form"},
    };
    for (const Case& c : cases) {
        // The quotes make a leading or trailing space visible in the failure message.
        SCOPED_TRACE("\"" + c.text + "\"");
        std::string error;
        EXPECT_FALSE(DateTime::Parse(c.text, &error).has_value());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(DateTime::Parse(c.text).has_value());  // no error text wanted: still fails
    }
}

TEST(DateTimeText, IsoFormForTheRunner) {
    // The optional is compared directly with a moment: an empty one equals no moment, so a failed
    // parse fails the check without being dereferenced.
    EXPECT_EQ(DateTime::ParseIso("2026-12-23T10:00:00"), At(2026, 12, 23, 10, 0, 0));
    EXPECT_EQ(DateTime::ParseIso("2024-02-29T00:00:01"), At(2024, 2, 29, 0, 0, 1));
    // The ISO form is as strict as the general one: a space for the T, missing seconds, a zone
    // letter, a two-digit year and the other form's layout are all refused, as are dates and hours
    // that do not exist.
    for (const char* bad : {"2026-13-01T00:00:00", "2026-02-29T00:00:00", "2026-12-23 10:00:00",
                            "2026-12-23T10:00", "2026-12-23T10:00:00Z", "26-12-23T10:00:00",
                            "12/23/2026 10:00:00", "2026-12-23T25:00:00", ""}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(DateTime::ParseIso(bad, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

TEST(DateTimeCalendar, SecondsRollOverDaysMonthsAndYears) {
    struct Case {
        DateTime start;
        double seconds;
        const char* expected;
    };
    // The rows cross a boundary in either direction, in leap and common years. 24 * 3600 * 10 is
    // ten days, so December 23 at 10:00 becomes January 2 at 10:00; 366 days carry January 1, 2024
    // exactly to the next January 1.
    const std::vector<Case> cases = {
        {At(2026, 1, 31, 23, 59, 59), 1, "02/01/2026 00:00:00"},
        {At(2026, 12, 31, 23, 59, 59), 1, "01/01/2027 00:00:00"},
        {At(2024, 2, 28, 12), 86400, "02/29/2024 12:00:00"},
        {At(2025, 2, 28, 12), 86400, "03/01/2025 12:00:00"},
        {At(2100, 2, 28, 12), 86400, "03/01/2100 12:00:00"},
        {At(2000, 2, 28, 12), 86400, "02/29/2000 12:00:00"},
        {At(2024, 3, 1), -1, "02/29/2024 23:59:59"},
        {At(2026, 3, 1), -1, "02/28/2026 23:59:59"},
        {At(2027, 1, 1), -1, "12/31/2026 23:59:59"},
        {At(2026, 12, 23, 10), 24 * 3600.0 * 10, "01/02/2027 10:00:00"},
        {At(2024, 1, 1), 366 * 86400.0, "01/01/2025 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.ToString() + " + " + std::to_string(c.seconds));
        const DateTime end = c.start.AddSeconds(c.seconds);
        EXPECT_EQ(end.ToString(), c.expected);
        // Difference and subtraction must undo the addition, so a slip in a month length cannot
        // hide behind a matching text.
        EXPECT_DOUBLE_EQ((end - c.start).TotalSeconds(), c.seconds);
        EXPECT_EQ(end - TimeSpan::FromSeconds(c.seconds), c.start);
    }
}

TEST(DateTimeCalendar, YearLengthsAndOrdering) {
    EXPECT_EQ((At(2025, 1, 1) - At(2024, 1, 1)).Days(), 366);
    EXPECT_EQ((At(2027, 1, 1) - At(2026, 1, 1)).Days(), 365);
    // A hundred years of 365 days make 36500, and the 25 leap days from 1904 to 2000 bring it to
    // 36525.
    EXPECT_EQ((At(2001, 1, 1) - At(1901, 1, 1)).Days(), 36525);  // 1900 not leap, 2000 leap
    // Ordering sees a single microsecond, though both moments have the same text.
    EXPECT_LT(At(2026, 1, 1), At(2026, 1, 1).AddSeconds(0.000001));
    EXPECT_GT(At(2026, 1, 2), At(2026, 1, 1, 23, 59, 59));
    EXPECT_LT(DateTime::MinValue(), At(1, 1, 1, 0, 0, 1));
}

// Results beyond either end are clamped to that end and do not wrap round. Huge and infinite spans
// must be caught before they become an integer count, since converting an out-of-range double to
// an integer is undefined in C++. A NaN leaves the moment as it was.
TEST(DateTimeCalendar, ArithmeticStopsAtTheEndsOfTheCalendar) {
    EXPECT_EQ(DateTime::MinValue().AddSeconds(-1), DateTime::MinValue());
    EXPECT_EQ(DateTime::MinValue().ToString(), "01/01/0001 00:00:00");
    EXPECT_EQ(DateTime::MaxValue().AddSeconds(1), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MaxValue().ToString(), "12/31/9999 23:59:59");
    EXPECT_EQ(At(2026, 1, 1).AddSeconds(1e30), DateTime::MaxValue());
    EXPECT_EQ(At(2026, 1, 1).AddSeconds(-INFINITY), DateTime::MinValue());
    EXPECT_EQ(At(2026, 1, 1).AddSeconds(NAN), At(2026, 1, 1));
    // The free-spin wait from the earliest date is long over.
    EXPECT_GT(At(2026, 1, 1) - DateTime::MinValue(), TimeSpan(24, 0, 0));
}

TEST(TimeSpanParts, PartsAsTheCountdownShowsThem) {
    struct Case {
        TimeSpan span;
        int days, hours, minutes, seconds;
    };
    // The three arguments may exceed their usual ranges and are carried upwards: 26 hours read as
    // 1 day and 2 hours, 90 minutes as 1 hour and 30 minutes. In a negative span the parts are
    // negative too.
    const std::vector<Case> cases = {
        {TimeSpan(7, 5, 9), 0, 7, 5, 9},
        {TimeSpan(0, 0, 30), 0, 0, 0, 30},
        {TimeSpan(26, 0, 0), 1, 2, 0, 0},  // days are not part of the hours
        {TimeSpan(23, 59, 59), 0, 23, 59, 59},
        {TimeSpan::FromSeconds(29.99), 0, 0, 0, 29},  // parts truncate
        {-TimeSpan(1, 2, 3), 0, -1, -2, -3},
        {TimeSpan(0, 90, 0), 0, 1, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.span.TotalSeconds()));
        EXPECT_EQ(c.span.Days(), c.days);
        EXPECT_EQ(c.span.Hours(), c.hours);
        EXPECT_EQ(c.span.Minutes(), c.minutes);
        EXPECT_EQ(c.span.Seconds(), c.seconds);
    }
    const DateTime stamp = At(2026, 12, 31, 20);
    // The sum passes midnight into the next year, and subtracting the stamp gives 23:59:30 again.
    // Taken from 24 hours, that leaves 30 seconds, or half a minute.
    const TimeSpan remaining = TimeSpan(24, 0, 0) - (stamp + TimeSpan(23, 59, 30) - stamp);
    EXPECT_EQ(remaining, TimeSpan(0, 0, 30));
    EXPECT_DOUBLE_EQ(remaining.TotalMinutes(), 0.5);
    // Totals cover the whole span, unlike the parts: 36 hours total 36, while the 26-hour row
    // above reads only 2 in Hours().
    EXPECT_DOUBLE_EQ(TimeSpan(36, 0, 0).TotalHours(), 36);
}

TEST(TimeSpanParts, SignedOffsetText) {
    struct Good {
        const char* text;
        TimeSpan span;
    };
    // The sign may be left out, and the hours may have one digit or several and pass 24. Minutes
    // and seconds need two digits each and stay below 60, as the refused texts below show.
    for (const Good& c : std::vector<Good>{{"+01:00:00", TimeSpan(1, 0, 0)},
                                           {"-00:30:15", -TimeSpan(0, 30, 15)},
                                           {"24:00:00", TimeSpan(24, 0, 0)},
                                           {"+123:04:05", TimeSpan(123, 4, 5)},
                                           {"+0:00:01", TimeSpan(0, 0, 1)}}) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(TimeSpan::Parse(c.text, &error), c.span) << error;
    }
    for (const char* bad :
         {"", "+", "1:00", "+01:60:00", "+01:00:60", "+01:00:00x", "++01:00:00", "+:00:00",
          "+1234567890:00:00", "+01:0:00", "+01:00:00:00", " +01:00:00", "+a1:00:00"}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(TimeSpan::Parse(bad, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

// GoogleTest builds a new fixture for each test, so no setting or jump carries over from one test
// to the next.
class ClockTest : public ::testing::Test {
  protected:
    Clock clock;  // a fresh device's
};

TEST_F(ClockTest, StartsAtTheDefaultLaunchTime) {
    EXPECT_EQ(clock.Now(), At(2026, 1, 1, 12, 0, 0));
    EXPECT_EQ(Clock::DefaultLaunch(), At(2026, 1, 1, 12, 0, 0));
}

TEST_F(ClockTest, AdvancesWithRealTimeOnly) {
    clock.Set(At(2026, 12, 23, 10));
    EXPECT_EQ(clock.Now(), At(2026, 12, 23, 10));
    // A frame is 16666.67 microseconds. If each were cut to whole microseconds, sixty would add up
    // to 999960 and the clock would miss the full second, so the fraction has to be carried
    // between calls.
    for (int frame = 0; frame < 60; ++frame) clock.AdvanceReal(1.0 / 60);
    EXPECT_EQ(clock.Now(), At(2026, 12, 23, 10, 0, 1));
    clock.AdvanceReal(3600 * 14);
    EXPECT_EQ(clock.Now(), At(2026, 12, 24, 0, 0, 1));
    // A negative, NaN or infinite step is dropped whole. Time goes back only through Set or Jump.
    for (double ignored : {-5.0, double(NAN), double(INFINITY)}) clock.AdvanceReal(ignored);
    EXPECT_EQ(clock.Now(), At(2026, 12, 24, 0, 0, 1));
}

TEST_F(ClockTest, JumpsForwardAndBackWithoutLosingRealTime) {
    clock.Set(At(2026, 12, 31, 23));
    clock.AdvanceReal(10);
    clock.Jump(TimeSpan(1, 0, 0));
    EXPECT_EQ(clock.Now(), At(2027, 1, 1, 0, 0, 10));
    clock.AdvanceReal(5);
    EXPECT_EQ(clock.Now(), At(2027, 1, 1, 0, 0, 15));
    // From 00:00:15 on January 1, 26 hours back is 22:00:15 on December 30: the 15 seconds that
    // really passed survive both jumps.
    clock.Jump(-TimeSpan(26, 0, 0));
    EXPECT_EQ(clock.Now(), At(2026, 12, 30, 22, 0, 15));
    clock.Set(At(2026, 6, 1));  // a new setting starts from itself
    EXPECT_EQ(clock.Now(), At(2026, 6, 1));
}

}  // namespace
}  // namespace mobtown
