/*
 * Exercises a trace log that decides from registry values, on first use, whether to open, together
 * with the formatting helpers used beside it. The fixture empties the test registry and resets the
 * log around each test; a test then stores KivLogLevel and KivLogPath and calls traceLogEnabled,
 * whose answer holds until the next reset. Written text is read back either from the file in the
 * temporary folder or from an in-memory capture. With the log closed, the tests check that no file
 * appears and that traceLogSprintf fills the caller's buffer instead.
 */
#include "common/foundation/trace_log_testing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "common/foundation/registry_settings.h"
#include "platform/win32/base/registry_testing.h"
#include "support/out_of_memory.h"
#include "support/temporary_folder.h"

namespace {

// The level and the path need not share a key or a hive: the first test puts the level under the
// second root and the path under the first.
constexpr const char* kRoot1 = "Software\\Ostrel\\KIV";
constexpr const char* kRoot2 = "Software\\Ostrel\\Lumora";
constexpr const char* kRoot3 = "Software\\Ostrel\\Lumora5";
// Bit 18, or 262144 in decimal, the spelling used where a test stores the level as text.
constexpr DWORD kTraceBit = 0x40000;

plat::win32::RegistryStore& store() { return plat::win32::testing::registry(); }

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string,
// so the comparison in the test fails instead of this helper.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log is named from the precise real-time clock; std::time may read a
// coarser clock that lags it by a tick, across a second boundary.
std::time_t preciseNow() {
    std::timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

// The fields are zero-padded and run from year to second, so comparing two stamps as strings also
// compares them as times.
std::string localStamp(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &tm);
    return text;
}

class TraceLogTest : public testing::Test {
protected:
    void SetUp() override {
        store().clear();
        // The log functions take no handle, so their state outlives a test; without this reset an
        // answer from the previous test would still hold.
        traceLogTest::reset();
    }
    void TearDown() override {
        // Runs before folder_ is destroyed, so the log is reset while its folder still exists.
        traceLogTest::reset();
        plat::win32::testing::resetRegistry();
    }
    testsupport::TemporaryFolder folder_;
};

// Counts the direct entries of the folder, subfolders included, without descending into them.
std::size_t filesIn(const std::string& path) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        (void)entry;
        ++n;
    }
    return n;
}

}  // namespace

TEST_F(TraceLogTest, OpensInTheFolderNamedWithTheLocalStartTime) {
    // A zone far from UTC, so a name made from UTC would show.
    const char* oldZone = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    std::optional<std::string> previous = oldZone ? std::optional<std::string>(oldZone) : std::nullopt;
    // POSIX zone strings count westward, so -13 means thirteen hours ahead of UTC.
    setenv("TZ", "XXX-13", 1);
    tzset();

    store().setDword(HKEY_LOCAL_MACHINE, kRoot2, "KivLogLevel", kTraceBit);
    store().setString(HKEY_CURRENT_USER, kRoot1, "KivLogPath", folder_.path());
    // The name is fixed somewhere between the two stamps, so a second that ticks over during the
    // call still passes.
    std::string before = localStamp(preciseNow());
    EXPECT_TRUE(traceLogEnabled());
    std::string after = localStamp(preciseNow());

    std::string path = traceLogTest::path();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(path, match, std::regex(folder_.path() + "/rule-(\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d)\\.log")))
        << path;
    EXPECT_GE(match[1].str(), before);
    EXPECT_LE(match[1].str(), after);

    EXPECT_TRUE(traceLogPrintf("value %d\n", 42));
    EXPECT_TRUE(traceLogPuts("as is %d\n"));
    traceLogTest::reset();
    EXPECT_EQ(readFile(path), "value 42\nas is %d\n");

    // An unset TZ and an empty one are different states, hence the optional and the separate
    // unsetenv.
    if (previous) {
        setenv("TZ", previous->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(TraceLogTest, AppendsToALogOfTheSameSecond) {
    store().setDword(HKEY_CURRENT_USER, kRoot1, "KivLogLevel", kTraceBit);
    store().setString(HKEY_CURRENT_USER, kRoot1, "KivLogPath", folder_.path());
    // Another process's log for each second the opening may fall in.
    std::time_t now = preciseNow();
    // Covers now to now + 4, so whichever of these seconds the log opens in, a file of that name
    // already exists. Truncating it would lose the "earlier" line.
    for (int s = 0; s < 5; ++s) folder_.write("rule-" + localStamp(now + s) + ".log", "earlier\n");
    ASSERT_TRUE(traceLogEnabled());
    std::string path = traceLogTest::path();
    traceLogPuts("later\n");
    traceLogTest::reset();
    EXPECT_EQ(readFile(path), "earlier\nlater\n");
}

TEST_F(TraceLogTest, NoLogWithoutTheLevelBitAndAPath) {
    // An absent level means that no value is stored at all, which differs from a stored level
    // lacking the bit: ~kTraceBit sets every bit but that one.
    struct Case {
        const char* label;
        std::optional<DWORD> level;
        bool path;
        bool expandPath;
    };
    const Case cases[] = {
        {"nothing set", std::nullopt, false, false},
        {"level bit without a path", kTraceBit, false, false},
        {"path with the other bits only", ~kTraceBit, true, false},
        {"path only as expandable text", kTraceBit, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both steps are needed for each row: the first clears the previous row's values, the
        // second drops the answer already given for them.
        store().clear();
        traceLogTest::reset();
        if (c.level) store().setDword(HKEY_CURRENT_USER, kRoot1, "KivLogLevel", *c.level);
        if (c.path) store().setString(HKEY_CURRENT_USER, kRoot1, "KivLogPath", folder_.path());
        if (c.expandPath) store().setExpandString(HKEY_CURRENT_USER, kRoot1, "KivLogPath", folder_.path());
        EXPECT_FALSE(traceLogEnabled());
        EXPECT_FALSE(traceLogPrintf("x %d\n", 1));
        EXPECT_FALSE(traceLogPuts("x\n"));
        EXPECT_EQ(traceLogTest::path(), "");
        EXPECT_EQ(filesIn(folder_.path()), 0u);
    }
}

TEST_F(TraceLogTest, LevelAsTextUnderTheFirstRootDwordUnderTheThird) {
    store().setString(HKEY_CURRENT_USER, kRoot1, "KivLogLevel", "262144");
    store().setDword(HKEY_LOCAL_MACHINE, kRoot3, "KivLogLevel", kTraceBit);
    // The path exists only under the third root, so the search has to go on past the first two to
    // find it.
    store().setString(HKEY_LOCAL_MACHINE, kRoot3, "KivLogPath", folder_.path());
    EXPECT_TRUE(traceLogEnabled());
    EXPECT_EQ(filesIn(folder_.path()), 1u);
}

TEST_F(TraceLogTest, SecondCallKeepsTheFirstAnswer) {
    EXPECT_FALSE(traceLogEnabled());
    // These settings would open the log, but they arrive after the first answer and must be
    // ignored until the reset.
    store().setDword(HKEY_CURRENT_USER, kRoot1, "KivLogLevel", kTraceBit);
    store().setString(HKEY_CURRENT_USER, kRoot1, "KivLogPath", folder_.path());
    EXPECT_FALSE(traceLogEnabled());
    EXPECT_FALSE(traceLogEnabled(163));
    EXPECT_EQ(filesIn(folder_.path()), 0u);

    traceLogTest::reset();
    EXPECT_TRUE(traceLogEnabled(70));  // the level argument changes nothing
    // Once open, the log no longer depends on the registry values that opened it.
    store().clear();
    EXPECT_TRUE(traceLogEnabled());
    EXPECT_TRUE(traceLogPuts("still open\n"));
}

TEST_F(TraceLogTest, UncreatableFileLeavesNoLogAndSaysNothing) {
    store().setDword(HKEY_CURRENT_USER, kRoot1, "KivLogLevel", kTraceBit);
    // Opening does not create missing parent folders, so this path makes the open fail although
    // both settings are valid.
    store().setString(HKEY_CURRENT_USER, kRoot1, "KivLogPath", folder_.path() + "/missing/folder");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(traceLogEnabled());
    EXPECT_FALSE(traceLogPrintf("x\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TraceLogTest, CaptureKeepsLongTexts) {
    // Capturing turns the log on with an empty registry and no file.
    traceLogTest::capture();
    ASSERT_TRUE(traceLogEnabled());
    std::string longText(3000, 'y');
    EXPECT_TRUE(traceLogPrintf("%s|%d\n", longText.c_str(), 7));
    EXPECT_TRUE(traceLogPuts("z"));
    EXPECT_EQ(traceLogTest::captured(), longText + "|7\nz");
    // A long text without memory to format it in is not written at all.
    EXPECT_TRUE(oom::sweep([&] {
        const std::string before = traceLogTest::captured();
        const bool written = traceLogPrintf("%s\n", longText.c_str());
        if (!written) {
            EXPECT_EQ(traceLogTest::captured(), before);
        }
        return written;
    }));
    // Exactly one more copy of the text is present, so no refused attempt in the sweep left a part
    // behind.
    EXPECT_EQ(traceLogTest::captured(), longText + "|7\nz" + longText + "\n");
}

// The result is the number of characters placed, not the length wanted as with snprintf: twenty
// letters into size 8 give 7 plus the terminator.
TEST(TraceLogFormatting, FormatToBufferCutsAndTerminates) {
    struct Case {
        std::size_t size;
        const char* text;
        int result;
        const char* placed;
    };
    const Case cases[] = {
        {8, "abcdefghijklmnopqrst", 7, "abcdefg"},
        {8, "abcdefg", 7, "abcdefg"},
        {8, "abc", 3, "abc"},
        {1, "abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.text);
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(formatToBuffer(buffer, c.size, "%s", c.text), c.result);
        EXPECT_STREQ(buffer, c.placed);
        EXPECT_EQ(buffer[c.size], 'x');  // nothing past size
    }
    char untouched = 'x';
    EXPECT_EQ(formatToBuffer(&untouched, 0, "%s", "abc"), 0);
    EXPECT_EQ(untouched, 'x');
    // A wide character the C locale cannot write is a format error.
    char buffer[8];
    // On a format error the buffer still ends up as an empty string, so a caller may read it
    // without checking the result.
    EXPECT_EQ(formatToBuffer(buffer, sizeof buffer, "%lc", static_cast<wint_t>(0x20AC)), -1);
    EXPECT_STREQ(buffer, "");
}

namespace {
int callNoTraceOutput(char* buffer, std::size_t size, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = noTraceOutput(buffer, size, format, args);
    va_end(args);
    return n;
}
}  // namespace

TEST(TraceLogFormatting, NoTraceOutputWritesNothing) {
    char buffer[4] = {'a', 'b', 'c', '\0'};
    EXPECT_EQ(callNoTraceOutput(buffer, sizeof buffer, "%d", 5), 0);
    EXPECT_STREQ(buffer, "abc");
}

// The result depends on where the text went. Closed, it is the characters placed: "n=12 and more"
// is cut to 7 in a buffer of 8. Open, it is 1 and the buffer keeps its old text.
TEST_F(TraceLogTest, SprintfGoesToTheLogWhenOpenElseToTheBuffer) {
    char buffer[8] = "old";
    EXPECT_FALSE(traceLogEnabled());
    EXPECT_EQ(traceLogSprintf(buffer, sizeof buffer, "n=%d and more", 12), 7);
    EXPECT_STREQ(buffer, "n=12 an");

    traceLogTest::reset();
    traceLogTest::capture();
    std::strcpy(buffer, "old");
    EXPECT_EQ(traceLogSprintf(buffer, sizeof buffer, "n=%d\n", 12), 1);
    EXPECT_STREQ(buffer, "old");
    EXPECT_EQ(traceLogTest::captured(), "n=12\n");
}

// A dump writes line after line at the position the results add up to; with
// the log closed the lines must follow each other in the buffer, cut at its
// end, and the total never passes the room.
TEST_F(TraceLogTest, SprintfResultsChainLinesIntoTheBuffer) {
    struct Case {
        const char* label;
        std::size_t capacity;
        const char* text;
        int total;
    };
    const Case cases[] = {
        {"all lines fit", 32, "a=1\nbb=22\nccc=333\n", 18},
        {"last line cut", 16, "a=1\nbb=22\nccc=3", 15},
        {"full after the second line", 11, "a=1\nbb=22\n", 10},
    };
    EXPECT_FALSE(traceLogEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        int at = 0;
        // The lines are 4, 6 and 8 characters long. With capacity 16 the third call has room for 6
        // and places 5, giving 15; with capacity 11 it has room for 1 and places none. The
        // position therefore stays below the capacity, and the unsigned subtraction cannot wrap.
        at += traceLogSprintf(buffer + at, c.capacity - at, "a=%d\n", 1);
        at += traceLogSprintf(buffer + at, c.capacity - at, "bb=%d\n", 22);
        at += traceLogSprintf(buffer + at, c.capacity - at, "ccc=%d\n", 333);
        EXPECT_EQ(at, c.total);
        EXPECT_STREQ(buffer, c.text);
    }
}
