/*
 * Runs a search over recorded metadata packets and hands its hits to the caller's callback. A
 * request becomes either a rule script, a ready configuration or a text query, and configure
 * answers with a bit mask of the stream layers the caller must deliver, 0 on failure. Object and
 * motion layers pass through an unpacker into a rule-engine wrapper; alarm and text layers go to
 * their own collectors. The expected order is Create, configure, beginSearch, processPacket per
 * packet and endSearch. A script cannot judge data until a recorded configuration packet has
 * supplied the settings it is combined with, and configured_ marks that point.
 */
#include "common/share/rule_engine/forensic/forensic_search.h"

#include <algorithm>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_reader.h"
#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/rule_engine/forensic/forensic_wrapper.h"
#include "common/share/rule_engine/compiler/parser_action_re.h"
#include "common/share/rule_engine/engine/rule_engine.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_tag_ids.h"
#include "common/share/vcd/metadata/rtp_header.h"
#include "common/share/vcd/stored/unpacker.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "common/share/vcd/world/world_state.h"

namespace {

constexpr const char* kSource = "common/share/rule_engine/forensic_search.cpp";
constexpr int kDetailLevel = 163;
// Tags of a recorded configuration that a built one keeps.
constexpr std::uint16_t kKeptTags[] = {
    KIVConfigTagId::SettingsObjectBasedKIVFirstForm, KIVConfigTagId::SettingsBlockBasedVMD,
    KIVConfigTagId::HSVHistogramSettings,            KIVConfigTagId::SettingsCrowdAnalysis,
    KIVConfigTagId::CrowdDensityEstimatorSettings,   KIVConfigTagId::SettingsObjectBasedKIV,
    KIVConfigTagId::FrameResolution};
constexpr std::uint32_t kStatisticsChunk = 511;
constexpr std::uint32_t kStatisticsSize = 4096;

// Raised in the constructor and lowered in the destructor, so an object whose Create failed still
// counts until it is destroyed.
std::uint32_t g_modules = 0;

void trace(const char* text) {
    if (traceLogEnabled()) traceLogPuts(text);
}

void traceDetail(const char* text) {
    if (traceLogEnabled(kDetailLevel)) traceLogPuts(text);
}

const char* truth(bool value) { return value ? "true" : "false"; }

bool isKeptTag(std::uint16_t id) { return std::find(std::begin(kKeptTags), std::end(kKeptTags), id) != std::end(kKeptTags); }

// A copy of every tag of config for which keep(id) holds, behind the
// version word already begun in encoder; false when one does not fit.
template <typename Keep>
bool copyTags(C_KIVConfigEncoder& encoder, const std::uint8_t* config, std::uint32_t length, Keep keep) {
    C_KIVConfigDecoder decoder;
    // A configuration too short for its version word, or one the decoder cannot open, copies
    // nothing and still counts as success; the caller then goes on with just the tags it adds
    // itself.
    if (length < 4 || !decoder.open(BitReader(config, length))) return true;
    do {
        // The tag is taken over raw, header and payload together, so settings need not be
        // understood here to survive the copy.
        if (keep(decoder.getTagId()) &&
            !encoder.appendRaw(decoder.getTagStart(), decoder.getTagHeaderSize() + decoder.getTagPayloadLength())) {
            return false;
        }
    } while (decoder.nextTag());
    return true;
}

}  // namespace

// Used when a request below MODE_TEXT brings no data. It yields states 1 and 2 for flow and motion
// and object state 3, whose condition true holds for any object. The array ends in a NUL, so its
// text length is sizeof minus 1.
const char C_ForensicSearch::defaultScript[] =
    "FlowDetector   #1 := { };\n"
    "MotionDetector #2 := { };\n"
    "//@Task T:1 V:0 I:1 \"Detect any object\" {\n"
    "//[1.a=3;1.b=1;3.a=i:1;]\n"
    "external SimpleState #1 := DetectedFlow #1;\n"
    "external SimpleState #2 := DetectedMotion #2;\n"
    "external ObjectState #3 := true;\n"
    "//}\n";

// Takes the place of the default script when the recording's version word equals
// motionTamperVersion. Its state has number 4, so its results can be told apart from states 1 to 3
// of the other built-in rules.
const char C_ForensicSearch::motionTamperScript[] =
    "//@Task T:1 V:0 I:1 \"Detect any alarm\" {\n"
    "external SimpleState #4 := DefaultMotion;\n"
    "//}\n";


// The encoder, the layer decoder and the text writer work directly on buffers inside this object.
// The wrappers and collectors come later in Create, because a constructor cannot return a failure.
C_ForensicSearch::C_ForensicSearch(C_ForensicSearchCbIfc* callback)
    : callback_(callback),
      configEncoder_(BitWriter(encoderBuffer_, bufferSize)),
      layerDecoder_(BitWriter(decoderBuffer_, decoderBufferSize)),
      textWriter_(textBuffer_, textBufferSize) {
    ++g_modules;
    fillStatusRecord(status_, STATUS_OK);
}

C_ForensicSearch::~C_ForensicSearch() {
    traceDetail("delete C_ForensicSearch module!\n");
    // The unpackers hold the wrappers as their targets, so they go first; in the other order they
    // would point at deleted wrappers for a while.
    destroyVCDUnzipperWS(objectUnpacker_);
    destroyVCDUnzipperWS(motionUnpacker_);
    delete objectWrapper_;
    delete motionWrapper_;
    destroyTracked(kSource, __LINE__, textEvents_);
    destroyTracked(kSource, __LINE__, alarmTextEvents_);
    --g_modules;
}

std::uint32_t C_ForensicSearch::moduleCount() { return g_modules; }

// Just stores the code and text in status_; the callback hears nothing. Where the caller must be
// told, the code also calls reportStatus on the object wrapper.
void C_ForensicSearch::setStatus(std::uint8_t code, const char* text, std::uint32_t length) {
    fillStatusRecord(status_, code, text, length);
}

bool C_ForensicSearch::Create() {
    // The constructor has already counted this object, so the comparison is with greater-than: the
    // module that brings the count to exactly maxModules is still accepted, the next one is
    // refused.
    if (g_modules > maxModules) {
        trace("Number of forensic search modules exceeded - cannot create another one!\n");
        return false;
    }
    objectWrapper_ = new C_FSRuleEngineWrapper(callback_, 1, 1);
    if (objectWrapper_ == nullptr || !objectWrapper_->create()) {
        setStatus(STATUS_OUT_OF_MEMORY);
        trace("error: create pFSRuleEngineWrapperYRA failed!\n");
        return false;
    }
    motionWrapper_ = new C_FSRuleEngineWrapper(callback_, 0, 0);
    if (motionWrapper_ == nullptr || !motionWrapper_->create()) {
        setStatus(STATUS_OUT_OF_MEMORY);
        trace("error: create pFSRuleEngineWrapperMotion failed!\n");
        return false;
    }
    textEvents_ = createTracked<C_SearchTextEventsFS>(kSource, __LINE__, callback_);
    alarmTextEvents_ = createTracked<C_SearchAlarmTextEventsFS>(kSource, __LINE__, callback_);
    if (textEvents_ == nullptr || alarmTextEvents_ == nullptr) {
        setStatus(STATUS_OUT_OF_MEMORY);
        return false;
    }
    if (!textEvents_->Create() || !alarmTextEvents_->Create()) return false;
    // Set last, so that configure refuses an object whose Create stopped half way and never meets
    // a missing wrapper or collector.
    created_ = 1;
    traceDetail("C_ForensicSearch::Create() successful!\n");
    return true;
}

// The id is kept as well as passed on, because startSearch destroys the unpackers and creates new
// ones that need it again. haveFormatId_ tells "none given yet" from an id of any value, 0
// included.
void C_ForensicSearch::setFormatId(std::uint32_t formatId) {
    formatId_ = formatId;
    haveFormatId_ = true;
    layerDecoder_.setFormatId(formatId);
    if (objectUnpacker_ != nullptr) objectUnpacker_->setFormatId(formatId);
    if (motionUnpacker_ != nullptr) motionUnpacker_->setFormatId(formatId);
}

// The script ends at its first NUL or at scriptLength_, whichever comes first, so a request sent
// with trailing NULs compiles the same as one without. The cap of bufferSize - 1 keeps the result
// inside the text part of the buffer.
std::uint32_t C_ForensicSearch::textLength() const {
    return static_cast<std::uint32_t>(strnlen(script_, std::min<std::uint32_t>(scriptLength_, bufferSize - 1)));
}

// Returns the layers to deliver as bits, 1 << layer, or 0 when the request is refused. A request
// longer than bufferSize is turned away before script_ and mode_ are touched; later refusals find
// script_ already cleared.
std::uint32_t C_ForensicSearch::configure(const std::uint8_t* data, std::uint32_t length, std::uint32_t mode) {
    if (created_ == 0) {
        setStatus(STATUS_NOT_CREATED);
        trace("C_ForensicSearch not yet created\n");
        return 0;
    }
    metadataMatches_ = 0;
    defaultScript_ = 0;
    if (length > bufferSize) {
        setStatus(STATUS_SCRIPT_TOO_LONG);
        if (traceLogEnabled()) traceLogPrintf("ForensicSearch::configure failed size - %d\n", static_cast<int>(length));
        return 0;
    }
    std::memset(script_, 0, sizeof script_);
    scriptLength_ = 0;
    // Modes from MODE_TEXT upwards hand their data straight to a collector and leave script_
    // empty; the smaller ones keep it in script_. The order of the mode constants therefore
    // matters here.
    if (mode >= MODE_TEXT) {
        // A mode the search does not know leaves the one in use alone.
        if (mode != MODE_TEXT && mode != MODE_ALARM_TEXT) {
            if (traceLogEnabled()) traceLogPrintf("Unknown forensic search mode %u\n", mode);
            return 0;
        }
        // Narrowed to a byte after the check against the known modes: cut earlier, a value such as
        // 256 plus a valid mode would pass for that mode.
        mode_ = static_cast<std::uint8_t>(mode);
    } else if (data != nullptr && length > 0) {
        // The last byte stays the text's NUL.
        if (length == bufferSize) {
            setStatus(STATUS_SCRIPT_TOO_LONG);
            if (traceLogEnabled()) traceLogPrintf("ForensicSearch::configure failed size - %d\n", static_cast<int>(length));
            return 0;
        }
        std::memcpy(script_, data, length);
        scriptLength_ = length;
        mode_ = static_cast<std::uint8_t>(mode);
        requestedTypes_.reset();
    } else {
        // The copy includes the NUL while scriptLength_ leaves it out. The mode asked for is
        // ignored here, since there is no data it could describe. defaultScript_ later makes any
        // readable recorded configuration count as a match.
        std::memcpy(script_, defaultScript, sizeof defaultScript);
        scriptLength_ = sizeof defaultScript - 1;
        mode_ = MODE_SCRIPT;
        defaultScript_ = 1;
    }

    switch (mode_) {
    case MODE_CONFIGURATION: {
        trace("Configure ForensicSearch\n");
        char error[C_FSStatusRecord::textSize] = {};
        // The whole buffer is passed, not scriptLength_ bytes; what follows the request is zero
        // from the memset above.
        if (configureWrappers(reinterpret_cast<const std::uint8_t*>(script_), bufferSize, error, sizeof error)) {
            // A request that is itself a configuration needs no settings from the recording, so
            // data layers are accepted from the first packet and readRecordedConfiguration builds
            // nothing.
            configured_ = 1;
            objectWrapper_->reset();
            motionWrapper_->reset();
            // Both wrappers were given the same configuration, so the flags of one are enough to
            // choose the layers.
            requestedTypes_.copyFlags(*objectWrapper_->types());
            return startSearch();
        }
        setStatus(STATUS_CONFIGURATION, error, sizeof error);
        trace("ForensicSearch: Cannot configure ruleengine\n");
        return 0;
    }
    case MODE_SCRIPT:
        return compileScript();
    case MODE_FIELD:
    case MODE_LINE:
        // Replaces the binary request in script_ with the script text made from it, so that field
        // and line requests take the same compile path as a written script.
        if (!printRule(mode_ == MODE_LINE)) {
            trace("Mismatch in configuration\n");
            setStatus(STATUS_INTERNAL);
            return 0;
        }
        return compileScript();
    case MODE_TEXT:
        // Null data counts as length 0, whatever length the caller gave. Text searches need
        // neither rules nor a recorded configuration, so the mask names a single layer.
        textEvents_->setSearchText(reinterpret_cast<const char*>(data), data != nullptr ? length : 0);
        return 1u << textLayer;
    case MODE_ALARM_TEXT:
        alarmTextEvents_->setRequest(data, data != nullptr ? length : 0);
        return 1u << alarmLayer;
    default:
        if (traceLogEnabled()) traceLogPrintf("Unknown forensic search mode %u\n", static_cast<unsigned>(mode_));
        return 0;
    }
}

// Both wrappers always get the same bytes; which of them sees data is settled by the unpackers.
// When the object wrapper refuses, the motion wrapper is not asked, so the error text of the first
// refusal is not overwritten.
bool C_ForensicSearch::configureWrappers(const std::uint8_t* config, std::uint32_t length, char* errorText,
                                         std::uint32_t errorCapacity) {
    return objectWrapper_->configure(config, length, errorText, errorCapacity) &&
           motionWrapper_->configure(config, length, errorText, errorCapacity);
}

// Compiles just to check the script and to learn which kinds of data its rules need. The compiled
// result is thrown away; the script text itself later travels to the wrappers inside the built
// configuration.
std::uint32_t C_ForensicSearch::compileScript() {
    const std::uint32_t length = textLength();
    if (traceLogEnabled(kDetailLevel)) {
        traceLogPuts("Configure with script:\n");
        for (std::uint32_t i = 0; i < length; ++i) traceLogPrintf("%c", script_[i]);
    }
    C_ParserActionRE* compiler = C_ParserActionRE::CreateInstance(compilerErrorSize, nullptr);
    if (compiler == nullptr) {
        trace("Create parser failed\n");
        setStatus(STATUS_OUT_OF_MEMORY);
        return 0;
    }
    traceDetail("Forensic Search: parsing, syntax verification of the script\n");
    // The counting pass checks the script and raises the presence flags;
    // the wrappers' managers build the rules.
    lockRuleEngines();
    // The passed-event counter is reset through a static call and so does not belong to this
    // compiler alone. That is why the reset and the parse share one lock with the other rule
    // engines.
    C_ParserActionRE::ResetPassedEventCounter();
    compiler->setPassState(C_ParserActionRE::kPassCount);
    const int result = compiler->Parse(script_, length);
    // Parse can return a failure without having entered the error state. Forcing the state here
    // lets the single test below cover both cases.
    if (result != 0 && compiler->passState() != C_ParserActionRE::kPassError) compiler->SetError(nullptr, 1);
    const bool failed = compiler->passState() == C_ParserActionRE::kPassError;
    unlockRuleEngines();
    if (failed) {
        const char* messages = compiler->GetErrorMsg();
        if (messages == nullptr) messages = "";
        trace("\nForensic Search: print out errors and warnings of the script:\n");
        trace(messages);
        // The messages belong to the compiler, so they are copied into status_ before the compiler
        // is destroyed. The record keeps at most 63 bytes of them, and an empty message gives the
        // fixed text of the code.
        setStatus(STATUS_SCRIPT, messages, compilerErrorSize);
        C_ParserActionRE::DestroyInstance(compiler);
        return 0;
    }
    // The flags must be taken before DestroyInstance; startSearch chooses unpackers and layers
    // from them.
    requestedTypes_.copyFlags(*compiler);
    C_ParserActionRE::DestroyInstance(compiler);
    return startSearch();
}

// The two corners become four points in order round the rectangle: (10,20) and (30,40) give
// (10,20), (30,20), (30,40), (10,40). Coordinates are on a 0..65535 scale, not in pixels. debounce
// is in hundredths: 150 prints as 1.50 and 5 as 0.05, which is why the second part is padded to
// two digits. Bit 0 of options selects the object's box instead of its centre, bit 1 intersection
// instead of covering.
int C_ForensicSearch::formatFieldRule(char* text, std::size_t capacity, std::uint16_t x1, std::uint16_t y1,
                                      std::uint16_t x2, std::uint16_t y2, std::uint16_t debounce,
                                      std::uint16_t options) {
    // Hundredths printed as digits, whatever the numeric locale.
    return formatToBuffer(text, capacity,
                          "Resolution := { Min(0,0) Max(%u,%u) };Field #1 := { Point(%u, %u) Point(%u,%u) "
                          "Point(%u,%u) Point(%u,%u) DebounceTime(%u.%02u) ObjectSet(%s) SetRelation(%s) };\n"
                          "FlowDetector #1 := { Field #1 };\n"
                          "MotionDetector #1 := { Field #1 };\n"
                          "external SimpleState #1 := DetectedFlow #1;\n"
                          "external SimpleState #2 := DetectedMotion #1;\n"
                          "external ObjectState #3 := InsideField #1;\n",
                          0xFFFFu, 0xFFFFu, unsigned{x1}, unsigned{y1}, unsigned{x2}, unsigned{y1}, unsigned{x2},
                          unsigned{y2}, unsigned{x1}, unsigned{y2}, debounce / 100u, debounce % 100u,
                          (options & 1) != 0 ? "BoundingBox" : "BaryCenter",
                          (options & 2) != 0 ? "Intersection" : "Covering");
}

// Unlike the field rule, number 3 is an event here, raised by the crossing, not a state that
// lasts. The flow and motion detectors cannot watch a line, so they get the surrounding field. The
// debounce time is printed twice, once for the line and once for that field.
int C_ForensicSearch::formatLineRule(char* text, std::size_t capacity, std::uint16_t x1, std::uint16_t y1,
                                     std::uint16_t x2, std::uint16_t y2, std::uint16_t debounce,
                                     std::uint8_t direction) {
    // The field around the line is the rectangle of its end points: as two
    // points each, it would have no area and its detectors never fire.
    return formatToBuffer(text, capacity,
                          "Resolution := { Min(0,0) Max(%u,%u) };Line #1 := { Point(%u, %u) Point(%u,%u) "
                          "DebounceTime(%u.%02u) Direction(%u) };\n"
                          "Field #1 := { Point(%u, %u) Point(%u,%u) Point(%u,%u) Point(%u,%u) "
                          "ObjectSet(BoundingBox) DebounceTime(%u.%02u) };\n"
                          "FlowDetector #1 := { Field #1 };\n"
                          "MotionDetector #1 := { Field #1 };\n"
                          "external SimpleState #1 := DetectedFlow #1;\n"
                          "external SimpleState #2 := DetectedMotion #1;\n"
                          "external Event #3 := { CrossedLine #1 };\n",
                          0xFFFFu, 0xFFFFu, unsigned{x1}, unsigned{y1}, unsigned{x2}, unsigned{y2}, debounce / 100u,
                          debounce % 100u, unsigned{direction}, unsigned{x1}, unsigned{y1}, unsigned{x2},
                          unsigned{y1}, unsigned{x2}, unsigned{y2}, unsigned{x1}, unsigned{y2}, debounce / 100u,
                          debounce % 100u);
}

// Reads four 16-bit coordinates, then an optional 16-bit debounce, then an optional direction byte
// (line) or 16-bit options (field). Fields may be missing only from the end and stay 0: 8 bytes
// are a full request without debounce. A field cut in the middle fails, so 9 bytes are refused,
// and 11 bytes suit a line but not a field.
bool C_ForensicSearch::printRule(bool line) {
    BitReader reader(script_, scriptLength_);
    std::uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, debounce = 0, options = 0;
    std::uint8_t direction = 0;
    if (!reader.readU16(x1) || !reader.readU16(y1) || !reader.readU16(x2) || !reader.readU16(y2)) return false;
    if (reader.bytesLeft() > 0 && !reader.readU16(debounce)) return false;
    if (line) {
        if (reader.bytesLeft() > 0 && !reader.readU8(direction)) return false;
    } else {
        if (reader.bytesLeft() > 0 && !reader.readU16(options)) return false;
    }
    // The script is printed into a local buffer first, so script_ still holds the request when
    // printing fails.
    char text[bufferSize];
    const int n = line ? formatLineRule(text, sizeof text, x1, y1, x2, y2, debounce, direction)
                       : formatFieldRule(text, sizeof text, x1, y1, x2, y2, debounce, options);
    if (n <= 0) return false;
    std::memset(script_, 0, sizeof script_);
    // Just the n characters are copied; the NUL behind them comes from the memset above.
    std::memcpy(script_, text, static_cast<std::size_t>(n));
    scriptLength_ = static_cast<std::uint32_t>(n);
    return true;
}

// Turns requestedTypes_ into unpackers and the layer mask. Yra and flow rules share the object
// layer, motion rules have their own: a script with flow and motion rules gets two unpackers and
// the configuration, object and motion bits.
std::uint32_t C_ForensicSearch::startSearch() {
    const bool objects = requestedTypes_.presentYra() || requestedTypes_.presentFlow();
    const bool motion = requestedTypes_.presentMotion();
    if (!objects && !motion) {
        setStatus(STATUS_NO_RULE);
        trace("ForensicSearch: no algorithm is selected -> cannot start search\n");
        return 0;
    }
    // Unpackers of data the rules no longer need would feed them nothing.
    destroyVCDUnzipperWS(objectUnpacker_);
    objectUnpacker_ = nullptr;
    destroyVCDUnzipperWS(motionUnpacker_);
    motionUnpacker_ = nullptr;
    // The configuration layer is always asked for, because script rules cannot run before a
    // recorded configuration has been read and endSearch judges from it whether the recording
    // matched.
    std::uint32_t layers = 1u << configLayer;
    if (objects) {
        C_KivTypes types;
        types.copyFlags(requestedTypes_);
        // Each unpacker is created for the types of its own layer alone; motion is cleared here,
        // yra and flow for the other one.
        types.flags.motion = 0;
        objectUnpacker_ = createVCDUnzipperWS(&types);
        if (objectUnpacker_ == nullptr) {
            setStatus(STATUS_OUT_OF_MEMORY);
            trace("error: create m_pVCDUnzipper failed!\n");
            return 0;
        }
        if (haveFormatId_) objectUnpacker_->setFormatId(formatId_);
        objectUnpacker_->setTarget(objectWrapper_);
        layers |= 1u << objectLayer;
    }
    if (motion) {
        C_KivTypes types;
        types.copyFlags(requestedTypes_);
        types.flags.yra = 0;
        types.flags.flow = 0;
        motionUnpacker_ = createVCDUnzipperWS(&types);
        if (motionUnpacker_ == nullptr) {
            // An object unpacker made above stays in place on this failure; the next startSearch
            // or the destructor destroys it.
            setStatus(STATUS_OUT_OF_MEMORY);
            trace("error: create m_pVCDUnzipper failed!\n");
            return 0;
        }
        if (haveFormatId_) motionUnpacker_->setFormatId(formatId_);
        motionUnpacker_->setTarget(motionWrapper_);
        layers |= 1u << motionLayer;
    }
    return layers;
}

// Clears what belongs to one run: counters, match flag, collected text and unpacker contents. The
// script, the mode and configured_ stay, so the same request can be run again. In a text search
// the unpackers may be null.
void C_ForensicSearch::beginSearch() {
    packetsReceived_ = 0;
    bytesReceived_ = 0;
    dataBytes_ = 0;
    std::memset(layerPackets_, 0, sizeof layerPackets_);
    lastFrameTime_ = 0;
    start_ = std::chrono::steady_clock::now();
    durationMs_ = 0;
    metadataMatches_ = 0;
    textWriter_ = BitWriter(textBuffer_, textBufferSize);
    haveText_ = false;
    if (objectUnpacker_ != nullptr) objectUnpacker_->reset();
    if (motionUnpacker_ != nullptr) motionUnpacker_->reset();
}

// Walks the tag headers behind the RTP header and returns the highest layer found, or -1 without
// an RTP payload or a complete tag header. In the header word the length sits in the low bits and
// the layer from bit 12 up.
std::int32_t C_ForensicSearch::highestLayer(const std::uint8_t* data, std::uint32_t length) {
    std::uint32_t offset = 0;
    if (!rtpPayloadOffset(data, length, offset)) return -1;
    std::int32_t highest = -1;
    while (length - offset >= VCD_TAG_HEADER_SIZE) {
        const std::uint32_t word = bigEndian::load32(data + offset);
        highest = std::max(highest, static_cast<std::int32_t>((word >> 12) & VCD_TAG_MAX_LAYER));
        const std::uint32_t fragment = word & VCD_TAG_MAX_LENGTH;
        // A fragment that claims more bytes than are left ends the walk, but its layer has already
        // been counted. The comparison subtracts from length instead of adding to offset, so a
        // large fragment value cannot overflow it.
        if (fragment > length - offset - VCD_TAG_HEADER_SIZE) break;
        offset += VCD_TAG_HEADER_SIZE + fragment;
    }
    return highest;
}

// Returns 0 for a packet that was used or quietly passed over, packetError for one that does not
// belong to this search. Packets without anything behind the fixed RTP header are dropped before
// the counters, so a recording of nothing else ends as one without metadata.
std::uint32_t C_ForensicSearch::processPacket(const std::uint8_t* data, std::uint32_t length, std::int32_t layer) {
    if (data == nullptr || length <= kRtpHeaderSize) return 0;
    std::uint32_t which = static_cast<std::uint32_t>(layer);
    if (layer == -1) {
        // A packet without tags has no layer the search reads.
        const std::int32_t highest = highestLayer(data, length);
        which = highest < 0 ? 0 : static_cast<std::uint32_t>(highest);
    }
    if (traceLogEnabled(kDetailLevel)) {
        traceLogPrintf("Received Layer %u packet seqNbr %u\n", which, static_cast<unsigned>(rtpSequenceNumber(data)));
    }
    // Layers interleave: the latest time seen, across a wrap of the clock.
    const std::uint32_t time = bigEndian::load32(data + 4);
    // The signed difference orders times across the 32-bit wrap: after 0xFFFFFF00, time 0x100
    // differs by +0x200 and is newer, while the reverse gives -0x200 and is ignored. The first
    // packet is taken unconditionally, since the initial 0 is no real time and 0x90000000 would
    // look older than it.
    if (packetsReceived_ == 0 || static_cast<std::int32_t>(time - lastFrameTime_) > 0) lastFrameTime_ = time;
    ++packetsReceived_;
    bytesReceived_ += length;
    // The layer can come from the caller unchecked; a negative value other than -1 becomes a huge
    // unsigned number here and must not index the counters.
    if (which < 16) ++layerPackets_[which];

    switch (which) {
    case objectLayer:
    case motionLayer: {
        const bool motion = which == motionLayer;
        // Without an unpacker the rules do not need this layer. The packet stays counted but is
        // passed over without an error.
        if ((motion ? motionUnpacker_ : objectUnpacker_) == nullptr) break;
        // Rules from a script have no settings until a configuration packet has been read, so data
        // that arrives earlier is refused, not judged by an unconfigured engine.
        if (configured_ == 0) {
            setStatus(STATUS_INTERNAL);
            trace("ForensicSearch: Receiving data layer before rule engine has been configured\n");
            return packetError;
        }
        processDataLayer(data, length, motion);
        break;
    }
    case alarmLayer:
        if (mode_ == MODE_ALARM_TEXT) processAlarmLayer(data, length);
        break;
    case textLayer:
        if (mode_ == MODE_TEXT) processTextLayer(data, length);
        break;
    case configLayer:
        processConfigLayer(data, length);
        break;
    default:
        setStatus(STATUS_INTERNAL);
        if (traceLogEnabled()) traceLogPrintf("ForensicSearch: Wrong Layer detected %u\n", which);
        return packetError;
    }
    lastLayer_ = static_cast<std::uint8_t>(which);
    return 0;
}

// The steps depend on each other: processPacket reads the packet and may reveal the frame size,
// the rules are then fitted to that size, and run comes last so that it works with the fitted
// rules.
void C_ForensicSearch::processDataLayer(const std::uint8_t* data, std::uint32_t length, bool motion) {
    C_VCDUnzipperWS* unpacker = motion ? motionUnpacker_ : objectUnpacker_;
    C_FSRuleEngineWrapper* wrapper = motion ? motionWrapper_ : objectWrapper_;
    dataBytes_ += length;
    BitReader packet(data, length);
    unpacker->processPacket(packet);
    const std::uint16_t width = unpacker->frameWidth();
    const std::uint16_t height = unpacker->frameHeight();
    // The unpacker knows no size before the group's frame information.
    if (width != 0 && height != 0 && (wrapper->reader()->width() != width || wrapper->reader()->height() != height)) {
        rebuildForFrameSize(width, height);
    }
    unpacker->run();
}

// Builds the configuration in use anew with a single changed tag, the frame resolution, and gives
// it to both wrappers. The bytes in use lie in script_ when the request was itself a
// configuration, otherwise in encoderBuffer_.
void C_ForensicSearch::rebuildForFrameSize(std::uint16_t width, std::uint16_t height) {
    const bool inScript = mode_ == MODE_CONFIGURATION;
    std::uint8_t* config = inScript ? reinterpret_cast<std::uint8_t*>(script_) : encoderBuffer_;
    const std::uint32_t length = inScript ? scriptLength_ : builtLength_;
    // A separate buffer is needed because the tags are still being read from config while the new
    // version is written.
    std::uint8_t rebuilt[bufferSize];
    C_KIVConfigEncoder encoder{BitWriter(rebuilt, sizeof rebuilt)};
    const std::uint32_t version = length >= 4 ? bigEndian::load32(config) : emptyVersion;
    // Width and height as big-endian 16-bit values: 352 x 288 gives the bytes 01 60 01 20.
    const std::uint8_t resolution[4] = {static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
                                        static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height)};
    // The old resolution is left out of the copy and the new one appended, so the result holds
    // exactly one, whether or not there was one before.
    const bool ok = encoder.begin(version) &&
                    copyTags(encoder, config, length,
                             [](std::uint16_t id) { return id != KIVConfigTagId::FrameResolution; }) &&
                    encoder.putTagCopy(KIVConfigTagId::FrameResolution, resolution, sizeof resolution) &&
                    encoder.finish();
    const std::uint32_t size = encoder.getWriter().byteLength();
    // The configuration in use keeps a NUL behind it.
    if (!ok || size >= bufferSize) {
        setStatus(STATUS_INTERNAL);
        return;
    }
    std::memcpy(config, rebuilt, size);
    // Clears the rest of a longer predecessor and leaves the NUL behind the new bytes.
    std::memset(config + size, 0, bufferSize - size);
    if (inScript) {
        scriptLength_ = size;
    } else {
        builtLength_ = size;
    }
    if (!configureWrappers(config, size, nullptr, 0)) {
        setStatus(STATUS_CONFIGURATION);
        trace("Configuration of RuleEngine failed!\n");
    }
}

// An alarm packet is its own proof of a match, as this search depends on no recorded
// configuration. Events that follow the sync tag are processed at once; those before it wait in
// the collector.
void C_ForensicSearch::processAlarmLayer(const std::uint8_t* data, std::uint32_t length) {
    metadataMatches_ = 1;
    dataBytes_ += length;
    layerDecoder_.decodeRTPPacket(BitReader(data, length));
    for (; layerDecoder_.hasTag(); layerDecoder_.nextTag()) {
        const std::uint16_t id = layerDecoder_.getTagId();
        if (id == VCD_SyncInfoTag || id == VCD_SyncInfo2Tag) {
            std::uint32_t streamTime = 0, utcHigh = 0, utcLow = 0;
            if (layerDecoder_.decodeSyncInfo(streamTime, utcHigh, utcLow)) {
                // The high half is widened to 64 bits before the shift; shifting a 32-bit value by
                // 32 would be undefined.
                alarmTextEvents_->setSync(streamTime, Time64{utcHigh} << 32 | utcLow);
            } else {
                trace("FS: Could not decode sync time ?!?\n");
            }
        } else if (id == VCD_AlarmEventTag) {
            VCDAlarmEvent event{};
            if (layerDecoder_.decodeAlarmEvent(event)) alarmTextEvents_->addAlarmEvent(event);
        }
    }
    layerDecoder_.finishPacket();
    // The RTP marker closes a frame. Events still waiting are processed now, and the collector
    // then expects a new sync, so one frame's time base is not carried into the next.
    if (layerDecoder_.getMarker()) alarmTextEvents_->processPending();
}

// Searches the text gathered for one time and starts over. Pieces are joined first so that a hit
// split between them is found: "ala" and "rm" with the same time match "alarm".
void C_ForensicSearch::flushText() {
    const std::uint32_t length = textWriter_.byteLength();
    if (haveText_ && length > 0) {
        textEvents_->searchText(textTime_, reinterpret_cast<const char*>(textBuffer_), length);
    }
    textWriter_ = BitWriter(textBuffer_, textBufferSize);
    haveText_ = false;
}

void C_ForensicSearch::processTextLayer(const std::uint8_t* data, std::uint32_t length) {
    metadataMatches_ = 1;
    dataBytes_ += length;
    // The packet's sync information sets the time base before any of its
    // texts is searched: the texts wait in a copy until the walk is done.
    struct Text {
        std::uint32_t time;
        std::uint32_t offset;
        std::uint32_t length;
    };
    constexpr std::uint32_t maxTexts = decoderBufferSize / VCD_TAG_HEADER_SIZE;
    Text texts[maxTexts];
    std::uint32_t count = 0;
    std::uint8_t copy[decoderBufferSize];
    std::uint32_t used = 0;
    layerDecoder_.decodeRTPPacket(BitReader(data, length));
    for (; layerDecoder_.hasTag(); layerDecoder_.nextTag()) {
        const std::uint16_t id = layerDecoder_.getTagId();
        if (id == VCD_SyncInfoTag) {
            std::uint32_t streamTime = 0, utcHigh = 0, utcLow = 0;
            if (layerDecoder_.decodeSyncInfo(streamTime, utcHigh, utcLow)) {
                textEvents_->setTimeBase(streamTime, Time64{utcHigh} << 32 | utcLow);
            }
        } else if (id == VCD_TransparentDataTag) {
            std::uint32_t time = 0;
            std::uint16_t second = 0;
            BitReader text;
            // Goes on with the next tag instead of leaving the loop, since the sync information
            // may still follow a text that was unreadable or had no place left.
            if (!layerDecoder_.decodeTransparentData(time, second, text) || count == maxTexts) continue;
            // Limits the text to what is left of copy; a text that no longer fits is shortened.
            const std::uint32_t n = std::min(text.bytesLeft(), decoderBufferSize - used);
            if (!text.readBytes(copy + used, n)) continue;
            texts[count++] = Text{time, used, n};
            used += n;
        }
    }
    layerDecoder_.finishPacket();
    for (std::uint32_t i = 0; i < count; ++i) {
        const Text& t = texts[i];
        // A new time means the gathered text is complete. With times 100, 100, 200 the first two
        // texts are searched together when the third arrives; the third waits for another time or
        // for endSearch.
        if (haveText_ && t.time != textTime_) flushText();
        // What does not fit the accumulation is cut off.
        const std::uint32_t room = textWriter_.capacity() - textWriter_.byteLength();
        (void)textWriter_.putBytes(copy + t.offset, std::min(t.length, room));
        textTime_ = t.time;
        haveText_ = true;
    }
}

// One packet may hold several configuration tags; each is offered in turn. The layer decoder is
// shared with the alarm and text layers, so the packet is finished before another can be started.
void C_ForensicSearch::processConfigLayer(const std::uint8_t* data, std::uint32_t length) {
    layerDecoder_.decodeRTPPacket(BitReader(data, length));
    for (; layerDecoder_.hasTag(); layerDecoder_.nextTag()) {
        if (layerDecoder_.getTagId() != VCD_KIVConfigTag) continue;
        readRecordedConfiguration(layerDecoder_.getTagData(), layerDecoder_.getTagLength());
    }
    layerDecoder_.finishPacket();
}

// The version word tells which kinds of data the recording holds, and one version may stand for
// more than one. The search matches when one of them is also requested: flow rules against a
// version that has motion alone do not match, and nothing is configured.
void C_ForensicSearch::readRecordedConfiguration(const std::uint8_t* payload, std::uint32_t length) {
    if (payload == nullptr || length < 4) return;
    const std::uint32_t version = bigEndian::load32(payload);
    bool match = false;
    if (C_VCDWorldState::isYraFormatId(version)) {
        presentTypes_.flags.yra = 1;
        match = match || requestedTypes_.presentYra();
    }
    if (C_VCDWorldState::isFlowFormatId(version)) {
        presentTypes_.flags.flow = 1;
        match = match || requestedTypes_.presentFlow();
    }
    if (C_VCDWorldState::isMotionFormatId(version)) {
        presentTypes_.flags.motion = 1;
        match = match || requestedTypes_.presentMotion();
    }
    if (version == motionTamperVersion && defaultScript_ != 0) {
        std::memset(script_, 0, sizeof script_);
        // Copies the NUL along with the text. This must happen before buildConfiguration, which
        // takes whatever script_ holds at that time.
        std::memcpy(script_, motionTamperScript, sizeof motionTamperScript);
        scriptLength_ = sizeof motionTamperScript - 1;
        mode_ = MODE_SCRIPT;
        trace("Overwrite default script by motion tamper default script\n");
        match = true;
    }
    if (match || defaultScript_ != 0) metadataMatches_ = 1;
    // The match is noted before this return, so endSearch also knows it when the wrappers were
    // configured earlier. Once configuring has worked, later configuration packets build nothing;
    // after a refusal the next matching one is tried.
    if (configured_ != 0 || metadataMatches_ == 0) return;

    // Unfinished when it cannot be built: the wrappers refuse it below.
    (void)buildConfiguration(payload, length);
    traceDetail("Configure ForensicSearch\n");
    if (configureWrappers(encoderBuffer_, builtLength_, nullptr, 0)) {
        configured_ = 1;
    } else {
        setStatus(STATUS_CONFIGURATION);
        // Told through one wrapper alone: both were given the same callback, and the caller should
        // hear of it once.
        objectWrapper_->reportStatus(STATUS_CONFIGURATION);
        trace("Configuration of RuleEngine failed!\n");
    }
    objectWrapper_->reset();
    motionWrapper_->reset();
}

// Puts together a configuration from the recording's kept settings and the search's own script:
// the version word builtVersion, the kept tags, then the script tag. Other recorded tags, the
// recorded rules included, are left behind.
bool C_ForensicSearch::buildConfiguration(const std::uint8_t* recorded, std::uint32_t length) {
    bool ok = configEncoder_.begin(builtVersion) && copyTags(configEncoder_, recorded, length, isKeptTag);
    const std::uint32_t text = textLength();
    // Without its script the configuration stays unfinished, so that the
    // wrappers refuse it.
    if (ok && text < maxScriptTag) {
        Script script{};
        script.language = 1;
        script.scriptVersion = 16;
        script.encoding = 0;
        // The cast loses nothing as long as maxScriptTag fits 16 bits, because text has just been
        // found to be below it.
        script.length = static_cast<std::uint16_t>(text);
        std::memcpy(script.text, script_, text);
        ok = configEncoder_.encodeScript(script) && configEncoder_.finish();
    } else {
        ok = false;
    }
    // Stored on failure too, since the caller passes the unfinished bytes on and relies on the
    // wrappers to refuse them.
    builtLength_ = configEncoder_.getWriter().byteLength();
    return ok;
}

// The unpacker finishes first so that the wrapper's last processFrame sees what was still held
// back. The resets come after that; done earlier they would discard it.
void C_ForensicSearch::finishPair(C_VCDUnzipperWS* unpacker, C_FSRuleEngineWrapper* wrapper) {
    unpacker->finish();
    wrapper->processFrame();
    wrapper->reset();
    unpacker->reset();
}

// Reports why a search found nothing, lets the engines and collectors give out what they still
// hold, and returns the duration in milliseconds. No packets at all and packets without a match
// are different statuses, and the first excludes the second.
std::uint32_t C_ForensicSearch::endSearch() {
    if (packetsReceived_ == 0) {
        trace("No packets received -> sending ErrorNoMetaData message\n");
        setStatus(STATUS_NO_METADATA);
        if (objectWrapper_ != nullptr) objectWrapper_->reportStatus(STATUS_NO_METADATA);
    } else if (metadataMatches_ == 0) {
        if (traceLogEnabled()) {
            traceLogPrintf("Configs present (YRA %s Flow %s Motion %s) Config requested (YRA %s Flow %s Motion %s)\n",
                           truth(presentTypes_.presentYra()), truth(presentTypes_.presentFlow()),
                           truth(presentTypes_.presentMotion()), truth(requestedTypes_.presentYra()),
                           truth(requestedTypes_.presentFlow()), truth(requestedTypes_.presentMotion()));
        }
        setStatus(STATUS_NO_MATCH);
        if (objectWrapper_ != nullptr) objectWrapper_->reportStatus(STATUS_NO_MATCH);
    }
    if (layerPackets_[objectLayer] > 0 && objectUnpacker_ != nullptr && objectWrapper_ != nullptr) {
        finishPair(objectUnpacker_, objectWrapper_);
    }
    if (layerPackets_[motionLayer] > 0 && motionUnpacker_ != nullptr && motionWrapper_ != nullptr) {
        finishPair(motionUnpacker_, motionWrapper_);
    }
    if (droppedData().total() != 0) {
        trace("ForensicSearch: stored metadata dropped\n");
        // Dropped data is the mildest finding: an earlier status such as a missing match is kept
        // and not replaced by it.
        if (status_.code == STATUS_OK) {
            setStatus(STATUS_DATA_DROPPED);
            if (objectWrapper_ != nullptr) objectWrapper_->reportStatus(STATUS_DATA_DROPPED);
        }
    }
    // The last text has no later one to push it out, so it is searched here. Open alarms likewise
    // see no further packet and end at the latest time received.
    if (textEvents_ != nullptr) flushText();
    if (alarmTextEvents_ != nullptr) alarmTextEvents_->closeOpenAlarms(lastFrameTime_);

    // The steady clock does not jump when the system time is set, so the difference cannot turn
    // negative.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    durationMs_ = static_cast<std::uint32_t>(elapsed.count());
    if (traceLogEnabled()) {
        char text[kStatisticsSize] = {};
        const int n = statistics(text, sizeof text);
        const std::uint32_t length = static_cast<std::uint32_t>(strnlen(text, n > 0 ? static_cast<std::size_t>(n) : 0));
        // The text goes out in pieces of at most 511 characters: 1200 characters become 511, 511
        // and 178. The precision in the format keeps a piece from running on to the NUL.
        for (std::uint32_t at = 0; at < length; at += kStatisticsChunk) {
            traceLogPrintf("%.*s", static_cast<int>(std::min(kStatisticsChunk, length - at)), text + at);
        }
    }
    return durationMs_;
}

// Returns the number of characters written, 0 without a buffer, or the negative result of the
// first print. A later part that fails is left out and the text before it stays.
int C_ForensicSearch::statistics(char* text, std::size_t capacity) {
    if (text == nullptr || capacity == 0) return 0;
    int at = traceLogSprintf(text, capacity,
                             "\nStatistics of Forensic Search\n=============================\n\n"
                             "\tPackets received       : %u\n\tBytes received         : %u\n\n"
                             "\tDuration [ms]           : %u s\n\n",
                             packetsReceived_, bytesReceived_, durationMs_);
    if (at < 0) return at;
    const C_VCDUnzipperDrops dropped = droppedData();
    // Stops when just the NUL's place is left. The same test keeps capacity minus at from wrapping
    // round to a huge size for the next print.
    if (dropped.total() != 0 && static_cast<std::size_t>(at) < capacity - 1) {
        const int n = traceLogSprintf(text + at, capacity - static_cast<std::size_t>(at),
                                      "\tStored data dropped    : %u tracks, %u face tracks, %u points, %u entries, "
                                      "%u objects, %u pending items\n\n",
                                      dropped.tracks, dropped.faceTracks, dropped.points, dropped.entries,
                                      dropped.objects, dropped.pending);
        if (n > 0) at += n;
    }
    for (C_VCDUnzipperWS* unpacker : {objectUnpacker_, motionUnpacker_}) {
        if (unpacker == nullptr || static_cast<std::size_t>(at) >= capacity - 1) continue;
        const int n = unpacker->printStatistics(text + at, capacity - static_cast<std::size_t>(at));
        if (n > 0) at += n;
    }
    return at;
}

// Adds up both unpackers by kind of data; one that does not exist contributes nothing.
C_VCDUnzipperDrops C_ForensicSearch::droppedData() const {
    C_VCDUnzipperDrops sum;
    for (const C_VCDUnzipperWS* unpacker : {objectUnpacker_, motionUnpacker_}) {
        if (unpacker == nullptr) continue;
        const C_VCDUnzipperDrops& d = unpacker->drops();
        sum.tracks += d.tracks;
        sum.faceTracks += d.faceTracks;
        sum.points += d.points;
        sum.entries += d.entries;
        sum.objects += d.objects;
        sum.pending += d.pending;
    }
    return sum;
}

C_ForensicSearchIfc* createForensicSearch(C_ForensicSearchCbIfc* callback) {
    C_ForensicSearch* module = createTracked<C_ForensicSearch>(kSource, __LINE__, callback);
    if (module == nullptr || !module->Create()) {
        trace("Error - cannot create a ForensicSearch\n");
        // The destructor also gives back the place in the module count that the constructor took,
        // so a failed attempt does not use up one of maxModules.
        destroyTracked(kSource, __LINE__, module);
        return nullptr;
    }
    return module;
}

void destroyForensicSearch(C_ForensicSearchIfc* module) {
    // The cast down is valid just for modules made by createForensicSearch; another implementation
    // of the interface must not be passed here.
    destroyTracked(kSource, __LINE__, static_cast<C_ForensicSearch*>(module));
}
