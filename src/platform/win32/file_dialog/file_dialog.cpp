/*
 * Answers the open and save dialog calls by asking an installed callback for a path, then checks
 * that path against the caller's flags and writes it to the caller's buffer. Both calls share one
 * routine, which differs between them only in the replace question and the kind it reports. The
 * chooser and the current log are shared by all threads, while the error code belongs to the
 * calling thread and is reset by each dialog.
 */
#include "platform/win32/file_dialog/file_dialog.h"
#include "platform/win32/file_dialog/file_dialog_testing.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/win32/ui.h"
#include "platform/win32/win32.h"

namespace plat::win32 {
namespace {

struct Choosers {
    std::mutex mutex;
    FileChooser chooser;
};

Choosers& choosers() {
    static Choosers c;
    return c;
}

// Returned by reference so that a log can put itself in place and later restore the one before it.
// Null while no log lives.
testing::FileChooserLog*& currentLog() {
    static testing::FileChooserLog* log = nullptr;
    return log;
}

DWORD& extendedError() {
    thread_local DWORD error = 0;
    return error;
}

std::vector<std::pair<std::u16string, std::u16string>> filtersOf(LPCWSTR filter) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    if (filter == nullptr) return out;
    // Each step passes a text and its terminator, so "Text\0*.txt\0\0" gives one pair and stops at
    // the empty text.
    for (const char16_t* p = filter; *p != 0;) {
        std::u16string description(p);
        p += description.size() + 1;
        if (*p == 0) break;  // a description without its pattern ends the list
        std::u16string pattern(p);
        p += pattern.size() + 1;
        out.emplace_back(std::move(description), std::move(pattern));
    }
    return out;
}

// Disables the owner's top-level window while the dialog is open.
class OpenDialog {
public:
    // The owner may be a child control, so its top-level window is the one disabled.
    explicit OpenDialog(HWND owner) : root_(owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr) {
        if (root_ != nullptr && IsWindowEnabled(root_)) {
            EnableWindow(root_, FALSE);
            // Set only when this object did the disabling; a window disabled beforehand, as by an
            // outer dialog, stays so.
            disabled_ = true;
        }
    }
    ~OpenDialog() {
        if (disabled_ && IsWindow(root_)) EnableWindow(root_, TRUE);
    }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

private:
    HWND root_;
    bool disabled_ = false;
};

// The error_code overload does not throw; a path that cannot be examined counts as missing.
bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(path), ec);
}

BOOL fileDialog(LPOPENFILENAMEW ofn, FileRequest::Kind kind) {
    extendedError() = 0;
    if (ofn == nullptr) return FALSE;
    // Holds copies of the texts, so a log entry keeps the initial name after lpstrFile is
    // overwritten with the answer.
    FileRequest request{kind,
                        ofn->hwndOwner,
                        ofn->lpstrTitle != nullptr ? std::u16string(ofn->lpstrTitle) : std::u16string(),
                        filtersOf(ofn->lpstrFilter),
                        ofn->lpstrFile != nullptr ? std::u16string(ofn->lpstrFile) : std::u16string(),
                        ofn->Flags};
    testing::FileChooserLog* log = currentLog();
    auto finish = [&](std::string answer, testing::FileChooserLog::Outcome outcome, BOOL result) {
        if (log != nullptr) log->record({request, std::move(answer), outcome});
        return result;
    };
    // Lives until the return, so the owner is also disabled during the replace question.
    const OpenDialog open(ofn->hwndOwner);
    FileChooser chooser;
    {
        // Copied under the lock but called outside it, so a chooser may call setFileChooser
        // without deadlock.
        std::lock_guard lock(choosers().mutex);
        chooser = choosers().chooser;
    }
    const std::optional<std::string> answer = chooser ? chooser(request) : std::nullopt;
    // An empty path counts as a cancel.
    if (!answer || answer->empty()) return finish({}, testing::FileChooserLog::Outcome::cancelled, FALSE);
    std::string path = *answer;
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::size_t slash = path.rfind('/');
    // "dir/a.txt" gives "dir" and "a.txt" gives "."; for "/a.txt" the minimum length of 1 keeps
    // the root "/" from becoming empty.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, std::max<std::size_t>(slash, 1));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if ((ofn->Flags & OFN_FILEMUSTEXIST) && !exists(path))
        return finish(*answer, testing::FileChooserLog::Outcome::refused, FALSE);
    if ((ofn->Flags & OFN_PATHMUSTEXIST) && !exists(folder))
        return finish(*answer, testing::FileChooserLog::Outcome::refused, FALSE);
    if (kind == FileRequest::Kind::save && (ofn->Flags & OFN_OVERWRITEPROMPT) && exists(path)) {
        const std::u16string text = plat::utf8ToUtf16(name) + u" already exists.\nDo you want to replace it?";
        const std::u16string caption = request.title.empty() ? std::u16string(u"Save As") : request.title;
        if (MessageBoxW(ofn->hwndOwner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return finish(*answer, testing::FileChooserLog::Outcome::refused, FALSE);
    }
    const std::u16string wide = plat::utf8ToUtf16(path);
    // Counts UTF-16 units plus the terminator: an 8-unit path needs nMaxFile of at least 9. On
    // failure the buffer is left untouched.
    if (ofn->lpstrFile == nullptr || wide.size() + 1 > ofn->nMaxFile) {
        extendedError() = FNERR_BUFFERTOOSMALL;
        return finish(*answer, testing::FileChooserLog::Outcome::tooSmall, FALSE);
    }
    std::copy(wide.begin(), wide.end(), ofn->lpstrFile);
    ofn->lpstrFile[wide.size()] = 0;
    const std::size_t nameAt = wide.rfind(u'/') == std::u16string::npos ? 0 : wide.rfind(u'/') + 1;
    const std::size_t dot = wide.rfind(u'.');
    ofn->nFileOffset = static_cast<WORD>(nameAt);
    // A dot counts only within the name. "dir/a.txt" gives name offset 4 and extension offset 6;
    // in "dir.d/a" the dot lies before the name, so the extension is 0.
    ofn->nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot >= nameAt ? dot + 1 : 0);
    return finish(*answer, testing::FileChooserLog::Outcome::chosen, TRUE);
}

}  // namespace

void setFileChooser(FileChooser chooser) {
    // A dialog already waiting for its answer goes on with the copy it took.
    std::lock_guard lock(choosers().mutex);
    choosers().chooser = std::move(chooser);
}

namespace testing {

ScopedFileChooser::ScopedFileChooser(FileChooser chooser) { setFileChooser(std::move(chooser)); }

// Installs the empty chooser, not the one in place before, so an enclosing scope's chooser does
// not come back.
ScopedFileChooser::~ScopedFileChooser() { setFileChooser({}); }

FileChooserLog::FileChooserLog() : outer_(std::exchange(currentLog(), this)) {}

// Logs must end in the reverse order of their creation, as nested scopes do, for outer_ to be the
// right one to restore.
FileChooserLog::~FileChooserLog() { currentLog() = outer_; }

}  // namespace testing
}  // namespace plat::win32

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return plat::win32::fileDialog(ofn, plat::win32::FileRequest::Kind::open); }

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return plat::win32::fileDialog(ofn, plat::win32::FileRequest::Kind::save); }

// Reading does not clear the code; the next dialog on this thread does.
DWORD CommDlgExtendedError() { return plat::win32::extendedError(); }
