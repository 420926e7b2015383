/*
 * Writes a command's output so that an existing regular file changes only at the end. The order is
 * open, write, commit: open refuses an output that is also an input and creates the temporary
 * file, and commit closes it and renames it over the target. Without a commit, discard, which the
 * destructor also runs, removes the temporary file.
 */
#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string withReason(const std::string& text, int error) { return text + " (" + std::strerror(error) + ")"; }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool outputIsNoInput(const char* out, const CommandInputs& inputs, std::string& error) {
    struct stat output;
    // An output that cannot be examined, such as a file not made yet, has no device and inode to
    // compare and passes.
    if (out == nullptr ? fstat(STDOUT_FILENO, &output) != 0 : stat(out, &output) != 0) return true;
    for (const CommandInput& input : inputs) {
        struct stat read;
        if (stat(input.path.c_str(), &read) != 0 || !sameFile(output, read)) continue;
        error = (out == nullptr ? std::string("standard output") : std::string(out) + ":") + " is the " + input.name +
                " itself";
        return false;
    }
    return true;
}

bool OutputFile::open(const char* out, const CommandInputs& inputs, std::string& error) {
    if (!outputIsNoInput(out, inputs, error)) return false;
    if (out == nullptr) {
        descriptor_ = STDOUT_FILENO;
        name_ = "standard output";
        return true;
    }
    name_ = out;
    struct stat existing;
    const bool exists = stat(out, &existing) == 0;
    // Renaming over a device or pipe would put a plain file in its place, so such an output is
    // opened and written directly.
    if (exists && !S_ISREG(existing.st_mode)) {
        descriptor_ = ::open(out, O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (descriptor_ < 0) {
            error = withReason(name_ + ": cannot be written", errno);
            return false;
        }
        closeDescriptor_ = true;
        return true;
    }
    // Through a symbolic link, its target is replaced, not the link.
    target_ = out;
    struct stat link;
    if (lstat(out, &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = realpath(out, nullptr)) {
            target_ = resolved;
            std::free(resolved);
        }
    }
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    // "out/a.xml" gives "out/.a.xml.XXXXXX" and "a.xml" gives "./.a.xml.XXXXXX". Staying in the
    // target's folder lets rename work, as it cannot cross file systems.
    std::string pattern = folder + (slash == std::string::npos ? "/." : ".") + base + ".XXXXXX";
    // mkstemp writes the chosen name back into pattern, which is why temporary_ is taken from it
    // only afterwards.
    descriptor_ = mkstemp(pattern.data());
    if (descriptor_ < 0) {
        error = withReason(name_ + ": cannot be written", errno);
        return false;
    }
    closeDescriptor_ = true;
    temporary_ = pattern;
    // The mode a new file gets, or the old file's.
    mode_t mode;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // a new file 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(descriptor_, mode);
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (closeDescriptor_) {
        // Cleared before the close, so that discard does not close the same descriptor again if it
        // fails.
        closeDescriptor_ = false;
        // A close may report a delayed write error, so it comes before the rename, while the old
        // file is still in place.
        if (::close(descriptor_) != 0) {
            error = withReason(name_ + ": write failed", errno);
            discard();
            return false;
        }
    }
    if (!temporary_.empty()) {
        if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
            error = withReason(name_ + ": cannot be replaced", errno);
            discard();
            return false;
        }
        // The temporary name is gone after the rename; clearing it keeps the destructor from
        // unlinking it.
        temporary_.clear();
    }
    return true;
}

void OutputFile::discard() {
    if (closeDescriptor_) ::close(descriptor_);
    closeDescriptor_ = false;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool OutputFile::write(const void* bytes, std::size_t length, std::string& error) {
    const auto* p = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t n = ::write(descriptor_, p, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO is reported for it.
            error = withReason(name_ + ": write failed", n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool replaceFile(const std::string& path, const void* bytes, std::size_t length, const CommandInputs& inputs,
                 std::string& error) {
    OutputFile out;
    return out.open(path.c_str(), inputs, error) && out.write(bytes, length, error) && out.commit(error);
}
