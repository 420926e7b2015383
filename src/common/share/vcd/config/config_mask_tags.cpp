#include "common/share/vcd/config/config_mask_tags.h"

#include <cstring>
#include <span>

#include "common/foundation/bit_commit.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/metadata/map_coder.h"

namespace {

constexpr std::uint32_t kGridBitBytes = KIVConfigBlockMask::maxBits / 8;

// n grid bits in whole bytes at a byte boundary; the padding bits of the
// last byte are kept clear in the record and written as 0.
[[nodiscard]] bool readGridBits(BitReader& r, std::uint32_t n, std::uint8_t* bits) {
    if (n >= KIVConfigBlockMask::maxBits) return false;
    std::uint8_t read[kGridBitBytes] = {};
    if (!r.readBytes(read, (n + 7) / 8)) return false;
    if (n % 8 != 0) read[n / 8] &= static_cast<std::uint8_t>(0xFF00u >> (n % 8));
    std::memcpy(bits, read, kGridBitBytes);
    return true;
}

[[nodiscard]] bool putGridBits(BitWriter& w, std::uint32_t n, const std::uint8_t* bits) {
    if (n >= KIVConfigBlockMask::maxBits) return false;
    std::uint8_t out[kGridBitBytes];
    const std::uint32_t byteCount = (n + 7) / 8;
    std::memcpy(out, bits, byteCount);
    if (n % 8 != 0) out[n / 8] &= static_cast<std::uint8_t>(0xFF00u >> (n % 8));
    return w.putBytes(out, byteCount);
}

// Everywhere but in tag 67 the reader takes no reference pair, so none is
// written there either.
[[nodiscard]] bool putMaskWithoutReference(BitWriter& w, const KIVConfigBlockMask& mask) {
    if (mask.refWidth == 0 || mask.refHeight == 0) return encodeKIVConfigBlockMask(w, mask);
    KIVConfigBlockMask copy = mask;
    copy.refWidth = 0;
    copy.refHeight = 0;
    return encodeKIVConfigBlockMask(w, copy);
}

[[nodiscard]] bool readName(BitReader& r, std::uint8_t& length, std::uint8_t* name) {
    return r.readU8(length) && r.readBytes(name, length);
}

[[nodiscard]] bool putName(BitWriter& w, std::uint8_t length, const std::uint8_t* name) {
    return w.putU8(length) && w.putBytes(name, length);
}

[[nodiscard]] bool readPoints(BitReader& r, std::uint32_t count, KIVConfigPoint* points, std::uint32_t kept) {
    for (std::uint32_t i = 0; i < count; ++i) {
        KIVConfigPoint p;
        if (!decodeKIVConfigPoint(r, p)) return false;
        if (i < kept) points[i] = p;
    }
    return true;
}

[[nodiscard]] bool putPoints(BitWriter& w, std::uint32_t count, const KIVConfigPoint* points) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!encodeKIVConfigPoint(w, points[i])) return false;
    }
    return true;
}

// Whether a polygon list reads from r without allocating anything: tells a
// list that is malformed from one whose entries could not be allocated.
bool polygonListWellFormed(BitReader r) {
    std::uint8_t count;
    if (!r.readU8(count) || count > KIVConfigPolygonList::maxEntries) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        KIVConfigPolygonEntry entry;
        if (!decodeKIVConfigPolygonEntry(r, entry)) return false;
    }
    return true;
}

}  // namespace

bool decodeKIVConfigSettingsBlockBasedVMD(BitReader& reader, SettingsBlockBasedVMD& record) {
    return readFresh(reader, record, [](BitReader& r, SettingsBlockBasedVMD& t) {
        return r.readU16(t.width) && r.readU16(t.height) && r.readU8(t.byte4) && r.readU16(t.word6) &&
               r.readU16(t.word8) && decodeKIVConfigBlockMask(r, t.blockMask, false);
    });
}

bool encodeKIVConfigSettingsBlockBasedVMD(BitWriter& writer, const SettingsBlockBasedVMD& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.width) && w.putU16(record.height) && w.putU8(record.byte4) && w.putU16(record.word6) &&
               w.putU16(record.word8) && putMaskWithoutReference(w, record.blockMask);
    });
}

bool decodeKIVConfigSettingsCrowdAnalysis(BitReader& reader, SettingsCrowdAnalysis& record) {
    return readFresh(reader, record, [](BitReader& r, SettingsCrowdAnalysis& t) {
        std::uint32_t reserved;
        return r.readU16(t.width) && r.readU16(t.height) && r.readU32(reserved) &&
               decodeKIVConfigBlockMask(r, t.blockMask, false);
    });
}

bool encodeKIVConfigSettingsCrowdAnalysis(BitWriter& writer, const SettingsCrowdAnalysis& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.width) && w.putU16(record.height) && w.putU32(0) &&
               putMaskWithoutReference(w, record.blockMask);
    });
}

bool KIVConfigTag18::hasDefaultLevels() const { return std::memcmp(levels, defaultLevels, sizeof levels) == 0; }

bool decodeKIVConfigTag18(BitReader& reader, KIVConfigTag18& record) {
    return readFresh(reader, record, [](BitReader& r, KIVConfigTag18& t) {
        if (!readName(r, t.nameLength, t.name) || !r.readU8(t.byte100) || !r.readU16(t.word102) ||
            !r.readU8(t.byte104) || !r.readU8(t.columns) || !r.readU8(t.rows) ||
            !readGridBits(r, t.bitCount(), t.bits)) {
            return false;
        }
        if (r.bytesLeft() >= 4) return r.readBytes(t.levels, 4);
        std::memcpy(t.levels, KIVConfigTag18::defaultLevels, sizeof t.levels);
        return true;
    });
}

bool encodeKIVConfigTag18(BitWriter& writer, const KIVConfigTag18& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        if (!putName(w, record.nameLength, record.name) || !w.putU8(record.byte100) || !w.putU16(record.word102) ||
            !w.putU8(record.byte104) || !w.putU8(record.columns) || !w.putU8(record.rows) ||
            !putGridBits(w, record.bitCount(), record.bits)) {
            return false;
        }
        return record.hasDefaultLevels() || w.putBytes(record.levels, 4);
    });
}

bool decodeKIVConfigTag1(BitReader& reader, KIVConfigTag18& record) {
    BitReader r = reader;
    KIVConfigTag18 t = record;
    std::memset(t.name, 0, sizeof t.name);
    if (!readName(r, t.nameLength, t.name) || !r.readU8(t.byte100) || !r.readU16(t.word102) ||
        !readGridBits(r, t.bitCount(), t.bits)) {
        return false;
    }
    record = t;
    reader = r;
    return true;
}

bool encodeKIVConfigTag1(BitWriter& writer, const KIVConfigTag18& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return putName(w, record.nameLength, record.name) && w.putU8(record.byte100) && w.putU16(record.word102) &&
               putGridBits(w, record.bitCount(), record.bits);
    });
}

bool decodeKIVConfigTag64(BitReader& reader, KIVConfigTag64& record) {
    return readFresh(reader, record, [](BitReader& r, KIVConfigTag64& t) {
        if (!r.readU16(t.first) || !r.readU16(t.second)) return false;
        BitReader pair = r;
        if (pair.readU16(t.third) && pair.readU16(t.fourth)) {
            t.hasSecondPair = true;
            r = pair;
        } else {
            t.third = 0;
            t.fourth = 0;
        }
        return true;
    });
}

bool encodeKIVConfigTag64(BitWriter& writer, const KIVConfigTag64& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU16(record.first) || !w.putU16(record.second)) return false;
        return !record.hasSecondPair || (w.putU16(record.third) && w.putU16(record.fourth));
    });
}

bool decodeKIVConfigTag65(BitReader& reader, KIVConfigTag65& record) {
    return readFresh(reader, record, [](BitReader& r, KIVConfigTag65& t) {
        if (!r.readBool(t.flag0) || !r.readBool(t.flag5) || !r.readBool(t.flag1) || !r.readBool(t.flag2) ||
            !r.readBool(t.flag3) || !r.readBool(t.flag4) || !r.readBool(t.flag6) || !r.skipBits(1) ||
            !r.readBits(t.mode, 3) || !r.skipBits(5)) {
            return false;
        }
        if (t.flag5 && !(r.readU32(t.a0) && r.readU32(t.a1) && r.readU32(t.a2))) return false;
        if (t.flag1 && !(r.readU32(t.b0) && r.readU32(t.b1))) return false;
        if (t.flag2 && !(readI32(r, t.c0) && readI32(r, t.c1))) return false;
        return !t.flag3 || (readI32(r, t.d0) && readI32(r, t.d1));
    });
}

bool encodeKIVConfigTag65(BitWriter& writer, const KIVConfigTag65& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        const KIVConfigTag65& t = record;
        if (!w.putBool(t.flag0) || !w.putBool(t.flag5) || !w.putBool(t.flag1) || !w.putBool(t.flag2) ||
            !w.putBool(t.flag3) || !w.putBool(t.flag4) || !w.putBool(t.flag6) || !w.putBits(0, 1) ||
            !w.putBitsMasked(t.mode, 3) || !w.putBits(0, 5)) {
            return false;
        }
        if (t.flag5 && !(w.putU32(t.a0) && w.putU32(t.a1) && w.putU32(t.a2))) return false;
        if (t.flag1 && !(w.putU32(t.b0) && w.putU32(t.b1))) return false;
        if (t.flag2 && !(putI32(w, t.c0) && putI32(w, t.c1))) return false;
        return !t.flag3 || (putI32(w, t.d0) && putI32(w, t.d1));
    });
}

bool decodeKIVConfigTag85(BitReader& reader, KIVConfigTag65& record) {
    return readFresh(reader, record, [](BitReader& r, KIVConfigTag65& t) {
        if (!r.readBool(t.flag0) || !r.readBool(t.flag5) || !r.readBool(t.flag6) || !r.readBool(t.flag1) ||
            !r.readBool(t.flag2) || !r.readBool(t.flag3) || !r.readBool(t.flag4) || !r.readBool(t.flag7) ||
            !r.readBool(t.flag8) || !r.readBool(t.flag9)) {
            return false;
        }
        r.alignToByte();
        if (!r.readBits(t.mode, 3)) return false;
        r.alignToByte();
        if (t.flag5 && !(r.readU32(t.a0) && r.readU32(t.a1))) return false;
        if (t.flag6 && !r.readU32(t.a2)) return false;
        if (t.flag1 && !(r.readU32(t.b0) && r.readU32(t.b1))) return false;
        if (t.flag2 && !(readI32(r, t.c0) && readI32(r, t.c1))) return false;
        if (t.flag3) {
            if (!r.readU8(t.valueCount) || t.valueCount > KIVConfigTag65::maxValues) return false;
            for (std::uint32_t i = 0; i < t.valueCount; ++i) {
                if (!readI32(r, t.values[i])) return false;
            }
        }
        if (t.flag4) {
            if (!r.readU16(t.pointCount) || t.pointCount > KIVConfigTag65::maxPoints || !r.readU16(t.word32) ||
                !readPoints(r, t.pointCount, t.points, KIVConfigTag65::maxPoints)) {
                return false;
            }
        }
        if (t.flag7 && !(r.readU32(t.e0) && r.readU32(t.e1))) return false;
        if (t.flag8 && !r.readU32(t.f)) return false;
        return !t.flag9 || r.readU32(t.g);
    });
}

bool encodeKIVConfigTag85(BitWriter& writer, const KIVConfigTag65& record) {
    const KIVConfigTag65& t = record;
    if (t.valueCount > KIVConfigTag65::maxValues || t.pointCount > KIVConfigTag65::maxPoints) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putBool(t.flag0) || !w.putBool(t.flag5) || !w.putBool(t.flag6) || !w.putBool(t.flag1) ||
            !w.putBool(t.flag2) || !w.putBool(t.flag3) || !w.putBool(t.flag4) || !w.putBool(t.flag7) ||
            !w.putBool(t.flag8) || !w.putBool(t.flag9) || !w.padToByte(false) || !w.putBitsMasked(t.mode, 3) ||
            !w.padToByte(false)) {
            return false;
        }
        if (t.flag5 && !(w.putU32(t.a0) && w.putU32(t.a1))) return false;
        if (t.flag6 && !w.putU32(t.a2)) return false;
        if (t.flag1 && !(w.putU32(t.b0) && w.putU32(t.b1))) return false;
        if (t.flag2 && !(putI32(w, t.c0) && putI32(w, t.c1))) return false;
        if (t.flag3) {
            if (!w.putU8(t.valueCount)) return false;
            for (std::uint32_t i = 0; i < t.valueCount; ++i) {
                if (!putI32(w, t.values[i])) return false;
            }
        }
        if (t.flag4 && !(w.putU16(t.pointCount) && w.putU16(t.word32) && putPoints(w, t.pointCount, t.points))) {
            return false;
        }
        if (t.flag7 && !(w.putU32(t.e0) && w.putU32(t.e1))) return false;
        if (t.flag8 && !w.putU32(t.f)) return false;
        return !t.flag9 || w.putU32(t.g);
    });
}

bool decodeKIVConfigTag66(BitReader& reader, KIVConfigTag66& record) {
    return readFresh(reader, record, [](BitReader& r, KIVConfigTag66& t) {
        if (!r.readBool(t.flagA) || !r.readBool(t.flagB) || !r.readBool(t.flagC)) return false;
        r.alignToByte();
        if (t.flagA && !(r.readU32(t.a) && readI32(r, t.a1) && readI32(r, t.a2) && readI32(r, t.a3))) return false;
        if (t.flagB && !(r.readU32(t.b) && r.readU64(t.b1) && r.readU64(t.b2) && readI32(r, t.b3))) return false;
        if (t.flagC && t.flagB && !(r.readU32(t.cb0) && r.readU32(t.cb1))) return false;
        return !(t.flagC && t.flagA) || (r.readU32(t.ca0) && r.readU32(t.ca1));
    });
}

bool encodeKIVConfigTag66(BitWriter& writer, const KIVConfigTag66& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        const KIVConfigTag66& t = record;
        if (!w.putBool(t.flagA) || !w.putBool(t.flagB) || !w.putBool(t.flagC) || !w.padToByte(false)) return false;
        if (t.flagA && !(w.putU32(t.a) && putI32(w, t.a1) && putI32(w, t.a2) && putI32(w, t.a3))) return false;
        if (t.flagB && !(w.putU32(t.b) && w.putU64(t.b1) && w.putU64(t.b2) && putI32(w, t.b3))) return false;
        if (t.flagC && t.flagB && !(w.putU32(t.cb0) && w.putU32(t.cb1))) return false;
        return !(t.flagC && t.flagA) || (w.putU32(t.ca0) && w.putU32(t.ca1));
    });
}

bool decodeKIVConfigTag76(BitReader& reader, KIVConfigTag76& record) {
    return readFresh(reader, record, [](BitReader& r, KIVConfigTag76& t) {
        if (!r.readBool(t.flag3) || !r.readBool(t.flag4) || !r.readBool(t.flag1) || !r.readBool(t.flag5) ||
            !r.readBool(t.flag6) || !r.readBool(t.flag7) || !r.readBool(t.flag0) || !r.readBool(t.flag8)) {
            return false;
        }
        if (t.flag1) {
            if (!r.readBits(t.mode, 3)) return false;
            r.alignToByte();
        }
        if (t.flag3 && !(r.readU32(t.value0) && r.readU32(t.value1))) return false;
        if (t.flag4 && !r.readU32(t.value2)) return false;
        if (t.flag5 && !(readI32(r, t.value3) && readI32(r, t.value4))) return false;
        if (t.flag6 && !(readI32(r, t.value5) && readI32(r, t.value6))) return false;
        if (t.flag8) {
            if (!r.readBits(t.subMode, 4)) return false;
            r.alignToByte();
            if (!r.readU32(t.value7) || !r.readU32(t.value8)) return false;
        }
        return true;
    });
}

bool encodeKIVConfigTag76(BitWriter& writer, const KIVConfigTag76& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        const KIVConfigTag76& t = record;
        if (!w.putBool(t.flag3) || !w.putBool(t.flag4) || !w.putBool(t.flag1) || !w.putBool(t.flag5) ||
            !w.putBool(t.flag6) || !w.putBool(t.flag7) || !w.putBool(t.flag0) || !w.putBool(t.flag8)) {
            return false;
        }
        if (t.flag1 && !(w.putBitsMasked(t.mode, 3) && w.padToByte(false))) return false;
        if (t.flag3 && !(w.putU32(t.value0) && w.putU32(t.value1))) return false;
        if (t.flag4 && !w.putU32(t.value2)) return false;
        if (t.flag5 && !(putI32(w, t.value3) && putI32(w, t.value4))) return false;
        if (t.flag6 && !(putI32(w, t.value5) && putI32(w, t.value6))) return false;
        return !t.flag8 || (w.putBitsMasked(t.subMode, 4) && w.padToByte(false) && w.putU32(t.value7) &&
                            w.putU32(t.value8));
    });
}

bool decodeKIVConfigTag69(BitReader& reader, KIVConfigTag69& record) {
    return readFresh(reader, record, [](BitReader& r, KIVConfigTag69& t) {
        if (!r.readBool(t.flag0) || !r.readBool(t.flag1) || !r.readBool(t.flag2)) return false;
        r.alignToByte();
        if (!r.readU16(t.word4)) return false;
        if (!r.readU16(t.rect[0])) {
            t.rect[0] = 0;
            return true;
        }
        t.hasRect = true;
        for (std::uint32_t i = 1; i < 5; ++i) {
            if (!r.readU16(t.rect[i])) return false;
        }
        return true;
    });
}

bool encodeKIVConfigTag69(BitWriter& writer, const KIVConfigTag69& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putBool(record.flag0) || !w.putBool(record.flag1) || !w.putBool(record.flag2) || !w.padToByte(false) ||
            !w.putU16(record.word4)) {
            return false;
        }
        if (!record.hasRect) return true;
        for (std::uint16_t v : record.rect) {
            if (!w.putU16(v)) return false;
        }
        return true;
    });
}

bool decodeKIVConfigTag71(BitReader& reader, KIVConfigTag71& record) {
    return readFresh(reader, record, [](BitReader& r, KIVConfigTag71& t) {
        if (!r.readBool(t.flag0) || !r.readBool(t.flag1)) return false;
        r.alignToByte();
        return true;
    });
}

bool encodeKIVConfigTag71(BitWriter& writer, const KIVConfigTag71& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putBool(record.flag0) && w.putBool(record.flag1) && w.padToByte(false);
    });
}

bool decodeKIVConfigMaskingAreas(BitReader& reader, MaskingAreas& record) {
    BitReader r = reader;
    bool usePolygons;
    bool hasRef;
    if (!r.readBool(usePolygons) || !r.readBool(hasRef)) return false;
    r.alignToByte();
    KIVConfigPolygonList polygons{};
    KIVConfigBlockMask mask;
    if (usePolygons) {
        if (!decodeKIVConfigPolygonList(r, polygons)) return false;
    } else if (!decodeKIVConfigBlockMask(r, mask, false)) {
        return false;
    }
    std::uint16_t refX = 0;
    std::uint16_t refY = 0;
    if (hasRef && !(r.readU16(refX) && r.readU16(refY))) {
        releaseKIVConfigPolygonList(polygons);
        return false;
    }
    releaseKIVConfigPolygonList(record.polygons);
    if (usePolygons) {
        record.polygons = polygons;
    } else {
        record.blockMask = mask;
    }
    record.usePolygons = usePolygons;
    record.hasRef = hasRef;
    record.refX = refX;
    record.refY = refY;
    reader = r;
    return true;
}

bool encodeKIVConfigMaskingAreas(BitWriter& writer, MaskingAreas& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putBool(record.usePolygons) || !w.putBool(record.hasRef) || !w.padToByte(false)) return false;
        if (record.usePolygons ? !encodeKIVConfigPolygonList(w, record.polygons)
                               : !putMaskWithoutReference(w, record.blockMask)) {
            return false;
        }
        return !record.hasRef || (w.putU16(record.refX) && w.putU16(record.refY));
    });
}

void releaseKIVConfigMaskingAreas(MaskingAreas& record) { releaseKIVConfigPolygonList(record.polygons); }

bool decodeKIVConfigNamedHeader(BitReader& reader, KIVConfigNamedHeader& header) {
    return readFresh(reader, header, [](BitReader& r, KIVConfigNamedHeader& h) {
        return readName(r, h.nameLength, h.name) && r.readU8(h.byte100) && r.readU16(h.word102) &&
               r.readU8(h.byte104);
    });
}

bool encodeKIVConfigNamedHeader(BitWriter& writer, const KIVConfigNamedHeader& header) {
    return writeWhole(writer, [&](BitWriter& w) {
        return putName(w, header.nameLength, header.name) && w.putU8(header.byte100) && w.putU16(header.word102) &&
               w.putU8(header.byte104);
    });
}

// The list (or the masking areas) is read last and commits itself, so the
// header is committed only behind it.
bool decodeKIVConfigTag73(BitReader& reader, KIVConfigTag73& record) {
    BitReader r = reader;
    KIVConfigNamedHeader header;
    if (!decodeKIVConfigNamedHeader(r, header) || !decodeKIVConfigPolygonList(r, record.polygons)) return false;
    record.header = header;
    reader = r;
    return true;
}

bool encodeKIVConfigTag73(BitWriter& writer, KIVConfigTag73& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return encodeKIVConfigNamedHeader(w, record.header) && encodeKIVConfigPolygonList(w, record.polygons);
    });
}

bool decodeKIVConfigTag78(BitReader& reader, KIVConfigTag78& record) {
    BitReader r = reader;
    KIVConfigNamedHeader header;
    if (!decodeKIVConfigNamedHeader(r, header) || !decodeKIVConfigMaskingAreas(r, record.areas)) return false;
    record.header = header;
    reader = r;
    return true;
}

bool encodeKIVConfigTag78(BitWriter& writer, KIVConfigTag78& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return encodeKIVConfigNamedHeader(w, record.header) && encodeKIVConfigMaskingAreas(w, record.areas);
    });
}

std::uint32_t kivConfigAttributedItemBytes(const KIVConfigAttributedPolygon& entry) {
    constexpr std::uint32_t room = KIVConfigAttributedPolygon::maxItemBytes;
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < (entry.itemCount & 0x0Fu); ++i) {
        if (at >= room) return room + 1;
        at += 1 + (entry.items[at] & 0x0Fu);
    }
    return at;
}

namespace {

[[nodiscard]] bool decodeAttributedPolygon(BitReader& r, KIVConfigAttributedPolygon& e) {
    std::uint8_t countByte;
    std::uint8_t kindByte;
    if (!r.readU8(countByte) || !r.readU8(kindByte)) return false;
    const std::uint8_t pcm3 = countByte & 0x7F;
    e.kind = kindByte >> 4;
    e.itemCount = kindByte & 0x0F;
    if (!readPoints(r, std::uint32_t{pcm3} + 3, e.points, KIVConfigAttributedPolygon::maxPoints)) return false;
    e.pointCountMinus3 = pcm3 > 13 ? 13 : pcm3;
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < e.itemCount; ++i) {
        std::uint8_t c;
        if (!r.readU8(c)) return false;
        const std::uint32_t n = c & 0x0Fu;
        if (at + 1 + n > KIVConfigAttributedPolygon::maxItemBytes) return false;
        e.items[at] = c;
        if (!r.readBytes(e.items + at + 1, n)) return false;
        at += 1 + n;
    }
    return true;
}

[[nodiscard]] bool encodeAttributedPolygon(BitWriter& w, const KIVConfigAttributedPolygon& e) {
    const std::uint8_t pcm3 = e.pointCountMinus3 > 13 ? 13 : e.pointCountMinus3;
    const std::uint32_t itemBytes = kivConfigAttributedItemBytes(e);
    const bool itemsFit = itemBytes <= KIVConfigAttributedPolygon::maxItemBytes;
    if (!w.putU8(pcm3) || !w.putBitsMasked(e.kind, 4) || !w.putBitsMasked(itemsFit ? e.itemCount : 0u, 4) ||
        !putPoints(w, std::uint32_t{pcm3} + 3, e.points)) {
        return false;
    }
    return !itemsFit || w.putBytes(e.items, itemBytes);
}

void releaseAttributedEntries(KIVConfigAttributedPolygon* const* entries, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count && i < KIVConfigAttributedPolygonList::maxEntries; ++i) {
        destroyTracked(KIVConfigRecordSource, __LINE__, entries[i]);
    }
}

}  // namespace

bool decodeKIVConfigAttributedPolygonList(BitReader& reader, KIVConfigAttributedPolygonList& list) {
    BitReader r = reader;
    std::uint8_t count;
    if (!r.readU8(count) || count > KIVConfigAttributedPolygonList::maxEntries) return false;
    KIVConfigAttributedPolygonList read{};
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* entry = createTracked<KIVConfigAttributedPolygon>(KIVConfigRecordSource, __LINE__);
        if (entry == nullptr || !decodeAttributedPolygon(r, *entry)) {
            destroyTracked(KIVConfigRecordSource, __LINE__, entry);
            releaseAttributedEntries(read.entries, read.count);
            return false;
        }
        read.entries[read.count++] = entry;
    }
    releaseKIVConfigAttributedPolygonList(list);
    list = read;
    reader = r;
    return true;
}

bool encodeKIVConfigAttributedPolygonList(BitWriter& writer, const KIVConfigAttributedPolygonList& list) {
    if (list.count > KIVConfigAttributedPolygonList::maxEntries) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(list.count)) return false;
        for (std::uint32_t i = 0; i < list.count; ++i) {
            if (list.entries[i] == nullptr || !encodeAttributedPolygon(w, *list.entries[i])) return false;
        }
        return true;
    });
}

void releaseKIVConfigAttributedPolygonList(KIVConfigAttributedPolygonList& list) {
    releaseAttributedEntries(list.entries, list.count);
    for (auto*& entry : list.entries) entry = nullptr;
    list.count = 0;
}

bool decodeKIVConfigShipArea(BitReader& reader, ShipArea& record) {
    BitReader r = reader;
    ShipArea t{};
    if (!r.readBool(t.flag0) || !r.readBits(t.value1, 7) || !r.readU8(t.pointCountMinus3) ||
        !readPoints(r, t.pointCount(), t.points, ShipArea::maxPoints)) {
        return false;
    }
    if (t.pointCountMinus3 > ShipArea::maxPoints - 3) t.pointCountMinus3 = ShipArea::maxPoints - 3;
    if (decodeKIVConfigPolygonList(r, t.polygons)) {
        if (!r.readU16(t.word118)) t.word118 = 0;
    } else if (polygonListWellFormed(r)) {
        return false;  // its entries could not be allocated
    }
    releaseKIVConfigPolygonList(record.polygons);
    record = t;
    reader = r;
    return true;
}

bool encodeKIVConfigShipArea(BitWriter& writer, ShipArea& record) {
    const std::uint32_t points = record.pointCount() > ShipArea::maxPoints ? ShipArea::maxPoints : record.pointCount();
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putBool(record.flag0) && w.putBitsMasked(record.value1, 7) &&
               w.putU8(static_cast<std::uint8_t>(points - 3)) && putPoints(w, points, record.points) &&
               encodeKIVConfigPolygonList(w, record.polygons) && w.putU16(record.word118);
    });
}

void releaseKIVConfigShipArea(ShipArea& record) { releaseKIVConfigPolygonList(record.polygons); }

void initTaskTable(ShipArea& record) {
    record.flag0 = false;
    record.value1 = 0;
    record.pointCountMinus3 = 0;
    for (KIVConfigPoint& point : record.points) point = KIVConfigPoint{0, 0};
    record.polygons.count = 0;
    for (KIVConfigPolygonEntry*& entry : record.polygons.entries) entry = nullptr;
    record.word118 = 0;
}

bool decodeKIVConfigTag93(BitReader& reader, KIVConfigTag93& record) {
    BitReader r = reader;
    std::uint8_t first;
    if (!r.readU8(first) || !decodeKIVConfigPolygonList(r, record.polygons)) return false;
    record.first = first;
    reader = r;
    return true;
}

bool encodeKIVConfigTag93(BitWriter& writer, KIVConfigTag93& record) {
    return writeWhole(writer,
                      [&](BitWriter& w) { return w.putU8(record.first) && encodeKIVConfigPolygonList(w, record.polygons); });
}

bool decodeKIVConfigCalibrationLines(BitReader& reader, CalibrationLines& record) {
    return readFresh(reader, record, [](BitReader& r, CalibrationLines& t) {
        if (!r.readU8(t.presence)) return false;
        if ((t.presence & 0x80) != 0 && !r.readU32(t.p7)) return false;
        if ((t.presence & 0x40) != 0 && !readI32(r, t.p6)) return false;
        if ((t.presence & 0x20) != 0 && !r.readU32(t.p5)) return false;
        if ((t.presence & 0x10) != 0 && !(readI32(r, t.p4a) && readI32(r, t.p4b))) return false;
        if ((t.presence & 0x08) != 0 && !(readI32(r, t.p3a) && readI32(r, t.p3b))) return false;
        if (!r.readU8(t.segmentCount) || t.segmentCount > CalibrationLines::maxSegments) return false;
        for (std::uint32_t i = 0; i < t.segmentCount; ++i) {
            if (!decodeKIVConfigPoint(r, t.starts[i]) || !decodeKIVConfigPoint(r, t.ends[i])) return false;
        }
        return true;
    });
}

bool encodeKIVConfigCalibrationLines(BitWriter& writer, const CalibrationLines& record) {
    const CalibrationLines& t = record;
    if (t.segmentCount > CalibrationLines::maxSegments) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(t.presence)) return false;
        if ((t.presence & 0x80) != 0 && !w.putU32(t.p7)) return false;
        if ((t.presence & 0x40) != 0 && !putI32(w, t.p6)) return false;
        if ((t.presence & 0x20) != 0 && !w.putU32(t.p5)) return false;
        if ((t.presence & 0x10) != 0 && !(putI32(w, t.p4a) && putI32(w, t.p4b))) return false;
        if ((t.presence & 0x08) != 0 && !(putI32(w, t.p3a) && putI32(w, t.p3b))) return false;
        if (!w.putU8(t.segmentCount)) return false;
        for (std::uint32_t i = 0; i < t.segmentCount; ++i) {
            if (!encodeKIVConfigPoint(w, t.starts[i]) || !encodeKIVConfigPoint(w, t.ends[i])) return false;
        }
        return true;
    });
}

bool decodeKIVConfigTag8101(BitReader& reader, KIVConfigTag8101& record) {
    BitReader r = reader;
    KIVConfigTag8101 t{};
    if (!r.readU32(t.header) || !r.readBool(t.flag0) || !r.readBool(t.flag1) || !r.readBool(t.flag2) ||
        !r.readBool(t.flag3) || !r.readBool(t.flag4) || !r.readBool(t.flag5)) {
        return false;
    }
    r.alignToByte();
    if (t.flag3 && !(readI32(r, t.hOffset) && r.readU16(t.hWord0) && r.readU16(t.hWord1))) return false;
    if (!r.readU16(t.word14) || !r.readU16(t.word16) || !r.readU16(t.word18) || !r.readU16(t.word1A) ||
        !r.readU16(t.gridWidth) || !r.readU16(t.gridHeight)) {
        return false;
    }
    if (t.word18 > KIVConfigTag8101::maxWord18) t.word18 = KIVConfigTag8101::maxWord18;
    if (t.word1A > KIVConfigTag8101::maxWord18) t.word1A = KIVConfigTag8101::maxWord18;
    if (t.flag4 && !readI32(r, t.base)) return false;
    if (t.hasCells()) {
        const std::uint32_t n = t.gridCellCount();
        if (std::uint64_t{n} * 2 > r.bytesLeft()) return false;
        if (n != 0) {
            void* block = trackedAlloc(KIVConfigRecordSource, __LINE__, std::size_t{n} * 2, alignof(std::uint16_t));
            if (block == nullptr) return false;
            t.cells = static_cast<std::uint16_t*>(block);
            for (std::uint32_t i = 0; i < n; ++i) (void)r.readU16(t.cells[i]);  // room checked above
        }
        t.cellCount = n;
    }
    releaseKIVConfigTag8101(record);
    record = t;
    reader = r;
    return true;
}

bool encodeKIVConfigTag8101(BitWriter& writer, const KIVConfigTag8101& record) {
    const KIVConfigTag8101& t = record;
    if (t.hasCells() && (t.cellCount != t.gridCellCount() || (t.cellCount != 0 && t.cells == nullptr))) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU32(t.header) || !w.putBool(t.flag0) || !w.putBool(t.flag1) || !w.putBool(t.flag2) ||
            !w.putBool(t.flag3) || !w.putBool(t.flag4) || !w.putBool(t.flag5) || !w.padToByte(false)) {
            return false;
        }
        if (t.flag3 && !(putI32(w, t.hOffset) && w.putU16(t.hWord0) && w.putU16(t.hWord1))) return false;
        if (!w.putU16(t.word14) || !w.putU16(t.word16) || !w.putU16(t.word18) || !w.putU16(t.word1A) ||
            !w.putU16(t.gridWidth) || !w.putU16(t.gridHeight)) {
            return false;
        }
        if (t.flag4 && !putI32(w, t.base)) return false;
        if (!t.hasCells()) return true;
        if (w.bytesLeft() < std::uint64_t{t.cellCount} * 2) return false;
        for (std::uint32_t i = 0; i < t.cellCount; ++i) (void)w.putU16(t.cells[i]);  // room checked above
        return true;
    });
}

void releaseKIVConfigTag8101(KIVConfigTag8101& record) {
    if (record.cells != nullptr) trackedFree(KIVConfigRecordSource, __LINE__, record.cells);
    record.cells = nullptr;
    record.cellCount = 0;
}

namespace {

void releaseBlobEntries(KIVConfigBlobEntry* entries, std::uint32_t count) {
    if (entries == nullptr) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (entries[i].data != nullptr) trackedFree(KIVConfigRecordSource, __LINE__, entries[i].data);
    }
    trackedFree(KIVConfigRecordSource, __LINE__, entries);
}

// Every entry takes at least its flag byte and its length.
constexpr std::uint32_t kBlobEntryMinBytes = 3;

}  // namespace

bool decodeKIVConfigTag8102(BitReader& reader, KIVConfigTag8102& record) {
    BitReader r = reader;
    KIVConfigTag8102 t{};
    if (!r.readU32(t.header) || !r.readU16(t.word14) || !r.readU16(t.word16) || !r.readU16(t.count) ||
        !r.readU8(t.byte18)) {
        return false;
    }
    if (std::uint32_t{t.count} * kBlobEntryMinBytes > r.bytesLeft()) return false;
    if (t.count != 0) {
        const std::size_t size = std::size_t{t.count} * sizeof(KIVConfigBlobEntry);
        void* block = trackedAlloc(KIVConfigRecordSource, __LINE__, size, alignof(KIVConfigBlobEntry));
        if (block == nullptr) return false;
        std::memset(block, 0, size);
        t.entries = static_cast<KIVConfigBlobEntry*>(block);
    }
    for (std::uint32_t i = 0; i < t.count; ++i) {
        KIVConfigBlobEntry& e = t.entries[i];
        bool ok = r.readBool(e.flag);
        r.alignToByte();
        ok = ok && r.readU16(e.length) && r.bytesLeft() >= e.length;
        if (ok && e.length != 0) {
            e.data = static_cast<std::uint8_t*>(trackedAlloc(KIVConfigRecordSource, __LINE__, e.length, 1));
            ok = e.data != nullptr && r.readBytes(e.data, e.length);
        }
        if (!ok) {
            releaseBlobEntries(t.entries, i + 1);
            return false;
        }
    }
    releaseKIVConfigTag8102(record);
    record = t;
    reader = r;
    return true;
}

bool encodeKIVConfigTag8102(BitWriter& writer, const KIVConfigTag8102& record) {
    const KIVConfigTag8102& t = record;
    if (t.count != 0 && t.entries == nullptr) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU32(t.header) || !w.putU16(t.word14) || !w.putU16(t.word16) || !w.putU16(t.count) ||
            !w.putU8(t.byte18)) {
            return false;
        }
        for (std::uint32_t i = 0; i < t.count; ++i) {
            const KIVConfigBlobEntry& e = t.entries[i];
            if (e.length != 0 && e.data == nullptr) return false;
            if (!w.putBool(e.flag) || !w.padToByte(false) || !w.putU16(e.length)) return false;
            if (e.length != 0 && !w.putBytes(e.data, e.length)) return false;
        }
        return true;
    });
}

void releaseKIVConfigTag8102(KIVConfigTag8102& record) {
    releaseBlobEntries(record.entries, record.count);
    record.entries = nullptr;
    record.count = 0;
}

namespace {

constexpr std::uint32_t kGridHeader = 6;

// Regrids n grid bytes' worth of bits given with their six header bytes
// onto the format's grid; out receives the format's header and bits.
[[nodiscard]] bool regridBits(const std::uint8_t (&header)[kGridHeader], const std::uint8_t* bits,
                              const KavrelFormat& format,
                              std::uint8_t (&out)[kGridHeader + kGridBitBytes]) {
    if (std::uint32_t{format.blockColumns} * format.blockRows >= KIVConfigBlockMask::maxBits) return false;
    std::uint8_t source[kGridHeader + kGridBitBytes];
    std::memcpy(source, header, kGridHeader);
    std::memcpy(source + kGridHeader, bits, kGridBitBytes);
    std::memset(out, 0, sizeof out);
    out[0] = format.blockColumns;
    out[1] = format.blockRows;
    out[2] = format.blockWidth;
    out[3] = format.blockHeight;
    out[4] = format.gridOffsetX;
    out[5] = format.gridOffsetY;
    return regridBlockMask(std::span<const std::uint8_t>(source), std::span<std::uint8_t>(out));
}

}  // namespace

bool regridKIVConfigBlockMask(KIVConfigBlockMask& mask, const KavrelFormat& format) {
    const std::uint8_t header[kGridHeader] = {mask.columns,           mask.rows,
                                              mask.gridParameters[0], mask.gridParameters[1],
                                              mask.gridParameters[2], mask.gridParameters[3]};
    std::uint8_t out[kGridHeader + kGridBitBytes];
    if (mask.bitCount() >= KIVConfigBlockMask::maxBits || !regridBits(header, mask.bits, format, out)) return false;
    mask.columns = out[0];
    mask.rows = out[1];
    std::memcpy(mask.gridParameters, out + 2, 4);
    std::memcpy(mask.bits, out + kGridHeader, kGridBitBytes);
    return true;
}

bool regridKIVConfigTag18(KIVConfigTag18& record, const KavrelFormat& format) {
    const std::uint8_t header[kGridHeader] = {record.columns, record.rows, 0, 0, 0, 0};
    std::uint8_t out[kGridHeader + kGridBitBytes];
    if (record.bitCount() >= KIVConfigTag18::maxBits || !regridBits(header, record.bits, format, out)) return false;
    record.columns = out[0];
    record.rows = out[1];
    std::memcpy(record.bits, out + kGridHeader, kGridBitBytes);
    return true;
}
