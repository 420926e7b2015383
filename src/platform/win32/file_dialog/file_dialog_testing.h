#pragma once
// Test support for the file dialogs: a scoped chooser and a log of every
// dialog with what came of it.

#include <string>
#include <vector>

#include "platform/win32/file_dialog/file_dialog.h"

namespace plat::win32::testing {

// Installs a chooser for its lifetime; the default (cancel) comes back after.
class ScopedFileChooser {
public:
    explicit ScopedFileChooser(FileChooser chooser);
    ~ScopedFileChooser();
    ScopedFileChooser(const ScopedFileChooser&) = delete;
    ScopedFileChooser& operator=(const ScopedFileChooser&) = delete;
};

// Records every dialog while it lives (the innermost log of nested ones).
class FileChooserLog {
public:
    enum class Outcome { chosen, cancelled, refused, tooSmall };
    struct Entry {
        FileRequest request;
        std::string answer;  // empty for cancel
        Outcome outcome;
    };

    FileChooserLog();
    ~FileChooserLog();
    FileChooserLog(const FileChooserLog&) = delete;
    FileChooserLog& operator=(const FileChooserLog&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    void record(Entry entry) { entries_.push_back(std::move(entry)); }

private:
    std::vector<Entry> entries_;
    FileChooserLog* outer_;
};

}  // namespace plat::win32::testing
