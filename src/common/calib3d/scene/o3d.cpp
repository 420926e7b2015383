/*
 * Maintains a tree in which a parent owns its children through a list of plain pointers, and
 * passes input, painting, state masks and cache invalidation down it. A parent also points at its
 * hovered and its selected child; setSelected and setHovered keep those pointers in step with the
 * children's flag bits. Input asks the children in the reverse of the painting order, so what is
 * drawn last is asked first. Linking a node gives it its parent and view, which the scale and
 * projection methods then read.
 */
#include "common/calib3d/scene/o3d.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "common/calib3d/scene/view.h"
#include "common/overlay/canvas/canvas.h"
#include "platform/win32/ui.h"

using calib3d::Matrix4;
using calib3d::Vec2;
using calib3d::Vec3;

O3D::O3D() : localMatrix_(identityMatrix()) {}

O3D::~O3D() {
    if (parent_ != nullptr) {
        if (parent_->hoveredChild_ == this) parent_->hoveredChild_ = nullptr;
        if (parent_->selectedChild_ == this) parent_->selectedChild_ = nullptr;
        // The search can miss: a clone or a removed child still carries parent_ without being in
        // the list.
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        if (it != parent_->children_.end()) parent_->children_.erase(it);
    }
    flags_ &= ~(kHovered | kSelected);
    deleteChildren();
}

bool O3D::handleMessage(unsigned message, unsigned wParam, const Vec2& point) {
    // A handler may change the list (selection, removal); work on a copy of
    // the order and skip entries that left.
    const std::vector<O3D*> order(children_.rbegin(), children_.rend());
    // Compares addresses only, so an entry that an earlier handler deleted is dropped before its
    // flags are read.
    auto present = [this](O3D* c) { return std::find(children_.begin(), children_.end(), c) != children_.end(); };
    for (O3D* c : order) {
        if (!present(c) || !c->hasFlag(kSelected)) continue;
        if (c->handleMessage(message, wParam, point)) return true;
    }
    // wParam is 0 only without mouse buttons, Ctrl or Shift. Such a move goes on to the remaining
    // unselected children after one took it, so that each can update its hover state; a selected
    // child that takes it above still ends the dispatch.
    const bool hoverMove = message == WM_MOUSEMOVE && wParam == 0;
    bool taken = false;
    for (O3D* c : order) {
        if (!present(c) || c->hasFlag(kSelected)) continue;
        if (c->handleMessage(message, wParam, point)) {
            if (!hoverMove) return true;
            taken = true;
        }
    }
    return taken;
}

O3D* O3D::findChild(const void* argument) {
    for (bool selected : {true, false}) {
        for (O3D* c : children_) {
            if (c->hasFlag(kSelected) != selected) continue;
            if (O3D* found = c->findChild(argument)) return found;
        }
    }
    return hasFlag(kHovered) ? this : nullptr;
}

void O3D::paint(const Matrix4& camera) {
    const std::vector<O3D*> order(children_.begin(), children_.end());
    for (O3D* c : order)
        if (!c->hasFlag(kSelected)) c->paint(camera);
    for (O3D* c : order)
        if (c->hasFlag(kSelected)) c->paint(camera);
}

// The copy names the same parent but is not entered in its list. Children, the hovered and
// selected pointers, pixelScale_, size_, screenBox_ and modelValid_ are left out, so a fresh clone
// starts with an invalid model.
void O3D::copyStateTo(O3D& target) const {
    target.parent_ = parent_;
    target.view_ = view_;
    target.position_ = position_;
    target.lineWidth_ = lineWidth_;
    target.colour_ = colour_;
    target.colour2_ = colour2_;
    target.flags_ = flags_;
    target.kind_ = kind_;
    target.mode_ = mode_;
    target.localMatrix_ = localMatrix_;
    target.cameraMatrix_ = cameraMatrix_;
    target.secondMatrix_ = secondMatrix_;
    std::copy(std::begin(fixedParameter_), std::end(fixedParameter_), std::begin(target.fixedParameter_));
}

O3D* O3D::clone() {
    O3D* copy = new O3D();
    copyStateTo(*copy);
    return copy;
}

// The square root turns an area ratio into a length ratio: 352 x 288 is 101376, four times
// kUnitArea, and gives 2.
float O3D::scaleFromView() const {
    if (view_ == nullptr) return 1.0f;
    const float w = view_->imageWidth();
    const float h = view_->imageHeight();
    if (view_->canvas() == nullptr) return 1.0f;
    return std::sqrt(w * h / kUnitArea);
}

// Sets the view of the child alone; nodes already below it keep theirs. The child is not taken out
// of a former parent's list, so the caller must do that first.
void O3D::link(O3D* child) {
    if (children_.size() >= children_.max_size()) throw std::length_error("list too long");
    child->parent_ = this;
    child->view_ = view_;
    children_.push_back(child);
}

void O3D::addChild(O3D* child) {
    if (child == nullptr) return;
    link(child);
    child->pixelScale_ = scaleFromView();
}

void O3D::addChildKeepScale(O3D* child) {
    if (child == nullptr) return;
    link(child);
}

bool O3D::removeChild(O3D* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return false;
    children_.erase(it);
    if (hoveredChild_ == child) hoveredChild_ = nullptr;
    if (selectedChild_ == child) selectedChild_ = nullptr;
    return true;
}

bool O3D::deleteChildren() {
    std::list<O3D*> doomed;
    // Emptied before the deletes because each child's destructor searches the parent's list and
    // would otherwise erase the entry this loop stands on.
    doomed.swap(children_);
    for (O3D* c : doomed) delete c;
    hoveredChild_ = nullptr;
    selectedChild_ = nullptr;
    return true;
}

bool O3D::sendToBack() {
    setSelected(false);
    if (parent_ == nullptr) return false;
    auto& list = parent_->children_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
    // Also enters a node that has a parent but was not in its list, such as a clone.
    list.push_front(this);
    view_ = parent_->view_;
    return true;
}

void O3D::setSelected(bool on) {
    if (on) {
        if (parent_ != nullptr) {
            O3D* previous = parent_->selectedChild_;
            // Clears the old node's flag, which keeps at most one child selected through this
            // setter. setFlags writes the bit without this bookkeeping.
            if (previous != nullptr && previous != this) previous->setSelected(false);
            parent_->selectedChild_ = this;
        }
        flags_ |= kSelected;
    } else {
        flags_ &= ~kSelected;
        if (parent_ != nullptr && parent_->selectedChild_ == this) parent_->selectedChild_ = nullptr;
    }
}

void O3D::setHovered(bool on) {
    if (on) {
        if (parent_ != nullptr) {
            O3D* previous = parent_->hoveredChild_;
            if (previous != nullptr && previous != this) previous->setHovered(false);
            parent_->hoveredChild_ = this;
        }
        flags_ |= kHovered;
    } else {
        flags_ &= ~kHovered;
        if (parent_ != nullptr && parent_->hoveredChild_ == this) parent_->hoveredChild_ = nullptr;
    }
}

namespace {

bool keepsState(std::uint32_t mask, std::int32_t kind, bool selected) {
    // Bit 31 is kOnlySelected, so kinds stop at 30. Mask 0x80000008 keeps kind 3, and only while
    // it is selected.
    const bool kindBit = kind >= 0 && kind < 31 && (mask & (1u << kind)) != 0;
    return ((mask & O3D::kOnlySelected) == 0 || selected) && kindBit;
}

}  // namespace

void O3D::applyVisibleMask(std::uint32_t mask) {
    for (O3D* c : children_) c->applyVisibleMask(mask);
    // Placed after the loop so that a horizon's children still get the mask.
    if (kind_ == kKindHorizon) return;
    if (keepsState(mask, kind_, hasFlag(kSelected)))
        flags_ &= ~kHidden;
    else
        flags_ |= kHidden;
}

void O3D::applyActiveMask(std::uint32_t mask) {
    for (O3D* c : children_) c->applyActiveMask(mask);
    if (keepsState(mask, kind_, hasFlag(kSelected)))
        flags_ &= ~kInactive;
    else
        flags_ |= kInactive;
}

void O3D::invalidateModel() {
    modelValid_ = 0;
    cameraMatrix_.m[15] = 0.0f;
    secondMatrix_.m[15] = 0.0f;
    for (O3D* c : children_) c->invalidateModel();
}

void O3D::setLocalMatrix(const Matrix4& m) {
    localMatrix_ = m;
    invalidateModel();
}

void O3D::updatePixelScale() { pixelScale_ = scaleFromView(); }

void O3D::invalidateScreen(Canvas* canvas) {
    if (canvas == nullptr) return;
    // Tests either side, so a flat line's box of height 0 is still redrawn. A box at (10, 20) of
    // 30 x 40 becomes (4, 14) of 42 x 52.
    if (screenBox_.Width != 0 || screenBox_.Height != 0)
        canvas->invalidateRect(screenBox_.X - 6, screenBox_.Y - 6, screenBox_.Width + 12, screenBox_.Height + 12);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) (*it)->invalidateScreen(canvas);
}

Vec3 O3D::planeCoordinates(const Gdiplus::Point& image, const Vec3& base, const Vec3& u, const Vec3& v) {
    const Vec3 degenerate{99999.0f, 99999.0f, 0.0f};
    if (view_ == nullptr) return degenerate;
    const Vec3 b = view_->toCamera(this, base);
    const Vec3 bu = view_->toCamera(this, calib3d::add(base, u));
    const Vec3 bv = view_->toCamera(this, calib3d::add(base, v));
    const double ux = bu.x - b.x, uy = bu.y - b.y;
    const double vx = bv.x - b.x, vy = bv.y - b.y;
    const double px = image.X - b.x, py = image.Y - b.y;
    const double det = ux * vy - uy * vx;
    if (det == 0.0) return degenerate;
    const double t = (ux * py - uy * px) / det;
    double s;
    // Divides by the larger component of u, which cannot be 0 once det is not. With u = (2, 0), v
    // = (1, 4) and p = (4, 4), det is 8, t is 1 and s is (4 - 1) / 2 = 1.5.
    if (std::fabs(ux) >= std::fabs(uy))
        s = (px - t * vx) / ux;
    else
        s = (py - t * vy) / uy;
    return {static_cast<float>(s), static_cast<float>(t), 0.0f};
}

int O3D::groundTest(float limit, const Vec2& image) {
    if (view_ == nullptr) return -1;
    Vec3 ground{};
    if (!view_->imageToGround(image, view_->inverseCamera(), ground)) return 2;
    const Vec3 c = view_->toCamera(this, ground);
    // The length in pixels of 2 units at that ground point; its sign separates the codes. With
    // limit 10, a length of 4 gives 1 and a length of 10 or more gives 0.
    const double w = view_->verticalPixelLength(c, 2.0f);
    if (w < 0) return 3;
    if (w == 0) return 2;
    return limit > w ? 1 : 0;
}
