#pragma once
// The scene-graph nodes every overlay frame repeats, built once into
// cached groups while a builder is bound (label flag parts, glyphs, class
// texts, palette boxes, flow arrows, mark glyphs, dome indicator shapes),
// and the GDI+ objects of the dome indicator. A frame adds references to
// the cached groups, translated to where they belong. Coordinates are
// relative to the label anchor; the label flag covers x 0..10, y -22..-11.

#include <array>
#include <cstdint>
#include <memory>

#include "common/overlay/glyphs/icon_glyphs.h"
#include "host/sg/sg.h"
#include "platform/gdiplus/gdiplus.h"

// An on-screen font: the size and two further parameters the builder's
// font operations take unchanged.
struct OverlayFont {
    float size = 0;
    float p1 = 0;
    float p2 = 1000.0f;
};

// The colours the cached nodes are made of.
struct SceneCacheColours {
    std::uint32_t alarmPen = 0;        // "pen" "GraphicAlarm"
    std::uint32_t flowForeground = 0;  // "foreground" "GraphicFlow"
    std::uint32_t flowPen = 0;         // "pen" "GraphicFlow"
    std::uint32_t objectPen = 0;       // "pen" "GraphicObject"
    std::uint32_t onScreenLabel = 0;   // "pen" "OnScreenLabel"
    std::uint32_t iconForeground = 0;  // "foreground" "GraphicIcon"
    std::uint32_t iconBackground = 0;  // "background" "GraphicIcon"
    std::uint32_t iconPen = 0;         // "pen" "GraphicIcon"
    std::uint32_t accent = 0;          // style colour 63
    std::uint32_t mark = 0;            // style colour 85
    std::uint32_t aux1 = 0;            // style colour 87
    std::uint32_t aux2 = 0;            // style colour 88
};

class SceneCache {
public:
    static constexpr int kFlowLengths = 3;
    static constexpr int kPaletteBoxes = 17;
    static constexpr int kClassTexts = 16;
    static constexpr int kEmptyClassText = 12;
    static constexpr int kMarkColours = 3;
    static constexpr int kDomeShapes = 16;
    // The label palette, alpha 0x9F.
    static const std::array<std::uint32_t, 25> kLabelPalette;
    // The class texts of the label, before translation (context "Display");
    // slot 12 is left empty.
    static const std::array<const char16_t*, kClassTexts> kClassTextSources;

    // glyphs: the icon glyphs the glyph groups are built with; it must
    // outlive the cache.
    SceneCache(const SceneCacheColours& colours, IconGlyphs& glyphs);
    // Releases every cached node.
    ~SceneCache();
    SceneCache(const SceneCache&) = delete;
    SceneCache& operator=(const SceneCache&) = delete;

    // Binds the builder (never null) and builds every cached node, each old
    // node released after its replacement is made.
    void setBuilder(SG::Builder4* builder);
    SG::Builder4* builder() const { return builder_; }
    // The label font, the drawing scales and the image width that the
    // size-dependent nodes and the indicator path follow.
    void setLabelFont(const OverlayFont& font) { labelFont_ = font; }
    const OverlayFont& labelFont() const { return labelFont_; }
    const SceneCacheColours& colours() const { return colours_; }
    void setScale(float scaleX, float scaleY);
    // The indicator path is moved to the new width's centre.
    void setImageWidth(int width);
    // Mark glyphs, class texts and palette boxes again; nothing without a
    // builder.
    void rebuildSizeDependent();

    // Cached nodes (null while not built).
    SG::Node* flowArrow(int lengthCode, bool alarm) const;
    SG::Node* labelPole() const { return labelPole_; }
    SG::Node* labelBox() const { return labelBox_; }
    SG::Node* accentBox() const { return accentBox_; }
    SG::Node* personMarker() const { return personMarker_; }
    SG::Node* eyeMarker() const { return eyeMarker_; }
    SG::Node* personBox() const { return personBox_; }
    // Kinds 1, 3, 4, 5, 6 and 7.
    SG::Node* glyph(int kind) const;
    SG::Node* paletteBox(int n) const { return n >= 0 && n < kPaletteBoxes ? paletteBox_[n] : nullptr; }
    SG::Node* classText(int n) const { return n >= 0 && n < kClassTexts ? classText_[n] : nullptr; }
    // Slot 12 filled by its first user; the cache takes the reference.
    void setClassText(int n, SG::Node* node);
    SG::Node* markGlyphX(int colour) const { return colour >= 0 && colour < kMarkColours ? markX_[colour] : nullptr; }
    SG::Node* markGlyphI(int colour) const { return colour >= 0 && colour < kMarkColours ? markI_[colour] : nullptr; }
    SG::Node* domeIndicator(int slot) const { return slot >= 0 && slot < kDomeShapes ? dome_[slot] : nullptr; }

    // GDI+ objects of the dome indicator.
    const Gdiplus::SolidBrush& alarmAreaBrush() const { return *alarmAreaBrush_; }
    const Gdiplus::Pen& auxPen1() const { return *auxPen1_; }
    const Gdiplus::Pen& auxPen2() const { return *auxPen2_; }
    const Gdiplus::GraphicsPath& ptzIndicatorPath() const { return *ptzIndicatorPath_; }

    // The label-box text width of a class text (label font of 6 pixels).
    static float textWidth(const char16_t* text);

private:
    void buildPtzIndicatorPath();
    void buildFlowArrows();
    void buildDomeIndicator();
    void buildLabelParts();
    void buildGlyphs();
    void buildPaletteBoxes();
    void buildClassTexts();
    void buildMarkGlyphs();

    std::uint32_t colourOfMark(int i) const;
    SG::Node* fill(std::uint32_t colour);
    SG::Node* pen(std::uint32_t colour, float width);
    // Adds a node to the open group and drops the caller's reference.
    void addAndRelease(SG::Node* node);
    // Adds a cached node to the open group (the group takes its own reference).
    void addShared(SG::Node* node);
    void addTranslated(SG::Node* node, float x, float y);
    void addText(float x, float y, std::uint32_t colour, const char16_t* text, const OverlayFont& font);
    void addLabelPolygon(std::uint32_t fillColour);
    // A filled polygon outlined in the icon pen, closed back to its first point.
    void addOutlinedPolygon(const Gdiplus::PointF* points, int count, std::uint32_t fillColour);
    SG::Node* endGroup();
    // Stores node into slot, releasing what the slot held.
    static void replace(SG::Node*& slot, SG::Node* node);
    static void releaseSlot(SG::Node*& slot);
    void releaseAll();

    SceneCacheColours colours_;
    IconGlyphs& glyphs_;
    SG::Builder4* builder_ = nullptr;
    OverlayFont labelFont_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    int imageWidth_ = 0;

    SG::Node* flowArrow_[kFlowLengths][2] = {};
    SG::Node* labelPole_ = nullptr;
    SG::Node* labelBox_ = nullptr;
    SG::Node* accentBox_ = nullptr;
    SG::Node* personMarker_ = nullptr;
    SG::Node* eyeMarker_ = nullptr;
    SG::Node* glyph1_ = nullptr;
    SG::Node* personBox_ = nullptr;
    SG::Node* glyph3_ = nullptr;
    SG::Node* glyph4_ = nullptr;
    SG::Node* glyph5_ = nullptr;
    SG::Node* glyph6_ = nullptr;
    SG::Node* glyph7_ = nullptr;
    SG::Node* paletteBox_[kPaletteBoxes] = {};
    SG::Node* classText_[kClassTexts] = {};
    SG::Node* markX_[kMarkColours] = {};
    SG::Node* markI_[kMarkColours] = {};
    SG::Node* dome_[kDomeShapes] = {};

    std::unique_ptr<Gdiplus::SolidBrush> alarmAreaBrush_;
    std::unique_ptr<Gdiplus::Pen> auxPen1_;
    std::unique_ptr<Gdiplus::Pen> auxPen2_;
    std::unique_ptr<Gdiplus::GraphicsPath> ptzIndicatorPath_;
};
