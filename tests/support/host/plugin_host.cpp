/*
 * Loads the plug-in library, creates a plug-in from it and gives it a window and an image, as a
 * host program would. Window messages go through HostView::procedure() to
 * PluginHost::sendMessage() and on to the plug-in. Its repaint requests come back through
 * onRepaint(), which marks an area of the view for a later WM_PAINT. show() must join view and
 * host before either path works, and the library has to stay loaded until the host has destroyed
 * its plug-in.
 */
#include "support/host/plugin_host.h"

#include <dlfcn.h>

#include <cstdio>
#include <memory>

#include "platform/win32/win32.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/ui.h"

namespace pluginhost {

std::string defaultLibraryPath() { return GUNWALE_PLUGIN_LIBRARY; }

namespace {

template <typename Function>
bool find(void* handle, const char* name, Function& out, std::string* error) {
    // Function is deduced from the member passed as out, so the pointer gets that member's type.
    // The type itself is not checked against the library.
    out = reinterpret_cast<Function>(dlsym(handle, name));
    if (out != nullptr) return true;
    if (error != nullptr) *error = std::string("the library has no entry point ") + name;
    return false;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string* error) {
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols from serving others loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error != nullptr) *error = dlerror();
        return nullptr;
    }
    std::unique_ptr<PluginLibrary> library(new PluginLibrary);
    // Set before the lookups, so that when one fails the returning unique_ptr closes the library
    // again. The lookups stop at the first missing name, which is the one reported.
    library->handle_ = handle;
    if (!find(handle, "createUiPlugin", library->createUiPlugin, error) ||
        !find(handle, "createUiPluginV2", library->createUiPluginV2, error) ||
        !find(handle, "destroyUiPlugin", library->destroyUiPlugin, error) ||
        !find(handle, "getSupportedAlgorithms", library->getSupportedAlgorithms, error) ||
        !find(handle, "getSupportedPlugins", library->getSupportedPlugins, error)) {
        return nullptr;
    }
    return library;
}

// Uses the entry points linked into this program, so nothing is loaded and there is no handle to
// close.
std::unique_ptr<PluginLibrary> PluginLibrary::linked() {
    std::unique_ptr<PluginLibrary> library(new PluginLibrary);
    library->createUiPlugin = &::createUiPlugin;
    library->createUiPluginV2 = &::createUiPluginV2;
    library->destroyUiPlugin = &::destroyUiPlugin;
    library->getSupportedAlgorithms = &::getSupportedAlgorithms;
    library->getSupportedPlugins = &::getSupportedPlugins;
    return library;
}

PluginLibrary::~PluginLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

std::vector<std::uint32_t> PluginLibrary::algorithms() const {
    std::vector<std::uint32_t> ids;
    // The list ends with a zero id; a null list counts as empty.
    for (const std::uint32_t* id = getSupportedAlgorithms(); id != nullptr && *id != 0; ++id) ids.push_back(*id);
    return ids;
}

// The name of the first entry for this id, in UTF-8, or empty when there is no table or its first
// entry has no name.
std::string PluginLibrary::pluginName(std::uint32_t id) const {
    const PluginDescription* table = getSupportedPlugins(id);
    if (table == nullptr || table[0].name == nullptr) return {};
    return plat::utf16ToUtf8(table[0].name);
}

std::string logRegistryText(const std::string& folder, std::uint32_t level) {
    std::string quoted;
    for (char c : folder) {
        // Registry text escapes backslashes and quotes inside a string, so the folder C:\logs is
        // written as C:\\logs.
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    char dword[16];
    // A dword value is written as eight hexadecimal digits: level 10 becomes 0000000a.
    std::snprintf(dword, sizeof dword, "%08x", level);
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ostrel\\KIV]\n\"KivLogPath\"=\"" + quoted +
           "\"\n\"KivLogLevel\"=dword:" + dword + "\n";
}

namespace {

constexpr const char16_t* kViewClass = u"GunwaleHostView";

}  // namespace

HostView::HostView(int width, int height, int imageWidth, int imageHeight)
    : width_(width), height_(height), image_(imageWidth, imageHeight, Gdiplus::PixelFormat32bppARGB),
      imageRect_(0, 0, imageWidth, imageHeight) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // Without this style Windows sends no double-click messages to the window, only a second
        // button press.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &HostView::procedure;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kViewClass;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    window_ = CreateWindowExW(0, kViewClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                              nullptr, nullptr);
    // Set only after creation, so messages sent during CreateWindowExW find no view and get the
    // default handling alone.
    if (window_ != nullptr) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HostView::~HostView() {
    if (window_ != nullptr) {
        // Cut off first, so that the messages of the destruction reach neither this view nor its
        // host.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

// Scales a rectangle of the image to the window, rounding outwards so that partly covered pixels
// are included. With a 300 wide image in a 100 wide window, X 10 and Width 10 give left 3 (from
// 3.33) and right 7 (from 6.67 + 0.999). An empty image dimension uses the scale 1 and so avoids a
// division by zero.
RECT HostView::clientArea(const Gdiplus::Rect& r) const {
    const double sx = imageRect_.Width > 0 ? static_cast<double>(width_) / imageRect_.Width : 1.0;
    const double sy = imageRect_.Height > 0 ? static_cast<double>(height_) / imageRect_.Height : 1.0;
    RECT area;
    area.left = static_cast<LONG>(r.X * sx);
    area.top = static_cast<LONG>(r.Y * sy);
    area.right = static_cast<LONG>((r.X + r.Width) * sx + 0.999);
    area.bottom = static_cast<LONG>((r.Y + r.Height) * sy + 0.999);
    return area;
}

void HostView::pumpUntilIdle() {
    MSG message;
    // The null window takes the messages of all windows of this thread, so popups and child
    // windows are served too.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

LRESULT HostView::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* view = reinterpret_cast<HostView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The host sees each message before the view acts on it, so at WM_PAINT the plug-in is told
    // before the image is copied to the window.
    if (view != nullptr && view->host_ != nullptr) view->host_->sendMessage(message, wParam, lParam);
    if (view != nullptr && message == WM_PAINT) {
        view->paint();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void HostView::paint() {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint must both run, even when no bitmap can be made: they validate the
    // area, and without that WM_PAINT would keep coming and pumpUntilIdle() would not end.
    HDC dc = BeginPaint(window_, &ps);
    HBITMAP bitmap = nullptr;
    // With a background the host image is drawn over it first.
    std::unique_ptr<Gdiplus::Bitmap> composed;
    Gdiplus::Bitmap* shown = &image_;
    if (background_ != nullptr) {
        composed = std::make_unique<Gdiplus::Bitmap>(static_cast<int>(image_.GetWidth()),
                                                     static_cast<int>(image_.GetHeight()),
                                                     Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(composed.get());
        (void)g.DrawImage(background_, 0, 0, static_cast<int>(image_.GetWidth()), static_cast<int>(image_.GetHeight()));
        (void)g.DrawImage(&image_, 0, 0, static_cast<int>(image_.GetWidth()), static_cast<int>(image_.GetHeight()));
        // composed is declared outside this block because shown points into it until the copy
        // below is done.
        shown = composed.get();
    }
    if (dc != nullptr && shown->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &bitmap) == Gdiplus::Ok) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, bitmap);
        StretchBlt(dc, 0, 0, width_, height_, source, 0, 0, static_cast<int>(shown->GetWidth()),
                   static_cast<int>(shown->GetHeight()), SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first. The bitmap from GetHBITMAP belongs to the caller.
        SelectObject(source, old);
        DeleteDC(source);
        DeleteObject(bitmap);
    }
    EndPaint(window_, &ps);
}

PluginHost::PluginHost(const PluginLibrary& library, const Options& options) : library_(library) {
    const char* folder = options.installFolder.c_str();
    const char* language = options.language.c_str();
    Canvas::RepaintCallback repaint = options.repaintCallback ? &PluginHost::onRepaint : nullptr;
    // this is the user pointer that onRepaint() casts back, so the object must stay at its address
    // while the plug-in lives.
    plugin_ = options.sceneGraphHost != nullptr
                  ? library_.createUiPluginV2(folder, language, repaint, this, options.sceneGraphHost)
                  : library_.createUiPlugin(folder, language, repaint, this);
}

PluginHost::~PluginHost() {
    // The view lets go of this host before the plug-in is destroyed, so messages in between no
    // longer come here. It also means that a shown view has to outlive its host.
    if (view_ != nullptr) view_->setHost(nullptr);
    destroy();
}

void PluginHost::show(HostView& view) {
    // Both links are set before setDisplay(), so a repaint request or a message that arrives
    // during that call already finds its way.
    view_ = &view;
    view.setHost(this);
    if (plugin_ != nullptr) plugin_->setDisplay(view.window(), &view.image(), &view.imageRect());
}

void PluginHost::destroy() {
    // Makes a second call harmless: a test may destroy the plug-in early and the destructor calls
    // this again.
    if (plugin_ == nullptr) return;
    library_.destroyUiPlugin(plugin_);
    plugin_ = nullptr;
}

void PluginHost::recordAlarms() {
    if (plugin_ != nullptr) plugin_->setAlarmCallback(&PluginHost::onAlarm, this);
}

void PluginHost::tick(int n) {
    if (view_ != nullptr && view_->window() != nullptr) {
        // Through the view's queue, as a host's timer would.
        for (int i = 0; i < n; ++i) PostMessageW(view_->window(), WM_COMMAND, 0x8011, 0);
        HostView::pumpUntilIdle();
        return;
    }
    for (int i = 0; i < n; ++i) sendMessage(WM_COMMAND, 0x8011, 0);
}

void PluginHost::sendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
    if (plugin_ != nullptr) plugin_->handleMessage(message, wParam, lParam);
}

void PluginHost::feed(Time64 time, const std::vector<std::uint8_t>& packet) {
    // 12 bytes is the fixed part of an RTP header; anything shorter is dropped without a call.
    if (plugin_ == nullptr || packet.size() < 12) return;
    // The payload starts behind the sources and the extension, as the host's
    // own RTP reader finds it.
    std::size_t header = 12 + 4u * (packet[0] & 0x0F);
    if ((packet[0] & 0x10) != 0 && header + 4 <= packet.size()) {
        // The extension's length field counts 32-bit words without its own four bytes, hence the +
        // 1: after 20 bytes, a length of 1 moves the payload to 20 + 4 * 2 = 28.
        header += 4u * ((packet[header + 2] << 8 | packet[header + 3]) + 1u);
    }
    if (header > packet.size()) return;
    // The plug-in gets the payload with its length and, as the last argument, the start of the
    // whole packet. A packet that ends with its header is still passed on, with length 0.
    plugin_->processKivData(time, packet.data() + header, static_cast<int>(packet.size() - header), packet.data());
}

int PluginHost::setOption(const char* key, const char* value) {
    return plugin_ != nullptr ? plugin_->setOption(key, value) : -1;
}

OptionAnswer PluginHost::getOption(const char* key, int size) {
    OptionAnswer answer;
    if (plugin_ == nullptr) {
        answer.result = -1;
        return answer;
    }
    // One byte more than the plug-in is told of, all zero, so the text ends even when the answer
    // fills all size bytes. A size of 0 or less still gives a valid buffer and is passed on
    // unchanged.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
    answer.result = plugin_->getOption(key, buffer.data(), size);
    answer.text = buffer.data();
    return answer;
}

void PluginHost::onRepaint(void* user, const Gdiplus::Rect* rect) {
    auto* host = static_cast<PluginHost*>(user);
    // Recorded even without a view. A null rectangle is stored as an empty one and invalidates
    // nothing.
    host->repaints_.push_back({user, rect != nullptr ? *rect : Gdiplus::Rect()});
    if (host->view_ != nullptr && host->view_->window() != nullptr && rect != nullptr) {
        const RECT area = host->view_->clientArea(*rect);
        // Only marks the area; the painting happens when the queue is next pumped. FALSE leaves
        // the background unerased, as paint() covers the whole view.
        InvalidateRect(host->view_->window(), &area, FALSE);
    }
}

void PluginHost::onAlarm(void* user, Time64 time, unsigned short state) {
    auto* host = static_cast<PluginHost*>(user);
    host->alarms_.push_back({user, time, state});
}

}  // namespace pluginhost
