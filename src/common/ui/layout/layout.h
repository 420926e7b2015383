#pragma once
// Layout nodes: every toolkit control and container is a LayoutInfo, a box
// with margins, insets and alignment that its container places. VFlow
// stacks its children; Grid lays out one row of columns. Sizes follow the
// style's layout unit. The dialog a layout belongs to is seen through
// LayoutHost.

#include <string>
#include <vector>

#include "platform/mfc/mfc.h"

namespace mui {

// What a layout needs of its dialog.
class LayoutHost {
public:
    // The dialog's area, (0, 0, width, height) once it is placed.
    virtual RECT layoutRect() const = 0;
    // The next id for a control created without one.
    virtual int nextId() = 0;
    // The height of the content, for scrolling.
    virtual void setContentHeight(int height) = 0;
    // The dialog's window object.
    virtual CWnd* hostWindow() = 0;
    // A mouse move over a child (screen point) for the dialog's tooltips.
    virtual void relayMouseMove(HWND child, POINT screen) = 0;

protected:
    ~LayoutHost() = default;
};

// Alignment in the flags: bits 0-1 horizontal, bits 2-3 vertical.
inline constexpr unsigned kAlignCentre = 0;
inline constexpr unsigned kAlignStart = 1;
inline constexpr unsigned kAlignEnd = 2;
inline constexpr unsigned kAlignFill = 3;
inline constexpr unsigned kHorizontalMask = 0x3;
inline constexpr unsigned kVerticalMask = 0xC;
inline constexpr unsigned kTop = 0x4;
// Any of these keeps a node out of the Tab navigation.
inline constexpr unsigned kNoTabMask = 0x3000;

// Integer part of x + 0.5.
int rnd(double x);
// rnd(layoutUnit x factor).
int units(double factor);

class LayoutInfo {
public:
    LayoutInfo();
    LayoutInfo(const LayoutInfo&) = delete;
    LayoutInfo& operator=(const LayoutInfo&) = delete;

    virtual void setToolTip(const std::u16string& text);
    virtual void removeToolTip();
    virtual ~LayoutInfo();
    virtual SIZE getSize();
    // The window object of the node (it may have no window yet); none for
    // plain nodes.
    virtual CWnd* getWindow();
    virtual void create(const RECT& rect, LayoutHost* parent);
    virtual int getHeight(LayoutHost* dialog, const RECT& rect);
    virtual void addChild(LayoutInfo* child);
    virtual void place(const RECT& rect, LayoutHost* parent);

    // Places the node in the box by the caller's alignment, or its own where
    // the caller's is centre.
    void layout(unsigned align, int left, int top, int right, int bottom, LayoutHost* dialog);
    void layout(unsigned align, const RECT& box, LayoutHost* dialog) {
        layout(align, box.left, box.top, box.right, box.bottom, dialog);
    }
    // Appends the child and the nodes chained after it.
    void appendChild(LayoutInfo* child);
    // A Tab key-down moves the focus and is taken; other messages are not.
    bool handleTabKey(const MSG* msg);
    void focusNext();
    // Hands a mouse move over the node's window (screen point) to the
    // parent dialog's tooltip relay.
    void relayMouseMove(POINT screen);
    // The window is going: its tooltip goes, the children lose their parent.
    void detach();

    // The node of a toolkit window; null for other windows.
    static LayoutInfo* fromWindow(HWND hwnd);

    RECT rect{};
    RECT insets{};
    // 0 none, 3 invalid (the labelled controls underline an invalid value).
    int validity = 0;
    RECT margins{};
    unsigned flags = 0;
    LayoutInfo* prev = nullptr;
    LayoutInfo* next = nullptr;
    LayoutInfo* firstChild = nullptr;
    LayoutInfo* parent = nullptr;
    int tabOrder = 0;
    std::u16string toolTip;

protected:
    struct Empty {};
    // A node with zero rectangle and zero margins.
    explicit LayoutInfo(Empty);
    // Marks the window as a toolkit window pointing to this node.
    void markWindow(HWND hwnd);
};

class LayoutManager : public LayoutInfo {
public:
    LayoutManager();
    LayoutManager(LayoutHost* dialog, unsigned childFlags, const std::vector<LayoutInfo*>& children,
                  const RECT* rect = nullptr);

    CWnd* getWindow() override;
    void arrange();
    // Chains the children after the ones there are.
    void chain(const std::vector<LayoutInfo*>& children);

    unsigned childFlags = 0;
    LayoutHost* dialog = nullptr;
    LayoutInfo* last = nullptr;

protected:
    LayoutManager(Empty, LayoutHost* dialog, unsigned childFlags, const std::vector<LayoutInfo*>& children,
                  const RECT* rect);
};

class VFlow : public LayoutManager {
public:
    using LayoutManager::LayoutManager;
    // Appends the children and places them below the content so far.
    void add(const std::vector<LayoutInfo*>& children);
    void addChild(LayoutInfo* child) override;
};

class Grid : public LayoutManager {
public:
    Grid() = default;
    Grid(LayoutHost* dialog, unsigned childFlags, const std::vector<LayoutInfo*>& children,
         const RECT* rect = nullptr);

    // On an empty grid: the dialog's rectangle, the children, one column per
    // weight (normalised), and one row arranged.
    void setup(LayoutHost* dialog, unsigned childFlags, const std::vector<LayoutInfo*>& children,
               const std::vector<float>& weights);
    SIZE getSize() override;
    void place(const RECT& rect, LayoutHost* parent) override;
    void arrange();

    int columns = 0;
    std::vector<float> weights;  // empty: equal columns
};

}  // namespace mui
