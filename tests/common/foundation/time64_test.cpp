/*
 * Checks conversions between Time64 ticks, calendar fields, file times, text and RTP timestamps,
 * and the clocks that produce current times. A tick is 1/90 ms counted from 2000-01-01, so one
 * second is 90000 ticks. Calendar conversions are compared with an outside CSV table, while the
 * other tests use small case tables with limits and malformed input. Tests that depend on local
 * time hold a ScopedTimeZone while they convert, since the zone is process-wide state.
 */
#include "common/foundation/time64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sets TZ for the test and puts the previous zone back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        // An empty optional means TZ was not set at all, which differs from TZ set to an empty
        // string, so the variable is removed instead of blanked.
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps its own zone data; without this call it could go on using the test's
        // zone after the variable is restored.
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

struct ReferenceRow {
    std::string calendar;  // YYYY-MM-DDThh:mm:ss.fff
    int dayOfWeek;
    // Empty when the table leaves the ticks column blank; such rows skip the tick and formatting
    // checks.
    std::optional<Time64> time64;
    std::uint64_t fileTime;
};

// A file that cannot be opened yields no rows rather than an error, so the caller has to check the
// row count. A weekday or file time that is not a number makes std::stoi or std::stoull throw.
std::vector<ReferenceRow> loadReference() {
    std::ifstream in(GUNWALE_TEST_DATA_DIR "/time64_reference.csv");
    std::vector<ReferenceRow> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string calendar, weekday, ticks, fileTime;
        std::getline(fields, calendar, ',');
        std::getline(fields, weekday, ',');
        std::getline(fields, ticks, ',');
        std::getline(fields, fileTime, ',');
        ReferenceRow row{calendar, std::stoi(weekday), std::nullopt, std::stoull(fileTime)};
        if (!ticks.empty()) row.time64 = std::stoull(ticks);
        rows.push_back(row);
    }
    return rows;
}

// Leaves dayOfWeek at 0 for the caller to fill in. The fraction is read as a plain integer, so it
// must have exactly three digits: ".5" would become 5 ms, not 500.
CalendarTime calendarOf(const std::string& text) {
    CalendarTime c{};
    std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%d", &c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second,
                &c.milliseconds);
    return c;
}

std::string format(Time64 t) {
    char buffer[64];
    // The conversion to std::string copies the text before the local buffer goes out of scope.
    return formatTime64(t, buffer, sizeof buffer);
}

std::string formatLocal(Time64 t) {
    char buffer[64];
    return formatTime64AsLocal(t, buffer, sizeof buffer);
}

}  // namespace

TEST(Time64Reference, CalendarFileTimeAndTicksAgreeWithOutsideTable) {
    std::vector<ReferenceRow> rows = loadReference();
    // Stops a missing or shortened table from passing with no rows compared.
    ASSERT_GT(rows.size(), 300u);
    for (const ReferenceRow& row : rows) {
        SCOPED_TRACE(row.calendar);
        CalendarTime expected = calendarOf(row.calendar);
        expected.dayOfWeek = row.dayOfWeek;

        std::uint64_t fileTime = 0;
        ASSERT_TRUE(calendarToFileTime(expected, fileTime));
        EXPECT_EQ(fileTime, row.fileTime);

        CalendarTime back{};
        ASSERT_TRUE(fileTimeToCalendar(row.fileTime, back));
        EXPECT_EQ(back.year, expected.year);
        EXPECT_EQ(back.month, expected.month);
        EXPECT_EQ(back.day, expected.day);
        EXPECT_EQ(back.dayOfWeek, expected.dayOfWeek);
        EXPECT_EQ(back.hour, expected.hour);
        EXPECT_EQ(back.minute, expected.minute);
        EXPECT_EQ(back.second, expected.second);
        EXPECT_EQ(back.milliseconds, expected.milliseconds);

        // File times count 100 ns units, so 1 ms is 10000 units or 90 ticks, and 1000 units are 9
        // ticks. The signed cast matters for dates before 2000: one second earlier gives -10000000
        // units, then -90000 ticks, which wraps to the unsigned value the parser must return.
        std::int64_t since = static_cast<std::int64_t>(row.fileTime - kTime64EpochFileTime);
        EXPECT_EQ(parseTime64(row.calendar.c_str()), static_cast<Time64>(since / 1000 * 9));
        if (row.time64) {
            EXPECT_EQ(parseTime64(row.calendar.c_str()), *row.time64);
            // The formatter writes dots in the date where the table has dashes; the fixed
            // positions rely on four-digit years.
            std::string dotted = row.calendar;
            dotted[4] = '.';
            dotted[7] = '.';
            EXPECT_EQ(format(*row.time64), dotted);
        }
    }
}

TEST(Time64Calendar, ValidityCheck) {
    struct Case {
        CalendarTime time;
        bool valid;
    };
    // The third value is the day of the week and the fourth the day of the month. The weekday is 0
    // throughout, even for valid dates that fall on another day, so it must not affect validity.
    // Years run from 1601 to 30827, and the century rule makes 2000 a leap year but not 1900.
    const Case cases[] = {
        {{2000, 2, 0, 29, 0, 0, 0, 0}, true},
        {{2001, 2, 0, 29, 0, 0, 0, 0}, false},
        {{1900, 2, 0, 29, 0, 0, 0, 0}, false},
        {{2004, 2, 0, 29, 23, 59, 59, 999}, true},
        {{2004, 4, 0, 31, 0, 0, 0, 0}, false},
        {{2004, 13, 0, 1, 0, 0, 0, 0}, false},
        {{2004, 0, 0, 1, 0, 0, 0, 0}, false},
        {{2004, 1, 0, 0, 0, 0, 0, 0}, false},
        {{2004, 1, 0, 1, 24, 0, 0, 0}, false},
        {{2004, 1, 0, 1, 0, 60, 0, 0}, false},
        {{2004, 1, 0, 1, 0, 0, 60, 0}, false},
        {{2004, 1, 0, 1, 0, 0, 0, 1000}, false},
        {{2004, 1, 0, 1, -1, 0, 0, 0}, false},
        {{1600, 12, 0, 31, 0, 0, 0, 0}, false},
        {{1601, 1, 0, 1, 0, 0, 0, 0}, true},
        {{30827, 12, 0, 31, 23, 59, 59, 999}, true},
        {{30828, 1, 0, 1, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.year << "-" << c.time.month << "-" << c.time.day << " "
                                        << c.time.hour << ":" << c.time.minute << ":" << c.time.second << "."
                                        << c.time.milliseconds);
        // A marker value: a rejected time must leave the output argument untouched.
        std::uint64_t fileTime = 12345;
        EXPECT_EQ(calendarToFileTime(c.time, fileTime), c.valid);
        if (!c.valid) {
            EXPECT_EQ(fileTime, 12345u);
        }
    }
}

TEST(Time64Calendar, FileTimeLimit) {
    CalendarTime c{};
    EXPECT_FALSE(fileTimeToCalendar(1ULL << 63, c));
    // The largest accepted file time falls in year 30828, although calendarToFileTime already
    // rejects the first day of that year, so the two ranges do not match at the top. Its fraction
    // of .4775807 s is cut to 477 ms, not rounded.
    ASSERT_TRUE(fileTimeToCalendar((1ULL << 63) - 1, c));
    EXPECT_EQ(c.year, 30828);
    EXPECT_EQ(c.month, 9);
    EXPECT_EQ(c.day, 14);
    EXPECT_EQ(c.hour, 2);
    EXPECT_EQ(c.minute, 48);
    EXPECT_EQ(c.second, 5);
    EXPECT_EQ(c.milliseconds, 477);
}

TEST(Time64Format, FixedForm) {
    struct Case {
        Time64 time;
        const char* text;
    };
    // Ticks are divided by 90 and cut: 89 still shows .000, while 90 * 1500 = 135000 shows 1.500
    // s. Only the low 51 bits count, so setting bit 51 changes nothing.
    const Case cases[] = {
        {0, "2000.01.01T00:00:00.000"},
        {90000ULL * 86400, "2000.01.02T00:00:00.000"},
        {89, "2000.01.01T00:00:00.000"},  // below a millisecond
        {90 * 1500, "2000.01.01T00:00:01.500"},
        {kTime64TickMask, "2792.11.07T07:25:29.836"},
        // The upper 13 bits are not part of the time.
        {(1ULL << 51) | (90ULL * 86400 * 1000), "2000.01.02T00:00:00.000"},
        {0xFFF8000000000000ULL | 90, "2000.01.01T00:00:00.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(format(c.time), c.text);
    }
}

TEST(Time64Format, CutAndTerminated) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // The size includes the terminator: 5 leaves room for "2000" and the null, and the byte after
    // them stays as it was. A size of 0 writes nothing, and a size of 1 only the terminator.
    EXPECT_EQ(formatTime64(0, buffer, 5), buffer);
    EXPECT_STREQ(buffer, "2000");
    EXPECT_EQ(buffer[5], 'x');

    std::memset(buffer, 'x', sizeof buffer);
    formatTime64(0, buffer, 0);
    EXPECT_EQ(buffer[0], 'x');

    formatTime64AsLocal(0, buffer, 1);
    EXPECT_STREQ(buffer, "");
}

TEST(Time64Format, CallersFormatGetsSevenFields) {
    char buffer[64];
    // Three days and four hours after January 1 is January 4, 04:00. All fields are passed as
    // integers, so a plain %d prints 7 ms as "7" without padding, and a format may use fewer than
    // seven of them.
    Time64 t = 90ULL * (((3 * 24 + 4) * 3600 + 5 * 60 + 6) * 1000ULL + 7);
    EXPECT_STREQ(formatTime64With(t, buffer, sizeof buffer, "%04d%02d%02d-%02d%02d%02d"), "20000104-040506");
    EXPECT_STREQ(formatTime64With(t, buffer, sizeof buffer, "%d/%d/%d %d:%d:%d.%d"), "2000/1/4 4:5:6.7");
    EXPECT_STREQ(formatTime64With(t, buffer, 6, "%d/%d/%d %d:%d:%d.%d"), "2000/");
}

TEST(Time64Format, AsLocal) {
    struct Case {
        const char* zone;
        Time64 time;
        const char* text;
    };
    // POSIX zone strings count westward: "CET-1" is one hour ahead of UTC, and "EST5" five hours
    // behind, which moves tick 0 into the last day of 1999.
    const Case cases[] = {
        {"CET-1", 90 * 1500, "01.01.2000 01:00:01.500"},
        {"UTC0", 90 * 1500, "01.01.2000 00:00:01.500"},
        {"EST5", 0, "31.12.1999 19:00:00.000"},
        {"UTC0", 90 * 999, "01.01.2000 00:00:00.999"},
        // Past 2038: needs 64-bit seconds.
        {"UTC0", 284477184000000ULL, "01.03.2100 00:00:00.000"},
        {"UTC0", kTime64TickMask, "07.11.2792 07:25:29.836"},
        {"UTC0", (1ULL << 60) | (90 * 1500), "01.01.2000 00:00:01.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.time);
        // Must be in place before either formatter runs, and is undone at the end of each pass so
        // that zones do not leak between cases.
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(formatLocal(c.time), c.text);
        char16_t wide[64];
        std::u16string expected;
        for (const char* p = c.text; *p != '\0'; ++p) expected.push_back(static_cast<char16_t>(*p));
        EXPECT_EQ(std::u16string(formatTime64AsLocalW(c.time, wide, 64)), expected);
    }
}

TEST(Time64Format, AsLocalWideCut) {
    ScopedTimeZone zone("UTC0");
    char16_t wide[6];
    std::fill(std::begin(wide), std::end(wide), u'x');
    // The size counts char16_t units, not bytes: 3 leaves room for two characters and the
    // terminator.
    formatTime64AsLocalW(0, wide, 3);
    EXPECT_EQ(std::u16string(wide), u"01");
    EXPECT_EQ(wide[3], u'x');
}

TEST(Time64Parse, Forms) {
    struct Case {
        const char* text;
        Time64 ticks;
    };
    // Fields without a date fill from the right: one is seconds, two are minutes and seconds.
    // Fractions below a millisecond are cut to whole ticks: .1234 s is 123 * 90 plus 0.4 * 90 =
    // 36, and 0.012 ms is 1.08 ticks, hence 1. Malformed text gives 0, which is also the value of
    // an empty string and of midnight on 2000-01-01, so callers cannot tell these apart by the
    // result. In the last row, 1e11 hours at 324000000 ticks each exceed 64 bits.
    const Case cases[] = {
        // Durations.
        {"00:01:02.5", 5625000},
        {"12:34:56.1234", 12 * kTicksPerHour + 34 * kTicksPerMinute + 56 * kTicksPerSecond + 123 * 90 + 36},
        {"01:02.25", 1 * kTicksPerMinute + 2 * kTicksPerSecond + 250 * 90},  // mm:ss.fff
        {"01:02", 1 * kTicksPerMinute + 2 * kTicksPerSecond},                 // mm:ss
        {"1:2:3", kTicksPerHour + 2 * kTicksPerMinute + 3 * kTicksPerSecond},
        {"7.125", 7 * kTicksPerSecond + 125 * 90},  // ss.fff
        {"42", 42 * kTicksPerSecond},
        {"0.05", 50 * 90},
        {"0.00001", 0},  // 1/100 ms: below a tick of 1/90 ms
        {"0.000012", 1},
        {"0.0001119", 10},
        {"5.", 5 * kTicksPerSecond},
        {"", 0},
        {"90:00:00", 90 * kTicksPerHour},  // hours beyond a day stay a duration
        // Absolute times.
        {"2000-01-01T00:00:01.000", 90000},
        {"2000-01-01T00:00:00", 0},
        {"2000-01-02", 90ULL * 86400 * 1000},  // date only: midnight
        {"2004-02-29T00:00:00.000", 11819520000000},
        {"2000-01-01T00:00:00.0011", 90 + 9},
        {"2000-01-01T00:00:00.123456789", 123 * 90 + 41},
        // Feb 29 of a common year is no date: the time fields give a duration.
        {"2001-02-29T01:00:00.000", kTicksPerHour},
        {"0-0-0T00:00:03", 3 * kTicksPerSecond},
        // Other characters are ignored.
        {"2000-01-01T00:00:01Z", 90000},
        {" 12 s", 12 * kTicksPerSecond},
        // Malformed: a third '-', a '-' after 'T', a third ':', a second '.'.
        {"2000-01-01-05", 0},
        {"2000-01-01T10:00:00-05:00", 0},
        {"1:2:3:4", 0},
        {"1.2.3", 0},
        // Digit runs too long to hold.
        {"99999999999999999999", 0},
        {"1.0000000000000000001", kTicksPerSecond},  // 19 fraction digits still fit
        {"1.00000000000000000001", 0},
        {"2000-01-01T00:00:01.00000000000000000001", 0},
        {"100000000000:00:00", 0},  // the duration itself overflows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseTime64(c.text), c.ticks);
    }
    EXPECT_EQ(parseTime64(nullptr), 0u);
}

TEST(Time64Rtp, MappingAcrossTheWrap) {
    struct Case {
        std::uint32_t rtp;
        std::uint32_t referenceRtp;
        RtpTimeReference reference;
        Time64 time;
    };
    // The 32-bit RTP difference is taken as signed and added to the 64-bit reference, whose first
    // member is the high word. From 0xFFFFFFFB to 5 is +10, giving 1010; the other way round it is
    // -10, giving 990.
    const Case cases[] = {
        {5, 0xFFFFFFFB, {0, 1000}, 1010},
        {0xFFFFFFFB, 5, {0, 1000}, 990},
        {100, 100, {7, 0xFFFFFFF0}, (7ULL << 32) + 0xFFFFFFF0},
        {0x20, 0x10, {7, 0xFFFFFFF0}, (8ULL << 32)},  // carries into the high word
        {0x80000000, 0, {1, 0}, (1ULL << 32) - 0x80000000},  // 2^31 ahead reads as behind
        {0x7FFFFFFF, 0, {1, 0}, (1ULL << 32) + 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rtp << " " << c.referenceRtp);
        Time64 t = rtpTimeToTime64(c.rtp, c.referenceRtp, c.reference);
        EXPECT_EQ(t, c.time);
        // The low word is enough for the way back, because the subtraction wraps modulo 2^32 and
        // yields the same RTP value even where the high word changed.
        EXPECT_EQ(time64ToRtpTime(static_cast<std::uint32_t>(t), c.referenceRtp, c.reference), c.rtp);
    }
}

namespace {

// The real-time clock the Time64 clocks read, in whole milliseconds since
// 2000 as Time64 ticks. std::time may read a coarser clock that lags it by a
// tick, so it cannot bracket them across a second boundary.
Time64 realTimeTicks() {
    std::timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Moves the seconds from the Unix epoch to 2000 first, then cuts the nanoseconds to whole
    // milliseconds, the same resolution as the values being bracketed.
    const std::int64_t ms = (static_cast<std::int64_t>(now.tv_sec) - kTime64EpochUnix) * 1000 + now.tv_nsec / 1000000;
    return static_cast<Time64>(ms) * kTicksPerMillisecond;
}

}  // namespace

TEST(Time64Clock, NowFollowsTheSystemClock) {
    ScopedTimeZone zone("CET-1");
    // The four readings must stay in this order, as the bounds below depend on it. The fixed
    // one-hour zone has no daylight saving, so the local offset is the same all year.
    const Time64 before = realTimeTicks();
    const Time64 utc = time64NowUtc();
    const Time64 local = time64NowLocal();
    const Time64 after = realTimeTicks();
    EXPECT_GE(utc, before);
    EXPECT_LE(utc, after);
    EXPECT_EQ(utc % kTicksPerMillisecond, 0u);
    // Local is read after UTC, both within [before, after].
    const Time64 hour = 3600 * kTicksPerSecond;
    EXPECT_GE(local, utc + hour);
    EXPECT_LE(local, after + hour);
}

TEST(Time64Clock, PerformanceCounterIsMonotonic) {
    EXPECT_EQ(performanceFrequency(), 1000000000);
    std::int64_t a = performanceCounter();
    std::int64_t b = performanceCounter();
    // Two readings in a row may be equal, so only a step backwards fails.
    EXPECT_GE(b, a);
}
