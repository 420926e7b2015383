#pragma once
// Output files of the gunwale subcommands: a regular file is written as a
// temporary file beside it and takes its place only once complete, so a
// failed run never leaves a half-written file and an older one stays as it
// was. A device or a pipe is written directly.

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include <vector>

// "text (reason of errno)".
std::string withReason(const std::string& text, int error);
bool sameFile(const struct stat& a, const struct stat& b);

// A file a command reads, named as its messages call it ("capture",
// "script", "input", ...).
struct CommandInput {
    std::string path;
    const char* name;
};
using CommandInputs = std::vector<CommandInput>;

// False with "OUT: is the NAME itself" in error when out is one of the
// inputs, compared by device and inode: whatever the spelling of either path,
// through symbolic and hard links. Null out is standard output ("standard
// output is the NAME itself"). Inputs that do not exist are none of them.
[[nodiscard]] bool outputIsNoInput(const char* out, const CommandInputs& inputs, std::string& error);

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    // out: null for standard output; it must be none of the inputs
    // (outputIsNoInput). Through a symbolic link the link's target is
    // replaced.
    [[nodiscard]] bool open(const char* out, const CommandInputs& inputs, std::string& error);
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

// The whole of `bytes` into path, replacing it only once complete; path
// must be none of the inputs.
[[nodiscard]] bool replaceFile(const std::string& path, const void* bytes, std::size_t length,
                               const CommandInputs& inputs, std::string& error);
