#pragma once
// The graphic objects of the editor: the root GraphicObject (colours, width,
// interaction state, bounding box, PTZ positions) and GO_Polygon, the shape
// every editable object stands on. A polygon keeps two point lists: image
// pixels for drawing and normalised units (0..0x8000) for storage, each with
// the first point repeated after the last, and a path with the bounding box
// rebuilt after every change.

#include <cstdint>
#include <memory>

#include "common/share/vcd/geometry/homo_transform.h"
#include "common/share/vcd/geometry/ptz_transform.h"
#include "host/sg/sg.h"
#include "platform/gdiplus/gdiplus.h"

class Canvas;
class GraphicEditorI;

// Object kinds the editor and the configuration share.
namespace objectKind {
inline constexpr std::int32_t kField = 2;
inline constexpr std::int32_t kLine = 20;
inline constexpr std::int32_t kRoute = 21;
inline constexpr std::int32_t kCrowdField = 34;
inline constexpr std::int32_t kCounterDisplay = 38;
inline constexpr std::int32_t kMask = 68;
inline constexpr std::int32_t kNoRofoZone = 88;
inline constexpr std::int32_t kShipArea = 89;
inline constexpr std::int32_t kReferencePoint = 0xFF0F;
inline constexpr std::int32_t kCalibrationLine = 0xFF10;
inline constexpr std::int32_t kRofoZone = 0xFF11;
}  // namespace objectKind

class GraphicObject {
public:
    static constexpr std::int32_t kNormal = 0;
    static constexpr std::int32_t kHover = 1;
    static constexpr std::int32_t kSelected = 2;

    explicit GraphicObject(std::uint32_t lineColor);
    GraphicObject(const GraphicObject& other);
    GraphicObject& operator=(const GraphicObject&) = delete;

    // Slots 0 to 13.
    virtual ~GraphicObject();
    // Through the builder when it is given, else into the graphics; a PTZ
    // position given re-projects a shape that has a PTZ reference.
    virtual void draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) = 0;
    virtual void setState(std::int32_t state) { state_ = state; }
    // Distance in whole pixels, the smallest wins; a point inside counts up
    // insideCount.
    virtual int hitTest(const Gdiplus::PointF& point, int& insideCount);
    virtual void drag(int dx, int dy);
    virtual void dragTo(int, int) {}
    virtual void hover(const Gdiplus::PointF&) {}
    virtual bool edit(int, float, float) { return false; }
    virtual unsigned editCapabilities(int, int) { return 0; }
    virtual bool isSimple() { return true; }
    virtual bool isConvex(const Gdiplus::PointF*) { return true; }
    virtual bool hasCurrentNode() const { return false; }
    virtual void invalidate();
    // A new object the caller owns; null when memory ran out.
    virtual GraphicObject* clone() const = 0;

    GraphicEditorI* editor() const { return editor_; }
    Canvas* canvas() const { return canvas_; }
    void setCanvas(Canvas* canvas) { canvas_ = canvas; }
    GraphicObject* next() const { return next_; }
    void setNext(GraphicObject* next) { next_ = next; }
    const Gdiplus::Rect& boundingBox() const { return box_; }
    std::uint32_t lineColor() const { return lineColor_; }
    void setLineColor(std::uint32_t c) { lineColor_ = c; }
    std::uint32_t secondColor() const { return secondColor_; }
    void setSecondColor(std::uint32_t c) { secondColor_ = c; }
    float lineWidth() const { return lineWidth_; }
    void setLineWidth(float w) { lineWidth_ = w; }
    float sizeUnit() const { return sizeUnit_; }
    void setSizeUnit(float u) { sizeUnit_ = u; }
    std::int32_t state() const { return state_; }
    const ptzPosition& storedPtz() const { return storedPtz_; }
    const ptzPosition& currentPtz() const { return currentPtz_; }
    void setCurrentPtz(const ptzPosition& p) { currentPtz_ = p; }
    bool hasPtzReference() const { return storedPtz_.zoom != 0; }

protected:
    GraphicEditorI* editor_ = nullptr;
    Canvas* canvas_ = nullptr;
    GraphicObject* next_ = nullptr;
    Gdiplus::Rect box_{0, 0, 0, 0};
    std::uint32_t lineColor_;
    std::uint32_t secondColor_ = 0xFFFFFFFFu;
    float lineWidth_ = 0.7f;
    float sizeUnit_ = 1.0f;
    std::int32_t state_ = kNormal;
    ptzPosition storedPtz_;
    ptzPosition currentPtz_;
};

class GO_Polygon : public GraphicObject {
public:
    // The most nodes a shape holds; every list has one slot more for the
    // repeated first point.
    static constexpr int kMaxPoints = 64;
    static constexpr int kSlots = kMaxPoints + 1;
    // Image coordinates are kept within +-this many pixels, so that boxes
    // and distances stay within 32-bit integers however far a shape with a
    // PTZ reference is moved.
    static constexpr float kCoordinateLimit = 1.0e7f;
    static Gdiplus::PointF limited(const Gdiplus::PointF& p);

    GO_Polygon(std::uint32_t lineColor, bool closed);
    GO_Polygon(const GO_Polygon& other);
    ~GO_Polygon() override;

    void draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) override;
    int hitTest(const Gdiplus::PointF& point, int& insideCount) override;
    GraphicObject* clone() const override;
    // Slot 14: every point moved, clamped to the image without a PTZ
    // reference; only with a canvas and equal counts.
    virtual void translate(float dx, float dy);

    // Stored points from normalised (x, y) pairs; a count above the capacity
    // only when it equals the current stored count (false, nothing changed,
    // otherwise). Consecutive repeated points are dropped.
    [[nodiscard]] bool setStoredPointsBase(const Gdiplus::Point* points, int count);
    void projectPoints();
    void storePoints();
    void rebuildPath();
    Gdiplus::PointF centroid() const;
    // The size unit from the canvas, when its area changed.
    void updateSizeUnit();

    int imageCount() const { return imageCount_; }
    int storedCount() const { return storedCount_; }
    const Gdiplus::PointF& imagePoint(int i) const { return image_[i]; }
    const Gdiplus::Point& storedPoint(int i) const { return stored_[i]; }
    int capacity() const { return capacity_; }
    void setCapacity(int c) { capacity_ = c < 1 ? 1 : c > kMaxPoints ? kMaxPoints : c; }
    bool closed() const { return closed_ != 0; }
    bool filled() const { return fill_ != 0; }
    void setFill(bool on) { fill_ = on ? 1 : 0; }
    bool dashed() const { return dashed_ != 0; }
    void setDashed(bool on) { dashed_ = on ? 1 : 0; }
    std::int32_t dashCount() const { return dashCount_; }
    void setDashCount(std::int32_t n) { dashCount_ = n; }
    bool thickOutline() const { return thick_ != 0; }
    void setThickOutline(bool on) { thick_ = on ? 1 : 0; }
    std::uint32_t fillColor() const { return fillColor_; }
    void setFillColor(std::uint32_t c) { fillColor_ = c; }
    float totalLength() const { return totalLength_; }
    const Gdiplus::GraphicsPath* path() const { return path_.get(); }
    // min x, min y, max x, max y of the image points.
    const float* pointBounds() const { return bounds_; }
    // The colour the fill is drawn with (alpha as for the state).
    std::uint32_t effectiveFillColor() const;

protected:
    // Drops the PTZ reference (stored zoom 0).
    void clearPtzReference() { storedPtz_ = ptzPosition(); }
    void setStoredPtz(const ptzPosition& p) { storedPtz_ = p; }
    // Whether the PTZ mapping applies between the stored and current positions.
    bool ptzApplies() const;
    void drawGdiplus(Gdiplus::Graphics& g);
    void drawBuilder(SG::Builder4& b);

    std::uint8_t fill_ = 0;
    std::uint8_t dashed_ = 0;
    std::int32_t dashCount_ = 0;
    float totalLength_ = 0;
    std::uint8_t thick_ = 0;
    std::uint8_t closed_ = 0;
    std::uint32_t fillColor_ = 0;
    std::unique_ptr<Gdiplus::GraphicsPath> path_;
    std::int32_t capacity_ = 16;
    std::int32_t imageCount_ = 0;
    std::int32_t storedCount_ = 0;
    Gdiplus::PointF image_[kSlots];
    Gdiplus::Point stored_[kSlots];
    float bounds_[4] = {0, 0, 0, 0};
    HomoTransform forward_;
    HomoTransform inverse_;
    std::int32_t cachedArea_ = 0;
};

// A scene-graph node helper: adds a node to the open group and drops the
// caller's reference (null nodes are skipped).
void addNodeAndRelease(SG::Builder4& b, SG::Node* node);
void releaseNode(SG::Node* node);
// A pen node of the colour and width.
SG::Node* makePen(SG::Builder4& b, std::uint32_t colour, float width);
SG::Node* makeFill(SG::Builder4& b, std::uint32_t colour);
// A direction arrow: the triangle (its first point repeated last) filled in
// the colour, on the scene also outlined in white at the width.
void drawArrowTriangle(Gdiplus::Graphics* graphics, SG::Builder4* builder, const Gdiplus::PointF (&triangle)[4],
                       std::uint32_t colour, float width);
