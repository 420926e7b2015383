#pragma once
// Forensic search: rules run over recorded metadata instead of the live
// stream. The module owns two forensic rule-engine wrappers (object data
// and motion data), an unpacker of stored metadata for each kind of data
// its rules need, and the collectors of recorded texts and alarm events.
// The caller configures it (a binary configuration, a script, a field or
// line rule, a search text or an alarm-text request), feeds it the recorded
// RTP packets and ends the search; results reach the caller's
// C_ForensicSearchCbIfc.
//
// Recorded layers: 3 object data, 10 motion data, 12 alarm events, 14 text,
// 15 the configuration. At most four modules exist at a time.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "common/foundation/bit_writer.h"
#include "common/share/evtmgr/kiv_types.h"
#include "common/share/rule_engine/forensic/forensic_collectors.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/metadata/layer_decoder.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/stored/unpacker.h"

class C_FSRuleEngineWrapper;
class C_VCDUnzipperWS;

class C_ForensicSearchIfc {
public:
    virtual ~C_ForensicSearchIfc() = default;
    // The layers to feed (bit n for layer n) or 0 on failure.
    virtual std::uint32_t configure(const std::uint8_t* data, std::uint32_t length, std::uint32_t mode) = 0;
    virtual void setFormatId(std::uint32_t formatId) = 0;
    virtual void beginSearch() = 0;
    // layer: the packet's layer, or -1 for the highest layer among its
    // tags. 0, or 0xFFFFFFFF for a data layer before any configuration and
    // for a layer the search does not read.
    virtual std::uint32_t processPacket(const std::uint8_t* data, std::uint32_t length, std::int32_t layer) = 0;
    // The search's duration in milliseconds. Data the unpackers dropped
    // ends the search with status 10 unless an earlier status stands.
    virtual std::uint32_t endSearch() = 0;
    virtual const C_FSStatusRecord& getStatus() const = 0;
    // Through traceLogSprintf: into text while the trace log is closed.
    virtual int statistics(char* text, std::size_t capacity) = 0;
    // What the unpackers dropped since the search was configured.
    virtual C_VCDUnzipperDrops droppedData() const = 0;
};

class C_ForensicSearch final : public C_ForensicSearchIfc {
public:
    enum Mode : std::uint8_t {
        MODE_CONFIGURATION = 0,
        MODE_SCRIPT = 1,
        MODE_FIELD = 2,
        MODE_LINE = 3,
        MODE_TEXT = 4,
        MODE_ALARM_TEXT = 6,
    };
    enum Status : std::uint8_t {
        STATUS_OK = 0,
        STATUS_SCRIPT_TOO_LONG = 1,
        STATUS_INTERNAL = 2,
        STATUS_NO_RULE = 3,
        STATUS_CONFIGURATION = 4,
        STATUS_SCRIPT = 5,
        STATUS_OUT_OF_MEMORY = 6,
        STATUS_NO_METADATA = 7,
        STATUS_NO_MATCH = 8,
        STATUS_NOT_CREATED = 9,
        // The unpacker dropped recorded data: the results may be incomplete.
        STATUS_DATA_DROPPED = 10,
    };
    static constexpr std::uint32_t maxModules = 4;
    static constexpr std::uint32_t bufferSize = 2400;
    static constexpr std::uint32_t decoderBufferSize = 4000;
    static constexpr std::uint32_t textBufferSize = 4000;
    static constexpr std::uint32_t compilerErrorSize = 128;
    // Scripts this long or longer do not go into a configuration.
    static constexpr std::uint32_t maxScriptTag = 2000;
    static constexpr std::uint8_t objectLayer = 3;
    static constexpr std::uint8_t motionLayer = 10;
    static constexpr std::uint8_t alarmLayer = 12;
    static constexpr std::uint8_t textLayer = 14;
    static constexpr std::uint8_t configLayer = 15;
    static constexpr std::uint32_t packetError = 0xFFFFFFFFu;
    // Version words of the configurations the search builds.
    static constexpr std::uint32_t builtVersion = 0x08000110;
    static constexpr std::uint32_t emptyVersion = 0x08000104;
    static constexpr std::uint32_t motionTamperVersion = 0xFFFF0000;

    // The texts with their NUL.
    static const char defaultScript[247];
    static const char motionTamperScript[88];

    explicit C_ForensicSearch(C_ForensicSearchCbIfc* callback);
    ~C_ForensicSearch() override;
    C_ForensicSearch(const C_ForensicSearch&) = delete;
    C_ForensicSearch& operator=(const C_ForensicSearch&) = delete;

    // The wrappers and collectors; false (traced, status 6 where a wrapper
    // failed) when a fifth module would exist or anything cannot be had.
    [[nodiscard]] bool Create();

    std::uint32_t configure(const std::uint8_t* data, std::uint32_t length, std::uint32_t mode) override;
    void setFormatId(std::uint32_t formatId) override;
    void beginSearch() override;
    std::uint32_t processPacket(const std::uint8_t* data, std::uint32_t length, std::int32_t layer) override;
    std::uint32_t endSearch() override;
    const C_FSStatusRecord& getStatus() const override { return status_; }
    int statistics(char* text, std::size_t capacity) override;
    C_VCDUnzipperDrops droppedData() const override;

    // The rule texts of the field and line modes (Resolution 0..65535),
    // debounce in hundredths of a second; the length written (cut to fit
    // capacity - 1), or -1.
    static int formatFieldRule(char* text, std::size_t capacity, std::uint16_t x1, std::uint16_t y1, std::uint16_t x2,
                               std::uint16_t y2, std::uint16_t debounce, std::uint16_t options);
    static int formatLineRule(char* text, std::size_t capacity, std::uint16_t x1, std::uint16_t y1, std::uint16_t x2,
                              std::uint16_t y2, std::uint16_t debounce, std::uint8_t direction);

    // The highest layer among the tags of an RTP packet, walked from its
    // real payload offset and bounded by its length; -1 when it has none.
    static std::int32_t highestLayer(const std::uint8_t* data, std::uint32_t length);

    // Read-outs.
    static std::uint32_t moduleCount();
    std::uint8_t mode() const { return mode_; }
    const char* script() const { return script_; }
    std::uint32_t scriptLength() const { return scriptLength_; }
    bool configured() const { return configured_ != 0; }
    bool usesDefaultScript() const { return defaultScript_ != 0; }
    bool metadataMatches() const { return metadataMatches_ != 0; }
    std::uint8_t lastLayer() const { return lastLayer_; }
    const C_KivTypes& presentTypes() const { return presentTypes_; }
    const C_KivTypes& requestedTypes() const { return requestedTypes_; }
    std::uint32_t packetsReceived() const { return packetsReceived_; }
    std::uint32_t bytesReceived() const { return bytesReceived_; }
    std::uint32_t dataBytes() const { return dataBytes_; }
    std::uint32_t layerPackets(std::uint8_t layer) const { return layer < 16 ? layerPackets_[layer] : 0; }
    // The RTP time of the latest packet received: the last frame searched.
    std::uint32_t lastFrameTime() const { return lastFrameTime_; }
    // The configuration built from the recorded one (script modes).
    const std::uint8_t* builtConfiguration() const { return encoderBuffer_; }
    std::uint32_t builtLength() const { return builtLength_; }
    C_FSRuleEngineWrapper* objectWrapper() const { return objectWrapper_; }
    C_FSRuleEngineWrapper* motionWrapper() const { return motionWrapper_; }
    C_VCDUnzipperWS* objectUnpacker() const { return objectUnpacker_; }
    C_VCDUnzipperWS* motionUnpacker() const { return motionUnpacker_; }
    C_SearchTextEventsFS* textEvents() const { return textEvents_; }
    C_SearchAlarmTextEventsFS* alarmTextEvents() const { return alarmTextEvents_; }

private:
    void setStatus(std::uint8_t code, const char* text = nullptr, std::uint32_t length = 0);
    std::uint32_t configureRules();
    std::uint32_t compileScript();
    [[nodiscard]] bool printRule(bool line);
    std::uint32_t startSearch();
    [[nodiscard]] bool configureWrappers(const std::uint8_t* config, std::uint32_t length, char* errorText,
                                         std::uint32_t errorCapacity);
    void processDataLayer(const std::uint8_t* data, std::uint32_t length, bool motion);
    void rebuildForFrameSize(std::uint16_t width, std::uint16_t height);
    void processAlarmLayer(const std::uint8_t* data, std::uint32_t length);
    void processTextLayer(const std::uint8_t* data, std::uint32_t length);
    void processConfigLayer(const std::uint8_t* data, std::uint32_t length);
    void readRecordedConfiguration(const std::uint8_t* payload, std::uint32_t length);
    [[nodiscard]] bool buildConfiguration(const std::uint8_t* recorded, std::uint32_t length);
    void flushText();
    void finishPair(C_VCDUnzipperWS* unpacker, C_FSRuleEngineWrapper* wrapper);
    std::uint32_t textLength() const;

    C_ForensicSearchCbIfc* callback_;
    C_FSRuleEngineWrapper* objectWrapper_ = nullptr;
    C_FSRuleEngineWrapper* motionWrapper_ = nullptr;
    C_SearchTextEventsFS* textEvents_ = nullptr;
    C_SearchAlarmTextEventsFS* alarmTextEvents_ = nullptr;
    C_VCDUnzipperWS* objectUnpacker_ = nullptr;
    C_VCDUnzipperWS* motionUnpacker_ = nullptr;

    std::uint8_t encoderBuffer_[bufferSize] = {};
    C_KIVConfigEncoder configEncoder_;
    std::uint32_t builtLength_ = 0;
    std::uint8_t decoderBuffer_[decoderBufferSize] = {};
    C_VCDLayerDecoder_RTP layerDecoder_;
    std::uint8_t textBuffer_[textBufferSize] = {};
    BitWriter textWriter_;
    std::uint32_t textTime_ = 0;
    bool haveText_ = false;

    std::uint8_t mode_ = MODE_CONFIGURATION;
    char script_[bufferSize] = {};
    std::uint32_t scriptLength_ = 0;
    std::uint8_t configured_ = 0;

    std::uint32_t packetsReceived_ = 0;
    std::uint32_t bytesReceived_ = 0;
    std::uint32_t dataBytes_ = 0;
    std::uint32_t layerPackets_[16] = {};
    std::uint32_t lastFrameTime_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::uint32_t durationMs_ = 0;

    std::uint8_t lastLayer_ = 15;
    std::uint32_t formatId_ = 0;
    bool haveFormatId_ = false;
    C_FSStatusRecord status_{};
    std::uint8_t metadataMatches_ = 0;
    std::uint8_t defaultScript_ = 0;
    std::uint8_t created_ = 0;
    C_KivTypes presentTypes_;
    C_KivTypes requestedTypes_;
};

// A created module in tracked memory, or null (traced) when creation fails.
C_ForensicSearchIfc* createForensicSearch(C_ForensicSearchCbIfc* callback);
void destroyForensicSearch(C_ForensicSearchIfc* module);
