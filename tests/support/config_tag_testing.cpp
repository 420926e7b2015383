/*
 * Runs a tag case through the codec table, once with ample room and once at each small capacity,
 * and compares the output with the container the case was built from. Both checks stop early if
 * that container does not open, as the decoder would then stand on no tag.
 */
#include "support/config_tag_testing.h"

#include <gtest/gtest.h>

#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/config_tag_codecs.h"

namespace configtest {

void expectTagRoundTrip(const TagCase& c) {
    SCOPED_TRACE(c.name);
    OneTag t(c.id, c.payload, 0x000E0F02);
    ASSERT_TRUE(t.opened());
    const Bytes& blob = t.blob();
    C_KIVConfigDecoder& d = t.decoder();
    EXPECT_EQ(checkKIVConfigTag(d), KIVConfigTagCheck::Read);
    // The 8 spare bytes let a writer that emits too much succeed, so the comparison below shows
    // the excess.
    Bytes out(blob.size() + 8, 0xEE);
    C_KIVConfigEncoder e(BitWriter(out.data(), static_cast<std::uint32_t>(out.size())));
    ASSERT_TRUE(e.begin(0x000E0F02));
    ASSERT_EQ(transcodeKIVConfigTag(d, e), KIVConfigTranscode::Written);
    ASSERT_TRUE(e.finish());
    out.resize(e.getWriter().byteLength());
    EXPECT_EQ(out, blob);
    // Checking and transcoding work on copies: the decoder has not moved.
    EXPECT_EQ(d.getTagReader().bytePosition(), 0u);
}

void expectWritersFailWhenShort(const TagCase& c) {
    SCOPED_TRACE(c.name);
    OneTag t(c.id, c.payload);
    ASSERT_TRUE(t.opened());
    const Bytes& blob = t.blob();
    C_KIVConfigDecoder& d = t.decoder();
    // Version word, short tag header and payload, without the end tag: a 3-byte payload needs 11
    // bytes.
    const std::uint32_t need = 4 + 4 + static_cast<std::uint32_t>(c.payload.size());
    // Starting at 4 leaves begin room for the version word, so a failure comes from the tag.
    for (std::uint32_t capacity = 4; capacity <= need; ++capacity) {
        Bytes out(capacity, 0xEE);
        C_KIVConfigEncoder e(BitWriter(out.data(), capacity));
        ASSERT_TRUE(e.begin(1));
        const KIVConfigTranscode t = transcodeKIVConfigTag(d, e);
        if (capacity < need) {
            ASSERT_EQ(t, KIVConfigTranscode::WriteFailed) << capacity;
            ASSERT_EQ(e.getWriter().bytePosition(), 4u);
        } else {
            ASSERT_EQ(t, KIVConfigTranscode::Written);
            EXPECT_EQ(out, Bytes(blob.begin(), blob.end() - 4));
        }
    }
}

}  // namespace configtest
