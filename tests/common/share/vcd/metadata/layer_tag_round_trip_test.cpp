// Everything the layer encoder writes, the layer decoder reads back to the
// same values: random values for every tag kind, each tag placed behind a
// filler of random size so that it is cut over RTP packets at random places.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "common/share/vcd/metadata/layer_decoder.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/layer_encoder.h"
#include "common/share/vcd/metadata/tag_header_writer.h"
#include "common/share/vcd/metadata/layer_tag_readers.h"
#include "common/share/vcd/metadata/layer_tag_writers.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "round_trip_harness.h"

namespace {

using vcdtest::RoundTrip;
using Bytes = std::vector<std::uint8_t>;

// One past this number is the exclusive end of the range at the suite's instantiation, so the
// seeds run from 1 to 25. Raising it adds runs with new values and leaves the present ones as they
// are.
constexpr std::uint32_t kSeeds = 25;

// The test parameter is the only input to t, and the values in these parameterised tests are drawn
// from it in program order. Adding, removing or moving a draw therefore shifts what the later
// draws of the same test receive.
class LayerTagRoundTrip : public testing::TestWithParam<std::uint32_t> {
protected:
    LayerTagRoundTrip() : t(GetParam()) {}
    RoundTrip t;
};

TEST_P(LayerTagRoundTrip, LayerInfoAndFrameInfo) {
    const std::uint16_t counter = t.u16();
    const std::uint32_t a = t.u32(), b = t.u32();
    // The first lambda writes the tag and reports success as a bool; the second reads it back and
    // compares. They capture by reference, so the drawn values must outlive the call. An ASSERT
    // inside the second lambda returns from that lambda only, and the test body goes on to the
    // next tag.
    EXPECT_TRUE(t.run(
        VCD_LayerInfoTag, [&](C_VCDLayerEncoder& e) { return e.putLayerInfo(counter, a, b); },
        [&](const C_VCDLayerDecoder& d) {
            std::uint16_t c;
            std::uint32_t x, y;
            ASSERT_TRUE(d.decodeLayerInfo(c, x, y));
            EXPECT_EQ(c, counter);
            EXPECT_EQ(x, a);
            EXPECT_EQ(y, b);
        }));
    // The tag id is the same as above but the payload is two time stamps, so the matching decode
    // call has to be used. Braced initialisers are evaluated from left to right, which fixes the
    // order of these draws.
    const VCDTimeWords start{t.u32(), t.u32()}, end{t.u32(), t.u32()};
    EXPECT_TRUE(t.run(
        VCD_LayerInfoTag, [&](C_VCDLayerEncoder& e) { return e.putLayerInfoTimes(counter, start, end); },
        [&](const C_VCDLayerDecoder& d) {
            std::uint16_t c;
            VCDTimeWords s, f;
            ASSERT_TRUE(d.decodeLayerInfoTimes(c, s, f));
            EXPECT_EQ(c, counter);
            EXPECT_EQ(s.high, start.high);
            EXPECT_EQ(s.low, start.low);
            EXPECT_EQ(f.high, end.high);
            EXPECT_EQ(f.low, end.low);
        }));
    const std::uint16_t skip = t.u16(), width = t.u16(), height = t.u16();
    // About half the runs use zero here, so the decoder must also give back a fourth value of 0.
    const std::uint16_t fourth = t.below(2) ? t.u16() : 0;
    EXPECT_TRUE(t.run(
        VCD_FrameInfoTag,
        [&](C_VCDLayerEncoder& e) {
            // The trailing frame info of every frame is told apart by its skip.
            return e.putFrameInfo(static_cast<std::uint16_t>(skip | 1), width, height, fourth);
        },
        [&](const C_VCDLayerDecoder& d) {
            std::uint16_t s, w, h, f;
            ASSERT_TRUE(d.decodeFrameInfoExt(s, w, h, f));
            // A frame info with skip 0 is the trailing one of a frame and holds other values, so
            // it is passed over. The tag under test cannot be mistaken for it: skip | 1 is never
            // 0, as a drawn 0 is sent as 1 and 0x1234 as 0x1235.
            if (s == 0) return;
            EXPECT_EQ(s, skip | 1);
            EXPECT_EQ(w, width);
            EXPECT_EQ(h, height);
            EXPECT_EQ(f, fourth);
        }));
}

TEST_P(LayerTagRoundTrip, MasksAndStates) {
    const std::uint32_t flags = t.u32() & 0xFFFF;
    EXPECT_TRUE(t.run(
        VCD_AlarmFlagsTag, [&](C_VCDLayerEncoder& e) { return e.putAlarmFlags(flags); },
        [&](const C_VCDLayerDecoder& d) {
            std::uint32_t f;
            ASSERT_TRUE(d.decodeAlarmFlags(f));
            EXPECT_EQ(f, flags);
        }));
    // The shift of 0 to 31 varies how many high bits are clear, so both small and large masks are
    // tried: 0xF0000000 shifted by 28 gives 0xF. A shift of 32 would be undefined, hence the
    // bound. The final | 1 keeps the mask from being zero.
    const std::uint32_t states = (t.u32() >> t.below(32)) | 1;
    EXPECT_TRUE(t.run(
        VCD_EventStateTag, [&](C_VCDLayerEncoder& e) { return e.putEventState(states); },
        [&](const C_VCDLayerDecoder& d) {
            std::uint32_t s;
            ASSERT_TRUE(d.decodeEventState(s));
            EXPECT_EQ(s, states);
        }));
    // The mask is drawn as 32 bits but cut to 16, because the decoder returns it in a 16-bit
    // variable and the writer refuses 0x10000.
    const std::uint32_t objectId = t.u32(), mask = t.u32() & 0xFFFF;
    EXPECT_TRUE(t.run(
        VCD_ObjectStateTag, [&](C_VCDLayerEncoder& e) { return e.putObjectState(objectId, mask); },
        [&](const C_VCDLayerDecoder& d) {
            std::uint32_t id;
            std::uint16_t m;
            ASSERT_TRUE(d.decodeObjectState(id, m));
            EXPECT_EQ(id, objectId);
            EXPECT_EQ(m, mask);
        }));
}

TEST_P(LayerTagRoundTrip, EventsAndSyncInformation) {
    // The same four words serve the tags below; the three-value tags use the first three.
    // Comparing whole vectors shows the full set of values in a failure message, which makes
    // swapped fields easy to spot.
    const std::uint32_t v[4] = {t.u32(), t.u32(), t.u32(), t.u32()};
    EXPECT_TRUE(t.run(
        VCD_SystemEventTag, [&](C_VCDLayerEncoder& e) { return e.putSystemEvent(v[0], v[1], v[2]); },
        [&](const C_VCDLayerDecoder& d) {
            std::uint32_t a, b, c;
            ASSERT_TRUE(d.decodeSystemEvent(a, b, c));
            EXPECT_EQ((std::vector<std::uint32_t>{a, b, c}), (std::vector<std::uint32_t>{v[0], v[1], v[2]}));
        }));
    EXPECT_TRUE(t.run(
        VCD_StdEvent1Tag, [&](C_VCDLayerEncoder& e) { return e.putStdEvent1(v[0], v[1], v[2]); },
        [&](const C_VCDLayerDecoder& d) {
            std::uint32_t a, b, c;
            ASSERT_TRUE(d.decodeStdEvent1(a, b, c));
            EXPECT_EQ((std::vector<std::uint32_t>{a, b, c}), (std::vector<std::uint32_t>{v[0], v[1], v[2]}));
        }));
    EXPECT_TRUE(t.run(
        VCD_StdEvent2Tag, [&](C_VCDLayerEncoder& e) { return e.putStdEvent2(v[0], v[1], v[2], v[3]); },
        [&](const C_VCDLayerDecoder& d) {
            std::uint32_t a, b, c, x;
            ASSERT_TRUE(d.decodeStdEvent2(a, b, c, x));
            EXPECT_EQ((std::vector<std::uint32_t>{a, b, c, x}), (std::vector<std::uint32_t>(v, v + 4)));
        }));
    // Two encoder calls, one for each tag id, are read by the same decodeSyncInfo. It returns the
    // time stamp as two separate words, in the order in which they are given to VCDTimeWords here.
    for (const std::uint16_t id : {VCD_SyncInfoTag, VCD_SyncInfo2Tag}) {
        EXPECT_TRUE(t.run(
            id,
            [&](C_VCDLayerEncoder& e) {
                return id == VCD_SyncInfoTag ? e.putSyncInfo(v[0], VCDTimeWords{v[1], v[2]})
                                             : e.putSyncInfoTag75(v[0], VCDTimeWords{v[1], v[2]});
            },
            [&](const C_VCDLayerDecoder& d) {
                std::uint32_t a, b, c;
                ASSERT_TRUE(d.decodeSyncInfo(a, b, c));
                EXPECT_EQ((std::vector<std::uint32_t>{a, b, c}), (std::vector<std::uint32_t>{v[0], v[1], v[2]}));
            }));
    }
}

TEST_P(LayerTagRoundTrip, TransparentDataAndLists) {
    // Up to the longest tag a writer puts: its 6 header bytes and the data.
    Bytes data(t.below(VCD_MAX_WRITER_FRAGMENT - 6 + 1));
    // The size drawn above can be 0, so an empty payload is also a valid case and must come back
    // with size 0.
    for (auto& b : data) b = t.u8();
    const std::uint32_t a = t.u32();
    const std::uint16_t b = t.u16();
    EXPECT_TRUE(t.run(
        VCD_TransparentDataTag,
        [&](C_VCDLayerEncoder& e) {
            return e.putTransparentData(a, b, data.data(), static_cast<std::uint16_t>(data.size()));
        },
        [&](const C_VCDLayerDecoder& d) {
            std::uint32_t x;
            std::uint16_t y;
            BitReader opaque;
            ASSERT_TRUE(d.decodeTransparentData(x, y, opaque));
            EXPECT_EQ(x, a);
            EXPECT_EQ(y, b);
            // The reader's size counts bytes, as the pointer arithmetic shows. The bytes are
            // copied into a vector so that length and content are compared in one step.
            EXPECT_EQ(Bytes(opaque.data(), opaque.data() + opaque.size()), data);
        }));

    auto changes = std::make_unique<VCDAlarmChanges>();
    // From 1 to 129 entries; an empty list is not tried here.
    changes->count = t.below(129) + 1;
    std::uint32_t toggle = 0;
    for (std::uint32_t i = 0; i < changes->count; ++i) {
        changes->objectIds[i] = t.u32();
        changes->values[i] = t.u8();
        // Works out the mask the decoder should report, independently of the encoder: each value
        // flips bit value % 32, so an even number of hits cancels out. Values 3, 35 and 4 flip
        // bits 3, 3 and 4 and leave 0x10. The input's own toggleMask is never set by this test.
        toggle ^= 1u << (changes->values[i] % 32);
    }
    EXPECT_TRUE(t.run(
        VCD_AlarmChangesTag, [&](C_VCDLayerEncoder& e) { return e.putAlarmChanges(*changes); },
        [&](const C_VCDLayerDecoder& d) {
            auto read = std::make_unique<VCDAlarmChanges>();
            ASSERT_TRUE(d.decodeAlarmChanges(*read));
            ASSERT_EQ(read->count, changes->count);
            for (std::uint32_t i = 0; i < read->count; ++i) {
                EXPECT_EQ(read->objectIds[i], changes->objectIds[i]);
                EXPECT_EQ(read->values[i], changes->values[i]);
            }
            EXPECT_EQ(read->toggleMask, toggle);
        }));

    auto positions = std::make_unique<VCDDomePositions>();
    positions->count = t.below(128) + 1;
    for (std::uint32_t i = 0; i < positions->count; ++i) {
        positions->objectIds[i] = t.u32();
        // Every fifth entry, starting with the first, has pan 0, so that value occurs in every
        // list. The others stay below 36000, the first pan the writer refuses. Tilt and zoom use
        // the full 16 bits.
        positions->positions[i] = {static_cast<std::uint16_t>(i % 5 == 0 ? 0 : t.below(36000)), t.u16(), t.u16()};
    }
    EXPECT_TRUE(t.run(
        VCD_DomePositionListTag, [&](C_VCDLayerEncoder& e) { return e.putDomePositionList(*positions); },
        [&](const C_VCDLayerDecoder& d) {
            auto read = std::make_unique<VCDDomePositions>();
            ASSERT_TRUE(d.decodeDomePositionList(*read));
            ASSERT_EQ(read->count, positions->count);
            for (std::uint32_t i = 0; i < read->count; ++i) {
                EXPECT_EQ(read->objectIds[i], positions->objectIds[i]);
                EXPECT_EQ(read->positions[i].pan, positions->positions[i].pan);
                EXPECT_EQ(read->positions[i].tilt, positions->positions[i].tilt);
                EXPECT_EQ(read->positions[i].zoom, positions->positions[i].zoom);
            }
        }));

    // The counted entry list inside a transparent-data payload.
    std::vector<std::array<std::uint32_t, 4>> entries(t.below(16));
    // There are 0 to 15 entries, since a list refuses a 16th. The last two values are drawn as
    // bytes and only stored as 32 bits, so the casts back to a byte further down lose nothing.
    for (auto& entry : entries) entry = {t.u32(), t.u32(), t.u8(), t.u8()};
    const std::uint32_t la = t.u32(), lb = t.u32();
    EXPECT_TRUE(t.run(
        VCD_XmlDataTag,
        [&](C_VCDLayerEncoder& e) {
            // The list is written straight into the encoder's payload writer. The order matters:
            // begin the list, add the entries, finish it, and only then hand the writer to
            // putTagFrom. A failed step returns false before the tag is put.
            BitWriter w = e.beginTagPayload();
            VCDCountedEntryList list;
            if (!beginCountedEntryList(list, w, la, lb)) return false;
            for (const auto& entry : entries) {
                if (!addCountedEntry(list, entry[0], entry[1], static_cast<std::uint8_t>(entry[2]),
                                     static_cast<std::uint8_t>(entry[3])))
                    return false;
            }
            return finishCountedEntryList(list) && e.putTagFrom(VCD_XmlDataTag, w);
        },
        [&](const C_VCDLayerDecoder& d) {
            BitReader payload;
            d.getTagReader(payload);
            // The list reader works on the raw tag payload. The two leading values are read first
            // and the entries after them, matching the order in which they were written.
            C_VCDTagListReader reader(payload);
            std::uint32_t x, y;
            ASSERT_TRUE(reader.getValueA(x));
            ASSERT_TRUE(reader.getValueB(y));
            EXPECT_EQ(x, la);
            EXPECT_EQ(y, lb);
            for (const auto& entry : entries) {
                std::uint32_t second, first;
                std::uint8_t b1, b2;
                // The reader returns the two words in the opposite order to addCountedEntry: the
                // second word comes out first. Swapping these arguments to look like the writer's
                // would make the comparisons below fail.
                ASSERT_TRUE(reader.next(second, first, b1, b2));
                EXPECT_EQ(first, entry[0]);
                EXPECT_EQ(second, entry[1]);
                EXPECT_EQ(b1, entry[2]);
                EXPECT_EQ(b2, entry[3]);
            }
            std::uint32_t s, f;
            std::uint8_t b1, b2;
            // Once the written entries are used up, next has to report the end instead of reading
            // on. With an empty list this is the very first call to it.
            EXPECT_FALSE(reader.next(s, f, b1, b2));
        }));
}

TEST_P(LayerTagRoundTrip, ConfigurationTags) {
    std::uint8_t digest[VCD_DIGEST_SIZE];
    for (auto& b : digest) b = t.u8();
    // A null digest is a valid input meaning that none is given, and about half the seeds take
    // that path.
    const bool withDigest = t.below(2) != 0;
    const std::uint8_t id = t.u8();
    for (const std::uint16_t tag : {VCD_ConfigInfoTag, VCD_ConfigHashTag}) {
        EXPECT_TRUE(t.run(
            tag,
            [&](C_VCDLayerEncoder& e) {
                return tag == VCD_ConfigInfoTag ? e.putConfigInfo(id, withDigest ? digest : nullptr)
                                                : e.putConfigHash(id, withDigest ? digest : nullptr);
            },
            [&](const C_VCDLayerDecoder& d) {
                std::uint8_t readId;
                std::uint8_t readDigest[VCD_DIGEST_SIZE];
                ASSERT_TRUE(tag == VCD_ConfigInfoTag ? d.decodeConfigInfo(readId, readDigest)
                                                     : d.decodeConfigHash(readId, readDigest));
                EXPECT_EQ(readId, id);
                // Without a digest the decoder must fill the output with zeros itself. readDigest
                // is deliberately compared in that case too, and it holds no defined value before
                // the call.
                std::uint8_t zero[VCD_DIGEST_SIZE] = {};
                EXPECT_EQ(std::memcmp(readDigest, withDigest ? digest : zero, VCD_DIGEST_SIZE), 0);
            }));
    }
    std::vector<std::uint16_t> name(t.below(40) + 1);
    // Units run from 1 to 0xFFFF. A zero inside the name would act as its terminator and cut it
    // short; the one real terminator is pushed on afterwards.
    for (auto& unit : name) unit = static_cast<std::uint16_t>(t.below(0xFFFF) + 1);
    name.push_back(0);
    EXPECT_TRUE(t.run(
        VCD_ConfigNameTag, [&](C_VCDLayerEncoder& e) { return e.putConfigName(name.data()); },
        [&](const C_VCDLayerDecoder& d) {
            // The buffer has five units to spare and is filled with a nonzero pattern. The
            // comparison includes the terminator's place, so a decoder that failed to write the
            // zero would leave 0xABCD there and be caught. The spare units after it are not
            // checked.
            std::vector<std::uint16_t> read(name.size() + 5, 0xABCD);
            ASSERT_TRUE(d.decodeConfigName(read.data(), static_cast<std::uint32_t>(read.size())));
            read.resize(name.size());
            EXPECT_EQ(read, name);
        }));
}

TEST_P(LayerTagRoundTrip, CrowdAndDome) {
    VCDCrowdDensity crowd{};
    // From 0 to 3 entries, so an empty list is included. Flags are 0 or 1 and levels stay within 7
    // bits.
    crowd.count = static_cast<std::uint8_t>(t.below(4));
    for (std::uint32_t i = 0; i < crowd.count; ++i) {
        crowd.flags[i] = static_cast<std::uint8_t>(t.below(2));
        crowd.levels[i] = static_cast<std::uint8_t>(t.below(128));
    }
    EXPECT_TRUE(t.run(
        VCD_CrowdDensityTag, [&](C_VCDLayerEncoder& e) { return e.putCrowdDensity(crowd); },
        [&](const C_VCDLayerDecoder& d) {
            VCDCrowdDensity read{};
            ASSERT_TRUE(d.decodeCrowdDensity(read));
            ASSERT_EQ(read.count, crowd.count);
            for (std::uint32_t i = 0; i < read.count; ++i) {
                EXPECT_EQ(read.flags[i], crowd.flags[i]);
                EXPECT_EQ(read.levels[i], crowd.levels[i]);
            }
        }));
    // Bit 0x01 of the flags is forced on, while the other seven stay random, so the optional
    // groups checked below come and go from seed to seed.
    const VCDDomeInfo dome{static_cast<std::uint16_t>(t.below(36000)), t.u16(), t.u16(),
                           static_cast<std::uint8_t>(t.u8() | 0x01), t.u16(), t.u8()};
    EXPECT_TRUE(t.run(
        VCD_DomeInfoTag, [&](C_VCDLayerEncoder& e) { return e.putDomeInfo(dome); },
        [&](const C_VCDLayerDecoder& d) {
            VCDDomeInfo read{};
            ASSERT_TRUE(d.decodeDomeInfo(read));
            EXPECT_EQ(read.domeFlags, dome.domeFlags);
            // Pan, tilt and zoom are only compared when flag 0x80 is set, and domeValue only when
            // 0x40 is. With flags 0x81 the position is checked but not domeValue, with 0x41 the
            // reverse. The flags and domeState are compared in every case.
            if (dome.domeFlags & 0x80) {
                EXPECT_EQ(read.pan, dome.pan);
                EXPECT_EQ(read.tilt, dome.tilt);
                EXPECT_EQ(read.zoom, dome.zoom);
            }
            if (dome.domeFlags & 0x40) {
                EXPECT_EQ(read.domeValue, dome.domeValue);
            }
            EXPECT_EQ(read.domeState, dome.domeState);
        }));
}

TEST_P(LayerTagRoundTrip, Maps) {
    auto motion = std::make_unique<VCDMotionMap>();
    // The maps in this test are compared with memcmp over the whole struct. Padding and cells
    // outside the used area must therefore start at zero on both sides, or equal maps would seem
    // to differ.
    std::memset(motion.get(), 0, sizeof *motion);
    motion->longTerm = static_cast<std::uint8_t>(t.below(2));
    // Sides run from 0 to 60. A long-term map is cut to 2500 cells at most: 60 by 50 is 3000, so
    // the height becomes 2500 / 60 = 41, giving 2460 cells. A zero width never reaches that
    // division, because its product is not above 2500.
    motion->width = t.below(61);
    motion->height = t.below(61);
    // Long-term cells take a byte each, and a tag must fit the reader's buffer.
    if (motion->longTerm && motion->width * motion->height > 2500) motion->height = 2500 / motion->width;
    motion->extent1 = t.u32() >> t.below(32);
    motion->extent2 = t.u16();
    motion->extent3 = t.below(100);
    motion->extent4 = 0;
    // Long-term cells use the full byte, the others only 0 or 1.
    for (std::uint32_t r = 0; r < motion->height; ++r)
        for (std::uint32_t c = 0; c < motion->width; ++c)
            motion->cells[r][c] = motion->longTerm ? t.u8() : static_cast<std::uint8_t>(t.below(2));
    EXPECT_TRUE(t.run(
        VCD_MotionMapTag, [&](C_VCDLayerEncoder& e) { return e.putMotionMap(*motion); },
        [&](const C_VCDLayerDecoder& d) {
            auto read = std::make_unique<VCDMotionMap>();
            std::memset(read.get(), 0, sizeof *read);
            ASSERT_TRUE(d.decodeMotionMap(*read));
            // Because the whole struct is compared, this also fails if the decoder writes to cells
            // beyond the map's width or height.
            EXPECT_EQ(std::memcmp(read.get(), motion.get(), sizeof *read), 0);
        }));

    auto tracking = std::make_unique<VCDBlockTrackingMap>();
    std::memset(tracking.get(), 0, sizeof *tracking);
    // Sides run from 0 to 30, cut to 630 cells at most: 30 by 30 is 900, so the height becomes 630
    // / 30 = 21. At four bytes a cell that is 2520 bytes.
    tracking->width = t.below(31);
    tracking->height = t.below(31);
    // Four bytes a cell, and a tag must fit the reader's buffer.
    if (tracking->width * tracking->height > 630) tracking->height = 630 / tracking->width;
    tracking->extent1 = t.u16();
    tracking->extent2 = t.below(0x10);
    for (std::uint32_t r = 0; r < tracking->height; ++r) {
        for (std::uint32_t c = 0; c < tracking->width; ++c) {
            tracking->active[r][c] = static_cast<std::uint8_t>(t.below(2));
            // The offsets cover the signed 9-bit range, -256 to 255. The cast to int comes before
            // the subtraction so that it is done in signed arithmetic. With 13 bits of value and
            // one for active, a cell adds up to 32 bits.
            tracking->dx[r][c] = static_cast<std::int16_t>(static_cast<int>(t.below(512)) - 256);
            tracking->dy[r][c] = static_cast<std::int16_t>(static_cast<int>(t.below(512)) - 256);
            tracking->value[r][c] = static_cast<std::uint16_t>(t.below(0x2000));
        }
    }
    EXPECT_TRUE(t.run(
        VCD_BlockTrackingMapTag, [&](C_VCDLayerEncoder& e) { return e.putBlockTrackingMap(*tracking); },
        [&](const C_VCDLayerDecoder& d) {
            auto read = std::make_unique<VCDBlockTrackingMap>();
            std::memset(read.get(), 0, sizeof *read);
            ASSERT_TRUE(d.decodeBlockTrackingMap(*read));
            EXPECT_EQ(std::memcmp(read.get(), tracking.get(), sizeof *read), 0);
        }));

    auto polar = std::make_unique<VCDPolarMap>();
    std::memset(polar.get(), 0, sizeof *polar);
    // Wide maps only on one side: a tag must fit the reader's buffer.
    polar->width = t.below(2) ? t.below(129) : t.below(25);
    // Either side may reach 128, but then the other is held to 24, so a map has at most 128 * 24 =
    // 3072 cells.
    polar->height = polar->width > 24 ? t.below(25) : t.below(129);
    polar->extent3 = t.u16();
    // The writer refuses a magnitude width of 3, so the maps here keep to 2 and 5.
    polar->magnitudeBits = 2;
    polar->angleBits = 5;
    polar->polarValue = static_cast<std::uint16_t>(t.below(0x4000));
    for (std::uint32_t r = 0; r < polar->height; ++r) {
        for (std::uint32_t c = 0; c < polar->width; ++c) {
            // About two cells in three stay zero, and so inactive.
            if (t.below(3) != 0) continue;
            polar->cells[r][c] = static_cast<std::uint8_t>(0x80 | t.below(0x80));
            // An alarm bit is set only for an active cell. The encoding drops the bits of inactive
            // cells, so setting one there would make the final memcmp fail. Bits count from the
            // low end of each byte: column 10 is byte 1, mask 0x04.
            if (t.below(2)) polar->alarmBits[r][c / 8] |= static_cast<std::uint8_t>(1u << (c % 8));
        }
    }
    EXPECT_TRUE(t.run(
        VCD_BlockTrackingMapPolarTag, [&](C_VCDLayerEncoder& e) { return e.putBlockTrackingMapPolar(*polar); },
        [&](const C_VCDLayerDecoder& d) {
            auto read = std::make_unique<VCDPolarMap>();
            std::memset(read.get(), 0, sizeof *read);
            ASSERT_TRUE(d.decodeBlockTrackingMapPolar(*read));
            EXPECT_EQ(std::memcmp(read.get(), polar.get(), sizeof *read), 0);
        }));
}

// The upper end of Range is exclusive, hence the + 1.
INSTANTIATE_TEST_SUITE_P(Seeds, LayerTagRoundTrip, testing::Range(1u, kSeeds + 1));

TEST(LayerTagWriters, RefuseValuesTheirReadersCannotGiveBack) {
    std::uint8_t buffer[64];
    // One input that a writer must refuse. The name goes into the failure trace, and write returns
    // the writer's own result.
    struct Case {
        const char* what;
        std::function<bool(BitWriter&)> write;
    };
    const Case cases[] = {
        {"object state mask above 16 bits", [](BitWriter& w) { return writeObjectState(w, 1, 0x10000); }},
        {"motion map wider than 128",
         [](BitWriter& w) {
             auto m = std::make_unique<VCDMotionMap>();
             std::memset(m.get(), 0, sizeof *m);
             // The height stays 0, so there are no cells and only the width can be the reason for
             // the refusal.
             m->width = 129;
             return writeMotionMap(w, *m);
         }},
        {"block tracking map extent above 16 bits",
         [](BitWriter& w) {
             auto m = std::make_unique<VCDBlockTrackingMap>();
             std::memset(m.get(), 0, sizeof *m);
             m->width = m->height = 1;
             m->extent1 = 0x10000;
             return writeBlockTrackingMap(w, *m);
         }},
        {"block tracking dx out of 9 bits",
         [](BitWriter& w) {
             auto m = std::make_unique<VCDBlockTrackingMap>();
             std::memset(m.get(), 0, sizeof *m);
             m->width = m->height = 1;
             // One more than 255, the largest offset that fits in 9 signed bits.
             m->dx[0][0] = 256;
             return writeBlockTrackingMap(w, *m);
         }},
        {"block tracking value out of 13 bits",
         [](BitWriter& w) {
             auto m = std::make_unique<VCDBlockTrackingMap>();
             std::memset(m.get(), 0, sizeof *m);
             m->width = m->height = 1;
             // The first value that needs a 14th bit; 0x1FFF would still fit.
             m->value[0][0] = 0x2000;
             return writeBlockTrackingMap(w, *m);
         }},
        {"polar widths other than 2 and 5",
         [](BitWriter& w) {
             auto m = std::make_unique<VCDPolarMap>();
             std::memset(m.get(), 0, sizeof *m);
             m->magnitudeBits = 3;
             m->angleBits = 5;
             return encodeBlockTrackingMapPolar(w, *m);
         }},
        {"polar value out of 14 bits",
         [](BitWriter& w) {
             auto m = std::make_unique<VCDPolarMap>();
             std::memset(m.get(), 0, sizeof *m);
             m->magnitudeBits = 2;
             m->angleBits = 5;
             m->polarValue = 0x4000;
             return encodeBlockTrackingMapPolar(w, *m);
         }},
        {"dome position pan 36000",
         [](BitWriter& w) {
             auto p = std::make_unique<VCDDomePositions>();
             std::memset(p.get(), 0, sizeof *p);
             p->count = 1;
             // The count must be 1 for this entry to be part of the list. The largest pan that the
             // round trip draws is 35999.
             p->positions[0].pan = 36000;
             return writeDomePositionList(w, *p);
         }},
        {"a 16th counted entry",
         [](BitWriter& w) {
             VCDCountedEntryList list;
             EXPECT_TRUE(beginCountedEntryList(list, w, 1, 2));
             for (int i = 0; i < 15; ++i) {
                 // The first 15 entries have to succeed, so that the false returned below comes
                 // from the 16th alone. EXPECT is used because ASSERT returns without a value and
                 // cannot compile in a lambda that returns bool.
                 EXPECT_TRUE(addCountedEntry(list, 0, 0, 0, 0));
             }
             return addCountedEntry(list, 0, 0, 0, 0);
         }},
        {"list values without their array", [](BitWriter& w) { return writeValueList(w, 1, 2, nullptr, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh 4096-byte buffer, far more than these small inputs take, so a
        // refusal comes from the value and not from lack of room.
        std::vector<std::uint8_t> big(4096);
        BitWriter w(big.data(), 4096);
        EXPECT_FALSE(c.write(w));
    }
    (void)buffer;
}

TEST(LayerTagWriters, CountedEntryListKeepsTheLowNibbleOfItsCountByte) {
    std::uint8_t buffer[32];
    // The nonzero fill makes the low nibble of the count byte visible; in a zeroed buffer,
    // clearing it and keeping it would look the same.
    std::memset(buffer, 0x0B, sizeof buffer);
    BitWriter w(buffer, 32);
    VCDCountedEntryList list;
    ASSERT_TRUE(beginCountedEntryList(list, w, 0x01020304, 0x05060708));
    ASSERT_TRUE(addCountedEntry(list, 9, 10, 11, 12));
    ASSERT_TRUE(finishCountedEntryList(list));
    // Two 4-byte values come first, so the count byte is at index 8. One entry puts 1 in its high
    // nibble, while the low nibble keeps the B of the fill. The length is 8 + 1 + 10 = 19, an
    // entry being two words and two bytes.
    EXPECT_EQ(buffer[8], 0x1B);
    EXPECT_EQ(w.byteLength(), 19u);
}

TEST(LayerTagWriters, ShortWritersFail) {
    // Must be at least as large as the biggest room given below, which is 16, since a writer may
    // fill its room before it fails.
    std::uint8_t buffer[16];
    // The values themselves are valid here and only the room is too small. Four 16-bit frame
    // values take 8 bytes and get 7, three sync words take 12 and get 11, and an id with a 16-byte
    // digest takes 17 and gets 16.
    struct Case {
        const char* what;
        std::uint32_t room;
        std::function<bool(BitWriter&)> write;
    };
    const Case cases[] = {
        {"alarm flags", 1, [](BitWriter& w) { return writeAlarmFlags(w, 0xFFFF); }},
        {"event state", 3, [](BitWriter& w) { return writeEventState(w, 0xFFFFFFFF); }},
        {"frame info fourth value", 7, [](BitWriter& w) { return writeFrameInfo(w, 1, 2, 3, 4); }},
        {"sync info", 11, [](BitWriter& w) { return writeSyncInfo(w, 1, VCDTimeWords{2, 3}); }},
        {"crowd density", 2, [](BitWriter& w) { return writeCrowdDensity(w, VCDCrowdDensity{2, {1, 1}, {1, 1}}); }},
        {"config digest", 16,
         [](BitWriter& w) {
             const std::uint8_t digest[16] = {};
             return writeConfigInfo(w, 1, digest);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitWriter w(buffer, c.room);
        EXPECT_FALSE(c.write(w));
    }
}

// Patching a polar map's alarm bits in place gives the bytes its encoding
// gives, and a payload that differs in anything but those is left alone.
TEST(LayerTagWriters, PatchingThePolarMapsAlarmBitsGivesItsEncoding) {
    // A fixed seed, used without a distribution, gives the same maps on every run and platform, so
    // a failing round or bit number can be reproduced.
    std::mt19937 rng(7);
    auto map = std::make_unique<VCDPolarMap>();
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::memset(map.get(), 0, sizeof *map);
        // Odd rounds: wide sparse maps, with runs of inactive cells longer
        // than one machine word.
        const bool sparse = round % 2 != 0;
        // Width and height are at least 1, so a last cell exists and the height - 1 and width - 1
        // further down cannot wrap around.
        map->width = 1 + rng() % (sparse ? 128 : 40);
        map->height = 1 + rng() % 24;
        map->extent1 = rng() % 0x100;
        map->extent3 = rng() % 0x10000;
        map->magnitudeBits = 2;
        map->angleBits = 5;
        map->polarValue = static_cast<std::uint16_t>(rng() % 0x4000);
        for (std::uint32_t r = 0; r < map->height; ++r) {
            for (std::uint32_t c = 0; c < map->width; ++c) {
                const bool active = sparse ? rng() % 23 == 0 : rng() % 3 != 0;
                if (active) map->cells[r][c] = static_cast<std::uint8_t>(0x80 | rng() % 0x80);
                // Unlike in the round trip, bits are set for inactive cells as well. Nothing is
                // decoded here, so it does no harm that the encoding drops them.
                if (rng() % 2 != 0) map->alarmBits[r][c / 8] ^= static_cast<std::uint8_t>(1u << (c % 8));
            }
        }
        std::vector<std::uint8_t> payload(4096);
        BitWriter w(payload.data(), static_cast<std::uint32_t>(payload.size()));
        ASSERT_TRUE(encodeBlockTrackingMapPolar(w, *map));
        // Cut to the encoded length, because the patch function is given the size and refuses one
        // that does not match the map.
        payload.resize(w.byteLength());
        // New alarm bits, inactive cells' bits included (the encoding drops those).
        for (auto& row : map->alarmBits) {
            for (auto& byte : row) byte = static_cast<std::uint8_t>(rng());
        }
        std::vector<std::uint8_t> expected(4096);
        BitWriter e(expected.data(), static_cast<std::uint32_t>(expected.size()));
        ASSERT_TRUE(encodeBlockTrackingMapPolar(e, *map));
        expected.resize(e.byteLength());

        // Patching works on a copy, as the old payload is needed unchanged for the refusal checks
        // below.
        std::vector<std::uint8_t> patched = payload;
        ASSERT_TRUE(patchBlockTrackingMapPolarAlarms(patched.data(), static_cast<std::uint32_t>(patched.size()), *map));
        EXPECT_EQ(patched, expected);

        // A changed cell value, a changed activity, a header, a padding bit or
        // a length that differs: refused, untouched.
        struct Change {
            const char* what;
            std::function<void(std::vector<std::uint8_t>&)> apply;
        };
        // The last cell is the hardest place for a refusal: a patch that wrote as it compared
        // would already have altered earlier alarm bits when it met the difference. Comparing with
        // the copy taken before the call catches that.
        const std::uint32_t last = map->height - 1, lastColumn = map->width - 1;
        const std::uint8_t cell = map->cells[last][lastColumn];
        const Change changes[] = {
            {"cell", [&](std::vector<std::uint8_t>&) {
                 // The cell always ends up different: an inactive 0 turns into the active 0x80,
                 // and an active cell only has its lowest bit flipped, as 0x80 to 0x81, so it
                 // stays active.
                 map->cells[last][lastColumn] = static_cast<std::uint8_t>(cell == 0 ? 0x80 : cell ^ 0x01);
             }},
            {"extent", [&](std::vector<std::uint8_t>&) { map->extent3 ^= 1; }},
            {"trailing byte", [&](std::vector<std::uint8_t>& p) { p.push_back(0); }},
            {"short", [&](std::vector<std::uint8_t>& p) { p.pop_back(); }},
        };
        for (const Change& change : changes) {
            SCOPED_TRACE(change.what);
            std::vector<std::uint8_t> copy = payload;
            change.apply(copy);
            const std::vector<std::uint8_t> before = copy;
            EXPECT_FALSE(patchBlockTrackingMapPolarAlarms(copy.data(), static_cast<std::uint32_t>(copy.size()), *map));
            EXPECT_EQ(copy, before);
            // The map is shared by the changes and by the bit loop below, so what a change did to
            // it has to be undone before the next one.
            map->cells[last][lastColumn] = cell;
            // A second XOR with 1 restores extent3. The change is recognised by the first letter
            // of its name, so another name starting with e would wrongly flip the extent.
            map->extent3 ^= change.what[0] == 'e' ? 1 : 0;
        }
        // Any one bit of the payload flipped: only an alarm bit still patches
        // (to the encoding); any other is refused, the payload untouched.
        for (std::uint32_t bit = 0; bit < payload.size() * 8; ++bit) {
            std::vector<std::uint8_t> copy = payload;
            // Bits are counted from the top of each byte: bit 10 is byte 1, mask 0x80 >> 2 = 0x20.
            copy[bit / 8] = static_cast<std::uint8_t>(copy[bit / 8] ^ (0x80u >> (bit % 8)));
            const std::vector<std::uint8_t> before = copy;
            if (patchBlockTrackingMapPolarAlarms(copy.data(), static_cast<std::uint32_t>(copy.size()), *map)) {
                // When the flipped bit is an alarm bit, patching overwrites it with the map's
                // value, so the result is the same as without the flip.
                EXPECT_EQ(copy, expected) << "bit " << bit;
            } else {
                EXPECT_EQ(copy, before) << "bit " << bit;
            }
        }
    }
    // Padding bits set after the last cell.
    std::memset(map.get(), 0, sizeof *map);
    // Three inactive cells leave the last byte partly filled, so its lowest bit is padding. The
    // length and the map still match, which leaves the set padding bit as the only ground for
    // refusal.
    map->width = 3;
    map->height = 1;
    map->magnitudeBits = 2;
    map->angleBits = 5;
    std::uint8_t payload[64] = {};
    BitWriter w(payload, sizeof payload);
    ASSERT_TRUE(encodeBlockTrackingMapPolar(w, *map));
    const std::uint32_t length = w.byteLength();
    payload[length - 1] |= 1;
    EXPECT_FALSE(patchBlockTrackingMapPolarAlarms(payload, length, *map));
}

}  // namespace
