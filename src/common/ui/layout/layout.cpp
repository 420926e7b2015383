#include "common/ui/layout/layout.h"

#include <algorithm>
#include <cmath>

#include "common/ui/style/style.h"

namespace mui {
namespace {

constexpr char16_t kNodeProperty[] = u"mui.LayoutInfo";

RECT inset(const RECT& r, const RECT& by) {
    return {r.left + by.left, r.top + by.top, r.right - by.right, r.bottom - by.bottom};
}

// One axis of a placement: the edges of a length in [lo, hi] by mode.
void alignAxis(unsigned mode, int lo, int hi, int length, int& a, int& b) {
    switch (mode) {
        case kAlignStart: a = lo; b = a + length; break;
        case kAlignEnd: b = hi; a = b - length; break;
        case kAlignFill: a = lo; b = hi; break;
        default: a = (lo - length + hi) / 2; b = a + length; break;
    }
}

}  // namespace

int rnd(double x) { return static_cast<int>(x + 0.5); }
int units(double factor) { return rnd(Style::layoutUnit() * factor); }

LayoutInfo::LayoutInfo() {
    const int h = units(0.5);
    rect = {0, 0, 6 * h, 6 * h};
    margins = {h, h, h, h};
}

LayoutInfo::LayoutInfo(Empty) {}

LayoutInfo::~LayoutInfo() {
    if (!toolTip.empty()) removeToolTip();
    for (LayoutInfo* c = firstChild; c != nullptr; c = c->next) c->parent = nullptr;
}

void LayoutInfo::setToolTip(const std::u16string& text) { toolTip = text; }
void LayoutInfo::removeToolTip() {}

SIZE LayoutInfo::getSize() { return {rect.right - rect.left, rect.bottom - rect.top}; }
CWnd* LayoutInfo::getWindow() { return nullptr; }
void LayoutInfo::create(const RECT&, LayoutHost*) {}
int LayoutInfo::getHeight(LayoutHost*, const RECT&) { return getSize().cy; }
void LayoutInfo::addChild(LayoutInfo*) {}

void LayoutInfo::place(const RECT& r, LayoutHost* parent) {
    CWnd* wnd = getWindow();
    if (wnd == nullptr) return;
    if (parent == nullptr || wnd->m_hWnd != nullptr) {
        if (wnd->m_hWnd == nullptr) return;
        ::SetWindowPos(wnd->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
        tabOrder = ::GetDlgCtrlID(wnd->m_hWnd);
    } else {
        if (tabOrder == 0) tabOrder = parent->nextId();
        create(r, parent);
    }
    if (wnd->m_hWnd == nullptr) return;
    markWindow(wnd->m_hWnd);
    if (!toolTip.empty()) setToolTip(toolTip);
}

void LayoutInfo::markWindow(HWND hwnd) { ::SetPropW(hwnd, kNodeProperty, this); }

LayoutInfo* LayoutInfo::fromWindow(HWND hwnd) {
    return hwnd != nullptr ? static_cast<LayoutInfo*>(::GetPropW(hwnd, kNodeProperty)) : nullptr;
}

void LayoutInfo::layout(unsigned align, int left, int top, int right, int bottom, LayoutHost* dialog) {
    const RECT inner{left + margins.left, top + margins.top, right - margins.right, bottom - margins.bottom};
    const SIZE size = getSize();
    unsigned h = align & kHorizontalMask;
    if (h == 0) h = flags & kHorizontalMask;
    int x1 = 0, x2 = 0;
    alignAxis(h, inner.left, inner.right, size.cx, x1, x2);
    const int hh = getHeight(dialog, rect);
    unsigned v = align & kVerticalMask;
    if (v == 0) v = flags & kVerticalMask;
    int y1 = 0, y2 = 0;
    alignAxis(v >> 2, inner.top, inner.bottom, hh, y1, y2);
    rect = {x1, y1, x2, y2};
    place(inset(rect, insets), dialog);
}

void LayoutInfo::appendChild(LayoutInfo* child) {
    if (child == nullptr) return;
    LayoutInfo* tail = firstChild;
    while (tail != nullptr && tail->next != nullptr) tail = tail->next;
    if (tail == nullptr) firstChild = child;
    else tail->next = child;
    child->prev = tail;
    for (LayoutInfo* c = child; c != nullptr; c = c->next) c->parent = this;
}

bool LayoutInfo::handleTabKey(const MSG* msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN || msg->wParam != VK_TAB) return false;
    focusNext();
    return true;
}

void LayoutInfo::focusNext() {
    CWnd* wnd = getWindow();
    if (wnd == nullptr || wnd->m_hWnd == nullptr) return;
    HWND parentWindow = ::GetParent(wnd->m_hWnd);
    if (parentWindow == nullptr) return;
    const long long d = (::GetAsyncKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
    const long long own = tabOrder * d;
    HWND best = nullptr;
    long long bestKey = 0;
    for (HWND c = ::GetWindow(parentWindow, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        LayoutInfo* node = fromWindow(c);
        if (node == nullptr || (node->flags & kNoTabMask) != 0 || !::IsWindowEnabled(c)) continue;
        const long long key = node->tabOrder * d;
        if (key > own && (best == nullptr || key < bestKey)) {
            best = c;
            bestKey = key;
        }
    }
    if (best != nullptr) ::SetFocus(best);
}

void LayoutInfo::relayMouseMove(POINT screen) {
    CWnd* wnd = getWindow();
    if (wnd == nullptr || wnd->m_hWnd == nullptr) return;
    HWND parentWindow = ::GetParent(wnd->m_hWnd);
    if (parentWindow == nullptr) return;
    if (auto* host = dynamic_cast<LayoutHost*>(CWnd::FromHandlePermanent(parentWindow)))
        host->relayMouseMove(wnd->m_hWnd, screen);
}

void LayoutInfo::detach() {
    removeToolTip();
    for (LayoutInfo* c = firstChild; c != nullptr; c = c->next) c->parent = nullptr;
}

// ---- LayoutManager --------------------------------------------------------------

LayoutManager::LayoutManager() : LayoutInfo(Empty{}) {}

LayoutManager::LayoutManager(LayoutHost* d, unsigned childFlags_, const std::vector<LayoutInfo*>& children,
                             const RECT* r)
    : childFlags(childFlags_), dialog(d) {
    rect = r != nullptr ? *r : (d != nullptr ? d->layoutRect() : RECT{});
    rect = inset(rect, margins);
    chain(children);
}

LayoutManager::LayoutManager(Empty e, LayoutHost* d, unsigned childFlags_, const std::vector<LayoutInfo*>& children,
                             const RECT* r)
    : LayoutInfo(e), childFlags(childFlags_), dialog(d) {
    rect = r != nullptr ? *r : (d != nullptr ? d->layoutRect() : RECT{});
    chain(children);
}

void LayoutManager::chain(const std::vector<LayoutInfo*>& children) {
    for (LayoutInfo* c : children) {
        if (c == nullptr) continue;
        c->prev = c->next = nullptr;
        appendChild(c);
        last = c;
    }
}

CWnd* LayoutManager::getWindow() { return dialog != nullptr ? dialog->hostWindow() : nullptr; }

void LayoutManager::arrange() {
    int y = rect.top;
    for (LayoutInfo* c = firstChild; c != nullptr; c = c->next) {
        c->layout(kTop, rect.left, y, rect.right, rect.bottom, dialog);
        y = c->rect.bottom + c->margins.bottom;
    }
}

// ---- VFlow ----------------------------------------------------------------------

void VFlow::add(const std::vector<LayoutInfo*>& children) {
    for (LayoutInfo* c : children) {
        if (c == nullptr) continue;
        c->prev = c->next = nullptr;
        appendChild(c);
        last = c;
        const int top = c->prev != nullptr ? c->prev->rect.bottom + c->prev->margins.bottom : rect.top;
        RECT box{rect.left, top, rect.right, top};
        const int h = c->getHeight(dialog, box);
        box.bottom = top + h;
        if (dialog != nullptr) dialog->setContentHeight(top + h + c->margins.bottom);
        c->layout(kTop, box, dialog);
        rect.bottom = top + h;
        if (CWnd* w = c->getWindow(); w != nullptr && w->m_hWnd != nullptr && w != getWindow())
            ::ShowWindow(w->m_hWnd, SW_SHOWNA);
    }
}

void VFlow::addChild(LayoutInfo* child) {
    if (child != nullptr) rect.bottom += child->getHeight(dialog, rect);
}

// ---- Grid -----------------------------------------------------------------------

Grid::Grid(LayoutHost* d, unsigned childFlags_, const std::vector<LayoutInfo*>& children, const RECT* r)
    : LayoutManager(Empty{}, d, childFlags_, children, r) {
    columns = static_cast<int>(std::count_if(children.begin(), children.end(), [](auto* c) { return c != nullptr; }));
    arrange();
}

void Grid::setup(LayoutHost* d, unsigned childFlags_, const std::vector<LayoutInfo*>& children,
                 const std::vector<float>& given) {
    dialog = d;
    childFlags = childFlags_;
    rect = inset(d != nullptr ? d->layoutRect() : RECT{}, margins);
    chain(children);
    columns = static_cast<int>(given.size());
    weights = given;
    float sum = 0;
    for (float w : weights) sum += w;
    if (sum < 100) {
        for (auto it = weights.rbegin(); it != weights.rend(); ++it)
            if (*it == 0) {
                *it = 100 - sum;
                break;
            }
    }
    float total = 0;
    for (float w : weights) total += w;
    if (total != 0)
        for (float& w : weights) w /= total;
    arrange();
}

SIZE Grid::getSize() {
    if (firstChild == nullptr) return {rect.right - rect.left, 0};
    RECT u = firstChild->rect;
    for (LayoutInfo* c = firstChild->next; c != nullptr; c = c->next) {
        u.left = std::min(u.left, c->rect.left);
        u.top = std::min(u.top, c->rect.top);
        u.right = std::max(u.right, c->rect.right);
        u.bottom = std::max(u.bottom, c->rect.bottom);
    }
    return {u.right - u.left, u.bottom - u.top};
}

void Grid::place(const RECT& r, LayoutHost*) {
    rect = r;
    arrange();
}

void Grid::arrange() {
    if (firstChild == nullptr || columns <= 0) return;
    const int W = rect.right - rect.left;
    const int equal = W / columns;
    int x = rect.left;
    float xf = static_cast<float>(x);
    int rowBottom = rect.top;
    int i = 0;
    for (LayoutInfo* c = firstChild; c != nullptr && i < columns; c = c->next, ++i) {
        const float width = weights.empty() ? static_cast<float>(equal)
                                            : static_cast<float>(W) * weights[static_cast<std::size_t>(i)];
        xf += width;
        c->layout(childFlags, x, rect.top, static_cast<int>(xf), rect.bottom, dialog);
        if (parent != nullptr) parent->addChild(c);
        rowBottom = std::max(static_cast<int>(rowBottom),
                             static_cast<int>(rect.top + c->margins.top + c->getSize().cy + c->margins.bottom));
        x = static_cast<int>(xf + 0.5f);
    }
    rect.bottom = rowBottom;
}

}  // namespace mui
