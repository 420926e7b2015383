/*
 * Declares the concrete shapes built on the detector base, which differ in point capacity, colours
 * and what they tell the editor. Construction attaches the object to its editor, which may be
 * null, and runs init; the virtual functions then draw and edit it. Fields, lines and crowd fields
 * build a geometry record for their edits, points report a removal, and zones make no task calls.
 */
#pragma once
// Detection fields, detection lines, crowd fields, reference points and the
// zones of the set-up pages.

#include <cstddef>
#include <cstdint>

#include "common/editor/graphic/detectors/detector_base.h"

// A closed polygon of up to 16 points. Without an editor it still draws and edits, but makes no
// task calls.
class GO_AreaDetector : public GO_DetectorBase {
public:
    explicit GO_AreaDetector(GraphicEditorI* editor = nullptr);
    GO_AreaDetector(const GO_AreaDetector& other);
    ~GO_AreaDetector() override;

    // Calling it again drops the alarm and the PTZ reference and may change the index.
    void init();
    void draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) override;
    bool edit(int event, float x, float y) override;
    void drag(int dx, int dy) override;
    void hover(const Gdiplus::PointF& point) override;
    GraphicObject* clone() const override;

    // "Field #id := { Point(x, y) ... };" over the image points; the number
    // of characters written (the text is cut to the buffer, terminated).
    int writeFieldScript(char* buffer, std::size_t size) const;
    // The record of this field; a modification carries the PTZ reference
    // and at least three points.
    ScriptGeometry record(bool modification, bool dragged) const;

    // 1 when the last scene-graph draw used the alarm windows, otherwise 0; GDI+ drawing leaves it
    // alone.
    std::uint8_t builderAlarm = 0;

private:
    // With gdiplus set, a running alarmCountdown also counts as an alarm.
    void applyColours(bool gdiplus);
};

// An open line of up to 16 points; a calibration line has 2, no arrows and no alarm colours.
class GO_LineDetector : public GO_DetectorBase {
public:
    explicit GO_LineDetector(GraphicEditorI* editor = nullptr, std::int32_t kind = objectKind::kLine);
    GO_LineDetector(const GO_LineDetector& other);
    ~GO_LineDetector() override;

    void init(std::int32_t kind);
    void draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) override;
    bool edit(int event, float x, float y) override;
    void drag(int dx, int dy) override;
    void hover(const Gdiplus::PointF& point) override;
    unsigned editCapabilities(int x, int y) override;
    GraphicObject* clone() const override;
    ScriptGeometry record(bool modification) const;

    // 1 and 2 put the arrows on opposite sides of the segments; other values draw none.
    std::uint8_t direction = 0;
    std::uint8_t builderAlarm = 0;

private:
    void applyColours(bool gdiplus);
    void drawArrows(Gdiplus::Graphics* graphics, SG::Builder4* builder);
};

class GO_CrowdLevelDetector : public GO_DetectorBase {
public:
    explicit GO_CrowdLevelDetector(GraphicEditorI* editor = nullptr);
    GO_CrowdLevelDetector(const GO_CrowdLevelDetector& other);
    ~GO_CrowdLevelDetector() override;

    void init();
    void draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) override;
    bool edit(int event, float x, float y) override;
    void drag(int dx, int dy) override;
    void hover(const Gdiplus::PointF& point) override;
    GraphicObject* clone() const override;
    // Sends the image points, without the PTZ reference.
    ScriptGeometry record(bool dragged) const;

    std::uint32_t levelColours[6] = {0xFF000000u, 0xFF000000u, 0xFF000000u,
                                     0xFF000000u, 0xFF000000u, 0xFF000000u};
    // Zero hides the field; edit clears it on removal.
    std::uint8_t shown = 0;
    std::int32_t level = 0;

private:
    void applyColours();
};

class GO_Point : public GO_DetectorBase {
public:
    // For a reference point lineColor has no lasting effect, since draw replaces it with a style
    // colour.
    GO_Point(GraphicEditorI* editor, std::int32_t kind, std::uint32_t lineColor = 0);
    GO_Point(const GO_Point& other);
    ~GO_Point() override;

    void init(std::int32_t kind);
    void draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) override;
    bool edit(int event, float x, float y) override;
    void hover(const Gdiplus::PointF& point) override;
    // The cross runs over the whole picture, beyond the box.
    void invalidate() override;
    GraphicObject* clone() const override;
};

// A closed zone of up to 35 points for a ship area and 16 for other kinds.
class GO_SensitivePolygon : public GO_DetectorBase {
public:
    static constexpr std::size_t kZoneDataSize = 64;

    GO_SensitivePolygon(GraphicEditorI* editor, std::int32_t kind, bool sensitive);
    GO_SensitivePolygon(const GO_SensitivePolygon& other);
    ~GO_SensitivePolygon() override;

    // An insensitive ship area keeps its fill on here, unlike after setColorsByKind.
    void init(std::int32_t kind, bool sensitive);
    // Recolours after a change of the sensitive flag.
    void setColorsByKind(bool sensitive);
    void draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) override;
    bool edit(int event, float x, float y) override;
    void hover(const Gdiplus::PointF& point) override;
    GraphicObject* clone() const override;

    std::uint8_t zoneData[kZoneDataSize] = {};
    std::uint8_t zoneFlag = 0;
    // Held as 0 or 1. Change it through setColorsByKind, as draw does not recompute the fill.
    std::uint8_t sensitive = 0;
};
