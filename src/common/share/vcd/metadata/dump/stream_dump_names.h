#pragma once
// The names the stream dump prints for layer tags, object sub-tags and
// object classes: one program-wide object whose tables are filled when it is
// built and never change after, so any thread may read them.

#include <cstdint>
#include <map>
#include <string>

#include "common/foundation/global_object.h"

struct VCDStreamDumpNames {
    // Fills the tables from the tag tables (vcd_tags.h, object_records.h)
    // and the object class names.
    VCDStreamDumpNames();

    const std::map<std::uint16_t, std::string> layerTags;
    const std::map<std::uint8_t, std::string> objectSubTags;
    const std::map<std::uint8_t, std::string> objectClasses;

    // The name, or null when the id has none.
    const char* layerTagName(std::uint16_t id) const;
    const char* objectSubTagName(std::uint8_t id) const;
    const char* objectClassName(std::uint8_t id) const;
};

GlobalObject<VCDStreamDumpNames>& streamDumpNamesObject();
// The tables, built on first use unless the library's load built them.
const VCDStreamDumpNames& streamDumpNames();
