/*
 * Checks which button MessageBoxW and MessageBoxA report. With a responder installed, its answer
 * counts if the box has that button; otherwise, and without a responder, a default for the button
 * set is returned. A MessageBoxLog records the boxes with their answers, and an owner hook is told
 * when a box opens and closes. The scoped responders undo themselves, while the hook has to be
 * taken out by hand.
 */
#include "platform/win32/base/last_error.h"
#include "platform/win32/base/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/base/message_box_testing.h"

namespace {

using plat::win32::MessageBoxRequest;
using plat::win32::testing::MessageBoxLog;
using plat::win32::testing::ScopedMessageBoxResponder;

// Makes a handle from a plain number. The tests only compare or print it, so no window has to
// exist.
HWND window(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

TEST(MessageBox, WithoutResponderGivesTheSafeAnswerAndReportsTheText) {
    struct Case {
        UINT type;
        int answer;
    };
    // The default is Cancel where the box has it, otherwise No or Abort, and OK only when it is
    // the sole button. The last row shows that icon, default button and modality flags leave this
    // choice alone.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL | MB_TOPMOST, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxW(nullptr, u"Text \u00E9", u"Caption", c.type), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "message box: Caption: Text \xC3\xA9\n");
    }
}

TEST(MessageBox, ResponderSeesTheRequestAndAnswers) {
    std::vector<MessageBoxRequest> seen;
    ScopedMessageBoxResponder responder([&](const MessageBoxRequest& request) {
        seen.push_back(request);
        return IDYES;
    });
    EXPECT_EQ(MessageBoxW(window(0x10002), u"Delete?", u"Note", MB_YESNO | MB_ICONWARNING), IDYES);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].owner, window(0x10002));
    EXPECT_EQ(seen[0].text, u"Delete?");
    EXPECT_EQ(seen[0].caption, u"Note");
    EXPECT_EQ(seen[0].type, MB_YESNO | MB_ICONWARNING);
    // No caption: the box's own; no text: empty.
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_YESNO), IDYES);
    EXPECT_EQ(seen[1].caption, u"Error");
    EXPECT_EQ(seen[1].text, u"");
}

TEST(MessageBox, AnswerThatIsNoButtonOfTheTypeBecomesTheDefault) {
    struct Case {
        UINT type;
        int given;
        int answer;
    };
    // An answer is held against the buttons of the type: IDOK is no button of MB_YESNO and turns
    // into IDNO, while IDYES passes unchanged. The 0 and 99 rows stand for answers that are no
    // button of the box at all.
    const Case cases[] = {
        {MB_OK, IDYES, IDOK},          {MB_OK, 0, IDOK},
        {MB_YESNO, IDOK, IDNO},        {MB_YESNO, IDYES, IDYES},
        {MB_OKCANCEL, IDOK, IDOK},     {MB_OKCANCEL, IDNO, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY, IDRETRY}, {MB_RETRYCANCEL, IDIGNORE, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDIGNORE, IDIGNORE}, {MB_YESNOCANCEL, IDNO, IDNO},
        {MB_YESNOCANCEL, 99, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " given " << c.given);
        ScopedMessageBoxResponder responder([&](const MessageBoxRequest&) { return c.given; });
        EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", c.type), c.answer);
    }
}

TEST(MessageBox, UnknownButtonSetFails) {
    MessageBoxLog log;
    // Cleared first, so the code read below can only come from the failed call.
    SetLastError(ERROR_SUCCESS);
    // 0 is no button's answer, so callers can tell a failure from a choice.
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", 0x6), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(log.entries().empty());
}

TEST(MessageBox, LogRecordsEveryBoxWithItsAnswerAndNestedBoxesWork) {
    MessageBoxLog log;
    // Keeps the responder from opening boxes without end. The outer box raises it to 1 and shows
    // the inner one, which raises it to 2 and shows none.
    int depth = 0;
    ScopedMessageBoxResponder responder([&](const MessageBoxRequest& request) {
        // A box shown while another is open, as a handler running inside the
        // modal loop may do.
        if (++depth == 1) {
            EXPECT_EQ(MessageBoxW(nullptr, u"inner", u"c", MB_OKCANCEL), IDOK);
        }
        --depth;
        return request.text == u"inner" ? IDOK : IDRETRY;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "outer \xC3\xA9", "caption", MB_RETRYCANCEL), IDRETRY);
    ASSERT_EQ(log.entries().size(), 2u);
    // The inner box comes first because it is answered first, although it was opened second.
    EXPECT_EQ(log.entries()[0].request.text, u"inner");
    EXPECT_EQ(log.entries()[0].answer, IDOK);
    EXPECT_EQ(log.entries()[1].request.text, u"outer \u00E9");
    EXPECT_EQ(log.entries()[1].request.caption, u"caption");
    EXPECT_EQ(log.entries()[1].answer, IDRETRY);
}

TEST(MessageBox, OwnerHookBracketsTheOpenBox) {
    std::vector<std::string> events;
    plat::win32::setMessageBoxOwnerHook([&](HWND owner, bool open) {
        events.push_back((open ? "disable " : "enable ") + std::to_string(reinterpret_cast<std::uintptr_t>(owner)));
    });
    {
        ScopedMessageBoxResponder responder([&](const MessageBoxRequest&) {
            events.push_back("answer");
            return IDOK;
        });
        MessageBoxW(window(0x10004), u"t", u"c", MB_OK);
    }
    // The hook refers to the local event list, so it is removed before that list goes away.
    plat::win32::setMessageBoxOwnerHook(nullptr);
    // 65540 is 0x10004 in decimal. The owner is disabled before the responder runs and enabled
    // only after it has answered.
    EXPECT_EQ(events, (std::vector<std::string>{"disable 65540", "answer", "enable 65540"}));
}

TEST(MessageBox, ScopedResponderRestoresThePreviousOne) {
    ScopedMessageBoxResponder outer([](const MessageBoxRequest&) { return IDYES; });
    {
        ScopedMessageBoxResponder inner([](const MessageBoxRequest&) { return IDNO; });
        EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO), IDNO);
    }
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO), IDYES);
}

}  // namespace
