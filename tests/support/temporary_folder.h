#pragma once
// A folder of the test's own (mkdtemp), removed with everything in it when
// the object goes.

#include <string>
#include <string_view>

namespace testsupport {

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative.
    std::string operator/(std::string_view relative) const;
    // Writes a file (binary) below the folder, making the folders on the way;
    // gives its full path.
    std::string write(std::string_view relative, std::string_view content) const;
    // Makes a folder below this one (and those on the way); gives its path.
    std::string makeFolder(std::string_view relative) const;

private:
    std::string path_;
};

}  // namespace testsupport
