/*
 * Mirrors the calibration lines and vanishing point of a graphic editor and carries them into the
 * configuration block. refresh takes over the line ids, and placePoint, store and differsFrom look
 * the objects up again by those ids, so refresh has to run first and after lines are added or
 * deleted. Writing and comparing share one function, stored, and so cannot disagree about
 * rounding. No object pointers are kept between calls, only ids, a count and the point's presence.
 */
#include "common/wizard/dialog/calibration/model/vanishing_lines.h"

#include <cmath>

namespace calibration {

namespace {

constexpr int kLineKind = objectKind::kCalibrationLine;
constexpr int kPointKind = objectKind::kReferencePoint;

// The vanishing point is looked up under id 1 of its kind, here and in stored.
bool pointExists(const GraphicEditorBase& editor) { return editor.findObject(1, kPointKind) != nullptr; }

// A pixel position to 1/32768 units of the image, clamped and rounded.
KIVConfigPoint toUnits(const Gdiplus::PointF& p, const KavrelFormat& format) {
    // Image points stay far inside this range; NaN counts as 0.
    const auto rounded = [](float v) {
        // The clamp keeps lround's result within int32. NaN is tested first because fmin and fmax
        // would return the other operand and turn it into a limit value.
        return std::isnan(v) ? 0 : static_cast<std::int32_t>(std::lround(std::fmax(-1e9f, std::fmin(v, 1e9f))));
    };
    return {static_cast<std::uint16_t>(format.toUnitX(rounded(p.X))),
            static_cast<std::uint16_t>(format.toUnitY(rounded(p.Y)))};
}

// The first two nodes of an object in image pixels; a missing node is (0, 0).
void firstNodes(const GO_DetectorBase& object, Gdiplus::PointF (&nodes)[2]) {
    const int n = object.imageCount();
    nodes[0] = n > 0 ? object.imagePoint(0) : Gdiplus::PointF(0, 0);
    nodes[1] = n > 1 ? object.imagePoint(1) : Gdiplus::PointF(0, 0);
}

}  // namespace

bool VanishingLines::refresh(const GraphicEditorBase& editor) {
    int found[kMaxLines] = {};
    int n = kMaxLines;
    if (!editor.listIdsOfKind(kLineKind, found, n)) n = kMaxLines;  // more than three: the first three
    bool changed = false;
    const bool point = pointExists(editor);
    if (point != pointPresent_) {
        pointPresent_ = point;
        changed = true;
    }
    if (n != count_) {
        int kept = 0;
        // Ids that no longer resolve are skipped and the rest close up, so ids_ has no gaps below
        // count_; the slots behind are zeroed.
        for (int i = 0; i < n; ++i)
            if (editor.findObject(found[i], kLineKind) != nullptr) ids_[kept++] = found[i];
        for (int i = kept; i < kMaxLines; ++i) ids_[i] = 0;
        count_ = kept;
        changed = true;
    } else {
        // An equal count can still hide a change: deleting one line and drawing another leaves the
        // count alone but alters an id.
        for (int i = 0; i < n; ++i) {
            if (ids_[i] == found[i]) continue;
            ids_[i] = found[i];
            changed = true;
        }
    }
    return changed;
}

VanishingOutcome VanishingLines::placePoint(GraphicEditorBase& editor) const {
    if (count_ < 2) {
        // A single line cannot support a point, so an old one is removed. With no lines at all the
        // point object stays. pointPresent_ is not touched here; the next refresh picks up the
        // difference.
        if (count_ == 1) editor.deleteObjectsOfKind(kPointKind);
        return {VanishingResult::tooFewLines, {}, nullptr};
    }
    Gdiplus::PointF lines[kMaxLines][2];
    const int n = count_ < kMaxLines ? count_ : kMaxLines;
    for (int k = 0; k < n; ++k) {
        const GO_DetectorBase* line = editor.findObject(ids_[k], kLineKind);
        // Reached when a listed line was deleted after the last refresh. Returning before anything
        // is created leaves the existing point in place.
        if (line == nullptr) return {VanishingResult::lineMissing, {}, kLineMissingText};
        const int nodes = line->imageCount();
        lines[k][0] = nodes > 0 ? line->imagePoint(0) : Gdiplus::PointF(0, 0);
        // A line with one node becomes a zero-length segment at that node, unlike firstNodes,
        // which fills in (0, 0).
        lines[k][1] = nodes > 1 ? line->imagePoint(1) : lines[k][0];
    }
    const VanishingOutcome outcome = vanishingPoint(lines, n);
    if (outcome.result == VanishingResult::placed) (void)editor.createPointAt(kPointKind, outcome.point);
    return outcome;
}

CalibrationLines VanishingLines::stored(const GraphicEditorBase& editor, const KavrelFormat& format,
                                        const CalibrationLines& block) const {
    // Starting from a copy keeps the unrelated fields, and also the old end points of a line that
    // is no longer found. Entries past the new count keep their former contents, so readers must
    // go by segmentCount.
    CalibrationLines out = block;
    out.segmentCount = static_cast<std::uint8_t>(count_);
    for (int i = 0; i < count_; ++i) {
        const GO_DetectorBase* line = editor.findObject(ids_[i], kLineKind);
        if (line == nullptr) continue;
        Gdiplus::PointF nodes[2];
        firstNodes(*line, nodes);
        out.starts[i] = toUnits(nodes[0], format);
        out.ends[i] = toUnits(nodes[1], format);
    }
    const GO_DetectorBase* point = editor.findObject(1, kPointKind);
    if (point != nullptr) {
        out.presence |= flag::kVanishingPoint;
        const Gdiplus::PointF p = point->imageCount() > 0 ? point->imagePoint(0) : Gdiplus::PointF(0, 0);
        // Signed and not limited to the frame, unlike the 16-bit line ends, because the point may
        // lie outside the image.
        out.p3a = toVanishingUnit(p.X, format.width);
        out.p3b = toVanishingUnit(p.Y, format.height);
    } else {
        // Only the flag is cleared; p3a and p3b keep their last values and mean nothing without
        // it.
        out.presence &= static_cast<std::uint8_t>(~flag::kVanishingPoint);
    }
    return out;
}

void VanishingLines::store(const GraphicEditorBase& editor, const KavrelFormat& format, CalibrationLines& block) const {
    block = stored(editor, format, block);
}

bool VanishingLines::differsFrom(const GraphicEditorBase& editor, const KavrelFormat& format,
                                 const CalibrationLines& block) const {
    // A trial run of store on a copy. The comparison is in stored units, so a move too small to
    // change a unit does not count as a difference.
    const CalibrationLines s = stored(editor, format, block);
    // Checked first, so that the loop below compares entries in use on both sides.
    if (s.segmentCount != block.segmentCount) return true;
    for (int i = 0; i < s.segmentCount; ++i) {
        if (s.starts[i].x != block.starts[i].x || s.starts[i].y != block.starts[i].y) return true;
        if (s.ends[i].x != block.ends[i].x || s.ends[i].y != block.ends[i].y) return true;
    }
    const bool had = (block.presence & flag::kVanishingPoint) != 0;
    const bool has = (s.presence & flag::kVanishingPoint) != 0;
    if (had != has) return true;
    // Coordinates count only when the point is present on both sides; leftovers behind a cleared
    // flag are ignored.
    return has && (s.p3a != block.p3a || s.p3b != block.p3b);
}

}  // namespace calibration
