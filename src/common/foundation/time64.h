#pragma once
// Time64: 90 kHz ticks (the RTP video clock) since 2000-01-01 00:00:00 in
// the low 51 bits; the calendar conversion of the 100 ns "file time" count
// since 1601-01-01 that it is defined through; and the clocks behind both.

#include <cstddef>
#include <cstdint>

using Time64 = std::uint64_t;

inline constexpr Time64 kTime64TickMask = 0x7FFFFFFFFFFFFULL;
inline constexpr Time64 kTicksPerMillisecond = 90;
inline constexpr Time64 kTicksPerSecond = 90000;
inline constexpr Time64 kTicksPerMinute = 5400000;
inline constexpr Time64 kTicksPerHour = 324000000;
// 2000-01-01 00:00:00 as a file time and as Unix seconds.
inline constexpr std::uint64_t kTime64EpochFileTime = 125911584000000000ULL;
inline constexpr std::int64_t kTime64EpochUnix = 946684800;

// A Time64 and the RTP time stamp taken at the same moment.
struct RtpTimeReference {
    std::uint32_t high;  // upper 32 bits of the Time64
    std::uint32_t low;   // lower 32 bits
};
static_assert(sizeof(RtpTimeReference) == 8);

// Calendar fields of a date and time; dayOfWeek is 0 for Sunday and is
// ignored when converting to a file time.
struct CalendarTime {
    int year;
    int month;
    int dayOfWeek;
    int day;
    int hour;
    int minute;
    int second;
    int milliseconds;
};

// Proleptic Gregorian. False (and fileTime untouched) unless every field is
// in range: year 1601..30827, month 1..12, a day of that month, hour < 24,
// minute < 60, second < 60, milliseconds < 1000.
[[nodiscard]] bool calendarToFileTime(const CalendarTime& time, std::uint64_t& fileTime);
// False for a file time of 2^63 or more.
[[nodiscard]] bool fileTimeToCalendar(std::uint64_t fileTime, CalendarTime& time);

// Wall clock with milliseconds; false when the system gives no time.
[[nodiscard]] bool currentUtcTime(CalendarTime& time);
[[nodiscard]] bool currentLocalTime(CalendarTime& time);

// Monotonic counter in nanoseconds: frequency 10^9.
std::int64_t performanceCounter();
std::int64_t performanceFrequency();

// Current local / UTC time as Time64 (millisecond steps); 0 on failure.
Time64 time64NowLocal();
Time64 time64NowUtc();

// Calendar fields of the low 51 bits, without zone conversion.
[[nodiscard]] bool time64ToCalendar(Time64 time, CalendarTime& out);

// "%04d.%02d.%02dT%02d:%02d:%02d.%03d"; cut to size - 1 characters and
// terminated. Each gives buffer.
char* formatTime64(Time64 time, char* buffer, std::size_t size);
// The caller's format over the same seven int fields in the same order
// (year, month, day, hour, minute, second, millisecond).
char* formatTime64With(Time64 time, char* buffer, std::size_t size, const char* format);
// The low 51 bits read as UTC, shown in the local zone as
// "dd.mm.YYYY HH:MM:SS.fff"; "invalid" when the zone conversion fails.
char* formatTime64AsLocal(Time64 time, char* buffer, std::size_t size);
char16_t* formatTime64AsLocalW(Time64 time, char16_t* buffer, std::size_t size);

// Reads "YYYY-MM-DDThh:mm:ss.fff" as an absolute time and "hh:mm:ss.fff",
// "mm:ss.fff", "ss.fff" as durations in ticks. 0 for a malformed text and
// for a digit run too long to hold.
Time64 parseTime64(const char* text);

// Extends a 32-bit RTP stamp around the reference: stamps within 2^31 ticks
// of the reference RTP time map correctly across a wrap.
Time64 rtpTimeToTime64(std::uint32_t rtp, std::uint32_t referenceRtp, const RtpTimeReference& reference);
std::uint32_t time64ToRtpTime(std::uint32_t timeLow, std::uint32_t referenceRtp,
                              const RtpTimeReference& reference);
