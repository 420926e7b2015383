// Hands arbitrary option values to the man-overboard plug-in as the host
// does, then reads every answer back. Input: a key index byte, then the
// value (cut at its first zero byte); repeated while input lasts.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "gunwale_ui/mob/mob_plugin.h"

namespace {

const char* const kKeys[] = {"pause",     "bgcolor",      "intercom",     "clickMode",  "replayMode",
                             "imageUrl",  "forensicMode", "propertyPanel", "popupPosition", "applyOnClose",
                             "tabpage",   "tabid",        "subpage",      "subpageid",  "mergenames",
                             "mergemask", "searchlayer",  "configMode"};
const char* const kAnswers[] = {"alarmStateInfo", "propertyPanel", "tabnames", "subpagenames", "subpage",
                                "subpageid",      "searchMode",    "helpPath", "info",         "forensicMode",
                                "searchlayer",    "mergenames",    "mergemask", "canConvertFrom"};

void repaint(void*, const Gdiplus::Rect*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool built = [] {
        const bool ok = buildGlobalObjects();
        applicationObject().build();
        return ok;
    }();
    check(built);
    MOB::Plugin plugin("/nonexistent", "en", repaint, nullptr, nullptr);
    std::size_t at = 0;
    while (at < size) {
        const char* key = kKeys[data[at++] % (sizeof kKeys / sizeof kKeys[0])];
        const std::size_t end = std::find(data + at, data + size, 0) - data;
        const std::string value(reinterpret_cast<const char*>(data + at), end - at);
        at = end + 1;
        const int result = plugin.setOption(key, value.c_str());
        check(result == 0 || result == -1);
    }
    for (const char* key : kAnswers) {
        char out[64];
        std::memset(out, 'x', sizeof out);
        const int result = plugin.getOption(key, out, sizeof out);
        const std::size_t written = strnlen(out, sizeof out);
        // Written with its terminator exactly when it fits.
        if (written < sizeof out) check(result == static_cast<int>(written) || result == 0);
        else check(out[0] == 'x' && (result == 0 || result >= 64 || result == -1));
    }
    return 0;
}
