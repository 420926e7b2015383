/*
 * Swaps test doubles into the shared viewer state for the lifetime of a scope object. Constructors
 * remember what was installed and destructors put it back, so nested scopes must end in reverse
 * order.
 */
#include "platform/htmlhelp/testing.h"

namespace plat::help::testing {

ScopedDocumentOpener::ScopedDocumentOpener(DocumentOpener opener) : previous_(documentOpener()) {
    setDocumentOpener(std::move(opener));
}

ScopedDocumentOpener::~ScopedDocumentOpener() { setDocumentOpener(std::move(previous_)); }

ScopedCompiledHelpViewer::ScopedCompiledHelpViewer(CompiledHelpViewer viewer) : previous_(compiledHelpViewer()) {
    setCompiledHelpViewer(std::move(viewer));
}

ScopedCompiledHelpViewer::~ScopedCompiledHelpViewer() { setCompiledHelpViewer(std::move(previous_)); }

HelpLog::HelpLog() : outer_(setActiveHelpLog(this)) {}

HelpLog::~HelpLog() { setActiveHelpLog(outer_); }

std::size_t HelpLog::begin(Kind kind, const std::string& path, const std::string& topic) {
    calls_.push_back({kind, path, topic, false});
    // An index stays valid when later calls make the vector reallocate; a reference would not.
    return calls_.size() - 1;
}

void HelpLog::end(std::size_t index, bool result) {
    if (index < calls_.size()) calls_[index].result = result;
}

}  // namespace plat::help::testing
