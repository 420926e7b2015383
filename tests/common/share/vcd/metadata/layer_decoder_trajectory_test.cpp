#include <gtest/gtest.h>

#include <vector>

#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/trajectory_writer.h"
#include "support/vcd_packet_builder.h"
#include "trajectory_test_util.h"

namespace {

// Tag 6 payload whose first centre x is 0x1F in 5 bits.
vcdtest::Bytes legacyCentrePayload() {
    vcdtest::BitPacker b;
    b.bits(7, 32).bits(0, 32).bits(0x01, 8).bits(0, 5).bits(1, 1).bits(0, 4).bits(1, 1).bits(1, 4);
    b.bits(0, 3).bits(0, 3).bits(4, 4).bits(0, 3);
    b.bits(0x1F, 5).bits(2, 5);
    b.bits(3, 2);  // pad with 1-bits
    return b.take();
}

vcdtest::Bytes facePayload() {
    FacePointAllocator allocator;
    C_VCDFaceTrajectory t(&allocator);
    t.objectId = 65;
    C_VCDFaceTrajectoryControlPoint p;
    p.right = p.bottom = 4;
    p.centerX = p.centerY = 2;
    EXPECT_TRUE(t.points.push_back(p));
    p.time = 5;
    EXPECT_TRUE(t.points.push_back(p));
    vcdtest::Bytes out(64);
    BitWriter w(out.data(), 64);
    EXPECT_TRUE(writeFaceTrajectory(w, t));
    out.resize(w.byteLength());
    return out;
}

vcdtest::Bytes trajectory2Payload() {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    t.objectId = 66;
    C_VCDTrajectoryControlPoint p;
    p.size = 1234;
    EXPECT_TRUE(t.points.push_back(p));
    vcdtest::Bytes out(64);
    BitWriter w(out.data(), 64);
    EXPECT_TRUE(writeTrajectory2(w, t));
    out.resize(w.byteLength());
    return out;
}

TEST(LayerDecoderTrajectory, EachReaderTakesOnlyItsTag) {
    vcdtest::PacketBuilder packet;
    packet.tag(VCD_TrajectoryTag, legacyCentrePayload(), 1)
        .tag(VCD_FaceTrajectoryTag, facePayload())
        .tag(VCD_Trajectory2Tag, trajectory2Payload());
    for (bool legacy : {true, false}) {
        SCOPED_TRACE(legacy);
        std::vector<std::uint8_t> buffer(4000);
        C_VCDLayerDecoder_RTP decoder(BitWriter(buffer.data(), 4000));
        if (!legacy) decoder.setFormatId(0x70003);
        ASSERT_TRUE(decoder.appendData(packet.bytes().data(), packet.size(), true));
        PointAllocator allocator;
        FacePointAllocator faceAllocator;
        C_VCDTrajectory t(&allocator);
        C_VCDFaceTrajectory face(&faceAllocator);

        ASSERT_TRUE(decoder.hasTag());
        EXPECT_FALSE(decoder.decodeTrajectory2(t));
        EXPECT_FALSE(decoder.decodeFaceTrajectory(face));
        const C_VCDLayerDecoder_RTP_Base& base = decoder;
        ASSERT_TRUE(base.decodeTrajectory(t));
        EXPECT_EQ(t.objectId, 7u);
        ASSERT_EQ(t.points.count, 1u);
        EXPECT_EQ(t.points.head->value.centerX, legacy ? -1 : 31);

        ASSERT_TRUE(decoder.nextTag());
        EXPECT_FALSE(decoder.decodeTrajectory(t));
        ASSERT_TRUE(decoder.decodeFaceTrajectory(face));
        EXPECT_EQ(face.objectId, 65u);
        EXPECT_EQ(face.points.count, 2u);

        ASSERT_TRUE(decoder.nextTag());
        ASSERT_TRUE(decoder.decodeTrajectory2(t));
        EXPECT_EQ(t.objectId, 66u);
        ASSERT_EQ(t.points.count, 1u);
        EXPECT_EQ(t.points.head->value.size, 1234u);
    }
}

}  // namespace
