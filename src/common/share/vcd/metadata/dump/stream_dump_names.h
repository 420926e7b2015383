#pragma once
// The names the stream dump prints for layer tags, object sub-tags and
// object classes: one program-wide object whose tables are filled when it is
// built and never change after, so any thread may read them.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/foundation/global_object.h"

struct VCDStreamDumpNames {
    // Fills the tables from the tag tables (vcd_tags.h, object_records.h)
    // and the object class names.
    VCDStreamDumpNames();

    const std::map<std::uint16_t, std::string> layerTags;
    const std::map<std::uint8_t, std::string> objectSubTags;
    const std::map<std::uint8_t, std::string> objectClasses;

    // The name, or null when the id has none.
    const char* layerTagName(std::uint16_t id) const { return layerTagText(id).data(); }
    const char* objectSubTagName(std::uint8_t id) const { return objectSubTagText(id).data(); }
    const char* objectClassName(std::uint8_t id) const { return objectClassText(id).data(); }
    // The same with its length; a null view when the id has none.
    std::string_view layerTagText(std::uint16_t id) const {
        return id < byteLayerTags_.size() ? byteLayerTags_[id] : lookup(layerTags, id);
    }
    std::string_view objectSubTagText(std::uint8_t id) const { return objectSubTags_[id]; }
    std::string_view objectClassText(std::uint8_t id) const { return objectClasses_[id]; }

private:
    using ByteNames = std::array<std::string_view, 256>;
    template <typename Key>
    static std::string_view lookup(const std::map<Key, std::string>& table, Key id) {
        const auto found = table.find(id);
        return found == table.end() ? std::string_view() : std::string_view(found->second);
    }
    template <typename Key>
    static ByteNames byteNames(const std::map<Key, std::string>& table);

    // By id, pointing into the tables above.
    const ByteNames byteLayerTags_;
    const ByteNames objectSubTags_;
    const ByteNames objectClasses_;
};

GlobalObject<VCDStreamDumpNames>& streamDumpNamesObject();
// The tables, built on first use unless the library's load built them.
const VCDStreamDumpNames& streamDumpNames();
