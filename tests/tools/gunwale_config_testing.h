#pragma once
// The fixture of the gunwale config tests: runs the program's config verbs
// in a folder of their own and writes the blobs they read into another.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/config_blob_builder.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

class GunwaleConfigTest : public testing::Test {
protected:
    // gunwale config ARGUMENTS...
    testsupport::ProgramResult config(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"config"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return testsupport::runProgram(std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale", all, scratch.path());
    }
    // The bytes as a file of `folder`; its path.
    std::string blob(const std::string& name, const configtest::Bytes& bytes) {
        return folder.write(name, std::string(bytes.begin(), bytes.end()));
    }
    static configtest::Bytes bytesOf(const std::string& path) {
        const std::string text = testsupport::readFile(path);
        return configtest::Bytes(text.begin(), text.end());
    }
    static int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

    testsupport::TemporaryFolder folder;
    // Where the program's outputs are collected, so `folder` holds only what
    // the tests and the program write there.
    testsupport::TemporaryFolder scratch;
};
