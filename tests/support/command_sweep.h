#pragma once
// Out-of-memory sweep of a whole gunwale command: the command runs as the
// program gunwale_allocation_sweep (the gunwale command with a hook, see
// tests/support/command_sweep/allocation_hook.cpp) with its Nth tracked
// allocation failing, once and from N on. Every run must either succeed with
// the clean run's standard output and OUT, or exit 1 with one line on
// standard error that says "out of memory" and leave an older OUT as it was,
// with nothing else beside it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace commandsweep {

struct Command {
    std::vector<std::string> arguments;  // after the program's name
    std::string out;                     // the OUT the command writes; empty: none
};

struct Options {
    // Allocations failed one by one from the first on; beyond them the
    // allocations are sampled at `sampled` points spread evenly up to the
    // last one.
    std::uint64_t dense = 1000;
    std::uint64_t sampled = 0;
    // Lines of standard output that begin with this text (past their
    // leading white space) tell a time, which differs from run to run: their
    // text after it is not compared. Empty: every line is.
    std::string timedLine;
};

struct Report {
    std::uint64_t allocations = 0;  // of the clean run
    std::uint64_t runs = 0;         // failing runs made
    std::uint64_t failedRuns = 0;   // of them, those that exited 1
};

// scratch: a folder for the runs' outputs and counts, not OUT's.
testing::AssertionResult sweep(const std::string& program, const Command& command, const std::string& scratch,
                               const Options& options = {}, Report* report = nullptr);

}  // namespace commandsweep
