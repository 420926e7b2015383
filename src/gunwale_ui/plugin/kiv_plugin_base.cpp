#include "gunwale_ui/plugin/kiv_plugin_base.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "common/ui/style/style.h"
#include "platform/win32/ui.h"

KivPluginBase::KivPluginBase(int searchLayer, const TabInfo* tabInfo, Canvas::RepaintCallback repaintCallback,
                             void* repaintUser, SG::Host* sceneGraphHost)
    : tabInfo_(tabInfo),
      canvas_(repaintCallback, repaintUser),
      searchLayer_(searchLayer),
      hasRepaintCallback_(repaintCallback != nullptr) {
    canvas_.setMutex(&mutex_);
    if (sceneGraphHost != nullptr) {
        sceneGraphHost_ = sceneGraphHost;
        auto* proxy = new SGBuilderProxy;
        if (proxy->bind(sceneGraphHost)) {
            proxy_ = proxy;
            canvas_.setProxy(proxy_);
        } else {
            delete proxy;
        }
    } else if (repaintCallback != nullptr) {
        tick_.thread = std::thread(tickThreadProc, &tick_);
    }
    canvas_.setOutputSize(176, 144);
}

KivPluginBase::~KivPluginBase() {
    *alive_ = false;
    {
        lock::ScopedLock guard(&mutex_);
        modeFlags_ = 0;
        canvas_.setMutex(nullptr);
        if (proxy_ != nullptr) {
            canvas_.setProxy(nullptr);
            delete proxy_;
            proxy_ = nullptr;
            sceneGraphHost_ = nullptr;
            hasRepaintCallback_ = false;
        } else if (tickThreadRunning()) {
            stopTickThread();
        }
        canvas_.setPlane(0, nullptr);
    }
    if (tickThreadRunning()) stopTickThread();
    canvas_.releaseGraphics();
}

void KivPluginBase::tickThreadProc(Tick* tick) {
    std::unique_lock<std::mutex> lock(tick->mutex);
    for (;;) {
        // The stop event is auto-reset: a wake ends the wait and the thread.
        if (tick->wake.wait_for(lock, std::chrono::milliseconds(kTickMilliseconds), [tick] { return tick->stop; })) {
            return;
        }
        const std::uintptr_t window = tick->cell.load(std::memory_order_acquire);
        if (window == kStopCell) return;
        if (window != 0) PostMessageW(reinterpret_cast<HWND>(window), WM_COMMAND, kTickCommand, 0);
    }
}

void KivPluginBase::stopTickThread() {
    tick_.cell.store(kStopCell, std::memory_order_release);
    if (!tick_.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(tick_.mutex);
        tick_.stop = true;
    }
    tick_.wake.notify_one();
    // The thread wakes at once; at worst it finishes the post it is in.
    tick_.thread.join();
}

void KivPluginBase::setTickWindow(HWND window) {
    if (!tickThreadRunning()) return;
    std::uintptr_t value = reinterpret_cast<std::uintptr_t>(window);
    if (value == kStopCell) value = 0;
    std::uintptr_t current = tick_.cell.load(std::memory_order_acquire);
    // A stopping thread keeps its stop mark.
    while (current != kStopCell &&
           !tick_.cell.compare_exchange_weak(current, value, std::memory_order_acq_rel)) {
    }
}

void KivPluginBase::setDisplay(HWND /*window*/, Gdiplus::Image* /*image*/, const Gdiplus::Rect* /*area*/) {}

void KivPluginBase::handleMessage(unsigned message, WPARAM wParamIn, LPARAM lParamIn) {
    const unsigned wParam = static_cast<unsigned>(wParamIn & 0xFFFF);
    const int lParam = static_cast<int>(static_cast<std::uint32_t>(lParamIn));
    // The instance may end while a plane handles the message: its mutex is
    // then gone with it.
    struct Held {
        lock::MutexI& mutex;
        std::shared_ptr<bool> alive;
        ~Held() {
            if (*alive) mutex.unlock();
        }
    };
    mutex_.lock();
    const Held guard{mutex_, alive_};
    if (canvas_.mutex() == nullptr) return;
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == 0x70) {  // F1
            showHelp();
            return;
        }
        break;
    case WM_COMMAND:
        if (wParam == kTickCommand) {
            if (proxy_ != nullptr) {
                if (paused_) {
                    canvas_.setFrameTime(streamTime_);
                    if (modeFlags_ != 0) {
                        refreshPausedFrame();
                        canvas_.invalidateAll();
                    }
                }
                if (streamTime_ > lastSlowTime_ + kSlowInterval) {
                    onSlowTimer();
                    lastSlowTime_ = streamTime_;
                }
                return;
            }
            canvas_.onMessage(Canvas::kFrameTick, wParam, lParam);
            if (++tickCount_ > 5) {
                tickCount_ = 0;
                onTimer();
                if (slowCount_++ > 0) {
                    onSlowTimer();
                    slowCount_ = 0;
                }
            }
            return;
        }
        if (wParam == kConfigurationError) return;
        if (wParam == kRefreshCommand) onConfigChanged();
        canvas_.onMessage(WM_COMMAND, wParam, lParam);
        return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        if ((modeFlags_ & kMouseFlag) != 0) canvas_.onMessage(message, wParam, lParam);
        return;
    default:
        break;
    }
    canvas_.onMessage(message, wParam, lParam);
}

void KivPluginBase::setMode(int mode, unsigned flags) {
    mode_ = mode;
    if ((flags & kDisplayFlag) == 0) flags &= ~kMouseFlag;
    if (flags == modeFlags_) return;
    modeFlags_ = flags;
    canvas_.setDisplayFlags(flags);
    canvas_.invalidateAll();
}

int KivPluginBase::getCurrentConfiguration(unsigned char* /*out*/, int /*size*/, int* /*written*/) { return -1; }

void KivPluginBase::setConfigTags(const unsigned char* /*tags*/) {}

void KivPluginBase::setConfigTagCallback(ConfigTagCallback callback, void* user) {
    lock::ScopedLock guard(&mutex_);
    configTagCallback_ = callback;
    configTagUser_ = user;
}

void KivPluginBase::setAlarmCallback(AlarmCallback callback, void* user) {
    lock::ScopedLock guard(&mutex_);
    alarmCallback_ = callback;
    alarmUser_ = user;
    if (callback != nullptr) callback(user, packetTime_, alarmState_);
}

int KivPluginBase::getOption(const char* /*key*/, char* /*out*/, int /*size*/) { return 0; }

int KivPluginBase::setOption(const char* key, const char* value) {
    if (key == nullptr || std::strcmp(key, "pause") != 0) return -1;
    paused_ = value != nullptr && (value[0] == '1' || value[0] == 'T' || value[0] == 't');
    return 0;
}

void KivPluginBase::attachSceneGraphBuilder() {
    if (proxy_ != nullptr && sceneGraphHost_ != nullptr) setSceneGraphBuilder(proxy_);
}

bool KivPluginBase::setPacketTime(Time64 time) {
    packetTime_ = time;
    streamTime_ = time & kStreamTimeMask;
    return !paused_;
}

int KivPluginPanelBase::setOption(const char* key, const char* value) {
    if (KivPluginBase::setOption(key, value) == 0) return 0;
    if (key == nullptr) return -1;
    if (std::strcmp(key, "bgcolor") == 0) {
        const unsigned long colour = value != nullptr ? std::strtoul(value, nullptr, 16) : 0;
        Style::setBackgroundColor(static_cast<std::uint32_t>(colour));
        Style::updateResources();
        return 0;
    }
    if (std::strcmp(key, "stylepath") == 0) {
        if (value != nullptr) (void)Style::loadXml(value);
        return 0;
    }
    return -1;
}
