#pragma once
// The man-overboard plug-in: one instance per video view. It holds the
// overlay that draws the metadata over the host's picture, the rule-engine
// chain that runs the rules on the live stream, the effect manager with the
// alarm highlights, the queue of alarm records the host fetches, and the
// instance's log files.

#include <cstdint>
#include <memory>

#include "common/foundation/lock.h"
#include "common/overlay/effect_manager/effect_manager.h"
#include "common/overlay/kiv_objects/display_kiv_objects.h"
#include "common/share/rule_engine/live/rule_engine_chain.h"
#include "common/share/vcd/metadata/dump/stream_dump.h"
#include "common/share/vcd/metadata/vcd_sink.h"
#include "gunwale_ui/alarms/alarm_info.h"
#include "gunwale_ui/intercom/intercom_link.h"
#include "gunwale_ui/mob/setup_menu.h"
#include "gunwale_ui/mob/plugin_log.h"
#include "gunwale_ui/plugin/kiv_plugin_base.h"

namespace MOB {

class Plugin final : public KivPluginPanelBase, public C_VCDSink, public SimpleCallback {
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

    // Refused (-1) until the instance has a configuration record.
    [[nodiscard]] int configure(int algorithm, const unsigned char* data, int length) override;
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

    IntercomLink& intercom() { return intercom_; }
    // The set-up menu the options steer; none until one is attached.
    void setSetupMenu(SetupMenuIfc* menu) { setupMenu_ = menu; }
    std::uint32_t mergeFlags() const { return mergeFlags_; }
    int searchLayer() const { return searchLayer_; }
    bool panelMode() const { return panelMode_; }
    bool counterEffects() const { return counterEffects_; }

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

private:
    void trace(int line, const char* name, bool start);
    // The answer of one getOption key; false for "no answer, result 0".
    bool optionAnswer(const char* key, std::string& answer, bool& unwritable);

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
    DisplayKIVObjects display_;
    IntercomLink intercom_{this};
    SetupMenuIfc* setupMenu_ = nullptr;
    std::uint32_t mergeFlags_ = 0;
    std::uint8_t searchMode_ = 1;
    bool panelMode_ = false;
    bool counterEffects_ = false;
};

}  // namespace MOB
