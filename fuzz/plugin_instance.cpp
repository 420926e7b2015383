// Arbitrary metadata packets and configurations handed to one plug-in
// instance as a host hands them: the instance draws into an image, takes
// the host's ticks, and its configuration, when one is taken, reads back
// within the buffer the host gives.
//
// Input: a run of records, each a kind byte, a 16-bit length and that many
// bytes. Kind 0 is a configuration, 1 a tick, 3 an effect record of the
// host, 4 a configuration behind its algorithm word and a merge mask byte
// (merged into, or converted to, the record held), 5 the record stored and
// handed to the rule engine again; anything else an RTP packet whose
// payload starts where its own header says (kind 2) or at a place the next
// byte of the kind gives (the host's offset disagreeing with it).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "gunwale_ui/mob/mob_plugin.h"
#include "platform/gdiplus/gdiplus.h"

namespace {

void repaint(void*, const Gdiplus::Rect*) {}

struct Instance {
    Instance() {
        check(buildGlobalObjects());
        applicationObject().build();
        image = std::make_unique<Gdiplus::Bitmap>(176, 144, Gdiplus::PixelFormat32bppARGB);
        plugin = std::make_unique<MOB::Plugin>("/tmp", "en", repaint, nullptr, nullptr);
        plugin->setDisplay(nullptr, image.get(), nullptr);
        plugin->setMode(0, 0xFF);
    }
    std::unique_ptr<Gdiplus::Bitmap> image;
    std::unique_ptr<MOB::Plugin> plugin;
};

std::size_t headerLength(const std::uint8_t* p, std::size_t size) {
    if (size < 12) return size;
    std::size_t header = 12 + 4u * (p[0] & 0x0F);
    if ((p[0] & 0x10) != 0 && header + 4 <= size) header += 4u * ((p[header + 2] << 8 | p[header + 3]) + 1u);
    return header < size ? header : size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Instance instance;
    MOB::Plugin& plugin = *instance.plugin;
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint8_t kind = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1] << 8 | data[at + 2], size - at - 3);
        // A copy of its own, so that reading past it is seen.
        const std::vector<std::uint8_t> record(data + at + 3, data + at + 3 + length);
        at += 3 + length;
        int algorithm = 0x000E0F02;
        const std::uint8_t* blob = record.data();
        std::size_t blobSize = record.size();
        if (kind == 4 && record.size() >= 5) {
            algorithm = static_cast<int>(static_cast<std::uint32_t>(record[0]) << 24 | record[1] << 16 |
                                         record[2] << 8 | record[3]);
            char mask[8];
            std::snprintf(mask, sizeof mask, "%x", record[4] & 7);
            check(plugin.setOption("mergemask", mask) == 0);
            blob += 5;
            blobSize -= 5;
        }
        if (kind == 3) {
            // The host's records are read from at most 128 bytes.
            std::vector<std::uint8_t> tags(record);
            tags.resize(128, 0);
            plugin.setConfigTags(tags.data());
        } else if (kind == 5) {
            (void)plugin.updateLocalConfiguration(true);
        } else if (kind == 0 || kind == 4) {
            if (plugin.configure(algorithm, blob, static_cast<int>(blobSize)) == 0) {
                std::vector<unsigned char> out(plugin.getConfigurationSize());
                int written = -1;
                const int version = plugin.getCurrentConfiguration(out.data(), static_cast<int>(out.size()), &written);
                check(version == -1 || (written >= 0 && written <= static_cast<int>(out.size())));
                // Too small a buffer for a configuration that reads back is
                // refused whole, with the size it needs.
                unsigned char small[8];
                const int needed = written;
                written = -1;
                if (version != -1 && needed > 8 && plugin.getCurrentConfiguration(small, sizeof small, &written) != -1)
                    check(false);
                if (version != -1 && needed > 8) check(written == needed);
            }
        } else if (kind == 1) {
            plugin.handleMessage(0x0111, KivPluginBase::kTickCommand, 0);
        } else {
            const std::size_t header =
                kind == 2 ? headerLength(record.data(), record.size()) : std::min<std::size_t>(kind, record.size());
            const Time64 time = kind & 1 ? 0x123400000000ull + at : at;
            plugin.processKivData(time, record.data() + header, static_cast<int>(record.size() - header),
                                  record.data());
        }
    }
    return 0;
}
