#pragma once
// Runs one of our programs from a test: argument vector only, no shell;
// standard output and standard error go to files.

#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult {
    int exitCode = -1;  // -1 when the program could not be started or did not exit
    std::string standardOutput;
    std::string standardError;
};

// path: the program; arguments: argv[1] onwards. The outputs are collected
// through files in scratchFolder.
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::string& scratchFolder);

std::string readFile(const std::string& path);

}  // namespace testsupport
