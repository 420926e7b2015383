/*
 * Runs the open and save file dialogs without a user. A scoped chooser callback supplies the path,
 * or nothing for a cancel, and the dialog code then applies the request's flags, fills the
 * caller's buffer and logs an outcome. The callbacks capture locals by reference, so a test sets
 * the answer first and then opens the dialog. For the save dialog a second scoped callback answers
 * the question about replacing a file. Both kinds of callback act only while their scoped object
 * lives.
 */
#include "platform/win32/file_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/base/message_box_testing.h"
#include "platform/win32/file_dialog/file_dialog_testing.h"
#include "platform/win32/ui.h"
#include "platform/win32/win32.h"
#include "support/plain_window.h"
#include "support/temporary_folder.h"

namespace {

using plat::win32::FileRequest;
using plat::win32::testing::FileChooserLog;
using plat::win32::testing::ScopedFileChooser;
using Outcome = FileChooserLog::Outcome;

// 0x80000 + 0x1000 + 0x8 + 0x4 + 0x1; a static_assert in the open test ties the sum to the named
// flags.
constexpr DWORD openFlags = 0x8100D;  // explorer, file must exist, hide read-only, read-only, no folder change
constexpr DWORD saveFlags = 0x8000E;  // explorer, replace question, hide read-only, no folder change
// Name and pattern each end in a NUL and the list ends in one more, which is the literal's own
// terminator. It has to stay an array: building a string from the pointer would stop after the
// name.
const char16_t filter[] = u"Kiv task files (*.evl)\0*.evl\0";

struct Dialog {
    // The buffer is 8 units longer than nMaxFile admits and filled with '#', so a write past the
    // terminator or past the limit shows up. The first unit is zero, which makes the initial path
    // empty. ofn points into this buffer, so a copied Dialog would still refer to the source's
    // storage.
    explicit Dialog(DWORD flags, HWND owner = nullptr, DWORD size = 260) : buffer(size + 8, u'#') {
        buffer[0] = 0;
        ofn = OPENFILENAMEW{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter;
        ofn.lpstrFile = buffer.data();
        ofn.nMaxFile = size;
        ofn.lpstrTitle = u"Load";
        ofn.Flags = flags;
    }
    // Stops at the first NUL, so the '#' filling is not part of the path.
    std::u16string path() const { return std::u16string(buffer.data()); }
    std::vector<char16_t> buffer;
    OPENFILENAMEW ofn;
};

TEST(FileDialogs, TheOpenDialogsFlagsAndItsRequest) {
    static_assert(openFlags == (OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_READONLY | OFN_NOCHANGEDIR));
    testsupport::TemporaryFolder folder;
    const std::string existing = folder.write("sub/task.evl", "Line #1 := { };");
    std::optional<std::string> answer;
    std::vector<FileRequest> requests;
    const ScopedFileChooser chooser([&](const FileRequest& r) {
        requests.push_back(r);
        return answer;
    });
    FileChooserLog log;
    struct Case {
        std::optional<std::string> answer;
        BOOL result;
        Outcome outcome;
    };
    const Case cases[] = {
        {existing, TRUE, Outcome::chosen},
        {folder / "sub/missing.evl", FALSE, Outcome::refused},  // the file must exist
        {std::nullopt, FALSE, Outcome::cancelled},
    };
    for (const Case& c : cases) {
        answer = c.answer;
        Dialog d(openFlags);
        EXPECT_EQ(GetOpenFileNameW(&d.ofn), c.result);
        EXPECT_EQ(log.entries().back().outcome, c.outcome);
        // A refused file and a cancel look the same to the caller, FALSE with error 0; only the
        // log tells them apart.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        if (c.result) {
            EXPECT_EQ(d.path(), plat::utf8ToUtf16(existing));
            // Both offsets count from the start of the path: in "sub/task.evl" they would be 4 for
            // the name and 9 for the extension, past the dot.
            EXPECT_EQ(d.path().substr(d.ofn.nFileOffset), u"task.evl");
            EXPECT_EQ(d.path().substr(d.ofn.nFileExtension), u"evl");
        } else {
            EXPECT_EQ(d.path(), u"");  // the buffer is left alone
        }
    }
    ASSERT_EQ(requests.size(), 3u);
    // Refers into the vector, which the dialogs opened further down append to, so r must not be
    // used after these checks.
    const FileRequest& r = requests[0];
    EXPECT_EQ(r.kind, FileRequest::Kind::open);
    EXPECT_EQ(r.title, u"Load");
    EXPECT_EQ(r.flags, openFlags);
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].first, u"Kiv task files (*.evl)");
    EXPECT_EQ(r.filters[0].second, u"*.evl");

    // Back slashes become forward ones; without the flag a missing file is
    // taken, with OFN_PATHMUSTEXIST its folder must be there.
    std::string backslashed = folder / "sub\\new.evl";
    answer = backslashed;
    // The file does not exist, but without OFN_FILEMUSTEXIST it is accepted.
    Dialog loose(OFN_EXPLORER);
    EXPECT_TRUE(GetOpenFileNameW(&loose.ofn));
    EXPECT_EQ(loose.path(), plat::utf8ToUtf16(folder / "sub/new.evl"));
    // The folder "nowhere" was never created, so the path check fails even though the file itself
    // may be missing.
    answer = folder / "nowhere/new.evl";
    Dialog strict(OFN_EXPLORER | OFN_PATHMUSTEXIST);
    EXPECT_FALSE(GetOpenFileNameW(&strict.ofn));
}

TEST(FileDialogs, TheSaveDialogAsksBeforeReplacingAFile) {
    static_assert(saveFlags == (OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR));
    testsupport::TemporaryFolder folder;
    const std::string existing = folder.write("old.evl", "x");
    HWND owner = testsupport::createPlainWindow(WS_POPUP | WS_VISIBLE, 100, 100);
    std::string answer;
    bool ownerDisabledWhileOpen = false;
    const ScopedFileChooser chooser([&](const FileRequest& r) {
        EXPECT_EQ(r.kind, FileRequest::Kind::save);
        // Overwritten by each dialog, so the check after the loop sees the value from the last
        // case.
        ownerDisabledWhileOpen = !IsWindowEnabled(owner);
        return std::optional<std::string>(answer);
    });
    int reply = IDNO;
    // Reads reply when a box opens, so the loop can change the answer from case to case.
    const plat::win32::testing::ScopedMessageBoxResponder boxes([&](const plat::win32::MessageBoxRequest&) { return reply; });
    struct Case {
        std::string answer;
        DWORD flags;
        int reply;
        BOOL result;
        std::size_t boxes;
    };
    const Case cases[] = {
        {existing, saveFlags, IDYES, TRUE, 1},
        {existing, saveFlags, IDNO, FALSE, 1},
        {folder / "new.evl", saveFlags, IDNO, TRUE, 0},  // nothing to replace
        {existing, OFN_EXPLORER, IDNO, TRUE, 0},          // not asked to ask
    };
    for (const Case& c : cases) {
        // A new log for each case, so the count and entry 0 belong to this dialog alone.
        plat::win32::testing::MessageBoxLog shown;
        answer = c.answer;
        reply = c.reply;
        Dialog d(c.flags, owner);
        d.ofn.lpstrTitle = u"Save As";
        EXPECT_EQ(GetSaveFileNameW(&d.ofn), c.result) << c.answer;
        ASSERT_EQ(shown.entries().size(), c.boxes);
        if (c.boxes == 1) {
            const plat::win32::MessageBoxRequest& box = shown.entries()[0].request;
            // The question names the file without its folder, and the box takes its caption from
            // the dialog's title.
            EXPECT_EQ(box.text, u"old.evl already exists.\nDo you want to replace it?");
            EXPECT_EQ(box.caption, u"Save As");
            EXPECT_EQ(box.type, MB_YESNO | MB_ICONWARNING);
            EXPECT_EQ(box.owner, owner);
        }
    }
    EXPECT_TRUE(ownerDisabledWhileOpen);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST(FileDialogs, APathLongerThanTheBufferIsRefused) {
    testsupport::TemporaryFolder folder;
    const std::string path = folder / "a.evl";
    const ScopedFileChooser chooser([&](const FileRequest&) { return std::optional<std::string>(path); });
    FileChooserLog log;
    // Length in UTF-16 units without the terminator, which is why a buffer of exactly this size is
    // one too small.
    const auto units = static_cast<DWORD>(plat::utf8ToUtf16(path).size());
    struct Case {
        DWORD size;
        BOOL result;
        DWORD error;
    };
    // The failing case comes first, so the next one also shows that a successful call resets the
    // extended error to 0.
    for (const Case& c : {Case{units, FALSE, FNERR_BUFFERTOOSMALL}, Case{units + 1, TRUE, 0}, Case{260, TRUE, 0}}) {
        Dialog d(OFN_EXPLORER, nullptr, c.size);
        EXPECT_EQ(GetSaveFileNameW(&d.ofn), c.result) << c.size;
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        if (!c.result) {
            EXPECT_EQ(log.entries().back().outcome, Outcome::tooSmall);
        } else {
            EXPECT_EQ(d.path(), plat::utf8ToUtf16(path));
            // With a size of units + 1 this is the first unit beyond nMaxFile, inside the 8 spare
            // ones.
            EXPECT_EQ(d.buffer[units + 1], u'#');  // nothing written past the terminator
        }
    }
}

// Relies on no ScopedFileChooser being alive here; those of the other tests end with their scope.
TEST(FileDialogs, WithoutAChooserEveryDialogIsCancelled) {
    Dialog d(openFlags);
    FileChooserLog log;
    EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
    EXPECT_FALSE(GetSaveFileNameW(&d.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[1].outcome, Outcome::cancelled);
    // A null request fails too; it comes after the log checks and so is not part of the count of
    // 2.
    EXPECT_FALSE(GetOpenFileNameW(nullptr));
}

}  // namespace
