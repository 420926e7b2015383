#pragma once
// The man-overboard plug-in: one instance per video view. It holds the
// overlay that draws the metadata over the host's picture, the rule-engine
// chain that runs the rules on the live stream, the effect manager with the
// alarm highlights, the queue of alarm records the host fetches, and the
// instance's log files.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "common/SceneDescription/verify/scene_verify_adapter.h"
#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/foundation/lock.h"
#include "common/overlay/effect_manager/effect_manager.h"
#include "common/overlay/kiv_objects/display_kiv_objects.h"
#include "common/share/rule_engine/forensic/forensic_collectors.h"
#include "common/share/rule_engine/forensic/forensic_search.h"
#include "common/share/rule_engine/live/rule_engine_chain.h"
#include "common/share/vcd/config/config_data_base.h"
#include "common/share/vcd/metadata/dump/stream_dump.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/vcd_sink.h"
#include "common/wizard/dialog/verify_editor/verify_editor.h"
#include "gunwale_ui/alarms/alarm_info.h"
#include "gunwale_ui/intercom/intercom_link.h"
#include "gunwale_ui/mob/mob_setup.h"
#include "gunwale_ui/mob/setup_menu.h"
#include "gunwale_ui/mob/plugin_log.h"
#include "gunwale_ui/plugin/kiv_plugin_base.h"

class C_KIVConversionGraph_Wrapper;

namespace MOB {

class Plugin final : public KivPluginPanelBase, public C_VCDSink, public C_ForensicSearchCbIfc, public SimpleCallback {
public:
    // The search layer the instance starts with.
    static constexpr int kSearchLayer = 3;

    // Builds the members, wires the overlay into the canvas as plane 0,
    // sets up the log and connects itself to the chain. Without a repaint
    // callback the instance is a search instance.
    Plugin(const char* installFolder, const char* language, Canvas::RepaintCallback repaintCallback,
           void* repaintUser, SG::Host* sceneGraphHost);
    // Detaches both planes first, so that no redraw reaches a plane being
    // destroyed, and disconnects from the chain.
    ~Plugin() override;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // The packets a tag-60 body must exceed to decide the rule-engine switch.
    static constexpr std::uint32_t kConfigHashBody = 16;
    // Effect colours of the style's table.
    static constexpr int kAlarmColour = 79;
    static constexpr int kBeforeAlarmColour = 80;
    // One second of 90 kHz ticks.
    static constexpr Time64 kSecond = 90000;

    // One RTP packet of the metadata stream: payload points behind the RTP
    // header that starts at packet. A header whose own fields give another
    // length than payload - packet, or more than 1500 bytes, is ignored.
    void processKivData(Time64 time, const unsigned char* payload, int payloadLength,
                        const unsigned char* packet) override;
    // 0 on success, -1 when the data is missing, too short, of a version
    // that cannot be converted to the record's, or the rules are refused; a
    // refused configuration leaves the record, its script and the editor as
    // they were.
    [[nodiscard]] int configure(int algorithm, const unsigned char* data, int length) override;
    // The edited record into its parts and the rule engine; a record the
    // engine refuses is put back. With notify and the set-up window open, a
    // refusal posts the configuration-error command to the view window.
    bool updateLocalConfiguration(bool notify);
    // One effect record of the host (at most 128 bytes) into the effect
    // manager.
    void setConfigTags(const unsigned char* tags) override;
    // The effect to the other instances through the exchange object.
    void signalUpdateConfigTag(const Effect* effect);
    void onConfigChanged() override { signalUpdateConfigTag(nullptr); }
    // The text of the last configuration error, for the view to show.
    const char16_t* messageBuffer() const { return messageBuffer_; }
    // The record's version word; -1 with written = the size needed when the
    // configuration does not fit into size bytes (nothing written then).
    [[nodiscard]] int getCurrentConfiguration(unsigned char* out, int size, int* written) override;
    void setMode(int mode, unsigned flags) override;
    // The host's view window, image and the part of the image to draw on.
    void setDisplay(HWND window, Gdiplus::Image* image, const Gdiplus::Rect* area) override;
    // The used length of a tagged buffer: -1 for capacity < 4 or tags that
    // run past it, else 4 + the tags before the end tag (+ the end tag's 4
    // bytes when it lies inside the buffer).
    [[nodiscard]] static int configurationLength(const std::uint8_t* buffer, int capacity);
    void refreshPausedFrame() override;
    void setSceneGraphBuilder(SGBuilderProxy* proxy) override;
    // Takes over one reference of the packet and lets it go.
    void processVCDPacket(C_VCDPacket* packet) override;

    // The host's text options (mob_options.cpp): the panel base's keys
    // first, then the plug-in's own; -1 for an unknown key or a failure.
    [[nodiscard]] int setOption(const char* key, const char* value) override;
    // The answer is written into out only when it fits with its terminator;
    // the result is its length. With a null out: 0 for an empty answer, else
    // the internal buffer's size plus one (at least 14).
    [[nodiscard]] int getOption(const char* key, char* out, int size) override;
    // Told by the exchange object that effects wait (mob_intercom.cpp).
    void changed(void* source) override;

    // A forensic search's hit becomes an alarm record for the host; the
    // other results are not used.
    void onObjectAlarm(const C_FSObjectAlarmRecord& record) override;
    void onTextEvent(const C_FSTextEventRecord&) override {}
    void onAlarmTextEvent(const C_FSAlarmTextRecord&, Time64) override {}
    void onStatus(const C_FSStatusRecord&) override {}
    void onProgress(std::uint32_t) override {}

    IntercomLink& intercom() { return intercom_; }
    // The set-up menu the options steer: the instance's own set-up model
    // unless another is attached.
    void setSetupMenu(SetupMenuIfc* menu) { setupMenu_ = menu; }
    // The instance's own set-up model, which the options steer.
    SetupModel& setup() { return *setup_; }
    std::uint32_t mergeFlags() const { return mergeFlags_; }
    int searchLayer() const { return searchLayer_; }
    bool panelMode() const { return panelMode_; }
    bool setupPending() const { return pendingSetup_; }
    bool counterEffects() const { return counterEffects_; }
    bool forensicSearchRunning() const { return forensicSearch_ != nullptr; }

    std::uint32_t logFlags() const { return log_->flags(); }
    const std::string& logFileName() const { return log_->fileName(); }
    std::ostream* log() const { return log_->stream(); }
    const C_VCDStreamDump* streamDump() const { return streamDump_.get(); }
    bool searchInstance() const { return repaintCallback_ == nullptr; }
    Canvas::RepaintCallback repaintCallback() const { return repaintCallback_; }
    void* repaintUser() const { return repaintUser_; }
    Canvas& canvas() { return canvas_; }
    lock::MutexI& instanceMutex() { return mutex_; }

    C_VCDRuleEngineChain& chain() { return chain_; }
    EffectManager& effects() { return effects_; }
    // Taken inside the instance mutex, never the other way round.
    lock::MutexI& alarmMutex() { return alarmMutex_; }
    AlarmInfoQueue& alarmQueue() { return alarmQueue_; }
    const C_AlarmInfo& alarmRecord() const { return alarmRecord_; }
    // Plane 0 of the canvas.
    DisplayKIVObjects& display() { return display_; }
    // Plane 1 of the canvas while the editor bits of the mode are set.
    GraphicEditor& editor() { return editor_; }
    // The set-up model's record, which the editor and the rule engine share.
    const ConfigData& record() const { return *record_; }
    ConfigData& record() { return *record_; }
    // The check of that record's set-up; verifyScene runs it again on the
    // ship area alone (3: it allows 2D processing).
    QXSD::SceneVerifyAdapter& sceneVerify() { return sceneVerify_; }
    std::int32_t verifyScene() { return sceneVerify_.update(false); }

    // Alarm bits of the frame with the effect manager's; the host sees the
    // change through alarmState.
    void updateAlarmMask(std::uint16_t extraBits);
    // Object events whose object left the world (all of them with end)
    // become alarm effects and, with an alarm callback, alarm records; each
    // ended event is reported once.
    void updateAlarmColouring(bool end);

    struct ObjectEvent {
        Time64 start = 0;
        Time64 end = 0;
        bool seen = false;
    };
    using ObjectEvents = std::map<std::pair<std::uint32_t, std::uint32_t>, ObjectEvent>;
    const ObjectEvents& objectEvents() const { return objectEvents_; }
    std::uint16_t lastSequence() const { return lastSequence_; }
    bool ruleEngineOff() const { return ruleEngineOff_; }
    std::uint16_t alarmState() const { return alarmState_; }
    std::uint32_t eventStateMask() const { return eventStateMask_; }

private:
    // A trace line of the caller's source file and line.
    void trace(const char* sourceFile, int line, const char* name, bool start);
    // The answer of one getOption key; false for "no answer, result 0".
    // reported: the queued record that the answer reports; handsOut: the
    // answer is the exchange object's address, which carries a reference
    // once it is written.
    bool optionAnswer(const char* key, std::string& answer, bool& unwritable, AlarmInfo& reported, bool& handsOut);
    // The packet time made absolute through the sync pair when it is a bare
    // RTP time stamp.
    Time64 absolute(Time64 time) const;
    Time64 rtpToAbsolute(std::uint32_t rtp) const;
    void enableRuleEngine(bool on);
    void resetRuleEngine();
    void dispatchTag();
    void taskEvent(std::uint32_t rtpStart, std::uint32_t eventId, std::uint32_t objectId, bool effects);
    // box: left, top, right and bottom of a search hit, or null.
    void queueAlarm(Time64 packetTime, Time64 start, std::uint32_t eventId, std::uint32_t objectId,
                    const std::uint8_t* box = nullptr);
    smart_string taskName(std::uint32_t eventId, bool anyKind) const;
    // The rule-engine chain configured from the record's stored rule part.
    [[nodiscard]] bool configureChainFromRecord();
    void applyConfigurationOptions(const ConfigDataBase& record);
    // The running search finished and destroyed.
    void stopForensicSearch();
    // The record's parts, version and script, to put back after a refusal.
    struct RecordCopy;
    std::unique_ptr<RecordCopy> copyRecord() const;
    // withScript: the script model as copied, else as the parts hold it.
    void restoreRecord(const RecordCopy& copy, bool withScript);
    // The "Detect any object" task as the record's script.
    bool importDefaultTask();
    // "<log>-<kind>-<n>.yra" with the bytes, when the log word asks for it.
    void dumpConfiguration(const char* kind, const std::uint8_t* data, std::uint32_t length);
    // "Script is invalid or too complex." (translated), with the engine's
    // text behind `between` when there is one, for the view; true when the
    // set-up window is open and the view is to be told.
    bool setConfigurationError(const char* between, const char* error);
    [[nodiscard]] int configureLocked(std::uint32_t algorithm, const unsigned char* data, int length,
                                      bool& tellView);
    // The older family's configuration: the version word and the script;
    // the bytes used, 0 when it does not fit.
    int encodeOlderFamily(unsigned char* out, int size, int* written);
    void postConfigurationError();
    // The editor's ship area filled (verified) when the last check allows 2D
    // processing, an outline otherwise; redrawn when that changes.
    void showShipAreaVerified();
    // The "Settings" window closed; a box still open counts as cancelled.
    void closeSetupWindow();
    // The record's resolution taken from a frame-info tag.
    void frameSizeChanged(std::uint16_t skip, std::uint16_t width, std::uint16_t height);

    smart_string installFolder_;
    // The log word and files; made in the constructor's body.
    std::unique_ptr<PluginLog> log_;
    C_VCDRuleEngineChain chain_;
    std::unique_ptr<C_VCDStreamDump> streamDump_;
    C_AlarmInfo alarmRecord_;
    lock::Mutex alarmMutex_;
    AlarmInfoQueue alarmQueue_;
    EffectManager effects_;
    Canvas::RepaintCallback repaintCallback_ = nullptr;
    void* repaintUser_ = nullptr;
    // The set-up model's verify plane; it goes after the model.
    VerifyEditor verifyEditor_;
    DisplayKIVObjects display_;
    IntercomLink intercom_{this};
    SetupMenuIfc* setupMenu_ = nullptr;
    // Made first in the constructor's body; it points to the canvas and the
    // display, so it goes before them.
    std::unique_ptr<SetupModel> setup_;
    std::uint8_t searchMode_ = 1;
    // While a search runs, the packets go to it instead of the chain.
    C_ForensicSearchIfc* forensicSearch_ = nullptr;
    bool panelMode_ = false;
    // Configuration mode waits for a view window to open the set-up in.
    bool pendingSetup_ = false;
    bool counterEffects_ = false;

    // Stream state.
    std::uint16_t lastSequence_ = 0xFFFF;
    std::uint32_t lastRtp_ = 0;
    bool haveLastRtp_ = false;
    std::uint32_t syncRtp_ = 0;
    RtpTimeReference syncTime_{0, 0};
    bool ruleEngineOff_ = false;
    // A marker packet closed the frame; the next packet starts a new one,
    // so that a frame spread over several packets keeps all their tags.
    bool frameComplete_ = false;

    // Dispatch state.
    std::vector<std::uint8_t> decoderBuffer_;
    C_VCDLayerDecoder_RTP decoder_;
    std::uint32_t eventStateMask_ = 0;
    ObjectEvents objectEvents_;
    bool crowdInfoValid_ = false;
    Time64 lastCrowdTime_ = 0;
    VCDDomeInfo domeState_{};
    bool frameFormatChanged_ = false;

    // Points into the set-up model's record: declared after the model, it
    // goes first.
    QXSD::SceneVerifyAdapter sceneVerify_;

    // Configuration: the set-up model's record.
    ConfigData* record_ = nullptr;
    std::uint32_t mergeFlags_ = 0xFFFFFFFFu;
    std::unique_ptr<C_KIVConversionGraph_Wrapper> conversionGraph_;
    std::uint32_t dumpCounter_ = 0;
    static constexpr std::size_t kMessageSize = 2028;
    char16_t messageBuffer_[kMessageSize] = {};

    // The editor's owner is the set-up model: an edit is stored into the
    // record's parts at once (the model calls the configuration callback)
    // and the set-up window hears of it; a deletion refreshes the pages.
    class EditorLink final : public EditorOwner, public ConfigurationCallback {
    public:
        explicit EditorLink(Plugin& plugin) : plugin_(plugin) {}
        ConfigDataBase* configuration() override { return plugin_.record_; }
        void changed() override {
            if (plugin_.setup_ != nullptr) plugin_.setup_->model().changed();
        }
        void editChanged() override {
            if (plugin_.setup_ != nullptr) plugin_.setup_->model().editChanged();
        }
        void updateLocalConfiguration() override { (void)plugin_.updateLocalConfiguration(true); }

    private:
        Plugin& plugin_;
    };
    EditorLink editorLink_{*this};
    // Last: it goes before the record it edits.
    GraphicEditor editor_;
};

}  // namespace MOB
