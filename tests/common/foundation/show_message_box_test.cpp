/*
 * Runs showMessageBox against a scripted responder, so no real dialog opens and the value the
 * responder's lambda returns is the button the call reports. The request passes through that
 * lambda and, in the first test, is read back from MessageBoxLog. The log and the responder must
 * exist before the box is shown.
 */
#include "common/foundation/show_message_box.h"

#include <gtest/gtest.h>

#include "platform/win32/win32.h"
#include "platform/win32/base/message_box_testing.h"

namespace {

using plat::win32::MessageBoxRequest;
using plat::win32::testing::MessageBoxLog;
using plat::win32::testing::ScopedMessageBoxResponder;

TEST(ShowMessageBox, GivesTheButtonPressed) {
    MessageBoxLog log;
    ScopedMessageBoxResponder responder([](const MessageBoxRequest&) { return IDYES; });
    EXPECT_EQ(showMessageBox(nullptr, smart_wstring::fromUtf8("Apply the changes?"), smart_wstring::fromUtf8("Note"),
                             MB_YESNO),
              IDYES);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].request.text, u"Apply the changes?");
    EXPECT_EQ(log.entries()[0].request.caption, u"Note");
    EXPECT_EQ(log.entries()[0].request.type, MB_YESNO);
}

// The reset runs inside the first showMessageBox call, because the responder is called while that
// call is still waiting. The IDOK it then returns is replaced by 0, and the second call gets IDOK
// again.
TEST(ShowMessageBox, ResetWhileTheBoxIsOpenMakesItReportZero) {
    int shown = 0;
    ScopedMessageBoxResponder responder([&](const MessageBoxRequest&) {
        // The plug-in goes away while its box is open.
        if (++shown == 1) resetMessageBoxFlag();
        return IDOK;
    });
    EXPECT_EQ(showMessageBox(nullptr, smart_wstring::fromUtf8("quota"), smart_wstring(), MB_OK), 0);
    // The next box is answered normally again.
    EXPECT_EQ(showMessageBox(nullptr, smart_wstring::fromUtf8("quota"), smart_wstring(), MB_OK), IDOK);
    // A reset with no box open changes nothing for the next one.
    resetMessageBoxFlag();
    EXPECT_EQ(showMessageBox(nullptr, smart_wstring::fromUtf8("quota"), smart_wstring(), MB_OK), IDOK);
    EXPECT_EQ(shown, 3);
}

}  // namespace
