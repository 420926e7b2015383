/*
 * Turns decoded metadata records into overlay state, works out which picture areas need
 * repainting, and ages that state on the frame tick. Feeders fill the current object table and the
 * map, box and status members; endFrame then flips the two tables and clears the one that becomes
 * current, so the finished frame stays readable as the previous table. Without a builder, repaints
 * go through invalidate(), which also gathers one pendingRect for a later flush. With a builder
 * bound, the tick is skipped and most feeders merely store. Frame times come from the canvas, so
 * feeders that need one rely on a canvas being set.
 */
#include "common/overlay/display/display_vcd.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/share/vcd/metadata/layer_decoder.h"
#include "common/share/vcd/metadata/object_decoder.h"
#include "common/ui/style/style.h"

namespace {

// Style colours as (kind, group) or by index.
struct StyleColour {
    // An empty kind selects by index. With a named kind the index is ignored, so the 0 in those
    // table rows is filler and not style colour 0.
    std::string_view kind;
    std::string_view group;
    int index;
};

// A pair the style does not know gives 0, which as an ARGB value is fully transparent: whatever is
// painted with it stays invisible instead of failing.
std::uint32_t styleColour(std::string_view kind, std::string_view group) {
    const std::optional<int> index = styleColorIndex(kind, group);
    return index ? Style::color(*index) : 0;
}

std::uint32_t styleColour(const StyleColour& c) {
    return c.kind.empty() ? Style::color(c.index) : styleColour(c.kind, c.group);
}

// Rows are matched to ColourIndex by position alone, so both lists must be changed together. A
// missing row still compiles: it is zero-initialised, has an empty kind and therefore reads style
// colour 0.
constexpr StyleColour kColourTable[DisplayVCD::kColourCount] = {
    {"foreground", "GraphicMotion", 0},
    {"pen", "GraphicAlarm", 0},
    {"", "", 81},
    {"foreground", "GraphicFlow", 0},
    {"pen", "GraphicFlow", 0},
    {"pen", "GraphicTrajectory", 0},
    {"pen", "GraphicBaseTrajectory", 0},
    {"pen", "GraphicObject", 0},
    {"pen", "GraphicText", 0},
    {"pen", "OnScreenLabel", 0},
    {"pen", "OnScreenCounter", 0},
    {"pen", "OnScreenText", 0},
    {"pen", "GraphicObjectSelected", 0},
    {"", "", 104},
    {"", "", 104},
    {"foreground", "GraphicIcon", 0},
    {"background", "GraphicIcon", 0},
    {"pen", "GraphicIcon", 0},
    {"", "", 63},
    {"", "", 85},
    {"", "", 87},
    {"", "", 88},
    {"pen", "GraphicActive", 0},
    {"pen", "GraphicFlame", 0},
    {"pen", "GraphicSmoke", 0},
    {"pen", "GraphicActive", 0},
    {"pen", "GraphicInactive", 0},
    {"", "", 93},
    {"pen", "GraphicFillInsensitive", 0},
};

// Font slots of the on-screen fonts.
constexpr int kCounterFontSlot = 8;
constexpr int kLabelFontSlot = 9;
constexpr int kTextFontSlot = 10;

// Adds in unsigned arithmetic because the sum may pass the 32-bit range, which is undefined for
// signed integers but simply wraps here.
std::uint32_t grown(std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b);
}

}  // namespace

// The order of the steps matters. The colours must be filled before anything is built from them,
// iconGlyphs_ must exist before sceneCache_ is handed a reference to it, and sceneCache_ must
// exist before setImageSize, which uses it without a check.
DisplayVCD::DisplayVCD() : grid(0xFFFF0000u, 0, 0xFF999999u, 0xFFFF0000u) {
    blockMap.magnitudeBits = 2;
    blockMap.angleBits = 5;
    blockMap.polarValue = 10;
    std::fill(std::begin(iconPathTypes), std::end(iconPathTypes), BYTE{1});
    std::fill(std::begin(flowArrowPathTypes), std::end(flowArrowPathTypes), BYTE{1});

    for (int i = 0; i < kColourCount; ++i) colours[static_cast<std::size_t>(i)] = styleColour(kColourTable[i]);
    // 1 is CellGrid::kFill. Colour B is 0, so empty cells and the area outside the grid have a
    // transparent colour; cells of small regions are dark grey.
    grid.update(1, colours[kMotionForeground], 0, 0xFF484848u);

    iconGlyphs_ = std::make_unique<IconGlyphs>(colours[kIconForeground], iconLineWidth[0], iconLineWidth[1]);
    SceneCacheColours cache;
    cache.alarmPen = colours[kAlarmPen];
    cache.flowForeground = colours[kFlowForeground];
    cache.flowPen = colours[kFlowPen];
    cache.objectPen = colours[kObjectPen];
    cache.onScreenLabel = colours[kOnScreenLabelPen];
    cache.iconForeground = colours[kIconForeground];
    cache.iconBackground = colours[kIconBackground];
    cache.iconPen = colours[kIconPen];
    cache.accent = colours[kColour63];
    cache.mark = colours[kColour85];
    cache.aux1 = colours[kColour87];
    cache.aux2 = colours[kColour88];
    sceneCache_ = std::make_unique<SceneCache>(cache, *iconGlyphs_);

    // The image sides are still 0 here, so the call gets past the same-size test and does set up
    // the fonts and the size-dependent nodes.
    setImageSize(kDefaultWidth, kDefaultHeight);

    flowBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(colours[kFlowForeground]));
    flowPen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(colours[kFlowPen]), 0.5f);
    iconAccentBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(colours[kColour63]));
    iconBackBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(colours[kIconBackground]));
    iconForeBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(colours[kIconForeground]));
    iconFramePen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(colours[kIconPen]), 1.0f);
    {
        const Gdiplus::FontFamily family(u"Arial");
        labelFontGdi = std::make_unique<Gdiplus::Font>(&family, 6.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    }
}

DisplayVCD::~DisplayVCD() {
    // The cached nodes go back to the host before anything else.
    sceneCache_.reset();
}

int DisplayVCD::draw(const Gdiplus::Rect&) { return 0; }

void DisplayVCD::drawObject(const Gdiplus::Rect&, ObjectRecord&) {}

void DisplayVCD::blinkDomeIndicator(std::uint32_t) {}

void DisplayVCD::drawObjectLabel(ObjectRecord&, int) {}

int DisplayVCD::onMessage(unsigned message, unsigned, int, const Gdiplus::PointF&) {
    if (canvas_ == nullptr) return 0;
    switch (message) {
    case Canvas::kInstalled:
    case Canvas::kBackgroundAttached:
        // The grid is no plane of the canvas: it takes the canvas's Graphics
        // again whenever the canvas makes a new one.
        grid.attachCanvas(canvas_);
        break;
    case Canvas::kFrameTick:
        // With a builder bound no tick work is done: countdowns stand still and marks are not
        // faded here. drawMark then reports an expired mark through its result.
        if (builder == nullptr) frameTick();
        break;
    default:
        break;
    }
    return 0;
}

// The label areas are invalidated both before and after the object loop. The first pass covers
// labels at their old place and objects whose selected flag the loop is about to clear, which the
// second pass would skip; the second covers what the loop has set or moved.
void DisplayVCD::frameTick() {
    if ((displayFlags() & kTrajectoryFlags) != 0) updateTrajectories(true);
    blinkDomeIndicator(frameCounter);
    invalidateIndicator();
    invalidateLabelAreas();
    // The countdown stops at -1, which means no selection. Started at 1, it is 0 on the first tick
    // and the object stays selected; on the second it reaches -1 and the loop below clears the
    // flag.
    if (selectionCountdown >= 0) --selectionCountdown;
    ObjectTable& table = currentObjects();
    for (std::uint32_t i = 0; i < table.total(); ++i) {
        ObjectRecord& r = *table.at(i);
        if (selectionCountdown < 0) r.selected = 0;
        if (selectionCountdown >= 0 && r.id == selectedObjectId) {
            r.selected = 1;
            drawObjectLabel(r, 0);
        } else if (r.alarmLatch != 0 || r.extensionShapeLatch != 0 || r.objectClass != 0) {
            drawObjectLabel(r, 0);
        }
    }
    invalidateLabelAreas();
    ++frameCounter;
    if (frameCounter % 8 == 0) fadeMarks();
    // This goes by the tick counter and not by the age of the record: a density fed at count 31 is
    // dropped one tick later, one fed at count 33 lasts until 64 unless a newer record replaces
    // it.
    if (frameCounter % 32 == 0) crowdDensity = VCDCrowdDensity{};
    // The countdown runs out at the 20th tick after the last frame.
    if (--resetCountdown <= 0) {
        // A strip rectangle of width 0 has not been placed by setStatusWord yet, so there is
        // nothing to repaint for it.
        if (statusWord != 0 || statusBits != 0) {
            // The strips show the alarm state: they are drawn anew without it.
            if (stripRectLarge.Width != 0) invalidate(stripRectLarge);
            if (stripRectSmall.Width != 0) invalidate(stripRectSmall);
        }
        statusBits = 0;
        statusWord = 0;
        if (gridHasContent) {
            gridHasContent = false;
            grid.invalidateArea();
        }
        flushPending();
        // Until endFrame sets the short countdown again, this block runs just once in 2000 ticks,
        // so an idle stream is not repainted all the time.
        resetCountdown = kResetRepeatTicks;
    }
}

// When the state code is 0, viewChanged is cleared but the area is still invalidated this once, so
// that the last indicator is wiped. The area is 12 wide around the middle: an image width of 704
// gives x = 346. Without a width, 88 is used, half of the default 176.
void DisplayVCD::invalidateIndicator() {
    if (!replayMode || !viewChanged) return;
    if (domeStateCode == 0) viewChanged = false;
    invalidate((imageWidth != 0 ? imageWidth / 2 : 88) - 6, 1, 12, 8);
}

// The first test mirrors the conditions under which frameTick calls drawObjectLabel and must be
// kept in step with it. A label at (100, 50) invalidates x 99 to 112 and y 28 to 50. Labels closer
// than 22 to the top edge are left out.
void DisplayVCD::invalidateLabelAreas() {
    const ObjectTable& table = currentObjects();
    for (std::uint32_t i = 0; i < table.total(); ++i) {
        const ObjectRecord& r = *table.at(i);
        if (r.selected == 0 && r.alarmLatch == 0 && r.extensionShapeLatch == 0 && r.objectClass == 0) continue;
        if (r.labelX > 0 && r.labelY - 22 >= 0) invalidate(r.labelX - 1, r.labelY - 22, 14, 23);
    }
}

// The canvas gets the exact rectangle at once, while pendingRect becomes the union of all areas
// since it was last emptied. The margin is added on every call, so repeating the same rectangle
// keeps widening pendingRect until it meets the canvas edge.
void DisplayVCD::invalidate(int x, int y, int w, int h) {
    if (canvas_ == nullptr) return;
    canvas_->invalidateRect(x, y, w, h);
    Gdiplus::Rect& p = pendingRect;
    // Right and bottom wrap around in 32 bits, so that the empty rectangle's
    // are 0; the rest is computed wide enough not to overflow.
    auto grow = [](std::int32_t from, std::int32_t extent, std::int32_t pendingFrom, std::int32_t pendingExtent,
                   int size, std::int32_t& outFrom, std::int32_t& outExtent) {
        // For x = 10, w = 20 and an empty pendingRect, low is 10 because the empty X is INT_MAX,
        // and high is 30 because the empty right side is 0. The result starts at 8 with length 23
        // and so ends before 31.
        const std::int32_t low = std::min(from, pendingFrom);
        const std::int32_t high = std::max(static_cast<std::int32_t>(grown(pendingFrom, pendingExtent)),
                                           static_cast<std::int32_t>(grown(from, extent)));
        outFrom = low <= 2 ? 0 : low - 2;
        // The length is measured with a fixed 3, the left and right margins together. Where the
        // start is held at 0, the unused left margin moves to the far side: low 0 and high 30 give
        // length 33.
        std::int64_t length = static_cast<std::int64_t>(high) - low + 3;
        if (outFrom + length >= size) length = static_cast<std::int64_t>(size) - outFrom;
        outExtent = static_cast<std::int32_t>(length);
    };
    std::int32_t nx = 0, nw = 0, ny = 0, nh = 0;
    grow(x, w, p.X, p.Width, canvas_->width(), nx, nw);
    grow(y, h, p.Y, p.Height, canvas_->height(), ny, nh);
    p = Gdiplus::Rect(nx, ny, nw, nh);
}

// pendingRect is not emptied here; endFrame does that. Until then each further flush repaints the
// same area again, along with whatever was added since.
void DisplayVCD::flushPending() {
    if (canvas_ != nullptr && !isEmpty(pendingRect)) {
        canvas_->invalidateRect(pendingRect.X, pendingRect.Y, pendingRect.Width, pendingRect.Height);
    }
}

// The proxy is kept as a plain pointer and not owned, so it must stay alive until another one or
// null is set here.
void DisplayVCD::setBuilder(SGBuilderProxy* proxy) {
    builder = proxy;
    if (proxy != nullptr) {
        sceneCache_->setBuilder(proxy);
    } else {
        // Back to GDI+: the nodes of the old builder go back to its host.
        SceneCacheColours colours = sceneCache_->colours();
        // Colours and font have to be read out before the assignment destroys the old cache. The
        // new cache knows nothing of the current image, so the values setImageSize once passed on
        // are passed again.
        const OverlayFont font = sceneCache_->labelFont();
        sceneCache_ = std::make_unique<SceneCache>(colours, *iconGlyphs_);
        sceneCache_->setLabelFont(font);
        sceneCache_->setScale(scaleX, scaleY);
        sceneCache_->setImageWidth(imageWidth);
    }
}

ObjectColours DisplayVCD::objectColours() const {
    return ObjectColours{colours[kObjectPen], colours[kAlarmPen], colours[kSecondColour]};
}

// Sizes are percentages of the shorter image side: at 176 x 144 the factor is 1.44, so a style
// size of 5 becomes 7.2. The style's minimum and maximum are passed on unscaled.
void DisplayVCD::copyStyleFonts() {
    const float factor = static_cast<float>(std::min(imageWidth, imageHeight)) / 100.0f;
    auto copy = [factor](OverlayFont& font, int slot) {
        const StyleFontSpec& spec = Style::fontSlot(slot).spec;
        font.size = spec.size * factor;
        font.p1 = spec.min;
        font.p2 = spec.max;
    };
    copy(counterFont, kCounterFontSlot);
    copy(labelFont, kLabelFontSlot);
    copy(textFont, kTextFontSlot);
}

// --- Feeders -----------------------------------------------------------------

void DisplayVCD::setImageSize(std::uint16_t width, std::uint16_t height) {
    if (width == 0 || height == 0) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    // An unchanged size returns before the costly part, so the frame info may be fed again and
    // again without rebuilding fonts and nodes.
    if (width == imageWidth && height == imageHeight) return;
    imageWidth = width;
    imageHeight = height;
    if (canvas_ != nullptr) canvas_->setOutputSize(width, height);
    scaleX = 1.0f;
    scaleY = 1.0f;
    copyStyleFonts();
    sceneCache_->setLabelFont(labelFont);
    sceneCache_->setScale(scaleX, scaleY);
    sceneCache_->setImageWidth(imageWidth);
    // The rebuild comes last because the font, scale and width set above must already be the new
    // ones.
    sceneCache_->rebuildSizeDependent();
}

void DisplayVCD::takeFrameTime() {
    if (canvas_ != nullptr) frameTime = canvas_->frameTime();
}

void DisplayVCD::setStatusWord(std::uint32_t word) {
    if (canvas_ == nullptr || (displayFlags() & kStatusStripFlag) == 0) return;
    const int width = canvas_->width();
    if (word != statusWord) {
        // The rectangle is remembered because frameTick repaints it when the status times out. It
        // hangs on the right canvas edge: a width of 176 gives x 142 to 171.
        stripRectLarge = Gdiplus::Rect(width - 34, 8, 30, 4);
        if (builder == nullptr) invalidate(stripRectLarge);
        statusWord = word;
    }
    const std::uint32_t b = word & 0xFF;
    // Packs bits 1 to 4 of the low byte into bits 0 to 3, and bit 7 into bit 4. For 0x82, bit 7
    // moves to 0x20, joins 0x02 to make 0x22, and the shift gives 0x11. The other bits are
    // dropped, so a change in those alone repaints just the large strip.
    const std::uint32_t bits = (((b >> 2) & 0x20) | (b & 0x1E)) >> 1;
    if (bits != statusBits) {
        stripRectSmall = Gdiplus::Rect(width - 12, 2, 8, 4);
        if (builder == nullptr) invalidate(stripRectSmall);
        statusBits = bits;
    }
    onContentChanged();
}

void DisplayVCD::setMotionMap(const VCDMotionMap& map) {
    gridHasContent = map.longTerm == 0;
    if (map.longTerm != 0) return;
    // Origins stay signed: a grid that starts left of or above the picture.
    grid.setGeometry(static_cast<std::int32_t>(map.extent3), static_cast<std::int32_t>(map.extent4),
                     static_cast<std::int32_t>(map.extent1), static_cast<std::int32_t>(map.extent2), imageWidth,
                     imageHeight);
    // The grid keeps the pointer it is given and labels the cells in place, so it gets the
    // display's own copy and the caller's const record stays untouched.
    std::memcpy(motionMap, map.cells, sizeof motionMap);
    // The sides are limited before the cast, as a width of 65537 would otherwise be cut to 1, and
    // so that no cell index leaves motionMap. The stride is the maximum side whatever the map's
    // width, because rows are stored that far apart.
    grid.setCells(static_cast<std::uint16_t>(std::min<std::uint32_t>(map.width, VCD_MAP_MAX_SIDE)),
                  static_cast<std::uint16_t>(std::min<std::uint32_t>(map.height, VCD_MAP_MAX_SIDE)),
                  VCD_MAP_MAX_SIDE, motionMap);
    if (builder == nullptr) grid.invalidateArea();
    onContentChanged();
}

void DisplayVCD::setBlockMap(const VCDPolarMap& map) {
    if (builder != nullptr) {
        blockMap = map;
        return;
    }
    // The map may cover the whole picture. The oversized rectangle relies on invalidate() clamping
    // pendingRect: on a canvas 176 wide the length of 1003 becomes 176.
    invalidate(0, 0, 1000, 1000);
    blockMap = map;
    onContentChanged();
}

void DisplayVCD::setCrowdDensity(const VCDCrowdDensity& density) { crowdDensity = density; }

// domeStateCode is the state in effect and domeState the last full record with a position. They
// can differ, since a record without zoom changes the code and leaves the position alone.
void DisplayVCD::setDomeState(const VCDDomeInfo& rec) {
    takeFrameTime();
    if (rec.domeState != domeStateCode) viewChanged = true;
    domeStateTime = frameTime;
    domeStateCode = rec.domeState;
    // Zoom 0 marks a record without a position. Any non-zero state in it is turned into code 5, so
    // 3 becomes 5 too, and the early return keeps the cached position and the indicator phases.
    if (rec.zoom == 0) {
        if (rec.domeState != 0) domeStateCode = 5;
        return;
    }
    if (rec.pan != domeState.pan || rec.tilt != domeState.tilt || rec.zoom != domeState.zoom ||
        rec.domeFlags != domeState.domeFlags || rec.domeValue != domeState.domeValue ||
        rec.domeState != domeState.domeState) {
        if (builder == nullptr && replayMode && viewChanged) {
            if (rec.domeState == 0) viewChanged = false;
            invalidate((imageWidth != 0 ? imageWidth / 2 : 88) - 6, 1, 12, 8);
        }
        // This must come before domeState is overwritten, because the re-projection takes the old
        // position from it. The other way round both positions would be equal and the histories
        // would not follow the dome's movement.
        reprojectTrajectories(rec);
        domeState = rec;
        if (builder == nullptr && canvas_ != nullptr) canvas_->invalidateAll();
    }
    if (domeStateCode == 0) {
        domeFlagBit5 = false;
        domeStateTime = 0;
        indicatorPhaseBase = 0;
        indicatorPhaseFlags[0] = indicatorPhaseFlags[1] = 0;
    }
    domeFlagBit5 = (rec.domeFlags & 0x20) != 0;
}

void DisplayVCD::processFacePacket(const std::uint8_t* packet, std::uint32_t length) {
    C_VCDFaceObjectDecoder decoder;
    if (!decoder.decode(packet, length)) return;
    const std::uint16_t(&box)[4] = decoder.getFaceBox();
    // Keyed by object id, so a second face packet for the same object within a frame replaces the
    // first. endFrame empties the map.
    faceBoxes[decoder.getObjectId()] = FaceBox{decoder.getObjectId(), decoder.getFaceExtra(), box[0], box[1], box[2],
                                               box[3]};
}

void DisplayVCD::setFlameBoxes(const SmallIdList& boxes) {
    takeFrameTime();
    flameBoxesTime = frameTime;
    // A copy that cannot be made leaves the list empty.
    (void)SmallIdList::assign(flameBoxes, boxes);
}

// Smoke boxes are kept per object table and change over with it in endFrame. Flame boxes have a
// single list that outlives frames and ages by time instead.
void DisplayVCD::setSmokeBoxes(const SmallIdList& boxes) {
    (void)SmallIdList::assign(smokeBoxes[currentTable], boxes);
}

void DisplayVCD::takeFireBoxes(const C_VCDLayerDecoder& decoder) {
    const std::uint16_t id = decoder.getTagId();
    C_VCDBoxList boxes;
    // Any id other than the first two is read in the second format, and any id that is not a flame
    // tag ends up in the smoke list. The caller must therefore pass one of the four fire tags.
    const bool read = id == VCD_FlameDetectionInfoTag   ? decoder.decodeFlameDetectionInfo(boxes)
                      : id == VCD_SmokeDetectionInfoTag ? decoder.decodeSmokeDetectionInfo(boxes)
                                                        : decoder.decodeDetectionInfo2(boxes);
    if (!read) return;
    if (id == VCD_FlameDetectionInfoTag || id == VCD_FlameDetectionInfo2Tag) {
        setFlameBoxes(boxes);
    } else {
        setSmokeBoxes(boxes);
    }
}

void DisplayVCD::setTrackingInfo(const CalibrationLabel& record) { trackingInfo = record; }

void DisplayVCD::processObjects(const std::uint8_t* packet, std::uint32_t length, std::uint32_t colour,
                                std::uint32_t keepColour) {
    if (canvas_ == nullptr) return;
    takeFrameTime();
    // The leading :: is needed: inside the class the plain name finds this member and hides the
    // free function that does the work.
    if (!::processObjects(currentObjects(), objectPaths, packet, length, colour, keepColour, objectColours(),
                          frameTime)) {
        return;
    }
    if ((displayFlags() & kObjectFlagsMask) != 0) onContentChanged();
}

void DisplayVCD::processObjectExtension(const std::uint8_t* packet, std::uint32_t length) {
    ::processObjectExtension(currentObjects(), packet, length);
}

void DisplayVCD::endFrame() {
    takeFrameTime();
    if (builder != nullptr) {
        gridHasContent = false;
    } else {
        resetCountdown = kResetTicks;
        // The flush has to come before pendingRect is emptied, or the areas gathered during this
        // frame would be lost.
        flushPending();
        pendingRect = emptyRect();
        if (gridHasContent) {
            gridHasContent = false;
            grid.invalidateArea();
        }
    }
    // The flip comes before the clearing. With frame N in table 0, table 1 becomes current and
    // loses frame N-1, while frame N remains as previousObjects(). Clearing first would wipe the
    // frame just completed. The smoke boxes below follow the same order.
    currentTable = 1 - currentTable;
    currentObjects().clear();
    cellRegions.clear();
    // Only the cell contents are zeroed. The bit widths and the polar value of the block map stay
    // valid for the next frame.
    std::memset(blockMap.cells, 0, sizeof blockMap.cells);
    std::memset(blockMap.alarmBits, 0, sizeof blockMap.alarmBits);
    faceBoxes.clear();
    // Also after a step back in time (a seek in a recording).
    if (frameTime < flameBoxesTime || frameTime - flameBoxesTime > kFlameBoxesLife) {
        (void)flameBoxes.resize(0);
        flameBoxesTime = frameTime;
    }
    (void)smokeBoxes[currentTable].resize(0);
}

void DisplayVCD::clearHistory() {
    if (canvas_ == nullptr) return;
    if ((displayFlags() & kTrajectoryFlags) != 0) {
        // The update runs before the histories are cleared below, as afterwards there would be
        // none left to report areas for repainting.
        updateTrajectories(builder == nullptr);
        if (gridHasContent) {
            gridHasContent = false;
            if (builder == nullptr) grid.invalidateArea();
        }
    }
    cellRegions.clear();
    trajectoryHistories.clear();
    // Boxes of before the break are not shown after it.
    (void)flameBoxes.resize(0);
    flameBoxesTime = frameTime;
}

void DisplayVCD::setFrameTime() {
    if (canvas_ == nullptr) return;
    frameTime = canvas_->frameTime();
    const unsigned flags = displayFlags();
    if (builder != nullptr) {
        if ((flags & kTrajectoryFlags) != 0) updateTrajectories(false);
        // A builder redraws the scene as a whole, whereas GDI+ repaints just the gathered areas.
        canvas_->invalidateAll();
    } else {
        if ((flags & kTrajectoryFlags) != 0) updateTrajectories(true);
        if ((flags & kObjectFlagsMask) != 0) flushPending();
    }
    if ((flags & kObjectFlagsMask) != 0) updateObjectMarks();
}

// --- Trajectories, marks and paths ------------------------------------------

void DisplayVCD::updateTrajectories(bool redraw) {
    if (redraw) {
        trajectoryHistories.update(currentObjects(), frameTime,
                                   [this](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
                                       invalidate(x, y, w, h);
                                   });
    } else {
        trajectoryHistories.update(currentObjects(), frameTime);
    }
}

void DisplayVCD::reprojectTrajectories(const VCDDomeInfo& to) {
    const ptzPosition from{domeState.pan, domeState.tilt, domeState.zoom, 0};
    const ptzPosition next{to.pan, to.tilt, to.zoom, 0};
    if (builder == nullptr) {
        trajectoryHistories.reproject(from, next, imageWidth, imageHeight, viewTransform,
                                      [this](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
                                          invalidate(x, y, w, h);
                                      });
    } else {
        trajectoryHistories.reproject(from, next, imageWidth, imageHeight, viewTransform);
    }
}

ObjectMarkColours DisplayVCD::markColours() const {
    return ObjectMarkColours{colours[kAlarmPen], colours[kTextPen], colours[kObjectPen], colours[kColour85]};
}

void DisplayVCD::updateObjectMarks() {
    const ObjectMarks::Scale scale{scaleX, scaleY};
    if (builder != nullptr) {
        objectMarks.makeBuilder(currentObjects(), scale, staticIndicator, markColours(), frameTime);
        return;
    }
    // The GDI+ form is given both tables, so it depends on endFrame having left the last completed
    // frame intact in the previous one.
    objectMarks.makeGdiplus(previousObjects(), currentObjects(), scale, staticIndicator, showObjectIds, markColours(),
                            [this](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
                                invalidate(x, y, w, h);
                            });
    invalidateLabelAreas();
}

void DisplayVCD::fadeMarks() {
    objectMarks.fade([this](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) { invalidate(x, y, w, h); });
    for (auto it = objectPaths.begin(); it != objectPaths.end();) {
        // Invalidated before the step is taken, so the area is also repainted on the pass that
        // erases the path.
        invalidate(it->second.x, it->second.y, it->second.w, it->second.h);
        // A path with remainingTicks 2 is left at 1 and 0 by two passes and erased by the third.
        // erase() returns the next element, so the iterator is advanced in the other branch alone.
        if (--it->second.remainingTicks < 0) {
            it = objectPaths.erase(it);
        } else {
            ++it;
        }
    }
}

bool DisplayVCD::drawMark(const ObjectMark& mark) {
    if (builder != nullptr) {
        return ObjectMarks::drawBuilder(*builder, mark, labelFont, markColours(), *sceneCache_, frameTime);
    }
    // In the GDI+ form false means an empty mark, not an expired one; expiry is handled by
    // fadeMarks. Without a Graphics nothing is drawn, but the mark still counts as valid.
    if (mark.w == 0 || mark.h == 0) return false;
    if (graphics_ != nullptr) (void)ObjectMarks::drawGdiplus(*graphics_, mark, *labelFontGdi, colours[kColour85]);
    return true;
}
