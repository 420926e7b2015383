#pragma once
// The toolkit's buttons: system button windows that paint themselves from
// the style, and layout nodes at the same time. Kinds: 0 push button, 1
// check box, 2 check box with the radio look, 3 icon button, 4 checked icon
// button, 5 framed (round) icon button, 6 colour button.

#include <string>

#include "common/ui/layout/layout.h"
#include "platform/mfc/mfc.h"

namespace mui {

inline constexpr unsigned kCheckBoxFlags = 0x2003;

class Button : public CButton, public LayoutInfo {
public:
    // A push button (kind 0): width from the caption, filling horizontally.
    Button();
    explicit Button(const std::u16string& text) : Button() { this->text = text; }

    virtual void enable(bool enabled);
    virtual bool isCreated() const;
    // Everything but the text.
    virtual void drawBackground(CDC* dc, RECT rect);

    void setText(const std::u16string& caption);
    std::u16string getText() const;

    // Cell state: 4 x check + (4 disabled, 3 pushed, 2 hovered, 1 normal).
    int stateWord() const;
    // Colour offset of the rectangle looks: 0 normal .. 3 disabled, 4 focus
    // (a default push button in the normal state).
    int colourOffset() const;

    SIZE getSize() override;
    CWnd* getWindow() override { return this; }
    void create(const RECT& rect, LayoutHost* parent) override;

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int kind = 0;
    std::u16string text;
    bool hovered = false;

protected:
    struct KindTag {};
    // The base of the other kinds: insets of half a unit, flags unchanged.
    Button(KindTag, int kind);
    void paint();
    void updateHover();
    bool checkStyle() const { return kind == 1 || kind == 2 || kind == 4 || kind == 6; }
    void fitToWindow();
};

class ImageButton : public Button {
public:
    ~ImageButton() override;
    void drawBackground(CDC* dc, RECT rect) override;

    int cellBase = 0;
    int cellCount = 4;
    HBITMAP bitmap = nullptr;  // the strip of the last paint, owned by the style's cache

protected:
    ImageButton(KindTag tag, int kind) : Button(tag, kind) {}
};

class CheckBox : public ImageButton {
public:
    // Kind 1 (check box) or 2 (radio look).
    explicit CheckBox(int kind = 1);
    CheckBox(int kind, const std::u16string& label) : CheckBox(kind) { text = label; }

    bool isChecked() const;
    void setChecked(bool checked);

    int getHeight(LayoutHost* dialog, const RECT& rect) override;
    void place(const RECT& rect, LayoutHost* parent) override;
};

class ColorButton : public CheckBox {
public:
    explicit ColorButton(const std::u16string& toolTip = {}, unsigned flags = 0);
    void drawBackground(CDC* dc, RECT rect) override;
    void setColor(COLORREF color);

    COLORREF color = 0;  // 0: none
};

class IconButton : public Button {
public:
    IconButton(char16_t glyph, const std::u16string& toolTip = {}, unsigned flags = 0);

protected:
    IconButton(KindTag tag, int kind, char16_t glyph, const std::u16string& toolTip, unsigned flags);
};

class CheckedIconButton : public IconButton {
public:
    CheckedIconButton(char16_t glyph, const std::u16string& toolTip = {}, unsigned flags = 0);
};

class FramedIconButton : public Button {
public:
    explicit FramedIconButton(char16_t glyph, const std::u16string& toolTip = {});
    void drawBackground(CDC* dc, RECT rect) override;
    SIZE getSize() override;
};

}  // namespace mui
