#include "gunwale_ui/mob/mob_plugin.h"

#include <cstring>
#include <ctime>

#include "common/SceneDescription/base/qx_log.h"
#include "common/evl/script_parser_lock.h"
#include "common/foundation/show_message_box.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/config/versions/config_graph_wrapper.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/ui/cursor/window_cursor.h"
#include "common/ui/style/style.h"
#include "gunwale_ui/mob/keyboard_hook.h"

namespace MOB {

namespace {

smart_string textOf(const char* text) {
    if (text == nullptr) return smart_string();
    return smart_string::fromText(text, static_cast<std::uint32_t>(std::strlen(text)));
}

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

Plugin::Plugin(const char* installFolder, const char* language, Canvas::RepaintCallback repaintCallback,
               void* repaintUser, SG::Host* sceneGraphHost)
    : KivPluginPanelBase(kSearchLayer, nullptr, repaintCallback, repaintUser, sceneGraphHost),
      installFolder_(textOf(installFolder)),
      decoderBuffer_(1 << 16),
      decoder_(BitWriter(decoderBuffer_.data(), static_cast<std::uint32_t>(decoderBuffer_.size()))) {
    lock::ScopedLock guard(&mutex_);
    lastSlowTime_ = 0;

    // The set-up model loads the style and the translations; the resources
    // follow from the style it loaded.
    setup_ = std::make_unique<SetupModel>(installFolder, language, &canvas_, &display_);
    setSetupMenu(setup_.get());
    setup_->model().planes[VerifyEditor::kPlane] = &verifyEditor_;
    record_ = &setup_->model().record();
    conversionGraph_.reset(createKIVConversionGraph_Wrapper());
    Style::updateResources();

    display_.effectManager = &effects_;
    canvas_.setMutex(&mutex_);
    canvas_.setPlane(0, &display_);
    canvas_.setPlane(1, &editor_);
    (void)display_.setImageSize(static_cast<std::uint16_t>(record_->format.width),
                                static_cast<std::uint16_t>(record_->format.height));
    windowCursor().bind(canvas_.window());

    repaintCallback_ = repaintCallback;
    repaintUser_ = repaintUser;
    packetTime_ = 0;
    alarmState_ = 0;

    log_ = std::make_unique<PluginLog>(repaintCallback == nullptr, localNow());
    log_->open();
    log_->writeFirstLine(installFolder_);
    if ((log_->flags() & logbits::kStaticIndicator) != 0) display_.staticIndicator = true;
    setup_->model().setLogSettings(log_->flags(), log_->stream());

    if (log_->wantsStreamDump()) {
        streamDump_ = std::make_unique<C_VCDStreamDump>();
        const std::string name = log_->streamDumpName();
        if (!streamDump_->openLog(smart_string::fromText(name.c_str(), static_cast<std::uint32_t>(name.size())))) {
            traceLogLine("Warning: the stream dump %s cannot be opened\n", name.c_str());
        }
    }

    editor_.setOwner(&editorLink_);
    editor_.setConfigurationCallback(&editorLink_);
    if (!importDefaultTask()) traceLogLine("Warning: the default task script cannot be imported\n");
    setup_->joinEditor(&editor_);
    (void)editor_.applyConfiguration();

    if (!chain_.connectSink(this)) traceLogLine("ERROR: the plug-in cannot take the rule-engine chain's output\n");
    attachSceneGraphBuilder();

    // The scene description logs into this instance's log at the level
    // the word gives (0: nothing).
    setQXLogOutput(log_->stream(), log_->sceneLevel());
    (void)sceneVerify_.init(setup_->model().record());

    (void)updateLocalConfiguration(true);
    trace(__FILE__, __LINE__, "Plugin", false);
}

Plugin::~Plugin() {
    {
        lock::ScopedLock guard(&mutex_);
        trace(__FILE__, __LINE__, "~Plugin", true);
        // The set-up lets go of its windows and switches no page any more.
        if (SetupPopup* open = setup_->model().popup) {
            open->forgetOwner();
            open->close();
        }
        (void)setup_->model().popupClosed();
        // Its configuration mode ends: the hook stays only for the others.
        MOB::removeKeyboardHook(this);
        // From here on messages are dropped and no redraw reaches a plane.
        canvas_.setMutex(nullptr);
        // The editor's slot first: taking a plane out redraws the other.
        canvas_.setPlane(1, nullptr);
        canvas_.setPlane(0, nullptr);
        chain_.disconnectSink(this);
        waitScriptParserIdle();
        if (forensicSearch_ != nullptr) {
            destroyForensicSearch(forensicSearch_);
            forensicSearch_ = nullptr;
        }
        // A message box still open counts as cancelled.
        resetMessageBoxFlag();
        sceneVerify_.reset();
        // The scene description must not write into a log that goes now.
        if (log_->stream() != nullptr && qxLogConfig().stream == log_->stream()) setQXLogOutput(nullptr, 0);
        trace(__FILE__, __LINE__, "~Plugin", false);
    }
}

void Plugin::trace(const char* sourceFile, int line, const char* name, bool start) {
    if (log_ != nullptr) log_->trace(sourceFile, line, name, start);
}

void Plugin::refreshPausedFrame() { display_.setFrameTime(); }

void Plugin::setSceneGraphBuilder(SGBuilderProxy* proxy) {
    display_.setBuilder(proxy);
    editor_.setSceneGraphBuilder(proxy);
}

}  // namespace MOB
