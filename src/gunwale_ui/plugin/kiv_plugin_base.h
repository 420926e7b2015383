#pragma once
// What every plug-in of the family shares: the instance mutex every host
// call runs under, the canvas that draws into the host's view, the binding
// to the host's scene-graph builder or, without one, a thread that ticks the
// view window every 100 ms, the message entry with its timer rules, the mode
// word, the host's callbacks and the "pause" option.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "common/foundation/lock.h"
#include "common/foundation/time64.h"
#include "common/overlay/canvas/canvas.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "gunwale_ui/plugin/kiv_ui_plugin_base.h"

struct TabInfo;

class KivPluginBase : public KivUiPluginBase {
public:
    // The tick command the thread posts and the host hands back.
    static constexpr unsigned kTickCommand = 0x8011;
    static constexpr unsigned kConfigurationError = 0xF002;
    static constexpr unsigned kRefreshCommand = 0x8065;
    // Mouse messages reach the canvas only with this flag, which holds only
    // together with kDisplayFlag.
    static constexpr unsigned kMouseFlag = 0x1000;
    static constexpr unsigned kDisplayFlag = 0x800;
    // Builder mode: the slow timer runs once the stream time has advanced by
    // more than one second of 90 kHz ticks.
    static constexpr Time64 kSlowInterval = 90000;
    static constexpr Time64 kStreamTimeMask = 0x7FFFFFFFFFFFFull;
    static constexpr int kTickMilliseconds = 100;

    // Binds the host's builder when a host object is given; otherwise, with
    // a repaint callback, starts the tick thread.
    KivPluginBase(int searchLayer, const TabInfo* tabInfo, Canvas::RepaintCallback repaintCallback, void* repaintUser,
                  SG::Host* sceneGraphHost);
    ~KivPluginBase() override;
    KivPluginBase(const KivPluginBase&) = delete;
    KivPluginBase& operator=(const KivPluginBase&) = delete;

    void setDisplay(HWND window, Gdiplus::Image* image, const Gdiplus::Rect* area) override;
    void handleMessage(unsigned message, WPARAM wParam, LPARAM lParam) override;
    void setMode(int mode, unsigned flags) override;
    [[nodiscard]] int getCurrentConfiguration(unsigned char* out, int size, int* written) override;
    void setConfigTags(const unsigned char* tags) override;
    void setConfigTagCallback(ConfigTagCallback callback, void* user) override;
    void setAlarmCallback(AlarmCallback callback, void* user) override;
    // Leaves out untouched and gives 0.
    [[nodiscard]] int getOption(const char* key, char* out, int size) override;
    // "pause": '1', 'T' or 't' first pauses, anything else resumes; 0.
    // Every other key -1.
    [[nodiscard]] int setOption(const char* key, const char* value) override;

    virtual void onConfigChanged() {}
    virtual void refreshPausedFrame() = 0;
    virtual void onSlowTimer() {}
    virtual void showHelp() {}
    virtual void onTimer() {}
    virtual void setSceneGraphBuilder(SGBuilderProxy* proxy) = 0;
    // Hands the bound builder to setSceneGraphBuilder when there is one.
    virtual void attachSceneGraphBuilder();

    // Keeps the packet time and its stream time; false while paused.
    [[nodiscard]] bool setPacketTime(Time64 time);
    // The window the tick thread posts to; nothing without a tick thread.
    // A window of all bits set (the host's "none") is kept as 0.
    void setTickWindow(HWND window);

    bool tickThreadRunning() const { return tick_.thread.joinable(); }
    unsigned modeFlags() const { return modeFlags_; }
    int mode() const { return mode_; }
    bool paused() const { return paused_; }
    SGBuilderProxy* proxy() const { return proxy_; }
    Time64 packetTime() const { return packetTime_; }
    Time64 streamTime() const { return streamTime_; }

protected:
    // Writes -1 into the cell, wakes the thread and waits for it.
    void stopTickThread();

    const TabInfo* tabInfo_;
    lock::Mutex mutex_;
    Canvas canvas_;
    unsigned modeFlags_ = 0;
    int searchLayer_;
    bool hasRepaintCallback_;
    int mode_ = 0;
    int tickCount_ = 0;
    int slowCount_ = 1;
    SG::Host* sceneGraphHost_ = nullptr;
    SGBuilderProxy* proxy_ = nullptr;
    Time64 packetTime_ = 0;
    Time64 streamTime_ = 0;
    Time64 lastSlowTime_ = 0;
    std::uint16_t alarmState_ = 0;
    bool paused_ = false;
    ConfigTagCallback configTagCallback_ = nullptr;
    void* configTagUser_ = nullptr;
    AlarmCallback alarmCallback_ = nullptr;
    void* alarmUser_ = nullptr;

private:
    // Cleared by the destructor: a message whose handling ended the
    // instance (a menu gives up the mutex while it is open) touches nothing
    // of it afterwards.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The window to post to: 0 none yet, all bits set stop. The object owns
    // it; the thread only reads it.
    static constexpr std::uintptr_t kStopCell = ~std::uintptr_t{0};
    struct Tick {
        std::thread thread;
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;  // the stop event, under mutex
        std::atomic<std::uintptr_t> cell{0};
    };
    static void tickThreadProc(Tick* tick);

    Tick tick_;
};

// Adds the theme options "bgcolor" and "stylepath".
class KivPluginPanelBase : public KivPluginBase {
public:
    using KivPluginBase::KivPluginBase;

    // "bgcolor": hexadecimal colour ("0x" may lead), the style follows it;
    // "stylepath": a style file to load; both 0. Unknown keys -1.
    [[nodiscard]] int setOption(const char* key, const char* value) override;
};
