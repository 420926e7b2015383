/*
 * Routes each request to show a document or a compiled help file to the installed function, or to
 * the default when none is installed. The installed functions and the active test log share one
 * mutex-guarded state. A request copies its function out under the lock, runs it unlocked, and
 * takes the lock again to log the result. The default help viewer passes its file on as a document
 * request, so one call can pass through this path twice.
 */
#include "platform/htmlhelp/help_viewers.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/htmlhelp/testing.h"

extern char** environ;

namespace plat::help {
namespace {

// The mutex guards the other three members. The log is borrowed: whoever installs it must take it
// out before destroying it.
struct State {
    std::mutex mutex;
    DocumentOpener opener;
    CompiledHelpViewer viewer;
    testing::HelpLog* log = nullptr;
};

// Built on first use, so static initialisers in other source files can already install a viewer.
State& state() {
    static State s;
    return s;
}

// Waits for the child on a thread of its own, so no zombie stays behind and
// the caller never blocks.
void reapLater(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            // A signal can interrupt the wait before the child has ended; only that case is
            // retried.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread, one non-blocking attempt is made, so the caller still does not wait.
        waitpid(pid, nullptr, WNOHANG);
    }
}

bool isFile(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Runs one call of the installed function (or the default) and logs it.
template <typename Call>
bool logged(testing::HelpLog::Kind kind, const std::string& path, const std::string& topic, Call call) {
    State& s = state();
    testing::HelpLog* log;
    std::size_t entry = 0;
    {
        // The lock must not be held during call(): the default help viewer calls openDocument,
        // which comes back here, and std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(s.mutex);
        log = s.log;
        if (log != nullptr) entry = log->begin(kind, path, topic);
    }
    bool result = call();
    std::lock_guard lock(s.mutex);
    // The log may have been replaced and destroyed while call() ran, so the pointer is used only
    // if it is still the installed one.
    if (log != nullptr && s.log == log) log->end(entry, result);
    return result;
}

}  // namespace

void setDocumentOpener(DocumentOpener opener) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.opener = std::move(opener);
}

void setCompiledHelpViewer(CompiledHelpViewer viewer) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.viewer = std::move(viewer);
}

DocumentOpener documentOpener() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.opener;
}

CompiledHelpViewer compiledHelpViewer() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.viewer;
}

bool openDocument(const std::string& path) {
    // Works on a copy, so replacing the opener meanwhile does not destroy the function being run.
    DocumentOpener opener = documentOpener();
    return logged(testing::HelpLog::Kind::Document, path, std::string(),
                  [&] { return opener ? opener(path) : defaultDocumentOpener(path); });
}

bool showCompiledHelp(const std::string& path, const std::string& topic) {
    CompiledHelpViewer viewer = compiledHelpViewer();
    return logged(testing::HelpLog::Kind::CompiledHelp, path, topic,
                  [&] { return viewer ? viewer(path, topic) : defaultCompiledHelpViewer(path, topic); });
}

bool defaultDocumentOpener(const std::string& path) {
    if (path.empty()) return false;
    const char* program = std::getenv("GUNWALE_DOCUMENT_OPENER");
    if (program == nullptr || *program == '\0') program = "xdg-open";
    // A name starting with '-' would be read as an option.
    std::string argument = path.front() == '-' ? "./" + path : path;
    char* argv[] = {const_cast<char*>(program), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so anything but 0 is a failure and there is no
    // child to reap.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    reapLater(pid);
    return true;
}

bool defaultCompiledHelpViewer(const std::string& path, const std::string& topic) {
    if (!topic.empty() || !isFile(path)) return false;
    // Goes through openDocument rather than the default opener, so an installed opener is
    // respected and the log gets a Document entry as well.
    return openDocument(path);
}

namespace testing {

HelpLog* setActiveHelpLog(HelpLog* log) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The previous log is handed back so that the caller can reinstate it later.
    HelpLog* previous = s.log;
    s.log = log;
    return previous;
}

}  // namespace testing
}  // namespace plat::help
