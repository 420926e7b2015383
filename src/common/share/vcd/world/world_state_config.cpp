// The world state's configuration: the frame geometry, the detectors and
// the counters of a configuration container; the counters, event states and
// debounced states that rules set and read.
#include <algorithm>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/smart_string.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/detectors/area_detector.h"
#include "common/share/vcd/detectors/best_face_detector.h"
#include "common/share/vcd/detectors/colour_detector.h"
#include "common/share/vcd/detectors/crowd_detector.h"
#include "common/share/vcd/detectors/flow_detector.h"
#include "common/share/vcd/detectors/group_detector.h"
#include "common/share/vcd/detectors/line_detector.h"
#include "common/share/vcd/detectors/loitering_detector.h"
#include "common/share/vcd/detectors/motion_detector.h"
#include "common/share/vcd/detectors/route_detector.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/scene/hsv_colour.h"
#include "common/share/vcd/world/world_state.h"

namespace {

constexpr std::uint32_t kPlainVersion = 123;
// Fixed point with 24 fractional bits: a raw 0x800000 is 0.5.
constexpr double kFocalUnit = 0x1p-24;
// Fixed point with 16 fractional bits: a raw 0x18000 is 1.5.
constexpr double kHeightUnit = 0x1p-16;
// Binary angles: 2^32 is a full turn.
constexpr double kDegreesPerAngleUnit = 360.0 / 4294967296.0;

void log(const char* text) {
    // The text goes through "%s", so a percent sign in it is printed and not taken for a
    // conversion.
    if (traceLogEnabled()) traceLogPrintf("%s", text);
}

// The payload of the decoder's current tag.
const std::uint8_t* payloadOf(const C_KIVConfigDecoder& d) { return d.getTagStart() + d.getTagHeaderSize(); }

// What a detector's tag says when it fails: null texts say nothing (and a
// null idWarning means the kind has no id limit).
struct DetectorTexts {
    const char* decodeFailed;
    // A format string that receives the id and then the limit, both as int, so it must hold two %d
    // in that order.
    const char* idWarning;
    // Passed to log without a null check, so unlike the other two texts it must be set.
    const char* addFailed;
};

// The detector read from the current tag and queued through `add`, which
// refuses ids outside the kind's table.
template <typename D, typename Add>
[[nodiscard]] bool addFromTag(const C_KIVConfigDecoder& d, D& detector, std::uint32_t limit,
                              const DetectorTexts& texts, Add add) {
    // Decoding comes first because the id is read from the decoded detector. On failure nothing
    // has been handed to `add`.
    if (!detector.decodeSettings(payloadOf(d), d.getTagPayloadLength())) {
        if (texts.decodeFailed != nullptr) log(texts.decodeFailed);
        return false;
    }
    const std::uint32_t id = detector.detectorId();
    // The range check here only words a warning. Whether the detector is refused depends on `add`
    // returning null, so a limit passed as 0 together with a null idWarning has no effect.
    if (texts.idWarning != nullptr && (id == 0 || id > limit) && traceLogEnabled()) {
        traceLogPrintf(texts.idWarning, static_cast<int>(id), static_cast<int>(limit));
    }
    if (add(detector) == nullptr) {
        log(texts.addFailed);
        return false;
    }
    return true;
}

}  // namespace

// Walks the container twice: once to find the resolution, once to hand the tags to configureTag in
// container order. The first tag that fails ends the walk with false; what the tags before it
// configured stays in place and the listener is not told.
bool C_VCDWorldState::decodeSettings(const std::uint8_t* data, std::uint32_t length) {
    if (configDecoder_ == nullptr) {
        log("missing instance of worldState::configDecoder\n");
        return false;
    }
    C_KivTypes::reset();
    hasDetectors_ = 0;
    C_KIVConfigDecoder& d = *configDecoder_;
    // A null pointer forces the length to 0, so the reader has no bytes to fetch from it.
    BitReader container(data, data != nullptr ? length : 0);
    const bool any = d.open(container);
    // Having no tag to visit is an error only when the version is missing. Otherwise both loops
    // are skipped, the listener is notified and the call succeeds.
    if (!any && d.getWalkEnd() == KIVConfigWalkEnd::NoVersion) {
        log("error in configuration: no version\n");
        return false;
    }
    // A version other than the plain one doubles as the profile id. The plain version leaves the
    // profile id from an earlier configuration untouched.
    if (d.getVersion() != kPlainVersion) configProfileId_ = d.getVersion();

    // The resolution first: the other tags are read against it. A container
    // without it (a compiler's one-tag configuration) keeps the one set.
    for (bool more = any; more; more = d.nextTag()) {
        if (d.getTagId() != 75) continue;
        KIVConfig_FrameResolutionTag resolution{};
        if (!d.decodeFrameResolution(resolution)) {
            log("error in tag: KIVConfig_FrameResolutionTag\n");
            return false;
        }
        setResolution(resolution.width, resolution.height);
        if (traceLogEnabled()) traceLogPrintf("Configure resolution: %u x %u\n", resolution.width, resolution.height);
        break;
    }

    // The first walk may have stopped in the middle of the container, so it is opened again to
    // start over from the first tag.
    for (bool more = any && d.open(container); more; more = d.nextTag()) {
        if (!configureTag(d.getTagId())) {
            // hasDetectors_ was cleared at the start, so the failing path must derive it again
            // too; otherwise detectors that are still queued would no longer count.
            if (primitives_.count() != 0) hasDetectors_ = 1;
            return false;
        }
    }
    // One-tag configurations add to what is configured: the detectors
    // queued before still count.
    if (primitives_.count() != 0) hasDetectors_ = 1;
    notifyListener(C_VCDWorldStateListener::NEW_CONFIGURATION);
    return true;
}

// Handles the decoder's current tag; `id` must be that tag's id, since the payload is taken from
// the decoder. False stops the whole configuration, true lets the walk go on, also for tags that
// are ignored.
bool C_VCDWorldState::configureTag(std::uint16_t id) {
    C_KIVConfigDecoder& d = *configDecoder_;
    switch (id) {
    case 0:
    case 36: {
        SettingsObjectBasedKIV scene{};
        if (!d.decodeSettingsObjectBasedKIV(scene)) {
            log("error in tag: SettingsObjectBasedKIV\n");
            return false;
        }
        setResolution(scene.width, scene.height);
        // The raw scale is a fraction of the frame width: width 320 with scale 0x800000 gives 320
        // / 0.5 = 640. A scale of 0 would divide by zero, so it keeps the focal length already
        // set.
        if (scene.focalScaleX != 0) calibration_.focalX = static_cast<float>(scene.width / (scene.focalScaleX * kFocalUnit));
        if (scene.focalScaleY != 0) {
            calibration_.focalY = static_cast<float>(scene.height / (scene.focalScaleY * kFocalUnit));
        }
        // Runs after the focal lengths are stored. Example for the units: an elevation of 0x30000
        // becomes 3.0 and an angle of 0x40000000 becomes 90 degrees.
        calibration_.setupPerspective(static_cast<float>(scene.elevation * kHeightUnit),
                                      static_cast<float>(scene.angleA * kDegreesPerAngleUnit),
                                      static_cast<float>(scene.angleB * kDegreesPerAngleUnit));
        return true;
    }
    case 8: {
        // The settings live on the tracked heap only for this case. Width and height are all that
        // is taken from them, and they are destroyed before either result is returned.
        auto* vmd = createTracked<SettingsBlockBasedVMD>("src/common/share/vcd/world_state_config.cpp", __LINE__);
        if (vmd == nullptr) return false;
        const bool ok = d.decodeSettingsBlockBasedVMD(*vmd);
        if (ok) setResolution(vmd->width, vmd->height);
        destroyTracked("src/common/share/vcd/world_state_config.cpp", __LINE__, vmd);
        if (!ok) log("error in tag: SettingsBlockBasedVMD\n");
        return ok;
    }
    case 26: {
        auto* crowd = createTracked<SettingsCrowdAnalysis>("src/common/share/vcd/world_state_config.cpp", __LINE__);
        if (crowd == nullptr) return false;
        const bool ok = d.decodeSettingsCrowdAnalysis(*crowd);
        if (ok) setResolution(crowd->width, crowd->height);
        destroyTracked("src/common/share/vcd/world_state_config.cpp", __LINE__, crowd);
        if (!ok) log("error in tag: SettingsCrowdAnalysis\n");
        return ok;
    }
    case 17:
        hasDetectors_ = 1;
        return true;
    case 43:
    case 75:  // read before the walk
        return true;
    case 23:
        // A missing conversion object counts as a failure just like a payload that does not
        // decode, and both give the same text.
        if (colourConversion_ == nullptr || !colourConversion_->decodeSettings(payloadOf(d), d.getTagPayloadLength())) {
            log("configuration of HSVHistogramSettings failed\n");
            return false;
        }
        return true;
    case 34: {
        CrowdDensityEstimatorSettings areas{};
        if (!d.decodeCrowdDensityEstimatorSettings(areas)) {
            log("error in decodeKIVConfigCrowdDensityEstimatorSettings\n");
            return false;
        }
        // Assigned only after a complete decode, so a bad tag leaves the previous areas as they
        // were.
        crowdAreas_ = areas;
        return true;
    }
    case 38: {
        KIVConfig_CounterSettingsTag settings{};
        BitReader r = d.getTagReader();
        if (!decodeKIVConfigCounterSettings(r, settings)) {
            log("error in tag: KIVConfig_CounterSettingsTag\n");
            return false;
        }
        // Only a warning; configureCounter tests the same range again and is what refuses the id.
        if ((settings.id == 0 || settings.id > C_VCDCounterBlock::maxCounters) && traceLogEnabled()) {
            traceLogPrintf("warning: counter id %d exceeds limit\n", settings.id);
        }
        if (!configureCounter(settings)) {
            log("adding of Counter failed\n");
            return false;
        }
        return true;
    }
    case 2:
    case 10:
    case 20:
    case 21:
    case 29:
    case 33:
    case 44:
    case 55:
    case 56:
        // The raw tag is stored before the detector is built, so it is kept, if it fits, even when
        // configureDetector then fails. An id added to this list also needs a case in
        // configureDetector, whose default returns true without creating a detector.
        storeTag();
        hasDetectors_ = 1;
        return configureDetector(id);
    case 22: {
        C_VCDHSVDetector colour;
        storeTag();
        hasDetectors_ = 1;
        // A colour that does not decode is passed over and the walk continues, whereas one that
        // addColour refuses ends the configuration.
        if (!colour.decodeSettings(payloadOf(d), d.getTagPayloadLength())) return true;  // skipped
        const std::uint32_t colourId = colour.id();
        if ((colourId == 0 || colourId > maxColours) && traceLogEnabled()) {
            traceLogPrintf("warning: color id %d exceeds limit %d\n", static_cast<int>(colourId),
                           static_cast<int>(maxColours));
        }
        if (addColour(colour) == nullptr) {
            log("adding of geometric primitive color failed\n");
            return false;
        }
        return true;
    }
    default:
        // Unknown ids do not fail the configuration; they are logged in hexadecimal and the walk
        // moves on.
        if (traceLogEnabled()) traceLogPrintf("warning: world state - unknown configuration tag %x\n", id);
        return true;
    }
}

// Each case builds an empty detector on the stack with the world state's parts it works on, then
// leaves decoding, the id warning and queuing to addFromTag. The local detector is gone once the
// case returns.
bool C_VCDWorldState::configureDetector(std::uint16_t id) {
    const C_KIVConfigDecoder& d = *configDecoder_;
    switch (id) {
    case 2: {
        C_VCDRegionDetector area;
        return addFromTag(d, area, maxAreas,
                          {"error in tag: ImageArea\n", "warning: area id %d exceeds limit %d\n",
                           "adding of geometric primitive area failed\n"},
                          [this](const C_VCDRegionDetector& a) { return addArea(a); });
    }
    case 10: {
        C_VCDLoiteringDetector loitering(&calibration_);
        return addFromTag(d, loitering, maxLoitering,
                          {"error in tag: LoiterintSettings\n", "warning: loitering id %d exceeds limit %d\n",
                           "adding of geometric primitive loitering failed\n"},
                          [this](const C_VCDLoiteringDetector& l) { return addLoitering(l); });
    }
    case 20: {
        C_VCDLineCrossing line;
        return addFromTag(d, line, 0,
                          {"error in tag: LineSettings\n", nullptr, "adding of geometric primitive line failed\n"},
                          [this](const C_VCDLineCrossing& l) { return addLine(l); });
    }
    case 21: {
        C_VCDTrackDetector track;
        return addFromTag(d, track, 0,
                          {"error in tag: TrackSettings\n", nullptr, "adding of geometric primitive track failed\n"},
                          [this](const C_VCDTrackDetector& t) { return addTrack(t); });
    }
    case 29: {
        C_VCDFlowDetector flow(this, &crowdMap_);
        return addFromTag(d, flow, maxFlows,
                          {"error in tag: FlowDetector\n", "warning: flow detector id %d exceeds limit %d\n",
                           "adding of geometric primitive flow detector failed\n"},
                          [this](const C_VCDFlowDetector& f) { return addFlow(f); });
    }
    case 33: {
        C_VCDCrowdDensityEstimator crowd(this, &crowdRecord_);
        return addFromTag(d, crowd, maxCrowds,
                          {"error in tag: CrowdDensityEstimator\n",
                           "warning: crown density estimator id %d exceeds limit %d\n",
                           "adding of geometric primitive CrowdDensityEstimator failed\n"},
                          [this](const C_VCDCrowdDensityEstimator& c) { return addCrowd(c); });
    }
    case 55: {
        // A motion detector that does not decode fails without a text.
        C_VCDMotionDetector motion(this, &motionMap_);
        return addFromTag(d, motion, maxMotions,
                          {nullptr, "warning: motion detector id %d exceeds limit %d\n",
                           "adding of geometric primitive motion detector failed\n"},
                          [this](const C_VCDMotionDetector& m) { return addMotion(m); });
    }
    case 44: {
        C_VCDGroupDetector group(this);
        return addFromTag(d, group, maxGroups,
                          {"error in tag: GroupSettings\n", "warning: group id %d exceeds limit %d\n",
                           "adding of group detector failed\n"},
                          [this](const C_VCDGroupDetector& g) { return addGroup(g); });
    }
    case 56: {
        // The same object is passed twice: as the world state and as its C_EventForwarder base.
        C_VCDBestFaceDetector bestFace(this, static_cast<C_EventForwarder*>(this));
        return addFromTag(d, bestFace, maxBestFaces,
                          {"error in tag: BestFaceDetector\n", "warning: best face detector id %d exceeds limit %d\n",
                           "adding of geometric primitive best face detector failed\n"},
                          [this](const C_VCDBestFaceDetector& b) { return addBestFace(b); });
    }
    default:
        return true;
    }
}

// The tag as it stands (header and payload) behind the ones stored before;
// a tag that does not fit any more is not kept.
void C_VCDWorldState::storeTag() {
    const C_KIVConfigDecoder& d = *configDecoder_;
    const std::uint32_t size = d.getTagHeaderSize() + d.getTagPayloadLength();
    // Compares with the room left. With 100 bytes of capacity and 90 used, a tag of 12 bytes is
    // dropped, yet a later one of 8 is still stored. The caller gets no sign of a dropped tag.
    if (size > storedTagWriter_.capacity() - storedTagWriter_.byteLength()) return;
    (void)storedTagWriter_.putBytes(d.getTagStart(), size);
}

// Counters.

bool C_VCDWorldState::configureCounter(const KIVConfig_CounterSettingsTag& s) {
    // Ids count from 1. Id n uses bit n - 1 of usedIds and slot n - 1 of the table, so 0 has to be
    // refused before the shift below.
    if (s.id == 0 || s.id > C_VCDCounterBlock::maxCounters) {
        if (traceLogEnabled()) traceLogPrintf("ERROR invalid id %d\n", s.id);
        log("ERROR configureCounter\n");
        return false;
    }
    const std::uint32_t bit = 1u << (s.id - 1);
    // A second counter with the same id would overwrite the first and put its slot on
    // configuredList twice, so that one event would count twice.
    if ((counters_.usedIds & bit) != 0) {
        if (traceLogEnabled()) traceLogPrintf("ERROR id %d used before\n", s.id);
        log("ERROR configureCounter\n");
        return false;
    }
    C_VCDCounterRecord c{};
    c.id = s.id;
    // One word carries two 16-bit values: 0x00070003 gives eventId 3 and second 7.
    c.eventId = static_cast<std::uint16_t>(s.values[0]);
    c.second = static_cast<std::uint16_t>(s.values[0] >> 16);
    c.start = s.values[1];
    c.limit = s.values[2];
    // The number of counts one wrap stands for: start 2 and limit 10 give 8. The test keeps the
    // unsigned subtraction from going below zero when start is not under the limit.
    c.range = c.start < c.limit ? c.limit - c.start : 0;
    c.current = c.start;
    c.notify = s.values[3] != 0 ? 1 : 0;
    c.mode = s.values[4];
    // The name: UTF-8, at most 31 units and the terminator, kept as UTF-16
    // in network order.
    char text[sizeof s.block + 1] = {};
    // The buffer is one byte longer than the block and zeroed, so the text is terminated even when
    // the name fills the whole block.
    std::memcpy(text, s.block, sizeof s.block);
    char16_t units[32] = {};
    utf8ToUtf16(text, units, 32);
    for (std::uint32_t i = 0; i < 32; ++i) {
        // Stored in the byte order of the message, which lets readCounterValues copy the name as
        // it is.
        bigEndian::store16(reinterpret_cast<std::uint8_t*>(c.name) + 2 * i, static_cast<std::uint16_t>(units[i]));
    }
    const std::uint8_t index = static_cast<std::uint8_t>(s.id - 1);
    // Only notifying counters get a callback and a place on notifyList, and that list is what
    // readCounterValues reports. The others are still counted and can be read by id.
    if (c.notify != 0) {
        c.callbackTarget = this;
        c.callback = &C_VCDWorldState::counterChanged;
        counters_.notifyList[counters_.notifyCount++] = index;
    }
    counters_.counters[index] = c;
    counters_.usedIds |= bit;
    counters_.configuredList[counters_.configuredCount++] = index;
    counters_.configured = 1;
    return true;
}

// A static function that fits the plain callback pointer: the target set in configureCounter is
// turned back into the world state. The counter id is not needed, as the message covers all
// notifying counters.
void C_VCDWorldState::counterChanged(void* target, std::uint32_t) {
    static_cast<C_VCDWorldState*>(target)->notifyCounterChange();
}

// A notifying counter changed: a message is due, stamped from now on.
void C_VCDWorldState::notifyCounterChange() {
    counters_.referenceTime = counters_.streamTime;
    counters_.messageReady = 1;
    counters_.jump = 1;
}

void C_VCDWorldState::callCounterCallback(const C_VCDCounterRecord& c) {
    // Set for every changed counter, while a message becomes due only through the callback of a
    // notifying one.
    countersChanged_ = 1;
    if (c.callback != nullptr) c.callback(c.callbackTarget, c.id);
}

const C_VCDCounterRecord* C_VCDWorldState::counter(std::uint32_t id) const {
    // The range test comes first so that the shift is evaluated only for a valid id. Null means
    // out of range or not configured.
    if (id == 0 || id > C_VCDCounterBlock::maxCounters || (counters_.usedIds & (1u << (id - 1))) == 0) return nullptr;
    return &counters_.counters[id - 1];
}

void C_VCDWorldState::countEvent(std::uint32_t eventId) {
    // Records hold 16-bit event ids, so only the low half is compared: 0x10003 counts as event 3.
    const auto counted = static_cast<std::uint16_t>(eventId);
    // The loop does not stop at a match, since several counters may count the same event.
    for (std::uint32_t k = 0; k < counters_.configuredCount; ++k) {
        C_VCDCounterRecord& c = counters_.counters[counters_.configuredList[k]];
        if (c.eventId != counted) continue;
        // Mode 1 starts over at the limit. With start 0 and limit 3 the values run 1, 2, and the
        // third event sets current back to 0 with wraps 1, which counterValue reports as 3.
        if (c.mode == 1) {
            ++c.current;
            if (c.current >= c.limit) {
                c.current = c.start;
                ++c.wraps;
            }
        } else {
            // In the other modes the counter stops at its limit, and further events cause no
            // callback.
            if (c.current >= c.limit) continue;
            ++c.current;
        }
        callCounterCallback(c);
    }
}

std::uint32_t C_VCDWorldState::counterValue(std::uint32_t i) const {
    const C_VCDCounterRecord* c = counter(i);
    if (c == nullptr) return 0;
    // The total over all rounds: with range 8, two wraps and current 5 it is 5 + 16 = 21. An id
    // that is not configured gives 0, which a caller cannot tell from a counter standing at 0.
    return c->current + (c->wraps == 0 ? 0 : c->wraps == 1 ? c->range : c->wraps * c->range);
}

bool C_VCDWorldState::setCounterValue(std::uint32_t i, std::uint32_t value) {
    if (i == 0 || i > C_VCDCounterBlock::maxCounters) {
        if (traceLogEnabled()) traceLogPrintf("ERROR invalid id %d\n", static_cast<int>(i));
        return false;
    }
    C_VCDCounterRecord& c = counters_.counters[i - 1];
    // A counter whose start lies above its limit has no range to clamp to.
    if (c.start <= c.limit) value = std::clamp(value, c.start, c.limit);
    // Setting the value it already has succeeds without a callback, so no message becomes due.
    if (value == c.current) return true;
    // As in countEvent, reaching the limit in mode 1 is kept as one more wrap with current back at
    // start.
    if (c.mode == 1 && value == c.limit) {
        ++c.wraps;
        c.current = c.start;
    } else {
        c.current = value;
    }
    callCounterCallback(c);
    return true;
}

void C_VCDWorldState::restartCounters() {
    // The records are written directly instead of through callCounterCallback. The flags below are
    // set once for all counters, and a message becomes due even when none of them notifies.
    for (std::uint32_t k = 0; k < counters_.configuredCount; ++k) {
        C_VCDCounterRecord& c = counters_.counters[counters_.configuredList[k]];
        c.current = c.start;
        c.wraps = 0;
    }
    counters_.messageReady = 1;
    counters_.jump = 1;
    counters_.started = 1;
    countersChanged_ = 1;
}

// `size` is the buffer's capacity on entry and the bytes written on success. The capacity must be
// at least counterValuesSize even if few counters are reported; a refused call changes neither
// argument.
bool C_VCDWorldState::readCounterValues(std::uint8_t* buffer, std::uint32_t& size) {
    if (buffer == nullptr || size < counterValuesSize) {
        if (traceLogEnabled()) {
            traceLogPrintf("C_VCDWorldState::readCounterValues failed because of size %d\n", static_cast<int>(size));
        }
        return false;
    }
    // A record is 1 byte of index, 64 bytes of name and 4 bytes of value, 69 in all. With the
    // leading count byte, two counters take 1 + 2 * 69 = 139 bytes.
    constexpr std::uint32_t record = 1 + sizeof(C_VCDCounterRecord::name) + 4;
    std::uint32_t used = 1;
    std::uint8_t count = 0;
    // Stops before a record that would not fit completely; the counters behind it are left out and
    // not counted.
    for (std::uint32_t k = 0; k < counters_.notifyCount && used + record <= counterValuesSize; ++k) {
        const std::uint8_t index = counters_.notifyList[k];
        const C_VCDCounterRecord& c = counters_.counters[index];
        std::uint8_t* p = buffer + used;
        // The slot counted from 0, not the id: counter 5 is sent as 4.
        p[0] = index;
        std::memcpy(p + 1, c.name, sizeof c.name);
        const std::uint32_t v = counterValue(c.id);
        bigEndian::store32(p + 65, v);
        used += record;
        ++count;
    }
    // The first byte was left free for the count, which is known only after the loop.
    buffer[0] = count;
    size = used;
    return true;
}

// Event states and debounced states.

void C_VCDWorldState::setEventState(C_VCDObjectState* object, std::uint32_t eventId, bool on) {
    if (object == nullptr) return;
    if (eventId < 1 || eventId > 16) {
        if (traceLogEnabled()) traceLogPrintf("warning: setEventState with invalid eventId %d\n", static_cast<int>(eventId));
        return;
    }
    // Event ids count from 1, so event 3 is bit 0x0004, and the 16 allowed ids just fill the
    // 16-bit mask.
    const auto bit = static_cast<std::uint16_t>(1u << (eventId - 1));
    object->eventStateMask = static_cast<std::uint16_t>(on ? object->eventStateMask | bit : object->eventStateMask & ~bit);
    // The history only gains bits here: switching a state off clears it in the mask, but the
    // history still shows that it was on.
    object->eventStateHistory = static_cast<std::uint16_t>(object->eventStateHistory | object->eventStateMask);
}

void C_VCDWorldState::setObjectEventStateMask(C_VCDObjectState* object, std::uint16_t mask) {
    if (object == nullptr) return;
    // Replaces all 16 states at once, where setEventState changes a single one.
    object->eventStateMask = mask;
    object->eventStateHistory = static_cast<std::uint16_t>(object->eventStateHistory | mask);
}

void C_VCDWorldState::toggleObjectDebouncedState(C_VCDObjectState& object, std::uint32_t i) {
    // Flips the bit, so calling twice restores the state but sends two events. `i` counts from 1
    // and is not checked here; the shift needs it to be 1 to 32.
    object.alarmWord ^= 1u << (i - 1);
    object.alarmHistory |= object.alarmWord;
    sendObjectEvent(EVENT_OBJECT_STATE + i, object, object.relatedId);
}

// debouncedRequest_ holds what was last asked for, debouncedStates_ what has been given out. There
// is no timer: the output can change only during a call, so the caller must keep repeating its
// request until the delay has passed.
void C_VCDWorldState::setDebouncedState(std::uint32_t i, bool on, std::uint32_t onDelay, std::uint32_t offDelay) {
    if (i < 1 || i > 16) return;
    const std::uint32_t bit = 1u << (i - 1);
    if (on != ((debouncedRequest_ & bit) != 0)) {
        debouncedRequest_ ^= bit;
        // The time is taken only when the request flips. Repeating it does not restart the delay,
        // but a short change to the opposite and back does.
        requestTimes_[i - 1] = currentTime_;
    }
    const bool output = (debouncedStates_ & bit) != 0;
    if (on == output) return;
    // With an onDelay of 500 and a request first made at 1000, a call at 1400 has waited 400 and
    // returns; a call at 1500 switches the state. The unsigned difference stays right when the
    // clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
    const std::uint32_t waited = currentTime_ - requestTimes_[i - 1];
    if (waited < (on ? onDelay : offDelay)) return;
    debouncedStates_ ^= bit;
    // Sent once per change of the output, in both directions; the event number carries `i` but not
    // whether the state went on or off.
    sendKivEvent(currentTime_, EVENT_DEBOUNCED_STATE + i, 0, 0, wholeFrame, 0, 0);
}
