/*
 * Runs a command once without failures to learn its allocation count and its expected output, then
 * reruns it for each chosen allocation in two failure modes and judges every run by exit code,
 * output and leftover files. Requests go to the child program through environment variables, and
 * its counts come back in a file in the scratch folder. The sweep stops at the first broken rule.
 * Because the environment belongs to the whole process, sweeps must not run concurrently in one
 * process.
 */
#include "support/command_sweep.h"

#include <dirent.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/run_program.h"

namespace commandsweep {

namespace {

// Known content placed in OUT before each run, so that an untouched file can be told from a
// replaced one.
constexpr char kOlderOut[] = "an older OUT\n";

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sorted because readdir promises no order and the caller compares whole lists. A folder that
// can't be opened gives an empty list.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// text with every line that begins with `timed` (past its leading white
// space) cut after it.
std::string withoutTimes(const std::string& text, const std::string& timed) {
    if (timed.empty()) return text;
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::size_t start = text.find_first_not_of(" \t", at);
        // With timed "time:", the line "  time: 3 ms" becomes "  time:". On a last line of blanks
        // alone the search gives npos, which is not below end, so that line is kept whole.
        if (start < end && text.compare(start, timed.size(), timed) == 0) {
            out.append(text, at, start + timed.size() - at).append("\n");
        } else {
            out.append(text, at, end - at);
        }
        at = end;
    }
    return out;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Counts {
    std::uint64_t allocations = 0;
    std::uint64_t failures = 0;
    bool read = false;
};

// The read flag is set only when both numbers parse, so a missing or cut-off file is distinct from
// a count of zero. Removing the file keeps the next run from being judged by these counts.
Counts readCounts(const std::string& path) {
    Counts c;
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
        c.read = std::fscanf(f, "allocations %" SCNu64 " failures %" SCNu64, &c.allocations, &c.failures) == 2;
        std::fclose(f);
    }
    std::remove(path.c_str());
    return c;
}

// The allocations to fail: all of the first `dense`, then `sampled` spread
// evenly over the rest, the last one among them.
std::vector<std::uint64_t> points(std::uint64_t allocations, const Options& options) {
    std::vector<std::uint64_t> out;
    const std::uint64_t dense = std::min(allocations, options.dense);
    for (std::uint64_t n = 0; n < dense; ++n) out.push_back(n);
    const std::uint64_t rest = allocations - dense;
    const std::uint64_t sampled = std::min(rest, options.sampled);
    // Rounding up makes the last sample land on the last allocation. With 10 allocations, dense 4
    // and sampled 3, rest is 6 and the samples are 5, 7 and 9, after 0 to 3. If dense is 0, dense
    // - 1 wraps around, and the unsigned addition wraps it back to the right index. If sampled is
    // 0 the loop body never runs, so nothing is divided by zero.
    for (std::uint64_t i = 1; i <= sampled; ++i) out.push_back(dense - 1 + (rest * i + sampled - 1) / sampled);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Indexes count from zero in requests but from one in messages: n = 0 reads as "allocation 1".
std::string describe(const char* mode, std::uint64_t n) {
    return std::string("allocation ") + std::to_string(n + 1) + " failing " + mode + ": ";
}

}  // namespace

testing::AssertionResult sweep(const std::string& program, const Command& command, const std::string& scratch,
                               const Options& options, Report* report) {
    const std::string countsPath = scratch + "/allocation-counts";
    setenv("GUNWALE_ALLOCATION_COUNTS", countsPath.c_str(), 1);
    // Clears any request inherited from the caller, which would otherwise make the reference run
    // fail.
    unsetenv("GUNWALE_FAIL_ALLOCATION");
    const bool hasOut = !command.out.empty();
    const std::string outFolder = folderOf(command.out);
    // OUT must have a folder of its own: after each failing run the listing has to equal this
    // single name, so any unrelated file there fails the sweep.
    const std::vector<std::string> outAlone = {baseOf(command.out)};

    if (hasOut) writeFile(command.out, kOlderOut);
    const testsupport::ProgramResult clean = testsupport::runProgram(program, command.arguments, scratch);
    const Counts cleanCounts = readCounts(countsPath);
    // Without a successful run and readable counts there is neither a reference nor a range of
    // allocations to fail.
    if (clean.exitCode != 0 || !cleanCounts.read) {
        unsetenv("GUNWALE_ALLOCATION_COUNTS");
        return testing::AssertionFailure() << "the clean run failed (exit " << clean.exitCode
                                           << "): " << clean.standardError;
    }
    const std::string cleanOut = hasOut ? testsupport::readFile(command.out) : std::string();
    if (report != nullptr) *report = Report{cleanCounts.allocations, 0, 0};

    testing::AssertionResult result = testing::AssertionSuccess();
    for (const std::uint64_t n : points(cleanCounts.allocations, options)) {
        for (const char* mode : {"once", "from"}) {
            // Restored before every run, since a run that succeeds replaces it with real output.
            if (hasOut) writeFile(command.out, kOlderOut);
            const std::string request = std::string(mode) + " " + std::to_string(n);
            setenv("GUNWALE_FAIL_ALLOCATION", request.c_str(), 1);
            const testsupport::ProgramResult r = testsupport::runProgram(program, command.arguments, scratch);
            unsetenv("GUNWALE_FAIL_ALLOCATION");
            const Counts counts = readCounts(countsPath);
            if (report != nullptr) {
                ++report->runs;
                if (r.exitCode == 1) ++report->failedRuns;
            }
            const std::string what = describe(mode, n);
            // A run in which no failure was injected proves nothing about handling one, so it
            // fails the sweep whatever its exit code.
            if (!counts.read || counts.failures == 0) {
                result = testing::AssertionFailure() << what << "no allocation failed (exit " << r.exitCode << ")";
            } else if (r.exitCode == 0) {
                // Exit 0 is accepted because a program may recover from a failed allocation, but
                // then its results must match the reference run.
                if (withoutTimes(r.standardOutput, options.timedLine) !=
                    withoutTimes(clean.standardOutput, options.timedLine)) {
                    result = testing::AssertionFailure() << what << "exit 0 with another output:\n" << r.standardOutput;
                } else if (hasOut && testsupport::readFile(command.out) != cleanOut) {
                    result = testing::AssertionFailure() << what << "exit 0 with another OUT";
                }
            } else if (r.exitCode != 1) {
                result = testing::AssertionFailure() << what << "exit " << r.exitCode << ": " << r.standardError;
            } else if (r.standardError.find("out of memory") == std::string::npos ||
                       std::count(r.standardError.begin(), r.standardError.end(), '\n') != 1) {
                result = testing::AssertionFailure() << what << "exit 1 without one line saying out of memory: "
                                                     << r.standardError;
            } else if (hasOut && testsupport::readFile(command.out) != kOlderOut) {
                result = testing::AssertionFailure() << what << "exit 1 but the older OUT was replaced";
            }
            // Tested only while the result is still a success, so that an earlier, more specific
            // message is not overwritten.
            if (result && hasOut && entries(outFolder) != outAlone) {
                result = testing::AssertionFailure() << what << "files left beside OUT";
            }
            if (!result) break;
        }
        if (!result) break;
    }
    unsetenv("GUNWALE_ALLOCATION_COUNTS");
    return result;
}

}  // namespace commandsweep
