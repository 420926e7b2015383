// Walks arbitrary camera-calibration blobs: every tag goes through every
// reader of the decoder (each on its own copy, so each sees the payload)
// and every free payload reader. A record that was read is written back,
// read again and written again to the same bytes, and its counts stay in
// their limits. The blob is checked to be left as it was.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "common/share/calib/calib_payloads.h"
#include "common/share/calib/camera_calib_decoder.h"
#include "common/share/calib/camera_calib_encoder.h"

namespace {

// The record written, read back and written again: the same bytes.
template <typename Record>
void rewrite(const Record& record, bool (*write)(BitWriter&, const Record&), bool (*read)(BitReader&, Record&)) {
    // The comparison is between the first and the second written form. The payload itself is left
    // out of it, so a reader may accept bytes that its writer would put differently.
    std::uint8_t first[4096];
    std::uint8_t second[4096];
    BitWriter w(first, sizeof first);
    check(write(w, record));
    const std::uint32_t n = w.byteLength();
    BitReader r(first, n);
    Record again{};
    check(read(r, again));
    // The reader must consume exactly what the writer produced, with nothing left over.
    check(r.bytePosition() == n);
    BitWriter w2(second, sizeof second);
    check(write(w2, again));
    check(w2.byteLength() == n && std::memcmp(first, second, n) == 0);
}

// Works on a copy of the payload reader, so the next one starts at bit 0 again. The tag id plays
// no part: each reader gets the payload of every tag and may refuse it or read it as its own
// record.
template <typename Record>
void freeReader(const BitReader& payload, bool (*read)(BitReader&, Record&), bool (*write)(BitWriter&, const Record&)) {
    BitReader r = payload;
    Record record{};
    if (!read(r, record)) {
        // A refusal must not leave the cursor partway through the record.
        check(r.bitPosition() == 0);
        return;
    }
    // Bytes after the record are allowed; only reading past the payload is an error.
    check(r.bytePosition() <= payload.size());
    rewrite(record, write, read);
}

// Goes beyond rewrite: what is written must match the payload itself, apart from the count byte.
void keyedBlocks(const BitReader& payload) {
    BitReader r = payload;
    CalibKeyedBlocks record;
    if (!readCalibKeyedBlocks(r, record)) return;
    check(record.count <= CalibKeyedBlocks::maxEntries);
    std::uint8_t out[4096];
    BitWriter w(out, sizeof out);
    check(writeCalibKeyedBlocks(w, record));
    // The written record must be as long as the part that was read, so the comparison below stays
    // inside the payload.
    check(w.byteLength() == r.bytePosition());
    // The count byte says 10 when more were announced.
    check(out[0] == std::min<std::uint8_t>(payload.data()[0], CalibKeyedBlocks::maxEntries));
    // Starts at byte 1, because the count byte may differ and has been checked above.
    check(std::memcmp(out + 1, payload.data() + 1, w.byteLength() - 1) == 0);
}

// Every reader of the decoder on a copy; a read record through its tag
// writer once more.
void decoderReaders(const CameraCalibDecoder& d) {
    // Sized from the tag, with 64 bytes to spare for what the tag writer adds around the payload.
    std::vector<std::uint8_t> out(std::size_t{d.tagLength()} + 64);
    // Each call gives a new encoder at the start of out, so a record overwrites whatever was there
    // before.
    auto e = [&] { return C_CameraCalibEncoder(BitWriter(out.data(), static_cast<std::uint32_t>(out.size()))); };
    // Each decode gets its own copy of the decoder and cannot affect the ones after it.
    auto c = [&] { return d; };
    bool read = false;
    // Takes the results of reading and of writing back. Callers pass ok && write, so a record that
    // was not read is never written, and one that was read must also be written.
    auto once = [&](bool ok, bool written) {
        if (!ok) return;
        // This also separates tags that share a record type, such as 1023 and 1063: a tag accepted
        // by both decoders would stop here.
        check(!read);  // only the reader of the tag's own id reads
        read = true;
        check(written);
    };
    { CalibKeyedTriple r{}; auto x = c(); const bool ok = x.decodeTag1000(r); once(ok, ok && e().writeTag1000(r)); }
    { CalibCoordinateSystem r{}; auto x = c(); const bool ok = x.decodeTag1001(r); once(ok, ok && e().writeTag1001(r)); }
    { CalibSurroundingModel r{}; auto x = c(); const bool ok = x.decodeTag1002(r); once(ok, ok && e().writeTag1002(r)); }
    {
        CalibDataPoints r{};
        auto x = c();
        const bool ok = x.decodeTag1020(r);
        // The counts are checked before the record goes to the writer.
        if (ok) check(r.count <= CalibDataPoints::maxPoints && r.kCount <= CalibDataPoints::maxK);
        once(ok, ok && e().writeTag1020(r));
    }
    { CalibKeyedU32Pair r{}; auto x = c(); const bool ok = x.decodeTag1021(r); once(ok, ok && e().writeTag1021(r)); }
    { CalibKeyedValue r{}; auto x = c(); const bool ok = x.decodeTag1022(r); once(ok, ok && e().writeTag1022(r)); }
    { CalibKeyedI32Pair r{}; auto x = c(); const bool ok = x.decodeTag1023(r); once(ok, ok && e().writeTag1023(r)); }
    { CalibKeyedI32Pair r{}; auto x = c(); const bool ok = x.decodeTag1063(r); once(ok, ok && e().writeTag1063(r)); }
    {
        CalibElementList r{};
        auto x = c();
        const bool ok = x.decodeTag1040(r);
        // As with the data points, the limit is checked before the list is written back.
        if (ok) check(r.count <= CalibElementList::maxElements);
        once(ok, ok && e().writeTag1040(r));
    }
    { CalibSixBytes r{}; auto x = c(); const bool ok = x.decodeTag1044(r); once(ok, ok && e().writeTag1044(r)); }
    { CalibGuardedValues r{}; auto x = c(); const bool ok = x.decodeTag1045(r); once(ok, ok && e().writeTag1045(r)); }
    { CalibValuePair r{}; auto x = c(); const bool ok = x.decodeTag1064(r); once(ok, ok && e().writeTag1064(r)); }
    { CalibValuePair r{}; auto x = c(); const bool ok = x.decodeTag1065(r); once(ok, ok && e().writeTag1065(r)); }
    { CalibKeyedBlocks r; auto x = c(); const bool ok = x.decodeTag1100(r); once(ok, ok && e().writeTag1100(r)); }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs above 65536 bytes are skipped.
    if (size > 1 << 16) return 0;
    // Kept for the comparison at the end, which shows that no reader wrote into the blob.
    const std::vector<std::uint8_t> original(data, data + size);
    CameraCalibDecoder d;
    if (!d.calibDecoderReadHeader(BitReader(data, static_cast<std::uint32_t>(size)))) return 0;
    // Checked in one direction only: a set flag needs bit 0x08 of byte 2, but the bit may be set
    // without the flag.
    check(!d.flagE() || (data[2] & 0x08) != 0);
    int tags = 0;
    // The first tag is already current after the header has been read; nextTag is called only to
    // go on from there.
    for (bool more = d.hasTag(); more; more = d.nextTag()) {
        const BitReader payload = d.tagReader();
        // The payload must lie wholly inside the input, and this is checked before any reader is
        // given it.
        check(payload.data() >= data && payload.data() + payload.size() <= data + size);
        check(payload.size() == d.tagLength());
        decoderReaders(d);
        freeReader(payload, readCalibKeyedTriple, writeCalibKeyedTriple);
        freeReader(payload, readCalibCoordinateSystem, writeCalibCoordinateSystem);
        freeReader(payload, readCalibSurroundingModel, writeCalibSurroundingModel);
        freeReader(payload, readCalibDataPoints, writeCalibDataPoints);
        freeReader(payload, readCalibKeyedU32Pair, writeCalibKeyedU32Pair);
        freeReader(payload, readCalibKeyedValue, writeCalibKeyedValue);
        freeReader(payload, readCalibKeyedI32Pair, writeCalibKeyedI32Pair);
        // A single element has no tag decoder above, so this is the only place where its reader
        // and writer run on their own.
        freeReader(payload, readCalibElement, writeCalibElement);
        freeReader(payload, readCalibElementList, writeCalibElementList);
        freeReader(payload, readCalibSixBytes, writeCalibSixBytes);
        freeReader(payload, readCalibGuardedValues, writeCalibGuardedValues);
        freeReader(payload, readCalibValuePair, writeCalibValuePair);
        keyedBlocks(payload);
        ++tags;
    }
    // Once nextTag has returned false, the decoder must also report that it has no current tag.
    check(!d.hasTag());
    check(std::memcmp(data, original.data(), size) == 0);
    return tags >= 0 ? 0 : 1;
}
