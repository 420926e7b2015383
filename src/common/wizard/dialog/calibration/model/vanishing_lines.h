#pragma once
// The vanishing lines of the calibration page as the graphic editor holds
// them: the ids the page lists, whether a vanishing point object exists,
// the vanishing point placed from the lines, and the lines and point
// written into, or compared with, the configuration's calibration block.

#include <cstdint>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/share/vcd/config/config_data_base.h"
#include "common/wizard/dialog/calibration/model/calibration_values.h"

namespace calibration {

class VanishingLines {
public:
    int count() const { return count_; }
    // The id of listed line i (0-based), 0 past the count.
    int id(int i) const { return i >= 0 && i < count_ ? ids_[i] : 0; }
    bool vanishingPointPresent() const { return pointPresent_; }

    // Takes the editor's calibration lines (at most three) and whether its
    // vanishing point exists; true when either changed.
    bool refresh(const GraphicEditorBase& editor);
    // With two or three lines, places the vanishing point object at the mean
    // of their meeting points; with one line, deletes the vanishing point
    // objects. Failures leave the point object as it was.
    VanishingOutcome placePoint(GraphicEditorBase& editor) const;
    // The listed lines as start and end points in 1/32768 units and the
    // vanishing point into the block; nothing else of the block changes.
    void store(const GraphicEditorBase& editor, const KavrelFormat& format, CalibrationLines& block) const;
    // Whether store would change the lines, their count or the vanishing
    // point of the block.
    bool differsFrom(const GraphicEditorBase& editor, const KavrelFormat& format, const CalibrationLines& block) const;

private:
    // The block store would write, from `block`.
    CalibrationLines stored(const GraphicEditorBase& editor, const KavrelFormat& format,
                            const CalibrationLines& block) const;

    int ids_[kMaxLines] = {};
    int count_ = 0;
    bool pointPresent_ = false;
};

}  // namespace calibration
