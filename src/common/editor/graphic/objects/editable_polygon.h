#pragma once
// The shape the operator edits node by node: the node or edge under the
// pointer, node markers while selected, nodes added while drawing, inserted
// and deleted from the context menu, dragged one by one, by edge or whole,
// with edits refused that would make a closed shape cross itself.

#include "common/editor/graphic/objects/graphic_object.h"

class GO_EditablePolygon : public GO_Polygon {
public:
    // Edit events.
    static constexpr int kCreated = 2;
    static constexpr int kDeleteNode = 4;
    static constexpr int kInsertNode = 8;
    static constexpr int kRemoved = 16;
    static constexpr int kAddNode = 32;
    // Edit capability bits: 0x11 for any node editing, 0x04 delete, 0x08 insert.
    static constexpr unsigned kCapBase = 0x11;
    static constexpr unsigned kCapDelete = 0x04;
    static constexpr unsigned kCapInsert = 0x08;
    // Marker shapes.
    static constexpr int kSquare = 0;
    static constexpr int kCircle = 1;

    GO_EditablePolygon(std::uint32_t lineColor, bool closed);
    GO_EditablePolygon(const GO_EditablePolygon& other);

    void draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) override;
    void setState(std::int32_t state) override { state_ = state; }
    void drag(int dx, int dy) override;
    void dragTo(int x, int y) override;
    void hover(const Gdiplus::PointF& point) override;
    bool edit(int event, float x, float y) override;
    unsigned editCapabilities(int x, int y) override;
    bool isSimple() override;
    bool isConvex(const Gdiplus::PointF* candidate) override;
    bool hasCurrentNode() const override { return currentNode_ >= 0; }
    // The box grown by the node markers, which reach beyond it.
    void invalidate() override;
    GraphicObject* clone() const override;

    // Slots 15 to 19.
    virtual bool insertNode(int index, float x, float y);
    virtual bool addNode(const Gdiplus::PointF& point);
    virtual bool duplicateLastNode();
    virtual bool moveLastNode(const Gdiplus::PointF& point);
    virtual bool setStoredPoints(const Gdiplus::Point* points, int count) { return setStoredPointsBase(points, count); }

    // True keeps a freshly drawn shape, false makes the editor drop it.
    bool finishDrawing();
    // The index deleted, -1 when refused; a negative index means the current
    // node, or the last one.
    int deleteNode(int index);
    // The insertion index for a point near an edge, -1 for none.
    int findInsertEdge(float x, float y) const;
    // Whole pixels to the current node, -1 without one.
    int distanceToCurrentNode(const Gdiplus::PointF& point) const;
    Gdiplus::Point toStoredPoint(const Gdiplus::PointF& image);
    // Without a PTZ reference and with a canvas, (x + dx, y + dy) kept within
    // the image.
    void clampDelta(float x, float y, int& dx, int& dy) const;
    // Image points, with the capacity rule and repeat dropping of
    // setStoredPoints; then stored points and path.
    [[nodiscard]] bool setPoints(const Gdiplus::PointF* points, int count);
    // Where node i's marker is drawn: the node, or for a node outside the
    // image a point 3 pixels inside it towards its neighbours.
    Gdiplus::PointF markerPosition(int i) const;

    // Node markers. GDI+: colours of the style unless pen and brush are
    // given. Builder: fill colours of the style unless fill is non-zero, the
    // outline colour 83 of width 0.6 unless outlineWidth is positive.
    static void drawFilledShape(Gdiplus::Graphics& g, const Gdiplus::PointF& p, int shape, bool current, float unit,
                                const Gdiplus::Pen* pen = nullptr, const Gdiplus::Brush* brush = nullptr,
                                const Gdiplus::Brush* currentBrush = nullptr);
    static void drawFilledShape(SG::Builder4& b, const Gdiplus::PointF& p, int shape, bool current, float unit,
                                std::uint32_t fill = 0, float outlineWidth = 0, std::uint32_t outline = 0);

    int currentNode() const { return currentNode_; }
    void setCurrentNode(int n) { currentNode_ = n; }
    int hoverEdge() const { return hoverEdge_; }
    void setHoverEdge(int e) { hoverEdge_ = e; }
    int markerShape() const { return markerShape_; }
    void setMarkerShape(int s) { markerShape_ = s; }
    bool edgeEditing() const { return edgeEditing_ != 0; }
    void setEdgeEditing(bool on) { edgeEditing_ = on ? 1 : 0; }
    bool rectangleOption() const { return rectangle_ != 0; }
    void setRectangleOption(bool on) { rectangle_ = on ? 1 : 0; }
    bool convexOption() const { return convex_ != 0; }
    void setConvexOption(bool on) { convex_ = on ? 1 : 0; }

protected:
    // The edit handling of this level, without the final rebuild.
    bool editNodes(int event, float x, float y);
    // Invalidate, store, rebuild, invalidate.
    void refresh();
    void drawEditable(Gdiplus::Graphics* graphics, SG::Builder4* builder);
    // Removes node i from both lists.
    void removeNode(int i);
    int nodeCount() const { return imageCount_; }

    std::int32_t markerShape_ = kSquare;
    std::uint8_t edgeEditing_ = 1;
    std::uint8_t rectangle_ = 0;
    std::uint8_t convex_ = 0;
    std::int32_t currentNode_ = -1;
    std::int32_t hoverEdge_ = -1;
};
