/*
 * Gives a test its own uniquely named directory under the system's temporary folder and deletes
 * the tree in the destructor. A failed mkdtemp or file write becomes a non-fatal GoogleTest
 * failure, so the test runs on.
 */
#include "support/temporary_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace testsupport {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gunwale-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }

std::string TemporaryFolder::write(std::string_view relative, std::string_view content) const {
    std::filesystem::path full = *this / relative;
    // For "a/b.txt" this makes a first, since ofstream creates no folders.
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) ADD_FAILURE() << "cannot write " << full;
    return full.string();
}

std::string TemporaryFolder::makeFolder(std::string_view relative) const {
    std::filesystem::path full = *this / relative;
    std::filesystem::create_directories(full);
    return full.string();
}

}  // namespace testsupport
