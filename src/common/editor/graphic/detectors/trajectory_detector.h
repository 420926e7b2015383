#pragma once
// The route: a polyline with a corridor of per-node half-widths, whose
// geometry the embedded track detector computes, so that the editor shows
// the corridor the analytics use. Edits the track detector refuses are
// rolled back.

#include <cstdint>
#include <memory>

#include "common/editor/graphic/detectors/detector_base.h"
#include "common/share/vcd/detectors/route_detector.h"

// The corridor outline: its nodes are dragged to change a half-width.
class GO_TrajectoryArea : public GO_EditablePolygon {
public:
    GO_TrajectoryArea(Canvas* canvas, float sizeUnit, const Gdiplus::PointF* points, int count);
    GO_TrajectoryArea(const GO_TrajectoryArea& other) = default;
    ~GO_TrajectoryArea() override;
    // Moves the current node only; the stored points are left alone.
    void drag(int dx, int dy) override;
    GraphicObject* clone() const override;
};

class GO_TrajectoryDetector : public GO_DetectorBase {
public:
    static constexpr int kMaxNodes = 8;
    static constexpr std::uint64_t kAlarmTicks = 270000;  // 3 s

    explicit GO_TrajectoryDetector(GraphicEditorI* editor = nullptr);
    GO_TrajectoryDetector(const GO_TrajectoryDetector& other);
    ~GO_TrajectoryDetector() override;

    // The route part of the record from the given stored points and
    // half-widths, or from the route's own when points is null.
    void buildRouteRecord(ScriptGeometry& record, const Gdiplus::Point* points = nullptr,
                          const std::uint32_t* widths = nullptr, int count = 0) const;
    ScriptGeometry routeRecord() const;
    [[nodiscard]] bool updateCorridor(const ScriptGeometry& record);
    void restoreFromRecord(const ScriptGeometry& record);

    void draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) override;
    void setState(std::int32_t state) override;
    int hitTest(const Gdiplus::PointF& point, int& insideCount) override;
    void drag(int dx, int dy) override;
    void dragTo(int x, int y) override;
    void hover(const Gdiplus::PointF& point) override;
    bool edit(int event, float x, float y) override;
    bool isSimple() override;
    GraphicObject* clone() const override;
    bool duplicateLastNode() override;
    bool setStoredPoints(const Gdiplus::Point* points, int count) override;

    GO_TrajectoryArea* corridor() const { return corridor_.get(); }
    std::uint32_t halfWidth(int i) const { return halfWidths_[i]; }
    void setHalfWidth(int i, std::uint32_t w) { halfWidths_[i] = w & 0xFFFFu; }

    std::uint8_t direction = 0;
    std::uint8_t corridorValid = 0;
    std::int32_t maxGap = 0;
    std::int32_t minPercentage = 0;
    std::uint8_t builderAlarm = 0;

private:
    void applyColours(bool gdiplus);
    // Shows the route and its corridor for the camera position ptz.
    void followCamera(const ptzPosition* ptz);
    void drawLook(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz);
    void drawArrows(Gdiplus::Graphics* graphics, SG::Builder4* builder);
    // Rebuilds the record and the corridor and reports a valid one.
    void reportCorridor();

    C_VCDTrackDetector track_;
    std::unique_ptr<GO_TrajectoryArea> corridor_;
    std::uint32_t halfWidths_[kMaxNodes] = {};
};
