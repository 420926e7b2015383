#pragma once
// The functions a host finds the library by. They are called on the host's
// user-interface thread.

#include <cstddef>
#include <cstdint>

#include "common/overlay/canvas/canvas.h"
#include "host/sg/sg.h"
#include "gunwale_ui/plugin/kiv_ui_plugin_base.h"
#include "platform/win32/win32.h"

// The canvas calls it with the host's user value and the area to repaint.
using RepaintCallback = Canvas::RepaintCallback;

// One record of the table getSupportedPlugins returns; the host reads it.
struct PluginDescription {
    const WCHAR* name;
    std::uint32_t id;
    std::uint32_t padding;
    std::uint8_t reserved[16];
};
static_assert(sizeof(PluginDescription) == 32);
static_assert(offsetof(PluginDescription, name) == 0);
static_assert(offsetof(PluginDescription, id) == 8);

extern "C" {
// Stores the install folder (one trailing backslash dropped) and the
// language; the new instance, or null when none can be made.
GUNWALE_EXPORT KivUiPluginBase* createUiPluginV2(const char* installFolder, const char* language,
                                                 RepaintCallback repaintCallback, void* repaintUser,
                                                 SG::Host* sceneGraphHost);
GUNWALE_EXPORT KivUiPluginBase* createUiPlugin(const char* installFolder, const char* language,
                                               RepaintCallback repaintCallback, void* repaintUser);
GUNWALE_EXPORT void destroyUiPlugin(KivUiPluginBase* plugin);
// The algorithm ids served, ending with 0.
GUNWALE_EXPORT const std::uint32_t* getSupportedAlgorithms();
// The table of display names for id (0: the editor's name), null for an id
// the library does not serve. The table and its names stay valid until the
// next call.
GUNWALE_EXPORT const PluginDescription* getSupportedPlugins(unsigned int id);
}
