/*
 * Checks that motion and polar maps survive coding and decoding, that bad input is refused, and
 * that a block mask can be carried to a grid of another size. In the round trips, randomly filled
 * maps go through prepare, encodeHeader and encode, and a second coder reads the bytes back with
 * decodeHeader and decode. prepare has to come before encode, since it leaves the runs and, for
 * polar maps, the defaults and residuals in the coder. Many targets are filled with junk first, so
 * a cell that decode misses shows up. Tests with hand-packed bits set the coder's width and height
 * themselves, because they have no header to decode.
 */
#include "common/share/vcd/metadata/map_coder.h"

#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/metadata/huffman/huffman_code.h"
#include "support/vcd_packet_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The memset clears cells and extents alike, so a test sets just the fields it cares about. The
// sides are stored unchecked, which lets a test hand the coder a width of 129 and see it refused.
std::unique_ptr<VCDMotionMap> motionMap(std::uint32_t w, std::uint32_t h) {
    auto m = std::make_unique<VCDMotionMap>();
    std::memset(m.get(), 0, sizeof *m);
    m->width = w;
    m->height = h;
    return m;
}

// The bit widths agree with polarCell, which puts 2 bits of magnitude above 5 bits of angle.
// polarValue is not 0, so a decoder that fails to restore it is noticed.
std::unique_ptr<VCDPolarMap> polarMap(std::uint32_t w, std::uint32_t h) {
    auto m = std::make_unique<VCDPolarMap>();
    std::memset(m.get(), 0, sizeof *m);
    m->width = w;
    m->height = h;
    m->magnitudeBits = 2;
    m->angleBits = 5;
    m->polarValue = 10;
    return m;
}

// Packs an active cell: 0x80 marks it active, bits 5 and 6 hold the magnitude and bits 0 to 4 the
// angle. Magnitude 2 with angle 9 gives 0x80 | 0x40 | 0x09 = 0xC9. Nothing is masked, so the
// caller must keep the magnitude to 0..3 and the angle to 0..31.
std::uint8_t polarCell(std::uint32_t magnitude, std::uint32_t angle) {
    return static_cast<std::uint8_t>(0x80 | magnitude << 5 | angle);
}

// Sets cells in clusters so that runs of every length and both isolated and
// predicted cells occur.
void fillMotion(VCDMotionMap& m, std::mt19937& rng, double density) {
    std::bernoulli_distribution set(density);
    // A set cell gets a value from 1 to 255, never 0, which would read as unset. The values vary
    // because the coded form keeps only whether a cell is set.
    for (std::uint32_t r = 0; r < m.height; ++r)
        for (std::uint32_t c = 0; c < m.width; ++c) m.cells[r][c] = set(rng) ? static_cast<std::uint8_t>(1 + rng() % 255) : 0;
}

// Cells that are not drawn are skipped, not cleared, so the map must come in zeroed, as polarMap
// leaves it.
void fillPolar(VCDPolarMap& m, std::mt19937& rng, double density) {
    std::bernoulli_distribution set(density);
    std::uint32_t base = rng() % 32;
    for (std::uint32_t r = 0; r < m.height; ++r) {
        for (std::uint32_t c = 0; c < m.width; ++c) {
            if (!set(rng)) continue;
            // Mostly a common direction with some spread, as flow looks.
            const std::uint32_t angle = (base + rng() % 5 + (rng() % 10 == 0 ? rng() % 32 : 0)) & 31;
            // The magnitude is 1 to 3, because prediction passes over an active cell whose
            // magnitude is 0.
            m.cells[r][c] = polarCell(1 + rng() % 3, angle);
        }
        // About one row in eight ends with a new common direction, so the next row is predicted
        // from neighbours that disagree with it.
        if (rng() % 8 == 0) base = rng() % 32;
    }
}

struct Size {
    std::uint32_t w, h;
};
// The sizes take in a map without cells, a single cell, widths that are not multiples of 8, and
// the largest side of 128.
const Size kSizes[] = {{0, 0}, {1, 1}, {20, 16}, {33, 26}, {128, 72}, {128, 128}, {7, 128}};
// Densities 0.0 and 1.0 give maps that are wholly unset or wholly set, where a single run covers
// everything.
const double kDensities[] = {0.0, 0.05, 0.3, 0.9, 1.0};

TEST(MotionMapCoder, SeededRandomMapsRoundTripThroughTheTag) {
    std::mt19937 rng(55);
    auto enc = std::make_unique<C_VCDMotionMapCoder>();
    auto dec = std::make_unique<C_VCDMotionMapCoder>();
    for (const Size& s : kSizes) {
        for (double density : kDensities) {
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " density " << density);
            std::vector<std::unique_ptr<VCDMotionMap>> maps;
            for (int i = 0; i < 3; ++i) {
                maps.push_back(motionMap(s.w, s.h));
                maps.back()->extent1 = 5;
                maps.back()->extent4 = 0x1234;
                fillMotion(*maps.back(), rng, density);
            }
            Bytes buffer(40000);
            BitWriter w(buffer.data(), 40000);
            // One header serves all three maps, as they share their size and extents. It is
            // written once the first map has been prepared.
            ASSERT_GE(enc->prepare(*maps[0]), 1);
            ASSERT_TRUE(enc->encodeHeader(w));
            std::int32_t estimates = 0;
            for (std::uint32_t i = 0; i < maps.size(); ++i) {
                const std::uint32_t before = w.byteLength();
                estimates = enc->prepare(*maps[i]);
                ASSERT_TRUE(w.putU32(1000 + i));
                ASSERT_TRUE(enc->encode(w, *maps[i]));
                // The 4 bytes taken off are the time written by putU32. For motion maps the value
                // returned by prepare is the exact record size in bytes, padding included.
                EXPECT_EQ(static_cast<std::int32_t>(w.byteLength() - before - 4), estimates);
            }

            BitReader r(buffer.data(), w.byteLength());
            ASSERT_TRUE(dec->decodeHeader(r));
            EXPECT_EQ(dec->width, s.w);
            EXPECT_EQ(dec->height, s.h);
            EXPECT_EQ(dec->extent4, 0x1234);
            // The stream holds no record count, so reading goes on until the bytes run out. That
            // works because a record ends on a byte boundary, leaving no stray bits before the
            // next time. The check on i stops an extra record from indexing past maps.
            for (std::uint32_t i = 0; r.bytesLeft() > 0; ++i) {
                ASSERT_LT(i, maps.size());
                std::uint32_t time;
                ASSERT_TRUE(r.readU32(time));
                EXPECT_EQ(time, 1000 + i);
                auto got = motionMap(s.w, s.h);
                // The junk covers the whole array and not just w by h, so decode must also clear
                // the cells outside the map.
                std::memset(got->cells, 0x77, sizeof got->cells);
                ASSERT_TRUE(dec->decode(r, *got));
                // motionMap left extent1 at 0 in the target, so the 5 must have come through the
                // coded bytes.
                EXPECT_EQ(got->extent1, 5u);
                std::uint32_t set = 0;
                for (std::uint32_t row = 0; row < VCD_MAP_MAX_SIDE; ++row) {
                    for (std::uint32_t c = 0; c < VCD_MAP_MAX_SIDE; ++c) {
                        const bool inside = row < s.h && c < s.w;
                        // A set cell comes back as 1 whatever its value was, so the source is
                        // compared as set or unset.
                        const std::uint8_t want = inside && maps[i]->cells[row][c] != 0 ? 1 : 0;
                        ASSERT_EQ(got->cells[row][c], want) << row << "," << c;
                        set += want;
                    }
                }
                EXPECT_EQ(dec->activeCount, set);
            }
        }
    }
}

TEST(MotionMapCoder, ADecodeClearsTheRowsItIsToldMaySetCells) {
    // A record whose rows from rowsSet down are 0 decodes as a cleared one.
    std::mt19937 rng(9);
    auto source = motionMap(44, 36);
    fillMotion(*source, rng, 0.3);
    C_VCDMotionMapCoder enc;
    Bytes buffer(40000);
    BitWriter w(buffer.data(), 40000);
    ASSERT_GE(enc.prepare(*source), 1);
    ASSERT_TRUE(enc.encodeHeader(w));
    ASSERT_TRUE(enc.encode(w, *source));
    // rowsSet is the number of rows from the top that may hold old cells, and decode need clear no
    // others. The values lie below, at and above the map's 36 rows, and 500 is more rows than the
    // array has, so decode must cap it.
    for (std::uint32_t rowsSet : {0u, 10u, 36u, 90u, 128u, 500u}) {
        SCOPED_TRACE(rowsSet);
        auto got = motionMap(44, 36);
        std::memset(got->cells, 0, sizeof got->cells);
        // Junk goes only into the rows that rowsSet announces. Its own count is capped too, or 500
        // rows would write past the array.
        std::memset(got->cells, 0x77, std::min(rowsSet, VCD_MAP_MAX_SIDE) * VCD_MAP_MAX_SIDE);
        C_VCDMotionMapCoder dec;
        BitReader r(buffer.data(), w.byteLength());
        ASSERT_TRUE(dec.decodeHeader(r));
        ASSERT_TRUE(dec.decode(r, *got, rowsSet));
        for (std::uint32_t row = 0; row < VCD_MAP_MAX_SIDE; ++row)
            for (std::uint32_t c = 0; c < VCD_MAP_MAX_SIDE; ++c)
                ASSERT_EQ(got->cells[row][c], row < 36 && c < 44 && source->cells[row][c] != 0 ? 1 : 0) << row << "," << c;
    }
}

TEST(MotionMapCoder, AllSetIsOneRun) {
    auto m = motionMap(128, 128);
    std::memset(m->cells, 1, sizeof m->cells);
    C_VCDMotionMapCoder* c = new C_VCDMotionMapCoder;
    c->prepare(*m);
    EXPECT_EQ(c->runCount, 1);
    // A run is stored as its length less one: 128 * 128 = 16384 cells give 16383.
    EXPECT_EQ(c->runs[0], 16383);
    EXPECT_EQ(c->activeCount, 16384u);
    Bytes buffer(16);
    BitWriter w(buffer.data(), 16);
    ASSERT_TRUE(c->encode(w, *m));
    // 16383 needs 14 bits: two groups of 7 bits with their continuation bits.
    EXPECT_EQ(c->groupBitsA, 7);
    EXPECT_EQ(w.byteLength(), 3u);  // 3 + 3 + 1 + 16 bits, padded
    EXPECT_EQ(w.bitPosition(), 24u);
    delete c;
}

TEST(MotionMapCoder, RunOfThreeGroupsIsReadLeastSignificantGroupFirst) {
    // 64 x 1: A = 2, B = 1, first run set, R = 44 (V = 43: groups 3, 2, 2,
    // least significant first), then R = 20 unset (V = 19 in single bits,
    // least significant first: 1, 1, 0, 0, 1).
    vcdtest::BitPacker q;
    q.bits(2, 3).bits(1, 3).bits(1, 1);
    // Each group is followed by a bit that is 1 while more groups follow. The groups add up to 3 +
    // 2 * 4 + 2 * 16 = 43, so the run covers 44 cells.
    q.bits(3, 2).bits(1, 1).bits(2, 2).bits(1, 1).bits(2, 2).bits(0, 1);
    const int v19[] = {1, 1, 0, 0, 1};
    // 1 + 2 + 16 = 19 makes a run of 20 cells, and 44 + 20 = 64 fills the row exactly. Runs that
    // cover fewer or more cells than the map has make decode fail.
    for (int i = 0; i < 5; ++i) q.bits(static_cast<std::uint32_t>(v19[i]), 1).bits(i < 4 ? 1 : 0, 1);
    const Bytes bytes = q.take();

    C_VCDMotionMapCoder c;
    // Set by hand in place of decodeHeader; decode refuses a map whose width differs from the
    // coder's.
    c.width = 64;
    c.height = 1;
    auto m = motionMap(64, 1);
    BitReader r(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ASSERT_TRUE(c.decode(r, *m));
    EXPECT_EQ(c.activeCount, 44u);
    EXPECT_EQ(m->cells[0][43], 1);
    EXPECT_EQ(m->cells[0][44], 0);
    EXPECT_EQ(r.bytesLeft(), 0u);
}

TEST(MotionMapCoder, Failures) {
    C_VCDMotionMapCoder c;
    c.width = 8;
    c.height = 2;
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint32_t mapWidth;
    };
    // The coder is 8 x 2, so the runs must cover 16 cells. The second case starts with a run of 5
    // + 1 = 6, and the zero padding after it cannot make up the rest. The third has a run of 16 +
    // 1 = 17. The bytes of the first case would decode as an empty map, so there only the width
    // can cause the failure.
    const Case cases[] = {
        {"width differs", vcdtest::BitPacker().bits(0, 3).take(), 9},
        {"runs fall short", vcdtest::BitPacker().bits(3, 3).bits(3, 3).bits(1, 1).bits(5, 3).bits(0, 1).take(), 8},
        {"a run overshoots", vcdtest::BitPacker().bits(5, 3).bits(3, 3).bits(1, 1).bits(16, 5).bits(0, 1).take(), 8},
        {"data ends", Bytes{}, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto m = motionMap(k.mapWidth, 2);
        BitReader r(k.bytes.data(), static_cast<std::uint32_t>(k.bytes.size()));
        EXPECT_FALSE(c.decode(r, *m));
    }
    auto empty = motionMap(8, 2);
    // A first field of 0 stands for a map with no set cell, so one zero byte is a whole record and
    // no runs follow.
    Bytes zero{0x00};
    BitReader r(zero.data(), 1);
    EXPECT_TRUE(c.decode(r, *empty));
    EXPECT_EQ(c.activeCount, 0u);
    EXPECT_EQ(r.bytesLeft(), 0u);
    // A side above 128 gives -1, whereas a map that can be coded gives at least 1, even when it
    // has no cells.
    EXPECT_EQ(c.prepare(*motionMap(129, 1)), -1);
}

TEST(MapCoders, HeadersLargerThan128AreRefusedAndLogged) {
    traceLogTest::reset();
    traceLogTest::capture();
    // Precision 2 makes fields of 4 * 2 + 4 = 12 bits, wide enough for 129. The two 24-bit zeros
    // fill the four extents.
    Bytes motion = vcdtest::BitPacker().bits(2, 2).bits(129, 12).bits(10, 12).bits(0, 24).bits(0, 24).take();
    BitReader r(motion.data(), static_cast<std::uint32_t>(motion.size()));
    C_VCDMotionMapCoder m;
    EXPECT_FALSE(m.decodeHeader(r));
    EXPECT_EQ(traceLogTest::captured(), "CAnnot instantiate C_VCDMotionMapCoder(129,10,...)\n");
    // Here the height is the side that is too large. After the six common fields come 2, 5 and 10,
    // the same values that polarMap gives magnitudeBits, angleBits and polarValue.
    Bytes polar = vcdtest::BitPacker().bits(2, 2).bits(10, 12).bits(200, 12).bits(0, 24).bits(0, 24).bits(2, 4).bits(5, 4)
                      .bits(10, 14).take();
    BitReader p(polar.data(), static_cast<std::uint32_t>(polar.size()));
    auto c = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    EXPECT_FALSE(c->decodeHeader(p));
    // The capture is not reset between the two refusals, so the second message is searched for
    // instead of being compared with the whole text.
    EXPECT_NE(traceLogTest::captured().find("CAnnot instantiate C_VCDBlockTrackingMapPolarCoder(10,200,...)\n"),
              std::string::npos);
    traceLogTest::reset();
}

// Follows the same path as the motion round trip, but polar cells must come back whole, with
// activity, magnitude and angle unchanged.
TEST(PolarMapCoder, SeededRandomMapsRoundTripThroughTheTag) {
    std::mt19937 rng(53);
    auto enc = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    auto dec = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    for (const Size& s : kSizes) {
        for (double density : kDensities) {
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " density " << density);
            std::vector<std::unique_ptr<VCDPolarMap>> maps;
            for (int i = 0; i < 3; ++i) {
                maps.push_back(polarMap(s.w, s.h));
                maps.back()->extent2 = 9;
                fillPolar(*maps.back(), rng, density);
            }
            Bytes buffer(200000);
            BitWriter w(buffer.data(), 200000);
            ASSERT_GE(enc->prepare(*maps[0]), 1);
            ASSERT_TRUE(enc->encodeHeader(w));
            for (std::uint32_t i = 0; i < maps.size(); ++i) {
                const std::uint32_t before = w.byteLength();
                const std::int32_t estimate = enc->prepare(*maps[i]);
                ASSERT_TRUE(w.putU32(7 * i));
                ASSERT_TRUE(enc->encode(w, *maps[i]));
                // The estimate keeps a few bits of slack for the header fields.
                EXPECT_LE(static_cast<std::int32_t>(w.byteLength() - before - 4), estimate + 1);
            }

            BitReader r(buffer.data(), w.byteLength());
            ASSERT_TRUE(dec->decodeHeader(r));
            EXPECT_EQ(dec->polarValue, 10);
            for (std::uint32_t i = 0; r.bytesLeft() > 0; ++i) {
                ASSERT_LT(i, maps.size());
                std::uint32_t time;
                ASSERT_TRUE(r.readU32(time));
                EXPECT_EQ(time, 7 * i);
                auto got = polarMap(s.w, s.h);
                std::memset(got->cells, 0x55, sizeof got->cells);
                std::memset(got->alarmBits, 0xA5, sizeof got->alarmBits);
                // Cleared so that the 10 expected below can only have been put there by decode.
                got->polarValue = 0;
                ASSERT_TRUE(dec->decode(r, *got));
                EXPECT_EQ(got->extent2, 9u);
                EXPECT_EQ(got->polarValue, 10);
                EXPECT_EQ(got->alarmBits[3][1], 0xA5);  // the coded form has no alarm bits
                for (std::uint32_t row = 0; row < VCD_POLAR_MAP_ROWS; ++row) {
                    for (std::uint32_t c = 0; c < VCD_MAP_MAX_SIDE; ++c) {
                        const std::uint8_t want = row < s.h && c < s.w ? maps[i]->cells[row][c] : 0;
                        ASSERT_EQ(got->cells[row][c], want) << row << "," << c;
                    }
                }
            }
        }
    }
}

// Decodes the same bytes twice, once in full and once with decodeMagnitudes, and compares both the
// cells and the position reached.
TEST(PolarMapCoder, MagnitudesAloneAreTheDecodedMapWithoutItsAngles) {
    std::mt19937 rng(29);
    for (const Size& s : kSizes) {
        for (double density : kDensities) {
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " density " << density);
            auto source = polarMap(s.w, s.h);
            fillPolar(*source, rng, density);
            auto enc = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
            Bytes buffer(200000);
            BitWriter w(buffer.data(), 200000);
            ASSERT_GE(enc->prepare(*source), 1);
            ASSERT_TRUE(enc->encodeHeader(w));
            ASSERT_TRUE(enc->encode(w, *source));
            ASSERT_TRUE(enc->encode(w, *source));  // a second map after the first
            // Index 0 holds the full decode and index 1 the magnitudes alone.
            std::unique_ptr<VCDPolarMap> got[2];
            std::uint32_t left[2];
            for (int magnitudes = 0; magnitudes < 2; ++magnitudes) {
                auto dec = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
                BitReader r(buffer.data(), w.byteLength());
                ASSERT_TRUE(dec->decodeHeader(r));
                got[magnitudes] = polarMap(s.w, s.h);
                std::memset(got[magnitudes]->cells, 0x55, sizeof got[magnitudes]->cells);
                // Both records go into the same target. The second one decodes properly only if
                // the first was read to its exact end, so decodeMagnitudes has to step over the
                // angles it does not store.
                for (int map = 0; map < 2; ++map) {
                    ASSERT_TRUE(magnitudes != 0 ? dec->decodeMagnitudes(r, *got[magnitudes])
                                                : dec->decode(r, *got[magnitudes]));
                }
                left[magnitudes] = r.bytesLeft();
            }
            EXPECT_EQ(left[1], left[0]);
            // 0xE0 keeps the active bit and the two magnitude bits and drops the angle: 0xC9
            // becomes 0xC0.
            for (std::uint32_t row = 0; row < VCD_POLAR_MAP_ROWS; ++row)
                for (std::uint32_t c = 0; c < VCD_MAP_MAX_SIDE; ++c)
                    ASSERT_EQ(got[1]->cells[row][c], got[0]->cells[row][c] & 0xE0) << row << "," << c;
        }
    }
}

TEST(PolarMapCoder, ADecodeClearsTheRowsItIsToldMaySetCells) {
    // A record whose rows from rowsSet down are 0 decodes as a cleared one.
    std::mt19937 rng(11);
    auto source = polarMap(40, 30);
    fillPolar(*source, rng, 0.3);
    auto enc = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    Bytes buffer(40000);
    BitWriter w(buffer.data(), 40000);
    ASSERT_GE(enc->prepare(*source), 1);
    ASSERT_TRUE(enc->encodeHeader(w));
    ASSERT_TRUE(enc->encode(w, *source));
    // The same rule as for motion maps, with counts around this map's 30 rows and up to 500, which
    // decode must cap.
    for (std::uint32_t rowsSet : {0u, 10u, 30u, 90u, 144u, 500u}) {
        SCOPED_TRACE(rowsSet);
        auto got = polarMap(40, 30);
        std::memset(got->cells, 0, sizeof got->cells);
        std::memset(got->cells, 0x55, std::min(rowsSet, VCD_POLAR_MAP_ROWS) * VCD_MAP_MAX_SIDE);
        auto dec = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
        BitReader r(buffer.data(), w.byteLength());
        ASSERT_TRUE(dec->decodeHeader(r));
        ASSERT_TRUE(dec->decode(r, *got, rowsSet));
        for (std::uint32_t row = 0; row < VCD_POLAR_MAP_ROWS; ++row)
            for (std::uint32_t c = 0; c < VCD_MAP_MAX_SIDE; ++c)
                ASSERT_EQ(got->cells[row][c], row < 30 && c < 40 ? source->cells[row][c] : 0) << row << "," << c;
    }
}

TEST(PolarMapCoder, OnlyTheFirstCellActive) {
    auto m = polarMap(10, 10);
    m->cells[0][0] = polarCell(2, 9);
    auto c = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    c->prepare(*m);
    // The 100 cells split into one active cell and 99 inactive ones, stored less one as 0 and 98.
    EXPECT_EQ(c->runCount, 2);
    EXPECT_EQ(c->runs[0], 0);
    EXPECT_EQ(c->runs[1], 98);
    EXPECT_EQ(c->activeCount, 1u);
    // The one cell is predicted from the defaults, which are chosen to make
    // its residuals the cheapest words.
    EXPECT_EQ(c->defaultAngle, 9);
    // The residual is (prediction + 48 - angle) mod 32, so a perfect prediction gives 16: 9 + 48 -
    // 9 = 48, and 48 mod 32 = 16.
    EXPECT_EQ(c->angleResiduals[0], 16);  // the 1-bit word of code 3
    Bytes buffer(32);
    BitWriter w(buffer.data(), 32);
    ASSERT_TRUE(c->encode(w, *m));
    BitReader r(buffer.data(), w.byteLength());
    std::uint32_t l, f;
    // A polar record opens with runBits in 3 bits, then one bit that tells whether the first run
    // is active.
    ASSERT_TRUE(r.readBits(l, 3) && r.readBits(f, 1));
    EXPECT_EQ(l, c->runBits);
    EXPECT_EQ(f, 1u);

    auto got = polarMap(10, 10);
    BitReader all(buffer.data(), w.byteLength());
    auto d = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    // Only the size is set by hand. The defaults checked below have to come out of the record
    // itself, since without them the first cell could not be predicted.
    d->width = 10;
    d->height = 10;
    ASSERT_TRUE(d->decode(all, *got));
    EXPECT_EQ(got->cells[0][0], polarCell(2, 9));
    EXPECT_EQ(d->defaultAngle, 9);
    EXPECT_EQ(d->defaultMagnitude, c->defaultMagnitude);
}

TEST(PolarMapCoder, Prediction) {
    auto m = polarMap(4, 3);
    // Around (1, 1): up-left angle 1, up angle 31, up-right angle 2, left inactive.
    m->cells[0][0] = polarCell(1, 1);
    m->cells[0][1] = polarCell(2, 31);
    m->cells[0][2] = polarCell(1, 2);
    std::uint8_t angle, magnitude;
    // The arguments after the map are row, column, default angle and default magnitude. The angle
    // chosen is the neighbour's angle with the smallest sum of distances to the others, measured
    // around a circle of 32. For angle 1 the distances are 2 to angle 31 and 1 to angle 2, which
    // makes 3.
    C_VCDBlockTrackingMapPolarCoder::predict(*m, 1, 1, 20, 3, angle, magnitude);
    EXPECT_EQ(angle, 1);      // circular sums 3, 5 and 4
    EXPECT_EQ(magnitude, 1);  // (1 + 2 + 1) / 3
    // Up (magnitude 1, angle 1) and up-right (magnitude 2, angle 31): the
    // truncated mean is 1; both angles cost 2, the smaller value wins.
    C_VCDBlockTrackingMapPolarCoder::predict(*m, 1, 0, 20, 3, angle, magnitude);
    EXPECT_EQ(magnitude, 1);
    EXPECT_EQ(angle, 1);
    // The first row has only the left neighbour.
    C_VCDBlockTrackingMapPolarCoder::predict(*m, 0, 2, 20, 3, angle, magnitude);
    EXPECT_EQ(magnitude, 2);
    EXPECT_EQ(angle, 31);
    // The right column has no up-right neighbour; a cell with magnitude 0 does not count.
    m->cells[0][3] = 0x80 | 7;
    C_VCDBlockTrackingMapPolarCoder::predict(*m, 1, 3, 20, 3, angle, magnitude);
    EXPECT_EQ(angle, 2);
    // Row 1 is empty and so is the cell to the left, so no neighbour counts and both defaults, 20
    // and 3, are returned.
    C_VCDBlockTrackingMapPolarCoder::predict(*m, 2, 3, 20, 3, angle, magnitude);
    EXPECT_EQ(angle, 20);
    EXPECT_EQ(magnitude, 3);
}

TEST(PolarMapCoder, DefaultsAreChosenWhenEveryCostIsLarge) {
    // 4096 isolated cells with every angle and magnitude: every candidate
    // costs more than 10000 bits.
    auto m = polarMap(128, 128);
    // Using only even rows and columns leaves each cell without active neighbours, so all of them
    // are predicted from the defaults. As 7 and 32 share no factor, k * 7 mod 32 runs through all
    // 32 angles, and 4096 cells give each angle 128 times.
    std::uint32_t k = 0;
    for (std::uint32_t r = 0; r < 128; r += 2)
        for (std::uint32_t c = 0; c < 128; c += 2, ++k) m->cells[r][c] = polarCell(1 + k % 3, (k * 7) % 32);
    auto c = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    // Values outside the valid ranges, so the checks below fail if prepare leaves the defaults
    // unset.
    c->defaultAngle = 0xEE;
    c->defaultMagnitude = 0xEE;
    ASSERT_GT(c->prepare(*m), 0);
    // What an exhaustive search over the same cost finds.
    std::uint32_t hA[32] = {}, hM[3] = {};
    k = 0;
    for (std::uint32_t r = 0; r < 64; ++r)
        for (std::uint32_t col = 0; col < 64; ++col, ++k) {
            ++hA[(k * 7) % 32];
            ++hM[k % 3];
        }
    std::uint32_t best = 0xFFFFFFFF, bestJ = 99, worst = 0;
    for (std::uint32_t j = 0; j < 32; ++j) {
        std::uint32_t cost = 0;
        // Adding 48 keeps the unsigned difference positive and puts a perfect prediction at
        // residual 16.
        for (std::uint32_t a = 0; a < 32; ++a) cost += hA[a] * huffmanCodeLength(3, static_cast<unsigned char>((j + 48 - a) % 32));
        // The strict comparison keeps the first of equal candidates. With the angles spread evenly
        // all candidates cost the same, so bestJ ends as 0 and prepare must settle ties the same
        // way.
        if (cost < best) {
            best = cost;
            bestJ = j;
        }
        worst = std::max(worst, cost);
    }
    EXPECT_GT(best, 10000u);
    EXPECT_EQ(c->defaultAngle, bestJ);
    EXPECT_GE(c->defaultMagnitude, 1);
    EXPECT_LE(c->defaultMagnitude, 3);

    Bytes buffer(20000);
    BitWriter w(buffer.data(), 20000);
    ASSERT_TRUE(c->encode(w, *m));
    auto got = polarMap(128, 128);
    // The encoder reads back its own record, so no header is needed: it already holds the map's
    // size.
    BitReader r(buffer.data(), w.byteLength());
    ASSERT_TRUE(c->decode(r, *got));
    EXPECT_EQ(std::memcmp(got->cells, m->cells, sizeof m->cells), 0);
}

TEST(PolarMapCoder, Failures) {
    auto c = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    c->width = 4;
    c->height = 4;
    auto wrong = polarMap(5, 4);
    Bytes empty{0x00};
    BitReader r(empty.data(), 1);
    EXPECT_FALSE(c->decode(r, *wrong));
    EXPECT_EQ(r.bitPosition(), 0u);  // fails before reading

    // One active run, then the residuals are missing.
    Bytes cut = vcdtest::BitPacker().bits(3, 3).bits(1, 1).bits(15, 4).bits(0, 1).bits(0, 5).bits(1, 2).take();
    // The cut record holds a group width of 3 + 1 = 4 bits, one active run of 15 + 1 = 16 cells,
    // and 7 further bits. That is 16 bits in all, exactly two bytes, so no padding can be taken
    // for a residual.
    auto m = polarMap(4, 4);
    BitReader rc(cut.data(), static_cast<std::uint32_t>(cut.size()));
    EXPECT_FALSE(c->decode(rc, *m));

    // The run part alone.
    auto runs = polarMap(4, 4);
    BitReader rr(cut.data(), static_cast<std::uint32_t>(cut.size()));
    // Succeeds on the bytes that failed above, because it stops after the runs. Active cells then
    // hold just 0x80, with magnitude and angle still 0.
    EXPECT_TRUE(decodePolarMapRuns(rr, *c, *runs));
    EXPECT_EQ(c->activeCount, 16u);
    EXPECT_EQ(runs->cells[3][3], 0x80);

    // A coder sized by hand beyond the map's rows reads nothing: these runs
    // (16384 active, 1 inactive, 9215 active) would cover 200 rows.
    {
        auto big = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
        big->width = 128;
        big->height = 200;
        // Groups are 7 + 1 = 8 bits, lowest first: 0x3FFF + 1 = 16384, 0 + 1 = 1 and 0x23FE + 1 =
        // 9215. Together they make 25600 = 128 * 200, so the runs match the coder's size and only
        // the row limit can refuse them.
        Bytes runs200 = vcdtest::BitPacker()
                            .bits(7, 3).bits(1, 1)
                            .bits(0xFF, 8).bits(1, 1).bits(0x3F, 8).bits(0, 1)
                            .bits(0x00, 8).bits(0, 1)
                            .bits(0xFE, 8).bits(1, 1).bits(0x23, 8).bits(0, 1)
                            .take();
        auto target = polarMap(128, 200);
        BitReader ra(runs200.data(), static_cast<std::uint32_t>(runs200.size()));
        EXPECT_FALSE(decodePolarMapRuns(ra, *big, *target));
        // The position and the untouched first cell show that the size is checked before a bit is
        // read or a cell written.
        EXPECT_EQ(ra.bitPosition(), 0u);
        EXPECT_EQ(target->cells[0][0], 0);
    }

    Bytes none{0x00};
    BitReader rn(none.data(), 1);
    auto quiet = polarMap(4, 4);
    // An old active cell, which decode must clear although the record has no active cells.
    quiet->cells[0][0] = 0x9F;
    EXPECT_TRUE(c->decode(rn, *quiet));
    EXPECT_EQ(quiet->cells[0][0], 0);
    EXPECT_EQ(c->activeCount, 0u);
}

TEST(RegridBlockMask, KeepsTheOldGridAndSetsTheRest) {
    std::mt19937 rng(9);
    // A mask has 6 leading bytes, with the width in byte 0 and the height in byte 1, then one bit
    // per block. 20 * 16 = 320 bits take 40 bytes.
    Bytes source(6 + 40, 0);
    source[0] = 20;
    source[1] = 16;
    for (std::size_t i = 6; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(rng());
    // 33 * 26 = 858 bits need 108 bytes, so 112 are enough. All bits start at 0, so those expected
    // to be 1 must be set by the call.
    Bytes target(6 + 112, 0);
    target[0] = 33;
    target[1] = 26;
    target[2] = 5;
    ASSERT_TRUE(regridBlockMask(source, target));
    EXPECT_EQ(target[0], 33);
    EXPECT_EQ(target[2], 5);
    // Bits run row by row from the highest bit of each byte, with no padding between rows. Index
    // 21 is in byte 6 + 2, shifted down by 7 - 5 = 2.
    auto bit = [](const Bytes& mask, std::uint32_t index) { return (mask[6 + index / 8] >> (7 - index % 8)) & 1; };
    for (std::uint32_t i = 0; i < 26; ++i) {
        for (std::uint32_t j = 0; j < 33; ++j) {
            // The two grids have different row lengths, so a block moves to another index: row 1
            // starts at bit 20 in the source and at bit 33 in the target.
            const int want = (i < 16 && j < 20) ? bit(source, i * 20 + j) : 1;
            ASSERT_EQ(bit(target, i * 33 + j), want) << i << "," << j;
        }
    }
    // Onto a smaller grid the top-left part is kept.
    Bytes smaller(6 + 8, 0);
    smaller[0] = 8;
    smaller[1] = 8;
    ASSERT_TRUE(regridBlockMask(source, smaller));
    // Both indexes name the block at row 1, column 1: 1 * 8 + 1 = 9 and 1 * 20 + 1 = 21.
    EXPECT_EQ(bit(smaller, 9), bit(source, 21));
    // A grid whose bits do not fit its bytes is refused.
    Bytes tooShort(6 + 10, 0);
    tooShort[0] = 33;
    tooShort[1] = 26;
    // 10 bytes hold 80 bits, far fewer than 858. The comparison with untouched shows that a
    // refused target is left as it was.
    EXPECT_FALSE(regridBlockMask(source, tooShort));
    Bytes untouched(6 + 10, 0);
    untouched[0] = 33;
    untouched[1] = 26;
    EXPECT_EQ(tooShort, untouched);
}

}  // namespace
