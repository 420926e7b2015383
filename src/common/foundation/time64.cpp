/*
 * Converts between calendar fields, file times (100-nanosecond units since 1601) and Time64 values
 * (90000 ticks per second, counted from 2000). File time is the middle step in both directions:
 * fields are checked and counted into it, then shifted to the other epoch and rescaled. Parsing
 * gives a date or a plain duration in the same type, and 0 also serves as its failure value.
 * Formatting first masks a time to its low 51 bits. The RTP functions work only with differences
 * from a reference pair.
 */
#include "common/foundation/time64.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr std::uint64_t kFileTicksPerSecond = 10000000;
constexpr std::uint64_t kFileTicksPerMillisecond = 10000;
constexpr std::int64_t kSecondsPerDay = 86400;
// 1601-01-01 opens a 400-year cycle of the Gregorian calendar.
constexpr int kFirstYear = 1601;
// The last full year whose file times stay below 2^63, the limit that fileTimeToCalendar enforces.
constexpr int kLastYear = 30827;
// 400 * 365 days and 97 leap days; the shorter cycles hold 24 and 1 leap days.
constexpr std::int64_t kDaysPer400Years = 146097;
constexpr std::int64_t kDaysPer100Years = 36524;
constexpr std::int64_t kDaysPer4Years = 1461;

// Row 1 is for leap years. Entry m - 1 counts the days before month m, and the 13th entry lets
// December's length come out as a difference too: 365 - 334 = 31.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Cuts to size - 1 characters and terminates: a size of 4 turns "invalid" into "inv".
void copyCut(char* buffer, std::size_t size, const char* text) {
    if (buffer == nullptr || size == 0) return;
    std::size_t n = std::strlen(text);
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// tm counts years from 1900 and months from 0. Nanoseconds are cut, not rounded, so 999999999
// gives 999 and stays in the range calendarToFileTime accepts.
void fromTm(const std::tm& tm, long nanoseconds, CalendarTime& time) {
    time.year = tm.tm_year + 1900;
    time.month = tm.tm_mon + 1;
    time.dayOfWeek = tm.tm_wday;
    time.day = tm.tm_mday;
    time.hour = tm.tm_hour;
    time.minute = tm.tm_min;
    // A leap second shows as the last second of its minute.
    time.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    time.milliseconds = static_cast<int>(nanoseconds / 1000000);
}

Time64 time64FromCalendar(const CalendarTime& time) {
    std::uint64_t fileTime = 0;
    if (!calendarToFileTime(time, fileTime)) return 0;
    // Truncates toward zero; a time before 2000 wraps like the signed value.
    std::int64_t since = static_cast<std::int64_t>(fileTime) - static_cast<std::int64_t>(kTime64EpochFileTime);
    // 1000 file-time units are 100 microseconds, or 9 ticks; one second gives 10000000 / 1000 * 9
    // = 90000.
    return static_cast<Time64>(since / 1000 * 9);
}

// On overflow number is left with a wrapped value, so the caller must give up the parse.
[[nodiscard]] bool accumulateDigit(std::uint64_t& number, unsigned digit) {
    return !__builtin_mul_overflow(number, 10u, &number) && !__builtin_add_overflow(number, digit, &number);
}

// False when the product or the sum overflows; sum may then be wrapped and must not be used.
[[nodiscard]] bool addScaled(std::uint64_t& sum, std::uint64_t value, std::uint64_t scale) {
    std::uint64_t product = 0;
    return !__builtin_mul_overflow(value, scale, &product) && !__builtin_add_overflow(sum, product, &sum);
}

std::uint64_t powerOf10(int n) {
    std::uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The longest fraction whose sub-millisecond scale 10^(digits - 3) and the
// products with it stay in 64 bits.
constexpr int kMaxFractionDigits = 19;

}  // namespace

// Leaves fileTime untouched when a field is out of range. The day of the week is not looked at.
bool calendarToFileTime(const CalendarTime& time, std::uint64_t& fileTime) {
    if (time.year < kFirstYear || time.year > kLastYear) return false;
    // Has to precede the table lookups, which use the month as an index.
    if (time.month < 1 || time.month > 12) return false;
    const int* before = kDaysBeforeMonth[isLeapYear(time.year) ? 1 : 0];
    if (time.day < 1 || time.day > before[time.month] - before[time.month - 1]) return false;
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59) return false;
    if (time.second < 0 || time.second > 59 || time.milliseconds < 0 || time.milliseconds > 999) return false;
    std::int64_t years = time.year - kFirstYear;
    // Counts the leap days of the completed years since 1601. For 2000-03-01, years is 399: 145635
    // + 99 - 3 + 0 + 60 + 1 - 1 = 145791 days.
    std::int64_t days = years * 365 + years / 4 - years / 100 + years / 400 + before[time.month - 1] + time.day - 1;
    std::int64_t seconds = days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
    fileTime = static_cast<std::uint64_t>(seconds) * kFileTicksPerSecond +
               static_cast<std::uint64_t>(time.milliseconds) * kFileTicksPerMillisecond;
    return true;
}

bool fileTimeToCalendar(std::uint64_t fileTime, CalendarTime& time) {
    // Larger values would turn negative as signed 64-bit file times.
    if (fileTime >= (1ULL << 63)) return false;
    std::int64_t seconds = static_cast<std::int64_t>(fileTime / kFileTicksPerSecond);
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t secondOfDay = seconds % kSecondsPerDay;

    std::int64_t cycles400 = days / kDaysPer400Years;
    std::int64_t rest = days % kDaysPer400Years;
    std::int64_t cycles100 = rest / kDaysPer100Years;
    // The last day of the cycle is day 146096, and 146096 / 36524 is exactly 4, one century too
    // many. With 3 the rest becomes 36524, and the steps below arrive at 2000-12-31.
    if (cycles100 == 4) cycles100 = 3;  // the last day of a 400-year cycle
    rest -= cycles100 * kDaysPer100Years;
    std::int64_t cycles4 = rest / kDaysPer4Years;
    rest -= cycles4 * kDaysPer4Years;
    std::int64_t years1 = rest / 365;
    // Four years hold 1461 days, so the last one gives 1460 / 365 = 4; it belongs to the fourth
    // year as its day 365, counted from 0.
    if (years1 == 4) years1 = 3;  // the last day of a leap year
    rest -= years1 * 365;

    int year = static_cast<int>(kFirstYear + cycles400 * 400 + cycles100 * 100 + cycles4 * 4 + years1);
    const int* before = kDaysBeforeMonth[isLeapYear(year) ? 1 : 0];
    // Moves on while rest reaches the end of the month. Rest 59 is 1 March in a common year, where
    // before[2] is 59, but 29 February in a leap year, where it is 60.
    int month = 1;
    while (month < 12 && rest >= before[month]) ++month;

    time.year = year;
    time.month = month;
    time.day = static_cast<int>(rest - before[month - 1]) + 1;
    // 1601-01-01 was a Monday.
    time.dayOfWeek = static_cast<int>((days + 1) % 7);
    time.hour = static_cast<int>(secondOfDay / 3600);
    time.minute = static_cast<int>(secondOfDay / 60 % 60);
    time.second = static_cast<int>(secondOfDay % 60);
    // Whatever lies below a millisecond is dropped.
    time.milliseconds = static_cast<int>(fileTime % kFileTicksPerSecond / kFileTicksPerMillisecond);
    return true;
}

// The output is written only on success.
bool currentUtcTime(CalendarTime& time) {
    std::timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    std::tm tm{};
    if (gmtime_r(&now.tv_sec, &tm) == nullptr) return false;
    fromTm(tm, now.tv_nsec, time);
    return true;
}

// Follows the time zone in force, so the result can skip or repeat an hour when daylight saving
// changes.
bool currentLocalTime(CalendarTime& time) {
    std::timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    std::tm tm{};
    if (localtime_r(&now.tv_sec, &tm) == nullptr) return false;
    fromTm(tm, now.tv_nsec, time);
    return true;
}

// Nanoseconds from a clock that setting the wall time does not move. The origin is arbitrary, so
// only differences have a meaning.
std::int64_t performanceCounter() {
    std::timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// States the unit of performanceCounter; the two must change together.
std::int64_t performanceFrequency() { return 1000000000; }

// The ticks encode local wall-clock fields. formatTime64AsLocal expects UTC and would apply the
// zone a second time.
Time64 time64NowLocal() {
    CalendarTime now{};
    return currentLocalTime(now) ? time64FromCalendar(now) : 0;
}

Time64 time64NowUtc() {
    CalendarTime now{};
    return currentUtcTime(now) ? time64FromCalendar(now) : 0;
}

bool time64ToCalendar(Time64 time, CalendarTime& out) {
    std::uint64_t ticks = time & kTime64TickMask;
    // Reverses the 9-per-1000 scaling in steps of 100 microseconds: 89999 ticks give 9999000
    // units, shown as 999 ms.
    return fileTimeToCalendar(ticks / 9 * 1000 + kTime64EpochFileTime, out);
}

// Joins the date with dots, whereas parseTime64 takes dashes and refuses a second dot.
char* formatTime64(Time64 time, char* buffer, std::size_t size) {
    return formatTime64With(time, buffer, size, "%04d.%02d.%02dT%02d:%02d:%02d.%03d");
}

// The format must consume seven ints in the order year, month, day, hour, minute, second,
// milliseconds. With the warning switched off below, the compiler does not check this. Output that
// is too long is cut and still terminated.
char* formatTime64With(Time64 time, char* buffer, std::size_t size, const char* format) {
    if (buffer == nullptr || size == 0) return buffer;
    CalendarTime c{};
    (void)time64ToCalendar(time, c);  // cannot fail: 51 bits stay far below 2^63
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (std::snprintf(buffer, size, format, c.year, c.month, c.day, c.hour, c.minute, c.second, c.milliseconds) < 0)
        buffer[0] = '\0';
#pragma GCC diagnostic pop
    return buffer;
}

char* formatTime64AsLocal(Time64 time, char* buffer, std::size_t size) {
    std::uint64_t ticks = time & kTime64TickMask;
    // 64-bit seconds: the 51-bit range reaches far past 2038.
    std::time_t seconds = static_cast<std::time_t>(ticks / kTicksPerSecond) + kTime64EpochUnix;
    // Taken from the ticks, because strftime has no field for fractions of a second.
    int milliseconds = static_cast<int>(ticks / kTicksPerMillisecond % 1000);
    std::tm local{};
    char text[64];
    std::size_t n = 0;
    if (localtime_r(&seconds, &local) != nullptr) n = std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
    // Covers both a failed zone conversion and a strftime result that does not fit.
    if (n == 0) {
        copyCut(buffer, size, "invalid");
        return buffer;
    }
    std::snprintf(text + n, sizeof text - n, ".%03d", milliseconds);
    copyCut(buffer, size, text);
    return buffer;
}

char16_t* formatTime64AsLocalW(Time64 time, char16_t* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return buffer;
    char text[64];
    formatTime64AsLocal(time, text, sizeof text);
    // The narrow form is ASCII: one unit per byte.
    std::size_t i = 0;
    // Stops one unit early to leave room for the terminator.
    for (; text[i] != '\0' && i < size - 1; ++i) buffer[i] = static_cast<unsigned char>(text[i]);
    buffer[i] = u'\0';
    return buffer;
}

// Digits gather in number, and each separator decides which field the run before it was. The last
// run has no separator after it and is assigned after the loop. The result is a date if the fields
// form a valid one, otherwise a duration.
Time64 parseTime64(const char* text) {
    if (text == nullptr) return 0;
    std::uint64_t number = 0;
    int digits = 0;
    int dashes = 0;
    int colons = 0;
    bool sawT = false;
    bool sawDot = false;
    std::uint64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    for (const char* p = text; *p != '\0'; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            if (!accumulateDigit(number, static_cast<unsigned>(c - '0'))) return 0;
            ++digits;
            continue;
        }
        switch (c) {
            case '-':
                if (sawT || dashes >= 2) return 0;
                (dashes == 0 ? year : month) = number;
                ++dashes;
                break;
            case 'T':
                // Digits before the 'T' count as a day only after two dashes; otherwise they are
                // dropped.
                if (dashes == 2) day = number;
                sawT = true;
                break;
            case ':':
                if (colons >= 2) return 0;
                (colons == 0 ? hour : minute) = number;
                ++colons;
                break;
            case '.':
                if (sawDot) return 0;
                second = number;
                // With one colon the text was minutes and seconds, but the colon had stored the
                // minutes as hours. "1:30.5" becomes minute 1, second 30 and fraction 5, which is
                // 8145000 ticks.
                if (colons == 1) {
                    minute = hour;
                    hour = 0;
                }
                sawDot = true;
                break;
            default:
                continue;  // ignored; the digit run goes on
        }
        // Only recognised separators get here; an ignored character skips the reset, so "1 000"
        // reads as 1000.
        number = 0;
        digits = 0;
    }

    // The final digit run is the fraction after a dot, the day of a bare date, and otherwise the
    // seconds: "12:30" is 12 minutes and 30 seconds.
    std::uint64_t fraction = 0;
    int fractionDigits = 0;
    if (sawDot) {
        fraction = number;
        fractionDigits = digits;
    } else if (dashes == 2 && !sawT) {
        day = number;
    } else if (colons == 1) {
        minute = hour;
        hour = 0;
        second = number;
    } else {
        second = number;
    }

    if (fractionDigits > kMaxFractionDigits) return 0;
    std::uint64_t milliseconds = 0;
    std::uint64_t subTicks = 0;
    // The digit count matters, not just the value: "5" is 500 ms and "05" is 50 ms.
    if (fractionDigits <= 3) {
        milliseconds = fraction * powerOf10(3 - fractionDigits);
    } else {
        // Seven digits 1234567 give scale 10000, 123 ms and 4567 * 90 / 10000 = 41 ticks.
        std::uint64_t scale = powerOf10(fractionDigits - 3);
        milliseconds = fraction / scale;
        subTicks = fraction % scale * kTicksPerMillisecond / scale;
    }

    // The fields are 64 bits wide and must fit an int before the casts below.
    auto small = [](std::uint64_t v) { return v <= static_cast<std::uint64_t>(INT_MAX); };
    if (small(year) && small(month) && small(day) && small(hour) && small(minute) && small(second)) {
        CalendarTime date{static_cast<int>(year),   static_cast<int>(month),  0,
                          static_cast<int>(day),    static_cast<int>(hour),   static_cast<int>(minute),
                          static_cast<int>(second), static_cast<int>(milliseconds)};
        std::uint64_t fileTime = 0;
        // A text without a date has year 0, which is refused here, and its fields then count as a
        // duration.
        if (calendarToFileTime(date, fileTime)) {
            std::int64_t since =
                static_cast<std::int64_t>(fileTime) - static_cast<std::int64_t>(kTime64EpochFileTime);
            // The file time carries whole milliseconds only, so the finer ticks are added
            // afterwards.
            return static_cast<Time64>(since / 1000 * 9) + subTicks;
        }
    }

    // Fields need not stay below 60 here: "90:00" is 90 minutes. A total beyond 64 bits gives 0.
    std::uint64_t duration = subTicks;
    if (!addScaled(duration, hour, kTicksPerHour) || !addScaled(duration, minute, kTicksPerMinute) ||
        !addScaled(duration, second, kTicksPerSecond) || !addScaled(duration, milliseconds, kTicksPerMillisecond))
        return 0;
    return duration;
}

Time64 rtpTimeToTime64(std::uint32_t rtp, std::uint32_t referenceRtp, const RtpTimeReference& reference) {
    // The wrapped difference read as signed bridges a counter wrap and allows times before the
    // reference: 0x10 against 0xFFFFFFF0 is +32. It holds for distances below 2^31 ticks, about
    // 6.6 hours.
    std::int32_t delta = static_cast<std::int32_t>(rtp - referenceRtp);
    Time64 base = (static_cast<Time64>(reference.high) << 32) + reference.low;
    // Sign extension makes a negative delta subtract in unsigned arithmetic. It is added unscaled,
    // so the RTP clock must run at the Time64 rate.
    return base + static_cast<Time64>(static_cast<std::int64_t>(delta));
}

// The inverse needs only the low 32 bits, because RTP time wraps at 2^32 and so does this unsigned
// arithmetic.
std::uint32_t time64ToRtpTime(std::uint32_t timeLow, std::uint32_t referenceRtp,
                              const RtpTimeReference& reference) {
    return referenceRtp + (timeLow - reference.low);
}
