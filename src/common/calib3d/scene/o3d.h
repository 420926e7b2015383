#pragma once
// A node of the 3D calibration view's scene tree: a local transform,
// colours, state flags, a kind and the children it owns. The camera (V3D)
// is the root; every node keeps a pointer to it.

#include <cstdint>
#include <list>

#include "common/calib3d/scene/scene_math.h"

class Canvas;
class V3D;

class O3D {
public:
    // Flags.
    static constexpr std::uint32_t kHidden = 1;
    static constexpr std::uint32_t kInactive = 2;  // receives no messages
    static constexpr std::uint32_t kHovered = 4;
    static constexpr std::uint32_t kSelected = 8;
    static constexpr std::uint32_t kButtonState = 16;
    // Kinds.
    static constexpr std::int32_t kKindPlain = 0;  // root, grid and view
    static constexpr std::int32_t kKindCube = 1;
    static constexpr std::int32_t kKindGroundSquare = 2;
    static constexpr std::int32_t kKindCalibrationLine = 3;
    static constexpr std::int32_t kKindCalibrationAngle = 4;
    static constexpr std::int32_t kKindMeasuringLine = 5;
    static constexpr std::int32_t kKindMeasuringAngle = 6;
    static constexpr std::int32_t kKindHorizon = 7;
    // A mask with this bit keeps only the selected node of each level.
    static constexpr std::uint32_t kOnlySelected = 0x80000000u;
    // Picture area of pixelScale 1.
    static constexpr float kUnitArea = 25344.0f;

    O3D();
    // Clears the parent's hovered and selected pointers when they are this
    // node, leaves the parent's list and deletes the children.
    virtual ~O3D();
    O3D(const O3D&) = delete;
    O3D& operator=(const O3D&) = delete;

    // Dispatch to the children: selected ones first, then the others, last
    // added first; the first that takes the message ends it, except that a
    // mouse move without buttons reaches every child. A child with
    // kInactive refuses it itself.
    virtual bool handleMessage(unsigned message, unsigned wParam, const calib3d::Vec2& point);
    // The hovered node of the subtree: selected children first, then the
    // others, in list order; else this node when it is hovered; else null.
    virtual O3D* findChild(const void* argument);
    // Paints the children: unselected ones in list order, then the selected.
    virtual void paint(const calib3d::Matrix4& camera);
    virtual int query() { return 0; }
    virtual void setMode(std::uint8_t mode) { mode_ = mode; }
    // A new plain node with this one's state, without children.
    virtual O3D* clone();
    virtual bool moveBy(const calib3d::Vec2&) { return false; }
    virtual bool moveTo(float, float) { return false; }

    // Tree. addChild takes ownership, gives the child this node's view and
    // the view's pixel scale (1.0 without view or canvas); std::length_error
    // "list too long" when the list is full.
    void addChild(O3D* child);
    void addChildKeepScale(O3D* child);
    // Unlinks the first entry holding the child (it is not deleted and
    // keeps its parent and view); the hovered and selected pointers are
    // cleared when they are the child.
    bool removeChild(O3D* child);
    bool deleteChildren();
    // Clears the selection and moves this node to the front of its
    // parent's list (painted first); false without a parent.
    bool sendToBack();
    void setSelected(bool on);
    void setHovered(bool on);
    // Recursively, children first: kHidden (kInactive) is cleared when (the
    // top bit is clear or the node is selected) and bit `kind` is set, else
    // set. The visible mask leaves horizons alone.
    void applyVisibleMask(std::uint32_t mask);
    void applyActiveMask(std::uint32_t mask);
    void invalidateModel();
    void setLocalMatrix(const calib3d::Matrix4& m);
    void updatePixelScale();
    // Invalidates the painted box grown by 6 pixels, then the children's,
    // last first.
    void invalidateScreen(Canvas* canvas);

    // A plane point written as base + s u + t v, from the x and y of the
    // three camera points (no perspective); (99999, 99999, 0) when u and v
    // are parallel there.
    calib3d::Vec3 planeCoordinates(const Gdiplus::Point& image, const calib3d::Vec3& base, const calib3d::Vec3& u,
                                   const calib3d::Vec3& v);
    // Where the ground point under the image point lies for drawing: 3 behind
    // the eye, 2 at the horizon, 1 nearer to it than `limit` pixels per 2
    // units, 0 on the visible ground; -1 without a view.
    int groundTest(float limit, const calib3d::Vec2& image);

    O3D* parent() const { return parent_; }
    O3D* hoveredChild() const { return hoveredChild_; }
    O3D* selectedChild() const { return selectedChild_; }
    const std::list<O3D*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    V3D* view() const { return view_; }

    const calib3d::Vec3& position() const { return position_; }
    void setPosition(const calib3d::Vec3& p) { position_ = p; }
    float lineWidth() const { return lineWidth_; }
    void setLineWidth(float w) { lineWidth_ = w; }
    std::uint32_t colour() const { return colour_; }
    void setColour(std::uint32_t c) { colour_ = c; }
    std::uint32_t colour2() const { return colour2_; }
    void setColour2(std::uint32_t c) { colour2_ = c; }
    std::uint32_t flags() const { return flags_; }
    void setFlags(std::uint32_t f) { flags_ = f; }
    bool hasFlag(std::uint32_t f) const { return (flags_ & f) != 0; }
    std::int32_t kind() const { return kind_; }
    void setKind(std::int32_t k) { kind_ = k; }
    float pixelScale() const { return pixelScale_; }
    std::uint8_t mode() const { return mode_; }
    const calib3d::Matrix4& localMatrix() const { return localMatrix_; }
    calib3d::Matrix4& cameraMatrix() { return cameraMatrix_; }
    calib3d::Matrix4& secondMatrix() { return secondMatrix_; }
    void setSize(float s) { size_ = s; }
    float size() const { return size_; }
    float sizeSquared() const { return size_ * size_; }
    const Gdiplus::Rect& screenBox() const { return screenBox_; }
    void setScreenBox(const Gdiplus::Rect& r) { screenBox_ = r; }
    bool modelValid() const { return modelValid_ != 0; }
    void setModelValid(bool v) { modelValid_ = v ? 1 : 0; }
    void setFixedParameter(int i, bool on) {
        if (i >= 0 && i < 5) fixedParameter_[i] = on ? 1 : 0;
    }
    bool fixedParameter(int i) const { return i >= 0 && i < 5 && fixedParameter_[i] != 0; }

protected:
    void copyStateTo(O3D& target) const;

    O3D* parent_ = nullptr;
    O3D* hoveredChild_ = nullptr;
    O3D* selectedChild_ = nullptr;
    calib3d::Vec3 position_{0.0f, 0.0f, 0.0f};
    float lineWidth_ = 1.0f;
    std::uint32_t colour_ = 0xFF000000u;
    std::uint32_t colour2_ = 0xFF000000u;
    std::uint32_t flags_ = 0;
    std::int32_t kind_ = kKindPlain;
    float pixelScale_ = 1.0f;
    std::uint8_t mode_ = 0;
    std::list<O3D*> children_;
    calib3d::Matrix4 localMatrix_;
    calib3d::Matrix4 cameraMatrix_{};  // [15] = 0: invalid
    calib3d::Matrix4 secondMatrix_{};  // [15] = 0: invalid
    float size_ = 0.0f;
    Gdiplus::Rect screenBox_{0, 0, 0, 0};
    V3D* view_ = nullptr;
    std::uint8_t modelValid_ = 0;
    std::uint8_t fixedParameter_[5] = {0, 0, 0, 0, 0};

private:
    void link(O3D* child);
    float scaleFromView() const;
};
