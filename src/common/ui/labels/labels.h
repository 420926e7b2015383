#pragma once
// Static labels that paint their text word-wrapped in a style font and
// grow in height to the wrapped text when placed. Title is the same label
// in the title font.

#include <string>

#include "common/ui/layout/layout.h"
#include "platform/mfc/mfc.h"

namespace mui {

// Label flags besides the alignment bits.
inline constexpr unsigned kTextCentred = 0x10;
inline constexpr unsigned kTextSingleLine = 0x20;

class Text : public CStatic, public LayoutInfo {
public:
    explicit Text(int font = 0);

    // Stores the text and makes the window, or keeps an existing one in
    // that parent (saying so on standard output).
    void create(CWnd* parent, const std::u16string& text);
    using LayoutInfo::create;

    virtual bool isCreated() const { return m_hWnd != nullptr; }
    virtual void paint();

    CWnd* getWindow() override { return this; }
    void place(const RECT& rect, LayoutHost* parent) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    COLORREF background;
    COLORREF color;
    std::u16string text;
    std::uint32_t font;

protected:
    bool makeWindow(CWnd* parent);
};

class Title : public Text {
public:
    explicit Title(const std::u16string& text = {});
};

}  // namespace mui
