#include "common/share/calib/calib_payloads.h"

#include <cstring>

#include "common/foundation/bit_commit.h"
#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"

namespace {

constexpr const char* kSource = "src/common/share/calib/calib_payloads";

std::uint8_t elementSize(std::uint8_t kind) {
    switch (kind) {
        case 1:
        case 2:
        case 3: return 20;
        case 4: return 24;
        case 5: return 28;
        default: return 0;
    }
}

[[nodiscard]] bool checkSystem(std::uint8_t system) {
    if (system <= 2) return true;
    traceLogLine("Unknown coordinate system %u\n", system);
    return false;
}

[[nodiscard]] bool checkModel(std::uint8_t model) {
    if (model <= 1) return true;
    traceLogLine("Unsupported surrounding model %u\n", model);
    return false;
}

}  // namespace

// ---- Keyed blocks -----------------------------------------------------------

void CalibKeyedBlocks::release() {
    for (CalibKeyedBlock& e : entries) {
        if (e.bytes != nullptr) trackedFree(kSource, __LINE__, e.bytes);
        e = CalibKeyedBlock{};
    }
    count = 0;
}

void CalibKeyedBlocks::takeFrom(CalibKeyedBlocks& other) {
    if (&other == this) return;
    release();
    count = other.count;
    std::memcpy(entries, other.entries, sizeof entries);
    std::memset(other.entries, 0, sizeof other.entries);
    other.count = 0;
}

bool CalibKeyedBlocks::setEntry(std::uint32_t i, std::uint8_t key, const std::uint8_t* bytes, std::uint8_t n) {
    if (i >= maxEntries || (n != 0 && bytes == nullptr)) return false;
    std::uint8_t* block = nullptr;
    if (n != 0) {
        block = static_cast<std::uint8_t*>(trackedAlloc(kSource, __LINE__, n, 1));
        if (block == nullptr) return false;
        std::memcpy(block, bytes, n);
    }
    if (entries[i].bytes != nullptr) trackedFree(kSource, __LINE__, entries[i].bytes);
    entries[i] = CalibKeyedBlock{key, n, block};
    return true;
}

// ---- Readers ------------------------------------------------------------------

bool readCalibKeyedTriple(BitReader& reader, CalibKeyedTriple& record) {
    return readFresh(reader, record, [](BitReader& r, CalibKeyedTriple& t) {
        return r.readU8(t.keyA) && readI32(r, t.valueA) && r.readU8(t.keyB) && readI32(r, t.valueB) &&
               r.readU8(t.keyC) && readI32(r, t.valueC);
    });
}

bool readCalibCoordinateSystem(BitReader& reader, CalibCoordinateSystem& record) {
    return readFresh(reader, record, [](BitReader& r, CalibCoordinateSystem& t) {
        if (!r.readU8(t.lead) || !r.readU8(t.system)) return false;
        if (!checkSystem(t.system)) return false;
        if (t.system == 1) return r.readU32(t.x) && r.readU32(t.y) && r.readU32(t.z);
        if (t.system == 2) return r.readU64(t.a) && r.readU64(t.b) && r.readU32(t.c);
        return true;
    });
}

bool readCalibSurroundingModel(BitReader& reader, CalibSurroundingModel& record) {
    return readFresh(reader, record, [](BitReader& r, CalibSurroundingModel& t) {
        if (!r.readU8(t.model)) return false;
        if (!checkModel(t.model)) return false;
        if (!r.readU8(t.m1) || !r.readU32(t.m4)) return false;
        if (t.model == 0) return true;
        return r.readU8(t.m8) && readI32(r, t.m12) && r.readU8(t.m9) && readI32(r, t.m16);
    });
}

bool readCalibDataPoints(BitReader& reader, CalibDataPoints& record) {
    return readFresh(reader, record, [](BitReader& r, CalibDataPoints& t) {
        if (!r.readU8(t.lead) || !r.readBool(t.hasPoints) || !r.readBool(t.hasK) || !r.readBool(t.hasExtra)) {
            return false;
        }
        r.alignToByte();
        if (t.hasPoints) {
            if (!r.readU16(t.count)) return false;
            if (t.count > CalibDataPoints::maxPoints) {
                traceLogLine("Too many data points %u > %u\n", t.count, CalibDataPoints::maxPoints);
                return false;
            }
            if (!r.readU16(t.word)) return false;
            for (std::uint32_t i = 0; i < t.count; ++i) {
                if (!r.readU16(t.x[i]) || !r.readU16(t.y[i])) return false;
            }
        }
        if (t.hasK) {
            if (!r.readU8(t.kCount)) return false;
            if (t.kCount > CalibDataPoints::maxK) {
                traceLogLine("Too many k parameter %u > %u\n", t.kCount, CalibDataPoints::maxK);
                return false;
            }
            for (std::uint32_t i = 0; i < t.kCount; ++i) {
                if (!r.readU32(t.k[i])) return false;
            }
        }
        return !t.hasExtra || r.readU8(t.extra);
    });
}

bool readCalibKeyedU32Pair(BitReader& reader, CalibKeyedU32Pair& record) {
    return readFresh(reader, record, [](BitReader& r, CalibKeyedU32Pair& t) {
        return r.readU8(t.key) && r.readU32(t.valueA) && r.readU32(t.valueB);
    });
}

bool readCalibKeyedValue(BitReader& reader, CalibKeyedValue& record) {
    return readFresh(reader, record,
                     [](BitReader& r, CalibKeyedValue& t) { return r.readU8(t.key) && readI32(r, t.value); });
}

bool readCalibKeyedI32Pair(BitReader& reader, CalibKeyedI32Pair& record) {
    return readFresh(reader, record, [](BitReader& r, CalibKeyedI32Pair& t) {
        return r.readU8(t.key) && readI32(r, t.valueA) && readI32(r, t.valueB);
    });
}

bool readCalibPoint(BitReader& reader, std::uint32_t& x, std::uint32_t& y) {
    BitReader r = reader;
    std::uint32_t px;
    std::uint32_t py;
    if (!r.readU32(px) || !r.readU32(py)) return false;
    x = px;
    y = py;
    reader = r;
    return true;
}

bool readCalibElement(BitReader& reader, CalibElement& record) {
    return readFresh(reader, record, [](BitReader& r, CalibElement& t) {
        std::uint8_t size;
        if (!r.readU8(t.kind) || !r.readU8(size)) return false;
        const std::uint8_t expected = elementSize(t.kind);
        if (expected == 0 || size != expected) return false;
        const std::uint32_t points = t.kind <= 3 ? 2 : 3;
        for (std::uint32_t i = 0; i < points; ++i) {
            if (!readCalibPoint(r, t.x[i], t.y[i])) return false;
        }
        if (t.kind == 4) {
            t.value = CalibElement::kind4Value;
            return true;
        }
        return readI32(r, t.value);
    });
}

bool readCalibElementList(BitReader& reader, CalibElementList& record) {
    return readFresh(reader, record, [](BitReader& r, CalibElementList& t) {
        std::uint8_t count;
        if (!r.readU8(count)) return false;
        std::uint32_t n = 0;
        for (; n < count && n < CalibElementList::maxElements; ++n) {
            if (!readCalibElement(r, t.elements[n])) return false;
        }
        if (count > CalibElementList::maxElements) {
            traceLogLine("Warning: Number of elements %u exceeds max number %u -> skip elements\n", count,
                    CalibElementList::maxElements);
        }
        t.count = static_cast<std::uint8_t>(n);
        return true;
    });
}

bool readCalibSixBytes(BitReader& reader, CalibSixBytes& record) {
    return readFresh(reader, record,
                     [](BitReader& r, CalibSixBytes& t) { return r.readBytes(t.bytes, sizeof t.bytes); });
}

bool readCalibGuardedValues(BitReader& reader, CalibGuardedValues& record) {
    return readFresh(reader, record, [](BitReader& r, CalibGuardedValues& t) {
        if (!r.readBool(t.hasA) || !r.readBool(t.hasB)) return false;
        r.alignToByte();
        if (t.hasA && !readI32(r, t.a)) return false;
        return !t.hasB || (readI32(r, t.bFirst) && readI32(r, t.bSecond));
    });
}

bool readCalibValuePair(BitReader& reader, CalibValuePair& record) {
    return readFresh(reader, record,
                     [](BitReader& r, CalibValuePair& t) { return readI32(r, t.valueA) && readI32(r, t.valueB); });
}

bool readCalibKeyedBlocks(BitReader& reader, CalibKeyedBlocks& record) {
    BitReader r = reader;
    CalibKeyedBlocks read;
    std::uint8_t count;
    if (!r.readU8(count)) return false;
    if (count > CalibKeyedBlocks::maxEntries) count = CalibKeyedBlocks::maxEntries;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t key;
        std::uint8_t n;
        if (!r.readU8(key) || !r.readU8(n) || r.bytesLeft() < n) return false;
        if (!read.setEntry(i, key, r.current(), n)) return false;
        (void)r.skipBytes(n);  // checked above
        read.count = static_cast<std::uint8_t>(i + 1);
    }
    record.takeFrom(read);
    reader = r;
    return true;
}

// ---- Writers ------------------------------------------------------------------

bool writeCalibKeyedTriple(BitWriter& writer, const CalibKeyedTriple& t) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU8(t.keyA) && putI32(w, t.valueA) && w.putU8(t.keyB) && putI32(w, t.valueB) &&
               w.putU8(t.keyC) && putI32(w, t.valueC);
    });
}

bool writeCalibCoordinateSystem(BitWriter& writer, const CalibCoordinateSystem& t) {
    if (!checkSystem(t.system)) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(t.lead) || !w.putU8(t.system)) return false;
        if (t.system == 1) return w.putU32(t.x) && w.putU32(t.y) && w.putU32(t.z);
        if (t.system == 2) return w.putU64(t.a) && w.putU64(t.b) && w.putU32(t.c);
        return true;
    });
}

bool writeCalibSurroundingModel(BitWriter& writer, const CalibSurroundingModel& t) {
    if (!checkModel(t.model)) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(t.model) || !w.putU8(t.m1) || !w.putU32(t.m4)) return false;
        if (t.model == 0) return true;
        return w.putU8(t.m8) && putI32(w, t.m12) && w.putU8(t.m9) && putI32(w, t.m16);
    });
}

bool writeCalibDataPoints(BitWriter& writer, const CalibDataPoints& t) {
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(t.lead) || !w.putBool(t.hasPoints) || !w.putBool(t.hasK) || !w.putBool(t.hasExtra) ||
            !w.padToByte(false)) {
            return false;
        }
        if (t.hasPoints) {
            if (!w.putU16(t.count)) return false;
            if (t.count > CalibDataPoints::maxPoints) {
                traceLogLine("Too many data points %u > %u\n", t.count, CalibDataPoints::maxPoints);
                return false;
            }
            if (!w.putU16(t.word)) return false;
            for (std::uint32_t i = 0; i < t.count; ++i) {
                if (!w.putU16(t.x[i]) || !w.putU16(t.y[i])) return false;
            }
        }
        if (t.hasK) {
            if (t.kCount > CalibDataPoints::maxK) {
                traceLogLine("Too many k paramters %u > %u\n", t.kCount, CalibDataPoints::maxK);
                return false;
            }
            if (!w.putU8(t.kCount)) return false;
            for (std::uint32_t i = 0; i < t.kCount; ++i) {
                if (!w.putU32(t.k[i])) return false;
            }
        }
        return !t.hasExtra || w.putU8(t.extra);
    });
}

bool writeCalibKeyedU32Pair(BitWriter& writer, const CalibKeyedU32Pair& t) {
    return writeWhole(writer, [&](BitWriter& w) { return w.putU8(t.key) && w.putU32(t.valueA) && w.putU32(t.valueB); });
}

bool writeCalibKeyedValue(BitWriter& writer, const CalibKeyedValue& t) {
    return writeWhole(writer, [&](BitWriter& w) { return w.putU8(t.key) && putI32(w, t.value); });
}

bool writeCalibKeyedI32Pair(BitWriter& writer, const CalibKeyedI32Pair& t) {
    return writeWhole(writer, [&](BitWriter& w) { return w.putU8(t.key) && putI32(w, t.valueA) && putI32(w, t.valueB); });
}

bool writeCalibPoint(BitWriter& writer, std::uint32_t x, std::uint32_t y) {
    return writeWhole(writer, [&](BitWriter& w) { return w.putU32(x) && w.putU32(y); });
}

bool writeCalibElement(BitWriter& writer, const CalibElement& t) {
    const std::uint8_t size = elementSize(t.kind);
    if (size == 0) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(t.kind) || !w.putU8(size)) return false;
        const std::uint32_t points = t.kind <= 3 ? 2 : 3;
        for (std::uint32_t i = 0; i < points; ++i) {
            if (!writeCalibPoint(w, t.x[i], t.y[i])) return false;
        }
        return t.kind == 4 || putI32(w, t.value);
    });
}

bool writeCalibElementList(BitWriter& writer, const CalibElementList& t) {
    if (t.count > CalibElementList::maxElements) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(t.count)) return false;
        for (std::uint32_t i = 0; i < t.count; ++i) {
            if (!writeCalibElement(w, t.elements[i])) return false;
        }
        return true;
    });
}

bool writeCalibSixBytes(BitWriter& writer, const CalibSixBytes& t) {
    return writeWhole(writer, [&](BitWriter& w) { return w.putBytes(t.bytes, sizeof t.bytes); });
}

bool writeCalibGuardedValues(BitWriter& writer, const CalibGuardedValues& t) {
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putBool(t.hasA) || !w.putBool(t.hasB) || !w.padToByte(false)) return false;
        if (t.hasA && !putI32(w, t.a)) return false;
        return !t.hasB || (putI32(w, t.bFirst) && putI32(w, t.bSecond));
    });
}

bool writeCalibValuePair(BitWriter& writer, const CalibValuePair& t) {
    return writeWhole(writer, [&](BitWriter& w) { return putI32(w, t.valueA) && putI32(w, t.valueB); });
}

bool writeCalibKeyedBlocks(BitWriter& writer, const CalibKeyedBlocks& t) {
    if (t.count > CalibKeyedBlocks::maxEntries) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(t.count)) return false;
        for (std::uint32_t i = 0; i < t.count; ++i) {
            const CalibKeyedBlock& e = t.entries[i];
            if (e.n != 0 && e.bytes == nullptr) return false;
            if (!w.putU8(e.key) || !w.putU8(e.n)) return false;
            if (e.n != 0 && !w.putBytes(e.bytes, e.n)) return false;
        }
        return true;
    });
}

bool writeCalibTagHeader(BitWriter& writer, std::uint16_t id, std::uint16_t length) {
    return writeWhole(writer, [&](BitWriter& w) { return w.putU16(id) && w.putU16(length) && w.skipBytes(length); });
}
