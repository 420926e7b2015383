#include "gunwale_ui/entry/entry_points.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "common/foundation/install_folder.h"
#include "common/ui/translation/translation_catalogue.h"
#include "common/foundation/trace_log.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/mob/mob_plugin.h"

namespace {

constexpr std::uint32_t kIdMask = 0xFFFF00FF;
constexpr std::uint32_t supportedAlgorithms[] = {0x000E0F02, 0x000E0F01, 0};

PluginDescription descriptions[2] = {{nullptr, 0x000E0F02, 0, {}}, {nullptr, 0x000E0F01, 0, {}}};
// The table's own copy of record 0's name: a translation lives only until
// the catalogue is cleared, the table until the next call.
std::u16string nameStorage;

void setName(const char* context) {
    LPCWSTR text = tr(context, u"Man overboard");
    nameStorage.assign(text != nullptr ? text : u"");
    descriptions[0].name = nameStorage.c_str();
}

bool served(std::uint32_t id) {
    for (const std::uint32_t* entry = supportedAlgorithms; *entry != 0; ++entry) {
        if ((*entry & kIdMask) == (id & kIdMask)) return true;
    }
    return false;
}

smart_string textOf(const char* text, std::size_t length) {
    if (text == nullptr) return smart_string();
    return smart_string::fromText(text, static_cast<std::uint32_t>(length));
}

}  // namespace

extern "C" {

KivUiPluginBase* createUiPluginV2(const char* folder, const char* language, RepaintCallback repaintCallback,
                                  void* repaintUser, SG::Host* sceneGraphHost) {
    std::size_t length = folder != nullptr ? std::strlen(folder) : 0;
    if (length > 0 && folder[length - 1] == '\\') --length;
    installFolder() = textOf(folder, length);
    application().setLocaleName(textOf(language, language != nullptr ? std::strlen(language) : 0));
    // Nothing may be thrown back into the host.
    try {
        return new MOB::Plugin(installFolder().c_str(), language, repaintCallback, repaintUser, sceneGraphHost);
    } catch (const std::bad_alloc&) {
        traceLogLine("ERROR: no memory for a plug-in instance\n");
        return nullptr;
    } catch (const std::exception& e) {
        // A tick thread that cannot be started, for one.
        traceLogLine("ERROR: no plug-in instance: %s\n", e.what());
        return nullptr;
    }
}

KivUiPluginBase* createUiPlugin(const char* folder, const char* language, RepaintCallback repaintCallback,
                                void* repaintUser) {
    return createUiPluginV2(folder, language, repaintCallback, repaintUser, nullptr);
}

void destroyUiPlugin(KivUiPluginBase* plugin) { delete plugin; }

const std::uint32_t* getSupportedAlgorithms() { return supportedAlgorithms; }

const PluginDescription* getSupportedPlugins(unsigned int id) {
    if (id == 0) {
        setName("BlockEditor");
        descriptions[1].name = nullptr;
        return descriptions;
    }
    if (!served(id)) return nullptr;
    if (id >= 0x000E0000 && id <= 0x000EFFFF) setName("MainMenu");
    descriptions[0].id = id;
    descriptions[1].name = nullptr;
    descriptions[1].id = 0;
    return descriptions;
}

}  // extern "C"
