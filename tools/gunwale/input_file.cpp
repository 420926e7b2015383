/*
 * Reads whole files into memory under a byte limit, with the reason for a failure as text. The
 * script reader and the whole-file reader both go through readInputFile and differ in their limits
 * and in what they check afterwards. On failure the caller's byte vector is cut back to what it
 * held before.
 */
#include "input_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/evl/script_text.h"

namespace {

std::string tooLarge(std::size_t limit) { return "larger than " + std::to_string(limit) + " bytes"; }

}  // namespace

bool readInputFile(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    // The open stream is measured, not the path, so the size belongs to the file that is read. A
    // pipe has no useful size and goes straight to the loop.
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) > limit) {
        std::fclose(file);
        error = tooLarge(limit);
        return false;
    }
    const std::size_t start = bytes.size();
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        // One byte beyond the limit tells a file that grew or a pipe that
        // holds more.
        const std::size_t wanted = std::min(sizeof chunk, limit + 1 - (bytes.size() - start));
        const std::size_t n = std::fread(chunk, 1, wanted, file);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() - start > limit) {
            error = tooLarge(limit);
            ok = false;
            break;
        }
        // A short count means the end or an error, and only ferror tells which.
        if (n < wanted) {
            if (std::ferror(file) != 0) {
                error = std::strerror(errno);
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    if (!ok) bytes.resize(start);
    return ok;
}

bool readWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& error) {
    return readInputFile(path, inputFileLimit, bytes, error);
}

bool readScriptFile(const char* path, std::string& text, std::string& error) {
    constexpr std::size_t limit = ScriptText::capacity - 2;
    std::vector<std::uint8_t> bytes;
    if (!readInputFile(path, limit, bytes, error)) {
        // The failure is recognised by its text, so both sides must come from tooLarge with the
        // same limit.
        if (error == tooLarge(limit)) error = "script longer than " + std::to_string(limit) + " bytes";
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    if (text.find('\0') != std::string::npos) {
        error = "script holds a zero byte";
        return false;
    }
    return true;
}
