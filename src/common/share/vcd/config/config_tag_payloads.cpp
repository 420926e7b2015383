#include "common/share/vcd/config/config_tag_payloads.h"

#include <cmath>
#include <cstring>

#include "common/foundation/bit_commit.h"
#include "common/foundation/tracked_memory.h"

namespace {

// Single-precision quotient truncated toward zero, saturated to u16.
std::uint16_t truncatedQuotient(std::uint32_t value, float divisor) {
    const float q = static_cast<float>(value) / divisor;
    if (!(q >= 0.0f)) return 0;
    if (q >= 65535.0f) return 0xFFFF;
    return static_cast<std::uint16_t>(q);
}

}  // namespace

bool decodeKIVConfigTriple(BitReader& reader, KIVConfigTriple& record) {
    return readWhole(reader, record, [](BitReader& r, KIVConfigTriple& t) {
        return r.readU16(t.first) && r.readU16(t.second) && r.readU16(t.third);
    });
}

bool encodeKIVConfigTriple(BitWriter& writer, const KIVConfigTriple& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.first) && w.putU16(record.second) && w.putU16(record.third);
    });
}

bool decodeKIVConfigTag9(BitReader& reader, KIVConfigTag9& record) {
    return readWhole(reader, record, [](BitReader& r, KIVConfigTag9& t) {
        if (!r.readU8(t.byte0) || !r.readU16(t.word1)) return false;
        t.byte2 = 0;
        t.byte3 = 0;
        t.byte4 = 0;
        // The three tail bytes are optional: 0 when absent.
        (void)r.readU8(t.byte2);
        t.hasTail = r.readU8(t.byte3);
        (void)r.readU8(t.byte4);
        return true;
    });
}

bool encodeKIVConfigTag9(BitWriter& writer, const KIVConfigTag9& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(record.byte0) || !w.putU16(record.word1) || !w.putU8(record.byte2)) return false;
        return !record.hasTail || (w.putU8(record.byte3) && w.putU8(record.byte4));
    });
}

bool decodeKIVConfigWord(BitReader& reader, std::uint16_t& value) { return reader.readU16(value); }

bool encodeKIVConfigWord(BitWriter& writer, std::uint16_t value) { return writer.putU16(value); }

bool decodeKIVConfigTag13(BitReader& reader, KIVConfigTag13& record) {
    return readWhole(reader, record,
                     [](BitReader& r, KIVConfigTag13& t) { return r.readU16(t.word) && r.readU8(t.value); });
}

bool encodeKIVConfigTag13(BitWriter& writer, const KIVConfigTag13& record) {
    return writeWhole(writer, [&](BitWriter& w) { return w.putU16(record.word) && w.putU8(record.value); });
}

bool decodeKIVConfigEmbeddedConfiguration(BitReader& reader, BitReader& inner, std::uint8_t& partIndex) {
    const bool haveIndex = reader.readU8(partIndex);
    inner = reader;
    inner.rebase();
    return haveIndex;
}

bool encodeKIVConfigEmbeddedConfiguration(BitWriter& writer, const void* bytes, std::uint32_t n,
                                          std::uint8_t partIndex) {
    if (n != 0 && bytes == nullptr) return false;
    return writeWhole(writer, [&](BitWriter& w) { return w.putU8(partIndex) && w.putBytes(bytes == nullptr ? "" : bytes, n); });
}

bool decodeKIVConfigScriptHeader(BitReader& reader, std::uint8_t& language, std::uint16_t& scriptVersion,
                                 std::uint8_t& encoding, BitReader& text) {
    BitReader r = reader;
    std::uint8_t lang;
    std::uint16_t version;
    std::uint8_t enc;
    if (!r.readU8(lang) || !r.readU16(version) || !r.readU8(enc)) return false;
    language = lang;
    scriptVersion = version;
    encoding = enc;
    text = r;
    text.rebase();
    reader = r;
    return true;
}

bool decodeKIVConfigScript(BitReader& reader, Script& record) {
    BitReader r = reader;
    std::uint8_t language;
    std::uint16_t scriptVersion;
    std::uint8_t encoding;
    BitReader text;
    if (!decodeKIVConfigScriptHeader(r, language, scriptVersion, encoding, text)) return false;
    const std::uint32_t n = r.bytesLeft();
    if (n > Script::maxText) return false;
    if (!r.readBytes(record.text, n)) return false;
    record.language = language;
    record.scriptVersion = scriptVersion;
    record.encoding = encoding;
    record.length = static_cast<std::uint16_t>(n);
    reader = r;
    return true;
}

bool encodeKIVConfigScript(BitWriter& writer, const Script& record) {
    if (record.length > Script::maxText) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU8(record.language) && w.putU16(record.scriptVersion) && w.putU8(record.encoding) &&
               w.putBytes(record.text, record.length);
    });
}

bool decodeKIVConfigTag24(BitReader& reader, KIVConfigTag24& record) {
    return readWhole(reader, record,
                     [](BitReader& r, KIVConfigTag24& t) { return r.readU8(t.first) && r.readU8(t.second); });
}

bool encodeKIVConfigTag24(BitWriter& writer, const KIVConfigTag24& record) {
    return writeWhole(writer, [&](BitWriter& w) { return w.putU8(record.first) && w.putU8(record.second); });
}

bool decodeKIVConfigTrackingParameters(BitReader& reader, TrackingParameters& record) {
    return readWhole(reader, record, [](BitReader& r, TrackingParameters& t) {
        return r.readU8(t.byte0) && r.readBool(t.flagA) && r.readBits(t.valueA, 15) && r.readBool(t.flagB) &&
               r.readBits(t.valueB, 15);
    });
}

bool encodeKIVConfigTrackingParameters(BitWriter& writer, const TrackingParameters& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU8(record.byte0) && w.putBool(record.flagA) && w.putBitsMasked(record.valueA, 15) &&
               w.putBool(record.flagB) && w.putBitsMasked(record.valueB, 15);
    });
}

void OptionFlags::setFlag(std::uint32_t k, bool on) {
    if (k >= flagCount) return;
    const std::uint32_t bit = 0x80000000u >> (k % 32);
    if (on) {
        words[k / 32] |= bit;
    } else {
        words[k / 32] &= ~bit;
    }
}

bool applyKIVConfigOptionFlagEntries(BitReader& reader, OptionFlags& record) {
    std::uint8_t count;
    if (!reader.readU8(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t entry;
        if (!reader.readU8(entry)) return false;
        record.setFlag(entry >> 1, (entry & 1) != 0);
    }
    return true;
}

bool decodeKIVConfigOptionFlags(BitReader& reader, OptionFlags& record) {
    return readWhole(reader, record, applyKIVConfigOptionFlagEntries);
}

bool encodeKIVConfigOptionFlags(BitWriter& writer, const OptionFlags& record) {
    const OptionFlags defaults = OptionFlags::defaults();
    std::uint8_t entries[12];
    std::uint8_t count = 0;
    for (std::uint32_t k = 1; k <= 12; ++k) {
        const bool value = record.flag(k);
        if (value != defaults.flag(k)) entries[count++] = static_cast<std::uint8_t>((k << 1) | (value ? 1 : 0));
    }
    return writeWhole(writer, [&](BitWriter& w) { return w.putU8(count) && w.putBytes(entries, count); });
}

std::uint32_t calibrationElementKind4Value() {
    // 90 taken as radians, reduced to one turn and scaled to a binary angle,
    // in single precision: the value the cameras keep for this kind.
    const float ninety = 90.0f;
    const float turn = 6.2831855f;
    const float turns = std::floor(ninety / turn);
    const float radians = ninety - turns * turn;
    return static_cast<std::uint32_t>(radians * 683565250.0f);
}

namespace {

void releaseElements(CalibrationElement** elements, std::uint32_t count) {
    if (elements == nullptr) return;
    for (std::uint32_t i = 0; i < count; ++i) destroyTracked(KIVConfigRecordSource, __LINE__, elements[i]);
    trackedFree(KIVConfigRecordSource, __LINE__, elements);
}

[[nodiscard]] bool decodeCalibrationElement(BitReader& r, CalibrationElement& e) {
    if (!r.readU8(e.kind)) return false;
    switch (e.kind) {
    case 1:
    case 2:
    case 3:
        e.p2 = {0, 0};
        return decodeKIVConfigPoint(r, e.p0) && decodeKIVConfigPoint(r, e.p1) && r.readU32(e.value);
    case 4:
        e.value = calibrationElementKind4Value();
        return decodeKIVConfigPoint(r, e.p0) && decodeKIVConfigPoint(r, e.p1) && decodeKIVConfigPoint(r, e.p2);
    case 5:
        return decodeKIVConfigPoint(r, e.p0) && decodeKIVConfigPoint(r, e.p1) && decodeKIVConfigPoint(r, e.p2) &&
               r.readU32(e.value);
    default:
        return false;
    }
}

}  // namespace

bool decodeKIVConfigCalibrationElements(BitReader& reader, CalibrationElements& record) {
    BitReader r = reader;
    std::uint8_t leading;
    std::uint8_t count;
    if (!r.readU8(leading) || !r.readU8(count)) return false;
    CalibrationElement** elements = nullptr;
    std::uint32_t made = 0;
    bool ok = true;
    if (count != 0) {
        elements = static_cast<CalibrationElement**>(
            trackedAlloc(KIVConfigRecordSource, __LINE__, sizeof(CalibrationElement*) * count, alignof(CalibrationElement*)));
        ok = elements != nullptr;
    }
    while (ok && made < count) {
        CalibrationElement e{};
        ok = decodeCalibrationElement(r, e);
        if (!ok) break;
        CalibrationElement* element = createTracked<CalibrationElement>(KIVConfigRecordSource, __LINE__, e);
        ok = element != nullptr;
        if (ok) elements[made++] = element;
    }
    std::uint8_t trailing = 0;
    if (ok) ok = r.readU8(trailing);
    if (!ok) {
        releaseElements(elements, made);
        return false;
    }
    releaseKIVConfigCalibrationElements(record);
    record.leading = leading;
    record.trailing = trailing;
    record.count = count;
    record.elements = elements;
    reader = r;
    return true;
}

bool encodeKIVConfigCalibrationElements(BitWriter& writer, const CalibrationElements& record) {
    if (record.count != 0 && record.elements == nullptr) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(record.leading) || !w.putU8(record.count)) return false;
        for (std::uint32_t i = 0; i < record.count; ++i) {
            const CalibrationElement* e = record.elements[i];
            if (e == nullptr || e->kind < 1 || e->kind > 5 || !w.putU8(e->kind)) return false;
            if (!encodeKIVConfigPoint(w, e->p0) || !encodeKIVConfigPoint(w, e->p1)) return false;
            if (e->kind >= 4 && !encodeKIVConfigPoint(w, e->p2)) return false;
            if (e->kind != 4 && !w.putU32(e->value)) return false;
        }
        return w.putU8(record.trailing);
    });
}

void releaseKIVConfigCalibrationElements(CalibrationElements& record) {
    releaseElements(record.elements, record.count);
    record.elements = nullptr;
    record.count = 0;
}

bool decodeKIVConfigByte(BitReader& reader, std::uint8_t& value) { return reader.readU8(value); }

bool encodeKIVConfigByte(BitWriter& writer, std::uint8_t value) { return writer.putU8(value); }

bool decodeKIVConfigTag43(BitReader& reader, KIVConfigTag43& record) {
    return readWhole(reader, record, [](BitReader& r, KIVConfigTag43& t) {
        return r.readU8(t.first) && r.readU8(t.n) && t.n <= KIVConfigTag43::maxBytes && r.readBytes(t.bytes, t.n);
    });
}

bool encodeKIVConfigTag43(BitWriter& writer, const KIVConfigTag43& record) {
    if (record.n > KIVConfigTag43::maxBytes) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU8(record.first) && w.putU8(record.n) && w.putBytes(record.bytes, record.n);
    });
}

bool encodeKIVConfigTag49(BitWriter& writer, const void* bytes, std::uint32_t n) {
    if (n > 0xFF || (n != 0 && bytes == nullptr)) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU8(static_cast<std::uint8_t>(n)) && w.putBytes(bytes == nullptr ? "" : bytes, n);
    });
}

bool decodeKIVConfigCalibrationLabel(BitReader& reader, CalibrationLabel& record) {
    return readWhole(reader, record, [](BitReader& r, CalibrationLabel& t) {
        if (!r.readU16(t.id) || !r.readU32(t.value) || !r.readU8(t.n)) return false;
        if (t.n > CalibrationLabel::maxText) t.n = CalibrationLabel::maxText;
        if (!r.readBytes(t.text, t.n)) return false;
        t.text[t.n] = '\0';
        return true;
    });
}

bool decodeKIVConfigTag63(BitReader& reader, std::uint8_t& value) {
    std::uint8_t byte;
    if (!reader.readU8(byte)) return false;
    value = byte & 0x7F;
    return value != 1;
}

bool decodeKIVConfigFrameResolution(BitReader& reader, KIVConfig_FrameResolutionTag& record) {
    return readWhole(reader, record, [](BitReader& r, KIVConfig_FrameResolutionTag& t) {
        return r.readU16(t.width) && r.readU16(t.height);
    });
}

bool encodeKIVConfigFrameResolution(BitWriter& writer, const KIVConfig_FrameResolutionTag& record) {
    return writeWhole(writer, [&](BitWriter& w) { return w.putU16(record.width) && w.putU16(record.height); });
}

bool decodeKIVConfigTag79(BitReader& reader, KIVConfigTag79& record) {
    return readWhole(reader, record, [](BitReader& r, KIVConfigTag79& t) {
        if (!r.readBool(t.flag) || !r.readBits(t.twoBit, 2)) return false;
        r.alignToByte();
        return r.readU16(t.word) && r.readU8(t.last);
    });
}

bool encodeKIVConfigTag79(BitWriter& writer, const KIVConfigTag79& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putBool(record.flag) && w.putBitsMasked(record.twoBit, 2) && w.padToByte(false) &&
               w.putU16(record.word) && w.putU8(record.last);
    });
}

bool decodeKIVConfigViewAngles(BitReader& reader, ViewAngles& record) {
    return readWhole(reader, record, [](BitReader& r, ViewAngles& t) {
        std::uint32_t pan;
        std::uint32_t tilt;
        std::uint32_t zoom;
        if (!r.readU32(pan) || !r.readU32(tilt) || !r.readU32(zoom)) return false;
        // 2^32 / 36000 and 2^16 / 100 in single precision.
        t.pan = truncatedQuotient(pan, 119304.65f);
        t.tilt = truncatedQuotient(tilt, 119304.65f);
        t.zoom = truncatedQuotient(zoom, 655.36f);
        bool mirrored = false;
        t.legacy = !r.readBool(mirrored);
        if (!t.legacy) r.alignToByte();
        if (mirrored) t.pan = static_cast<std::uint16_t>(36000 - t.pan);
        return true;
    });
}

bool decodeKIVConfigNamedValues(BitReader& reader, KIVConfigNamedValues& record) {
    return readWhole(reader, record, [](BitReader& r, KIVConfigNamedValues& t) {
        std::uint8_t n;
        if (!r.readU8(n)) return false;
        const std::uint32_t kept = n > KIVConfigNamedValues::maxName ? KIVConfigNamedValues::maxName : n;
        // The cut part of the name is skipped, so that the count is read
        // from its own byte.
        if (!r.readBytes(t.name, kept) || !r.skipBytes(n - kept)) return false;
        t.name[kept] = '\0';
        if (!r.readU8(t.count) || t.count > KIVConfigNamedValues::maxValues) return false;
        for (std::uint32_t i = 0; i < t.count; ++i) {
            if (!r.readU32(t.values[i])) return false;
        }
        return true;
    });
}

bool encodeKIVConfigNamedValues(BitWriter& writer, const KIVConfigNamedValues& record) {
    if (record.count > KIVConfigNamedValues::maxValues) return false;
    const std::size_t n = strnlen(record.name, KIVConfigNamedValues::maxName);
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(static_cast<std::uint8_t>(n)) || !w.putBytes(record.name, static_cast<std::uint32_t>(n)) ||
            !w.putU8(record.count)) {
            return false;
        }
        for (std::uint32_t i = 0; i < record.count; ++i) {
            if (!w.putU32(record.values[i])) return false;
        }
        return true;
    });
}

bool decodeKIVConfigTag0110(BitReader& reader, KIVConfigTag90& record) {
    bool state;
    if (!reader.readBool(state)) return false;
    reader.alignToByte();
    record.state = state ? 1 : 0;
    return true;
}

bool encodeKIVConfigTag0110(BitWriter& writer, const KIVConfigTag90& record) {
    return writeWhole(writer, [&](BitWriter& w) { return w.putBool(record.state != 0) && w.padToByte(false); });
}

bool decodeKIVConfigValueList(BitReader& reader, KIVConfigValueList& record) {
    return readWhole(reader, record, [](BitReader& r, KIVConfigValueList& t) {
        if (!r.readU8(t.count)) return false;
        if (t.count > KIVConfigValueList::maxValues) t.count = KIVConfigValueList::maxValues;
        for (std::uint32_t i = 0; i < t.count; ++i) {
            if (!r.readU32(t.values[i])) return false;
        }
        return true;
    });
}

bool decodeKIVConfigTag1000(BitReader& reader, KIVConfigTag1000& record) {
    return readWhole(reader, record, [](BitReader& r, KIVConfigTag1000& t) {
        if (!r.readU16(t.id)) return false;
        const std::uint32_t n = r.bytesLeft() / 2;
        if (n > KIVConfigTag1000::maxValues) return false;
        t.count = static_cast<std::uint8_t>(n);
        for (std::uint32_t i = 0; i < n; ++i) (void)r.readU16(t.values[i]);  // n from bytesLeft
        return true;
    });
}
