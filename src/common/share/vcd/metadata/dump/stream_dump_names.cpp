/*
 * Fills the id-to-name maps, then lays a 256-entry array of views over each, so that a byte id is
 * found by indexing. The maps own the characters and the views only point at them, so the maps
 * must be built first.
 */
#include "common/share/vcd/metadata/dump/stream_dump_names.h"

#include <iterator>

#include "common/share/vcd/metadata/object_records.h"
#include "common/share/vcd/metadata/vcd_tags.h"

namespace {

template <typename Key, std::size_t N>
std::map<Key, std::string> tableOf(const VCDTagName (&names)[N]) {
    std::map<Key, std::string> table;
    for (const VCDTagName& entry : names) table.emplace(static_cast<Key>(entry.id), entry.name);
    return table;
}

std::map<std::uint8_t, std::string> objectClassTable() {
    std::map<std::uint8_t, std::string> table;
    // The counter is wider than the id: a byte would wrap from 0xFF to 0 and the loop would never
    // end.
    for (std::uint32_t id = 0; id <= 0xFF; ++id) {
        const auto objectClass = static_cast<std::uint8_t>(id);
        if (const char* name = vcdObjectClassName(objectClass)) table.emplace(objectClass, name);
    }
    return table;
}

}  // namespace

// The sub-tag ids are bytes.
static_assert(kVCDObjectSubTagNames[std::size(kVCDObjectSubTagNames) - 1].id <= 0xFF);

VCDStreamDumpNames::VCDStreamDumpNames()
    : layerTags(tableOf<std::uint16_t>(kVCDLayerTagNames)),
      objectSubTags(tableOf<std::uint8_t>(kVCDObjectSubTagNames)),
      objectClasses(objectClassTable()),
      byteLayerTags_(byteNames(layerTags)),
      objectSubTags_(byteNames(objectSubTags)),
      objectClasses_(byteNames(objectClasses)) {}

template <typename Key>
VCDStreamDumpNames::ByteNames VCDStreamDumpNames::byteNames(const std::map<Key, std::string>& table) {
    ByteNames names{};
    for (const auto& [id, name] : table) {
        // Ids from 0x100 up get no slot; layerTagText looks those up in the map.
        if (id < names.size()) names[id] = name;
    }
    return names;
}

GlobalObject<VCDStreamDumpNames>& streamDumpNamesObject() {
    // Constructed on the first call, so other static initialisers can already use it.
    static GlobalObject<VCDStreamDumpNames> object;
    return object;
}

const VCDStreamDumpNames& streamDumpNames() { return streamDumpNamesObject().get(); }
