#pragma once
// The plug-in's test host, shared by the tests and `gunwale host`: it finds
// the plug-in library's entry points as a host client does (dlopen of
// libgunwale_ui.so), creates an instance with recorders for the host's
// callbacks, and drives it with ticks, packets and options through the
// interface class.
//
// A library loaded with dlopen brings its own copy of the window layer, so a
// window of this program means nothing to it; a test that needs the plug-in
// and the host to share windows takes the entry points linked into the test
// program instead (PluginLibrary::linked).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/time64.h"
#include "gunwale_ui/entry/entry_points.h"

namespace pluginhost {

// The library the build made.
std::string defaultLibraryPath();

using CreateUiPlugin = decltype(&::createUiPlugin);
using CreateUiPluginV2 = decltype(&::createUiPluginV2);
using DestroyUiPlugin = decltype(&::destroyUiPlugin);
using GetSupportedAlgorithms = decltype(&::getSupportedAlgorithms);
using GetSupportedPlugins = decltype(&::getSupportedPlugins);

class PluginLibrary {
public:
    // Opens the library and finds its five entry points; null and a one-line
    // reason when it cannot be opened or lacks one of them.
    static std::unique_ptr<PluginLibrary> open(const std::string& path, std::string* error);
    // This program's own entry points. The caller builds the program's
    // global objects and the application object first.
    static std::unique_ptr<PluginLibrary> linked();
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    CreateUiPlugin createUiPlugin = nullptr;
    CreateUiPluginV2 createUiPluginV2 = nullptr;
    DestroyUiPlugin destroyUiPlugin = nullptr;
    GetSupportedAlgorithms getSupportedAlgorithms = nullptr;
    GetSupportedPlugins getSupportedPlugins = nullptr;

    // The algorithm ids up to the terminating 0.
    std::vector<std::uint32_t> algorithms() const;
    // The display name of the table's record 0 for id, UTF-8; empty when
    // the library does not serve id.
    std::string pluginName(std::uint32_t id) const;

private:
    PluginLibrary() = default;
    void* handle_ = nullptr;
};

// A .reg text that gives the plug-in "KivLogPath" and "KivLogLevel".
std::string logRegistryText(const std::string& folder, std::uint32_t level);

struct RepaintCall {
    void* user = nullptr;
    Gdiplus::Rect rect;
};

struct AlarmCall {
    void* user = nullptr;
    Time64 time = 0;
    unsigned short state = 0;
};

struct OptionAnswer {
    int result = 0;
    std::string text;
};

class PluginHost;

// The host's view: a window of class "GunwaleHostView" whose procedure hands
// every message to the instance's message entry and paints the host image
// scaled into its client area, and the host image the instance draws into.
class HostView {
public:
    HostView(int width, int height, int imageWidth = 176, int imageHeight = 144);
    ~HostView();
    HostView(const HostView&) = delete;
    HostView& operator=(const HostView&) = delete;

    HWND window() const { return window_; }
    Gdiplus::Bitmap& image() { return image_; }
    const Gdiplus::Rect& imageRect() const { return imageRect_; }
    // The instance the window's messages go to (null: none).
    void setHost(PluginHost* host) { host_ = host; }
    // A picture the window paints under the host image (null: none); the
    // caller keeps it while the view lives.
    void setBackground(Gdiplus::Image* picture) { background_ = picture; }
    // The device area of the image rectangle r, in client coordinates.
    RECT clientArea(const Gdiplus::Rect& r) const;
    // Dispatches this thread's queued messages until none is left.
    static void pumpUntilIdle();

private:
    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void paint();

    HWND window_ = nullptr;
    int width_;
    int height_;
    Gdiplus::Bitmap image_;
    Gdiplus::Rect imageRect_;
    PluginHost* host_ = nullptr;
    Gdiplus::Image* background_ = nullptr;
};

class PluginHost {
public:
    struct Options {
        std::string installFolder;
        std::string language = "en";
        // Without one the instance is a search instance.
        bool repaintCallback = true;
        // createUiPluginV2 with this host object; createUiPlugin when null.
        SG::Host* sceneGraphHost = nullptr;
    };

    // Creates one instance; plugin() is null when the library made none.
    PluginHost(const PluginLibrary& library, const Options& options);
    // Destroys the instance.
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    KivUiPluginBase* plugin() const { return plugin_; }
    // Ends the instance now (destroyUiPlugin).
    void destroy();

    // The view (which must outlive this host) sends its messages to the
    // instance, repaints invalidate it,
    // and the instance gets the view window, image and rectangle.
    void show(HostView& view);

    // Hands the alarm recorder to the instance (which reports the state at
    // once).
    void recordAlarms();
    const std::vector<RepaintCall>& repaints() const { return repaints_; }
    const std::vector<AlarmCall>& alarms() const { return alarms_; }

    // The tick command n times, as a host without the plug-in's tick thread
    // sends it: posted to the view and pumped when one is shown, else
    // straight through the message entry.
    void tick(int n = 1);
    void sendMessage(unsigned message, WPARAM wParam, LPARAM lParam);
    // One RTP packet at the host's packet time: its payload, its length and
    // the packet's start.
    void feed(Time64 time, const std::vector<std::uint8_t>& packet);
    [[nodiscard]] int setOption(const char* key, const char* value);
    // The answer and its text, read into a buffer of size bytes.
    [[nodiscard]] OptionAnswer getOption(const char* key, int size = 4096);

private:
    static void onRepaint(void* user, const Gdiplus::Rect* rect);
    static void onAlarm(void* user, Time64 time, unsigned short state);

    const PluginLibrary& library_;
    KivUiPluginBase* plugin_ = nullptr;
    HostView* view_ = nullptr;
    std::vector<RepaintCall> repaints_;
    std::vector<AlarmCall> alarms_;
};

// The linked library, a view of the given size and a host whose install
// folder is "/opt/x": what the in-process plug-in tests start from.
struct LinkedHost {
    LinkedHost(int viewWidth, int viewHeight) : view(viewWidth, viewHeight) {}
    std::unique_ptr<PluginLibrary> library = PluginLibrary::linked();
    HostView view;
    PluginHost host{*library, PluginHost::Options{"/opt/x"}};
};

}  // namespace pluginhost
