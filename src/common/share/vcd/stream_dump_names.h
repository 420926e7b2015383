#pragma once
// The names the stream dump prints for layer tags, object sub-tags and
// object classes: one program-wide object, built empty at load and filled
// the first time a packet printer is set up.

#include <cstdint>
#include <map>
#include <string>

#include "common/foundation/global_object.h"

struct VCDStreamDumpNames {
    std::map<std::uint16_t, std::string> layerTags;
    std::map<std::uint8_t, std::string> objectSubTags;
    std::map<std::uint8_t, std::string> objectClasses;

    // Fills the tables unless they are filled already.
    void fill();
    // The name, or null when the id has none.
    const char* layerTagName(std::uint16_t id) const;
    const char* objectSubTagName(std::uint8_t id) const;
    const char* objectClassName(std::uint8_t id) const;
};

GlobalObject<VCDStreamDumpNames>& streamDumpNamesObject();
// The tables, filled.
const VCDStreamDumpNames& streamDumpNames();
