/*
 * Reads a style from XML and writes the colours and fonts it names into the caller's StyleValues.
 * Both public readers parse the whole document before applying any of it, so malformed XML changes
 * nothing. Entries are then applied in document order: a later one overrides an earlier one, and
 * values the file does not name keep what the caller put there.
 */
#include "common/ui/style/style_file.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool isColorKind(const char* name) {
    return std::strcmp(name, "background") == 0 || std::strcmp(name, "foreground") == 0 ||
           std::strcmp(name, "pen") == 0;
}

// An entry's id: the group it stands in, else its "id" attribute.
std::string_view entryId(const pugi::xml_node& entry, std::string_view group) {
    // A missing attribute reads as an empty string, which matches no known name, so such an entry
    // is skipped.
    return !group.empty() ? group : std::string_view(entry.attribute("id").value());
}

// Accepts two layouts: a "pen" element inside a "Button" element and a "pen" element whose id is
// "Button" both set index 4.
void readColors(const pugi::xml_node& section, std::string_view group, StyleValues& values) {
    for (const pugi::xml_node& child : section.children()) {
        if (child.type() != pugi::node_element) continue;
        if (!isColorKind(child.name())) {
            readColors(child, child.name(), values);  // a group takes its own name only
            continue;
        }
        const std::optional<int> index = styleColorIndex(child.name(), entryId(child, group));
        if (index) values.colors[*index] = parseStyleColor(child.text().get());
    }
}

void readFonts(const pugi::xml_node& section, std::string_view group, StyleValues& values) {
    for (const pugi::xml_node& child : section.children()) {
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "font") != 0) {
            readFonts(child, child.name(), values);
            continue;
        }
        const int slot = styleFontSlot(entryId(child, group));
        if (slot < 0) continue;
        StyleFontSpec& font = values.fonts[slot];
        // A missing size becomes 0, not the 19 a fresh StyleFontSpec starts with.
        font.size = child.attribute("size").as_float(0.0f);
        // The family is copied into the string, so it outlives the parsed document.
        font.family = child.text().get();
        font.weight = 400;  // a style file cannot make a font bold
        font.min = 0;
        font.max = 1000;
        // The limits are reset above and replaced only by attributes that exist; reading a missing
        // "max" directly would give 0 instead of 1000.
        if (const pugi::xml_attribute min = child.attribute("min")) font.min = min.as_float();
        if (const pugi::xml_attribute max = child.attribute("max")) font.max = max.as_float();
        values.fontChanged[slot] = true;
    }
}

void apply(const pugi::xml_document& doc, StyleValues& values) {
    const pugi::xml_node root = doc.document_element();
    // The colour section may itself be the document's root; such a file sets no fonts.
    if (std::strcmp(root.name(), "color") == 0) {
        readColors(root, {}, values);
        return;
    }
    for (const pugi::xml_node& child : root.children()) {
        if (std::strcmp(child.name(), "color") == 0) readColors(child, {}, values);
        else if (std::strcmp(child.name(), "fonts") == 0) readFonts(child, {}, values);
    }
}

}  // namespace

int styleFontSlot(std::string_view id) {
    static constexpr struct {
        std::string_view id;
        int slot;
    } slots[] = {{"Default", 0}, {"Title", 6}, {"Code", 7}, {"OnscreenCounter", 8}, {"OnscreenLabel", 9},
                 {"OnscreenText", 10}};
    for (const auto& s : slots)
        if (s.id == id) return s.slot;
    return -1;
}

std::uint32_t parseStyleColor(const char* text) {
    // A 32-bit strtoul: values past 32 bits saturate as they would there.
    errno = 0;
    // strtoull leaves errno alone on success, so without the reset a stale ERANGE would turn a
    // valid colour into white.
    const unsigned long long v = std::strtoull(text != nullptr ? text : "", nullptr, 16);
    const std::uint32_t value = (errno == ERANGE || v > 0xFFFFFFFFull) ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
    // Any alpha in the text is overwritten: "80008ECF" and "0x008ECF" both give 0xFF008ECF.
    return value | 0xFF000000u;
}

bool readStyleFile(const char* path, StyleValues& values) {
    pugi::xml_document doc;
    if (path == nullptr || !doc.load_file(path)) return false;
    apply(doc, values);
    return true;
}

bool readStyleText(std::string_view text, StyleValues& values) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return false;
    apply(doc, values);
    return true;
}
