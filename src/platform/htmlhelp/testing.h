#pragma once
// Test support for the help viewers: scoped replacements and a log of every
// call of the opener and the viewer, with its result.

#include <string>
#include <vector>

#include "platform/htmlhelp/help_viewers.h"

namespace plat::help::testing {

class ScopedDocumentOpener {
public:
    explicit ScopedDocumentOpener(DocumentOpener opener);
    ~ScopedDocumentOpener();
    ScopedDocumentOpener(const ScopedDocumentOpener&) = delete;
    ScopedDocumentOpener& operator=(const ScopedDocumentOpener&) = delete;

private:
    DocumentOpener previous_;
};

class ScopedCompiledHelpViewer {
public:
    explicit ScopedCompiledHelpViewer(CompiledHelpViewer viewer);
    ~ScopedCompiledHelpViewer();
    ScopedCompiledHelpViewer(const ScopedCompiledHelpViewer&) = delete;
    ScopedCompiledHelpViewer& operator=(const ScopedCompiledHelpViewer&) = delete;

private:
    CompiledHelpViewer previous_;
};

// Records the calls made while it lives, in the order they were made (a
// viewer that hands a file to the opener comes before that opener call).
// Logs nest: the innermost one records.
class HelpLog {
public:
    enum class Kind { Document, CompiledHelp };
    struct Call {
        Kind kind;
        std::string path;
        std::string topic;  // compiled help only
        bool result;
    };

    HelpLog();
    ~HelpLog();
    HelpLog(const HelpLog&) = delete;
    HelpLog& operator=(const HelpLog&) = delete;

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

    // Used by the layer: begin gives the index that end completes.
    std::size_t begin(Kind kind, const std::string& path, const std::string& topic);
    void end(std::size_t index, bool result);

private:
    std::vector<Call> calls_;
    HelpLog* outer_;
};

// Makes `log` the one that records (null: none); gives the previous one.
HelpLog* setActiveHelpLog(HelpLog* log);

}  // namespace plat::help::testing
