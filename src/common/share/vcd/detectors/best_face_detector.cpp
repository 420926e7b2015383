/*
 * Picks one view per face while the face is being updated and reports it when the face is removed.
 * updateFace filters each view through accepts and writes it to the face's state slice unless a
 * taller one is already there; faceRemoved turns the slice into an event and clears it. A stored
 * height of 0 marks an empty slice. rescale has to follow a change of frame size, because the area
 * limits are compared in pixels.
 */
#include "common/share/vcd/detectors/best_face_detector.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "common/foundation/bit_reader.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/scene/object_state.h"
#include "common/share/vcd/scene/world_state_ifc.h"

bool C_VCDBestFaceDetector::decodeSettings(const std::uint8_t* payload, std::uint32_t length) {
    if (payload == nullptr) return false;
    BitReader reader(payload, length);
    BestFaceDetector settings{};
    if (!decodeKIVConfigBestFaceDetectorSettings(reader, settings)) return false;
    id_ = settings.values[0];
    areaId_ = settings.values[1];
    minimumWidth_ = settings.values[2];
    minimumHeight_ = settings.values[3];
    minimumArea_ = settings.values[4];
    maximumArea_ = settings.values[5];
    rescaleFaceArea(defaultWidth, defaultHeight, minimumArea_, maximumArea_, minimumAreaPixels_, maximumAreaPixels_);
    return true;
}

void C_VCDBestFaceDetector::rescale(std::uint16_t width, std::uint16_t height, const ptzPosition&, PTZ_TransformIfc*,
                                    bool) {
    rescaleFaceArea(width, height, minimumArea_, maximumArea_, minimumAreaPixels_, maximumAreaPixels_);
}

C_VCDBestFaceDetector::State C_VCDBestFaceDetector::loadState(const std::uint8_t* state) {
    State s;
    // The slice is raw bytes, so it is copied into a State rather than cast, which avoids
    // alignment and aliasing trouble.
    std::memcpy(&s, state, sizeof s);
    return s;
}

bool C_VCDBestFaceDetector::accepts(const C_VCDObjectState& face) const {
    const std::int64_t width = std::int64_t{face.right} - face.left;
    const std::int64_t height = std::int64_t{face.bottom} - face.top;
    // Being strict, this also drops empty or inverted boxes when the minimums are 0. An accepted
    // height is therefore at least 1 and can't be mistaken for an empty slice.
    if (width <= minimumWidth_ || height <= minimumHeight_) return false;
    if (areaId_ != 0 && (world_ == nullptr || !world_->objectInArea(areaId_, &face))) return false;
    // A maximum of 0 switches off the minimum area as well. Both limits are exclusive.
    if (maximumArea_ != 0) {
        const std::int64_t area = width * height;
        if (area <= minimumAreaPixels_ || area >= maximumAreaPixels_) return false;
    }
    return true;
}

void C_VCDBestFaceDetector::updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink*) {
    if (world_ == nullptr || world_->findFace(face.id) == nullptr) return;
    if (!accepts(face)) return;
    State s = loadState(state);
    const std::int64_t height = std::int64_t{face.bottom} - face.top;
    // Equal heights replace the stored view, so the latest of the tallest wins: after 40, a 39 is
    // ignored and another 40 is stored.
    if (height < s.height) return;
    s.time = face.lastPointTime();
    s.faceId = face.id;
    s.box[0] = face.left;
    s.box[1] = face.top;
    s.box[2] = face.right;
    s.box[3] = face.bottom;
    s.width = static_cast<std::uint16_t>(std::min<std::int64_t>(std::int64_t{face.right} - face.left, 0xFFFF));
    s.height = static_cast<std::uint16_t>(std::min<std::int64_t>(height, 0xFFFF));
    std::memcpy(state, &s, sizeof s);
}

void C_VCDBestFaceDetector::resetObjectState(std::uint8_t* state) { std::memset(state, 0, stateSize); }

void C_VCDBestFaceDetector::faceRemoved(std::uint8_t* state) {
    const State s = loadState(state);
    if (s.height == 0) return;
    // Cleared before the sink is checked, so the slice ends up empty even when no event can be
    // sent.
    resetObjectState(state);
    if (sink_ == nullptr) return;
    C_EventKIV event;
    // The detector id is added to the event type: id 7 sends 0xB0007.
    event.type = EVENT_BEST_FACE + id_;
    event.time = s.time;
    event.startTime = s.time;
    event.objectId = 0;
    event.value = s.faceId;
    std::copy(std::begin(s.box), std::end(s.box), event.box);
    sink_->processEvent(&event);
}

