#pragma once
// Whole-or-nothing reads and writes over the bit cursors: the work runs on
// copies, and the caller's cursor and record change only when all of it
// succeeded. A failed payload read never leaves a half-filled record.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"

// read(BitReader&, Record&) starts from a copy of the record as it stands.
template <typename Record, typename Read>
[[nodiscard]] bool readWhole(BitReader& reader, Record& record, Read&& read) {
    BitReader r = reader;
    Record copy = record;
    if (!read(r, copy)) return false;
    record = copy;
    reader = r;
    return true;
}

// read(BitReader&, Record&) starts from a value-initialised record. For
// records that own no blocks.
template <typename Record, typename Read>
[[nodiscard]] bool readFresh(BitReader& reader, Record& record, Read&& read) {
    BitReader r = reader;
    Record fresh{};
    if (!read(r, fresh)) return false;
    record = fresh;
    reader = r;
    return true;
}

template <typename Write>
[[nodiscard]] bool writeWhole(BitWriter& writer, Write&& write) {
    BitWriter w = writer;
    if (!write(w)) return false;
    writer = w;
    return true;
}

[[nodiscard]] inline bool readI32(BitReader& r, std::int32_t& out) {
    std::uint32_t v;
    if (!r.readU32(v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

[[nodiscard]] inline bool putI32(BitWriter& w, std::int32_t v) { return w.putU32(static_cast<std::uint32_t>(v)); }
