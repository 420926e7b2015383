#pragma once
// Output files of the gunwale subcommands: a regular file is written as a
// temporary file beside it and takes its place only once complete, so a
// failed run never leaves a half-written file and an older one stays as it
// was. A device or a pipe is written directly.

#include <sys/stat.h>

#include <cstddef>
#include <string>

// "text (reason of errno)".
std::string withReason(const std::string& text, int error);
bool sameFile(const struct stat& a, const struct stat& b);

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    // out: null for standard output. input, when given, is the file read,
    // which the output must not be (by device and inode, so also through a
    // link); inputName names it in the message. Through a symbolic link the
    // link's target is replaced.
    [[nodiscard]] bool open(const char* out, const struct stat* input, const char* inputName, std::string& error);
    int descriptor() const { return descriptor_; }
    const std::string& name() const { return name_; }
    // Writes all bytes, retrying short writes.
    [[nodiscard]] bool write(const void* bytes, std::size_t length, std::string& error);
    // Closes the output and puts the temporary file in OUT's place.
    [[nodiscard]] bool commit(std::string& error);
    // Closes and removes the temporary file; OUT stays as it was.
    void discard();

private:
    int descriptor_ = -1;
    bool closeDescriptor_ = false;
    std::string name_;
    std::string target_;
    std::string temporary_;
};

// The whole of `bytes` into path, replacing it only once complete.
[[nodiscard]] bool replaceFile(const std::string& path, const void* bytes, std::size_t length, std::string& error);
