#pragma once
// The detector objects: editable shapes tied by kind and index to a
// geometry statement of the task script. Each one shows by its colour
// whether a task uses it and whether it is in alarm, and reports every
// completed edit to its editor as a geometry record.

#include <cstddef>
#include <cstdint>

#include "common/editor/graphic/objects/editable_polygon.h"
#include "common/editor/graphic/objects/graphic_editor_i.h"
#include "common/evl/script_geometry.h"

// The identity of a detector object; the script id is index + 1.
class GO_ID {
public:
    std::int32_t index = -1;
    std::int32_t kind = 0;

    std::int32_t scriptId() const { return index + 1; }
    // The lowest index in 0..31 no other object of the same kind in the
    // editor's list uses (32 when all are used).
    void assignFreeIndex(const GraphicEditorI* editor);
    // The same over a set of used indices (bit index mod 32).
    static std::int32_t lowestFreeIndex(std::uint32_t used);
};

class GO_DetectorBase : public GO_ID, public GO_EditablePolygon {
public:
    // Flags byte.
    static constexpr std::uint8_t kCovering = 0x01;
    static constexpr std::uint8_t kBoundingBox = 0x02;
    static constexpr std::uint8_t kFootPoint = 0x04;
    // Alarm windows of the scene-graph drawing, 90 kHz ticks.
    static constexpr std::uint64_t kFieldAlarmTicks = 1890000;  // 21 s
    static constexpr std::uint64_t kLineAlarmTicks = 270000;    // 3 s

    GO_DetectorBase(std::uint32_t lineColor, bool closed);
    GO_DetectorBase(const GO_DetectorBase& other);

    // Takes the editor and its canvas and sizes the object to it; null
    // while attached tells the editor and forgets it.
    void attach(GraphicEditorI* editor);
    // Zoom 0 clears the reference; another position is kept only when there
    // is none yet.
    void setPtzReference(const ptzPosition& position);
    // Zoom 0 clears the reference; another position replaces it.
    void replacePtzReference(const ptzPosition& position);
    [[nodiscard]] bool setPointsXY(const std::int32_t* xs, const std::int32_t* ys, int count);

    std::uint8_t flags = 0;
    std::uint8_t alarm = 0;
    std::int32_t alarmCountdown = 0;
    std::uint64_t frameTime = 0;
    std::uint64_t alarmStart = 0;
    std::uint64_t alarmEnd = 0;
    std::int32_t debounceTime = 0;
    std::uint32_t taskMask = 0;

protected:
    // The common values of the detector constructors and initialisers.
    void resetAlarm();
    // The PTZ reference as the script writes it (pan as 360 - pan).
    ScriptPtz scriptPtz() const;
    // Draws the normal and the alarm look as two groups under time
    // switches (fields: normal, alarm, normal; lines: normal always, alarm
    // on top in its window). look(true) draws the alarm look.
    template <typename Look>
    void drawAlarmWindows(SG::Builder4& b, std::uint64_t length, bool lineStyle, Look look);
};

// Style colours by their style-file names.
std::uint32_t styleColourOf(const char* kind, const char* group);
std::uint32_t penColour(const char* group);

template <typename Look>
void GO_DetectorBase::drawAlarmWindows(SG::Builder4& b, std::uint64_t length, bool lineStyle, Look look) {
    alarmStart = frameTime;
    alarmEnd = frameTime + length;
    SG::Node* groups[2] = {nullptr, nullptr};
    for (int alarmLook = 0; alarmLook < 2; ++alarmLook) {
        b.beginGroup();
        look(alarmLook == 1);
        b.endGroup(&groups[alarmLook]);
    }
    SG::Node* normal = groups[0];
    SG::Node* alarmed = groups[1];
    auto window = [&](std::uint64_t from, std::uint64_t to, SG::Node* node) {
        if (node == nullptr) return;
        SG::Node* w = nullptr;
        b.timeWindow(&w, from, to, node);
        addNodeAndRelease(b, w);
    };
    if (lineStyle) {
        if (normal != nullptr) b.add(normal);
        window(alarmStart, alarmEnd, alarmed);
    } else {
        window(0, alarmStart, normal);
        window(alarmStart, alarmEnd, alarmed);
        window(alarmEnd, ~std::uint64_t{0}, normal);
    }
    releaseNode(normal);
    releaseNode(alarmed);
}
