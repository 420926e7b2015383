#pragma once
// A toolkit test's stage: the style of data/ loaded, and a visible top-level
// toolkit dialog at (50, 50) of 300 x 240 dialog units whose nodes a
// vertical flow places.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "common/ui/dialog/dialog.h"
#include "common/ui/layout/layout.h"
#include "platform/gdi/gdi.h"

namespace testsupport {

class ToolkitDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A node that lives until the dialog's window is gone (its windows
    // point to it).
    template <class T, class... Args>
    T& make(Args&&... args) {
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *node;
        nodes.push_back(std::move(node));
        return ref;
    }
    // Places a node below the ones before it.
    void add(mui::LayoutInfo& node);
    // The painted screen's pixels of a window.
    plat::gdi::SurfaceRef shot(HWND hwnd, bool withFrame = false);
    // A client point of the dialog on the screen.
    POINT screenPoint(int x, int y) const { return {50 + x, 50 + y}; }

    std::unique_ptr<mui::Dialog> dialog;
    std::unique_ptr<mui::VFlow> flow;
    std::vector<std::unique_ptr<mui::LayoutInfo>> nodes;
};

// Takes the thread's messages as the class library's loop does: each first
// through the PreTranslateMessage of its window's object and its parents'.
void pumpThroughObjects();

// A COLORREF as the ARGB of an opaque pixel.
std::uint32_t argbOf(COLORREF c);

}  // namespace testsupport
