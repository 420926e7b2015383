#pragma once
// The overlay plane of one video view: it keeps the latest decoded
// analytics metadata (status word, maps, crowd density, dome state, boxes,
// the double-buffered object tables, trajectory histories, marks and
// paths), is fed by the metadata feeders below, drives the frame tick and
// collects the screen areas one metadata frame touches. The feeders and
// the object operations are the only writers of the metadata state; the
// drawing only reads it.
//
// Drawing is not done here: draw() and drawObject() draw nothing in this
// class and are overridden by the drawing layers above it.

#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "common/foundation/time64.h"
#include "common/overlay/canvas/canvas.h"
#include "common/overlay/canvas/graphic_plane.h"
#include "common/overlay/cell_regions/cell_region_list.h"
#include "common/overlay/cells/cell_grid.h"
#include "common/overlay/glyphs/icon_glyphs.h"
#include "common/overlay/marks/object_marks.h"
#include "common/overlay/objects/object_table.h"
#include "common/overlay/sg_cache/scene_cache.h"
#include "common/overlay/trajectories/trajectory_history.h"
#include "common/share/vcd/config/config_tag_payloads.h"
#include "common/share/vcd/geometry/homo_transform.h"
#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/share/vcd/metadata/small_id_list.h"
#include "platform/gdiplus/gdiplus.h"

class C_VCDLayerDecoder;
class SGBuilderProxy;

// A face box of the current frame, in pixels of the analysed image.
struct FaceBox {
    std::uint32_t objectId = 0;
    std::uint32_t value = 0;  // further value of the face record
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t right = 0;
    std::uint16_t bottom = 0;
};

class DisplayVCD : public GraphicPlane {
public:
    // The colour table, copied from the style at construction.
    enum ColourIndex : int {
        kMotionForeground,   // "foreground" "GraphicMotion"
        kAlarmPen,           // "pen" "GraphicAlarm"
        kSecondColour,       // style colour 81
        kFlowForeground,     // "foreground" "GraphicFlow"
        kFlowPen,            // "pen" "GraphicFlow"
        kTrajectoryPen,      // "pen" "GraphicTrajectory"
        kBaseTrajectoryPen,  // "pen" "GraphicBaseTrajectory"
        kObjectPen,          // "pen" "GraphicObject"
        kTextPen,            // "pen" "GraphicText"
        kOnScreenLabelPen,   // "pen" "OnScreenLabel"
        kOnScreenCounterPen, // "pen" "OnScreenCounter"
        kOnScreenTextPen,    // "pen" "OnScreenText"
        kObjectSelectedPen,  // "pen" "GraphicObjectSelected"
        kColour104a,         // style colour 104
        kColour104b,         // style colour 104
        kIconForeground,     // "foreground" "GraphicIcon"
        kIconBackground,     // "background" "GraphicIcon"
        kIconPen,            // "pen" "GraphicIcon"
        kColour63,           // style colour 63
        kColour85,           // style colour 85
        kColour87,           // style colour 87
        kColour88,           // style colour 88
        kActivePen,          // "pen" "GraphicActive"
        kFlamePen,           // "pen" "GraphicFlame"
        kSmokePen,           // "pen" "GraphicSmoke"
        kActivePen2,         // "pen" "GraphicActive"
        kInactivePen,        // "pen" "GraphicInactive"
        kColour93,           // style colour 93
        kFillInsensitive,    // "pen" "GraphicFillInsensitive"
        kColourCount
    };

    // Canvas display flags the display reads.
    static constexpr unsigned kTrajectoryFlags = 0x90;
    static constexpr unsigned kStatusStripFlag = 0x08;
    static constexpr unsigned kObjectFlagsMask = 0xFF;

    static constexpr int kDefaultWidth = 176;
    static constexpr int kDefaultHeight = 144;
    // Ticks without a completed frame until the alarm state and the motion
    // grid are cleared, and between later clears.
    static constexpr std::int32_t kResetTicks = 20;
    static constexpr std::int32_t kResetRepeatTicks = 2000;
    // Flame boxes stay this long without a new list.
    static constexpr Time64 kFlameBoxesLife = 432000;
    static constexpr std::int32_t kScratchPoints = 2050;

    DisplayVCD();
    ~DisplayVCD() override;

    // Drawing layers override these two; here they draw nothing.
    int draw(const Gdiplus::Rect& dirty) override;
    virtual void drawObject(const Gdiplus::Rect& dirty, ObjectRecord& record);
    // Drawing hooks of the frame tick, overridden by the drawing layers
    // too: the GDI+ dome indicator's blink step and an object's label flag
    // (anchorMode 1 puts the label on its anchor at once).
    virtual void blinkDomeIndicator(std::uint32_t counter);
    virtual void drawObjectLabel(ObjectRecord& record, int anchorMode);
    // The canvas notifications: attached (0x10000002) hands the canvas to
    // the grid; frame tick (0x10000001). Anything else, and everything
    // without a canvas, is ignored.
    int onMessage(unsigned message, unsigned wParam, int lParam, const Gdiplus::PointF& point) override;
    // Called after the status word, the block map, the motion map or an
    // object packet changed the state.
    virtual void onContentChanged() {}
    // The letter marks of the current table, in the bound back end's form.
    virtual void updateObjectMarks();

    // Asks the canvas to redraw rect and grows pendingRect by it (2 left and
    // top, 1 right and bottom, clamped to the canvas). Nothing without a
    // canvas.
    void invalidate(int x, int y, int w, int h);
    void invalidate(const Gdiplus::Rect& r) { invalidate(r.X, r.Y, r.Width, r.Height); }
    // Redraws pendingRect when it is not empty.
    void flushPending();
    static bool isEmpty(const Gdiplus::Rect& r) { return r.X == INT_MAX; }
    static Gdiplus::Rect emptyRect() { return Canvas::emptyRect(); }

    // Binds the scene-graph builder (null: the GDI+ back end) and rebuilds
    // the cached nodes for it.
    void setBuilder(SGBuilderProxy* builder);

    // --- Metadata feeders ---------------------------------------------------
    // Frame info: a zero side means 176 x 144.
    void setImageSize(std::uint16_t width, std::uint16_t height);
    // Alarm flags (tag 2); acts only with the status-strip display flag.
    void setStatusWord(std::uint32_t word);
    // Motion map (tag 3); maps with one byte per cell are not shown.
    void setMotionMap(const VCDMotionMap& map);
    // Block map (tag 52).
    void setBlockMap(const VCDPolarMap& map);
    // Crowd density (tag 56), or an all-zero record when it went stale.
    void setCrowdDensity(const VCDCrowdDensity& density);
    // Dome info (tag 58), or the click-mode record (zero, state code 5 or 0).
    void setDomeState(const VCDDomeInfo& state);
    // Face object (tag 62); a packet that does not decode changes nothing.
    void processFacePacket(const std::uint8_t* packet, std::uint32_t length);
    // Flame boxes (tags 69 and 73) and smoke boxes (tags 70 and 74).
    void setFlameBoxes(const SmallIdList& boxes);
    void setSmokeBoxes(const SmallIdList& boxes);
    // The flame or smoke boxes of the decoder's current tag, one of those
    // four; a tag that does not read changes nothing.
    void takeFireBoxes(const C_VCDLayerDecoder& decoder);
    // Configuration tag 54 of a configuration in the stream.
    void setTrackingInfo(const CalibrationLabel& record);
    // An object packet (tag 4): colour and keepColour from the effect
    // manager, both 0 without an effect for the object.
    void processObjects(const std::uint8_t* packet, std::uint32_t length, std::uint32_t colour,
                        std::uint32_t keepColour);
    // An object-extension packet (tag 15).
    void processObjectExtension(const std::uint8_t* packet, std::uint32_t length);
    // After a packet with the RTP marker bit: closes the metadata frame.
    void endFrame();
    // A break in the stream: the trajectory histories go.
    void clearHistory();
    // Refresh of a paused picture at the canvas's frame time.
    void setFrameTime();

    // --- Object marks and paths --------------------------------------------
    // Every 8th tick: marks and object paths lose a step, and go when none
    // is left.
    void fadeMarks();
    // Draws one mark in the bound back end's form; false on the builder back
    // end when the mark has expired (the caller removes it).
    [[nodiscard]] bool drawMark(const ObjectMark& mark);

    // --- State readers -----------------------------------------------------
    ObjectTable& currentObjects() { return objectTables[currentTable]; }
    const ObjectTable& currentObjects() const { return objectTables[currentTable]; }
    ObjectTable& previousObjects() { return objectTables[1 - currentTable]; }
    const ObjectTable& previousObjects() const { return objectTables[1 - currentTable]; }
    std::uint32_t colour(ColourIndex i) const { return colours[i]; }
    // The display flags of the canvas, 0 without one.
    unsigned displayFlags() const { return canvas_ != nullptr ? canvas_->displayFlags() : 0; }
    SceneCache& sceneCache() { return *sceneCache_; }
    IconGlyphs& iconGlyphs() { return *iconGlyphs_; }
    // The colours an object record starts with.
    ObjectColours objectColours() const;

    // --- State (the drawing layers read it) ---------------------------------
    float iconLineWidth[2] = {IconGlyphs::kThinLineWidth, IconGlyphs::kThickLineWidth};
    VCDPolarMap blockMap{};
    // Configuration tag 54; its value is the tracked object's id, which the
    // frame drawing also sets (the single object of a dome in state 3).
    CalibrationLabel trackingInfo{};
    std::int32_t selectionCountdown = -1;
    std::uint32_t selectedObjectId = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::int32_t currentTable = 0;
    ObjectTable objectTables[2];
    std::map<std::uint32_t, FaceBox> faceBoxes;
    Gdiplus::Rect pendingRect = Canvas::emptyRect();
    bool showObjectIds = false;
    bool showCrowdLevel = false;
    bool replayMode = false;
    SGBuilderProxy* builder = nullptr;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    OverlayFont counterFont;
    OverlayFont labelFont;
    OverlayFont textFont;
    BYTE iconPathTypes[IconGlyphs::kMaxPathPoints];
    std::unique_ptr<Gdiplus::SolidBrush> iconAccentBrush;
    std::unique_ptr<Gdiplus::SolidBrush> iconBackBrush;
    std::unique_ptr<Gdiplus::SolidBrush> iconForeBrush;
    std::unique_ptr<Gdiplus::Pen> iconFramePen;
    std::unique_ptr<Gdiplus::Font> labelFontGdi;
    Gdiplus::Rect stripRectSmall{0, 0, 0, 0};
    Gdiplus::Rect stripRectLarge{0, 0, 0, 0};
    Gdiplus::PointF flowArrowPoints[8] = {};
    BYTE flowArrowPathTypes[8];
    std::unique_ptr<Gdiplus::SolidBrush> flowBrush;
    std::unique_ptr<Gdiplus::Pen> flowPen;
    std::uint32_t statusBits = 0;
    std::int32_t resetCountdown = kResetTicks;
    std::uint32_t frameCounter = 0;
    std::uint32_t indicatorPenIndex = 0;
    bool viewChanged = false;
    std::array<std::uint32_t, kColourCount> colours{};
    VCDCrowdDensity crowdDensity{};
    std::int32_t domeStateCode = 0;
    bool domeFlagBit5 = false;
    Time64 domeStateTime = 0;
    Time64 indicatorPhaseBase = 0;
    std::uint8_t indicatorPhaseFlags[2] = {0, 0};
    TrajectoryHistories trajectoryHistories;
    ObjectMarks objectMarks;
    ObjectPaths objectPaths;
    std::uint32_t statusWord = 0;
    Time64 frameTime = 0;
    std::uint8_t motionMap[VCD_MAP_MAX_SIDE * VCD_MAP_MAX_SIDE] = {};
    CellGrid grid;
    bool gridHasContent = false;
    CellRegionList cellRegions;
    bool staticIndicator = false;
    VCDDomeInfo domeState{};
    Time64 flameBoxesTime = 0;
    SmallIdList flameBoxes;
    SmallIdList smokeBoxes[2];
    HomoTransform viewTransform;
    std::vector<Gdiplus::PointF> scratchPoints = std::vector<Gdiplus::PointF>(kScratchPoints);
    Gdiplus::Point arrowPoints[8] = {};

protected:
    // The trajectory histories from the current table, redrawn when asked.
    void updateTrajectories(bool redraw);
    // Re-projects the histories from the cached dome position to `to`.
    void reprojectTrajectories(const VCDDomeInfo& to);
    // The label areas of the selected, latched or classified objects.
    void invalidateLabelAreas();
    // The dome indicator's area.
    void invalidateIndicator();
    void frameTick();
    // The frame time of the metadata being fed: the canvas's.
    void takeFrameTime();
    ObjectMarkColours markColours() const;

private:
    void copyStyleFonts();

    std::unique_ptr<IconGlyphs> iconGlyphs_;
    std::unique_ptr<SceneCache> sceneCache_;
};
