/*
 * Paints one overlay frame, either straight into the canvas's Graphics or, when a builder is
 * bound, as scene nodes, and maps menu commands to bits of the canvas's flag word. draw() chooses
 * the back end by the builder pointer alone; both back ends read the same flags, object table,
 * marks and paths. drawMarksAndPaths() serves both and also prunes its containers, so drawing a
 * frame changes state. The flag word lives in the canvas, so without one no frame is drawn and no
 * flag can be set.
 */
#include "common/overlay/frame/display_frame.h"

#include "common/overlay/frame_elements/frame_elements.h"
#include "common/overlay/object_drawing/object_drawing.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/overlay/trajectory_drawing/trajectory_drawing.h"

// Indexed by command minus 33036: 33036 gives 0x100, 33039 gives 0x200, 33040 gives 0x400. The
// status-strip flag 0x8 has no entry, so setDisplayFlag() cannot change it.
const std::array<unsigned, 9> DisplayVCDFrame::kDisplayFlagTable = {0x100, 0x1, 0x2, 0x200, 0x400,
                                                                    0x10,  0x20, 0x40, 0x80};

namespace {

// Either bit alone is enough to have the object marks drawn.
constexpr unsigned kShapeFlags = objectdrawing::kObjectOutlines | objectdrawing::kObjectBoundingBoxes;

}  // namespace

int DisplayVCDFrame::draw(const Gdiplus::Rect& dirty) {
    if (builder != nullptr) {
        drawFrameNodes();
    } else {
        drawFrame(dirty);
    }
    return 0;
}

void DisplayVCDFrame::drawObject(const Gdiplus::Rect& dirty, ObjectRecord& record) {
    objectdrawing::drawObject(*this, dirty, record);
}

void DisplayVCDFrame::drawObjectLabel(ObjectRecord& record, int anchorMode) {
    if (builder != nullptr) {
        objectdrawing::drawObjectLabelNodes(*this, record, anchorMode);
    } else {
        objectdrawing::drawObjectLabel(*this, record, anchorMode);
    }
}

void DisplayVCDFrame::blinkDomeIndicator(std::uint32_t counter) { frameelements::blinkDomeIndicator(*this, counter); }

void DisplayVCDFrame::noteTrackedObject() {
    const ObjectTable& table = currentObjects();
    // The count is tested before at(0) is dereferenced. With no object or several,
    // trackingInfo.value keeps what it held.
    if (domeStateCode == 3 && table.total() == 1) trackingInfo.value = table.at(0)->id;
}

void DisplayVCDFrame::drawMarksAndPaths(SG::Builder4* sceneBuilder) {
    const unsigned flags = displayFlags();
    if ((flags & kShapeFlags) != 0) {
        auto& marks = objectMarks.marks();
        // A mark lives until drawMark() returns false. erase() already yields the next iterator,
        // so the loop must not advance again. While both shape flags are off, marks are neither
        // drawn nor removed.
        for (auto it = marks.begin(); it != marks.end();) {
            it = drawMark(*it) ? std::next(it) : marks.erase(it);
        }
    }
    if ((flags & kTrajectoryFlags) != 0) {
        for (auto it = objectPaths.begin(); it != objectPaths.end();) {
            it = trajectorydrawing::drawLingeringTrajectory(*this, sceneBuilder, it->second) ? std::next(it)
                                                                                             : objectPaths.erase(it);
        }
    }
}

void DisplayVCDFrame::drawFrame(const Gdiplus::Rect& dirty) {
    if (canvas_ == nullptr || graphics_ == nullptr || isEmpty(dirty)) return;
    const unsigned flags = displayFlags();
    frameelements::drawCrowdLevels(*this);
    if (gridHasContent) grid.draw(dirty);
    frameelements::drawRegionOutlines(*this);
    // The overlay holds no configuration shapes and no masks; the Graphics
    // stays in source-over compositing.
    if ((flags & kMasks) != 0) graphics_->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    frameelements::drawFaceBoxes(*this);
    frameelements::drawFlowArrows(*this);
    frameelements::drawStatusStrips(*this, dirty);
    if ((flags & kTrajectoryFlags) != 0) trajectorydrawing::drawTrajectories(*this);
    ObjectTable& table = currentObjects();
    if (table.total() > 0) {
        invalidateLabelAreas();
        noteTrackedObject();
        for (std::uint32_t i = 0; i < table.total(); ++i) drawObject(dirty, *table.at(i));
        invalidateLabelAreas();
    }
    frameelements::drawFireBoxes(*this);
    frameelements::drawDomeIndicator(*this);
    drawMarksAndPaths(nullptr);
    frameDrawn();
}

void DisplayVCDFrame::drawFrameNodes() {
    if (canvas_ == nullptr || builder == nullptr) return;
    SG::Builder4& b = *builder;
    const unsigned flags = displayFlags();
    // This empty group is added before the frame's own group opens, so the time window below does
    // not apply to it.
    if ((flags & kConfigurationShapes) != 0) {
        b.beginGroup();
        SG::Node* empty = nullptr;
        b.endGroup(&empty);
        if (empty != nullptr) {
            b.add(empty);
            empty->release();
        }
    }
    // Nodes added from here to endGroup() are gathered into one node, which lets a single time
    // window cover the whole frame.
    b.beginGroup();
    frameelements::drawCrowdLevelNodes(*this);
    frameelements::drawFaceBoxNodes(*this);
    frameelements::drawDomeIndicatorNodes(*this);
    frameelements::drawRegionOutlineNodes(*this);
    frameelements::drawFlowArrowNodes(*this);
    frameelements::drawStatusStripNodes(*this);
    noteTrackedObject();
    ObjectTable& table = currentObjects();
    for (std::uint32_t i = 0; i < table.total(); ++i) objectdrawing::drawObjectNodes(*this, *table.at(i));
    drawMarksAndPaths(&b);
    frameelements::drawFireBoxNodes(*this);
    // Runs while the group is still open, so nodes that an override adds to the builder share the
    // frame's window.
    frameDrawn();
    SG::Node* frame = nullptr;
    b.endGroup(&frame);
    if (frame == nullptr) return;
    SG::Node* window = nullptr;
    b.timeWindow(&window, frameTime, frameTime + kSceneFrameTicks, frame);
    frame->release();
    if (window != nullptr) {
        b.add(window);
        window->release();
    }
}

void DisplayVCDFrame::setDisplayFlag(unsigned commandId, bool on) {
    if (canvas_ == nullptr || commandId < kFirstFlagCommand ||
        commandId - kFirstFlagCommand >= kDisplayFlagTable.size()) {
        return;
    }
    // Command 33037 has index 1 and mask 0x1: flags 0x202 become 0x203 when switched on and return
    // to 0x202 when switched off. Other bits are kept.
    const unsigned mask = kDisplayFlagTable[commandId - kFirstFlagCommand];
    const unsigned flags = canvas_->displayFlags();
    canvas_->setDisplayFlags(on ? flags | mask : flags & ~mask);
}

bool DisplayVCDFrame::isDisplayFlagSet(unsigned commandId) const {
    if (canvas_ == nullptr || commandId < kFirstFlagCommand ||
        commandId - kFirstFlagCommand >= kDisplayFlagTable.size()) {
        return false;
    }
    return (canvas_->displayFlags() & kDisplayFlagTable[commandId - kFirstFlagCommand]) != 0;
}
