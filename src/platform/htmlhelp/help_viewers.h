#pragma once
// The two viewers behind the help functions: the document opener (the
// desktop's program for a file, started without a shell) and the
// compiled-help viewer. Both are seams; tests replace them.

#include <functional>
#include <string>

namespace plat::help {

// Opens a document; true when the opener was started.
using DocumentOpener = std::function<bool(const std::string& path)>;
// Shows a compiled help file at a topic (empty: the file itself).
using CompiledHelpViewer = std::function<bool(const std::string& path, const std::string& topic)>;

// An empty function restores the default.
void setDocumentOpener(DocumentOpener opener);
void setCompiledHelpViewer(CompiledHelpViewer viewer);
// What is installed; empty while the default is in place.
DocumentOpener documentOpener();
CompiledHelpViewer compiledHelpViewer();

// Ask the installed opener or viewer (what ShellExecuteW and HtmlHelpW do).
[[nodiscard]] bool openDocument(const std::string& path);
[[nodiscard]] bool showCompiledHelp(const std::string& path, const std::string& topic);

// Starts "xdg-open" (or the program named by GUNWALE_DOCUMENT_OPENER) with
// the argument vector {program, path} through posix_spawnp, never a shell;
// the child is reaped by a detached thread. True when the spawn succeeded.
bool defaultDocumentOpener(const std::string& path);
// No viewer here can address a topic: a request with a topic fails, one
// without hands an existing file to the document opener.
bool defaultCompiledHelpViewer(const std::string& path, const std::string& topic);

}  // namespace plat::help
