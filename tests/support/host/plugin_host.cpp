#include "support/host/plugin_host.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/win32/base/text_conversion.h"
#include "platform/win32/ui.h"

namespace pluginhost {

std::string defaultLibraryPath() { return GUNWALE_PLUGIN_LIBRARY; }

namespace {

template <typename Function>
bool find(void* handle, const char* name, Function& out, std::string* error) {
    out = reinterpret_cast<Function>(dlsym(handle, name));
    if (out != nullptr) return true;
    if (error != nullptr) *error = std::string("the library has no entry point ") + name;
    return false;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string* error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error != nullptr) *error = dlerror();
        return nullptr;
    }
    std::unique_ptr<PluginLibrary> library(new PluginLibrary);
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
    for (const std::uint32_t* id = getSupportedAlgorithms(); id != nullptr && *id != 0; ++id) ids.push_back(*id);
    return ids;
}

std::string PluginLibrary::pluginName(std::uint32_t id) const {
    const PluginDescription* table = getSupportedPlugins(id);
    if (table == nullptr || table[0].name == nullptr) return {};
    return plat::utf16ToUtf8(table[0].name);
}

std::string logRegistryText(const std::string& folder, std::uint32_t level) {
    std::string quoted;
    for (char c : folder) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    char dword[16];
    std::snprintf(dword, sizeof dword, "%08x", level);
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ostrel\\KIV]\n\"KivLogPath\"=\"" + quoted +
           "\"\n\"KivLogLevel\"=dword:" + dword + "\n";
}

PluginHost::PluginHost(const PluginLibrary& library, const Options& options) : library_(library) {
    const char* folder = options.installFolder.c_str();
    const char* language = options.language.c_str();
    Canvas::RepaintCallback repaint = options.repaintCallback ? &PluginHost::onRepaint : nullptr;
    plugin_ = options.sceneGraphHost != nullptr
                  ? library_.createUiPluginV2(folder, language, repaint, this, options.sceneGraphHost)
                  : library_.createUiPlugin(folder, language, repaint, this);
}

PluginHost::~PluginHost() { destroy(); }

void PluginHost::destroy() {
    if (plugin_ == nullptr) return;
    library_.destroyUiPlugin(plugin_);
    plugin_ = nullptr;
}

void PluginHost::recordAlarms() {
    if (plugin_ != nullptr) plugin_->setAlarmCallback(&PluginHost::onAlarm, this);
}

void PluginHost::tick(int n) {
    for (int i = 0; i < n; ++i) sendMessage(WM_COMMAND, 0x8011, 0);
}

void PluginHost::sendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
    if (plugin_ != nullptr) plugin_->handleMessage(message, wParam, lParam);
}

void PluginHost::feed(Time64 time, const std::vector<std::uint8_t>& packet) {
    if (plugin_ != nullptr) {
        plugin_->processKivData(time, packet.data(), static_cast<int>(packet.size()), nullptr);
    }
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
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
    answer.result = plugin_->getOption(key, buffer.data(), size);
    answer.text = buffer.data();
    return answer;
}

void PluginHost::onRepaint(void* user, const Gdiplus::Rect* rect) {
    auto* host = static_cast<PluginHost*>(user);
    host->repaints_.push_back({user, rect != nullptr ? *rect : Gdiplus::Rect()});
}

void PluginHost::onAlarm(void* user, Time64 time, unsigned short state) {
    auto* host = static_cast<PluginHost*>(user);
    host->alarms_.push_back({user, time, state});
}

}  // namespace pluginhost
