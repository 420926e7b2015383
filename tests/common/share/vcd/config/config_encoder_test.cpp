// The configuration encoder: framing, header sizes and payload moves, raw
// runs, seekToEnd, and whole containers decoded and written back.
#include <gtest/gtest.h>

#include <vector>

#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/config_tag_codecs.h"
#include "support/config_blob_builder.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;
using configtest::countingBytes;

// The part index byte, then a nested container.
Bytes embeddedPayload(std::uint8_t partIndex, const Bytes& nested) {
    Bytes b(nested.size() + 1);
    b[0] = partIndex;
    std::copy(nested.begin(), nested.end(), b.begin() + 1);
    return b;
}

class Encoder {
public:
    explicit Encoder(std::uint32_t capacity, std::uint8_t fill = 0xEE)
        : buffer_(capacity, fill), encoder_(BitWriter(buffer_.data(), capacity)) {}
    C_KIVConfigEncoder& operator*() { return encoder_; }
    C_KIVConfigEncoder* operator->() { return &encoder_; }
    Bytes written() const { return Bytes(buffer_.begin(), buffer_.begin() + encoder_.getWriter().byteLength()); }
    std::uint32_t position() const { return encoder_.getWriter().bytePosition(); }
    Bytes& buffer() { return buffer_; }

private:
    Bytes buffer_;
    C_KIVConfigEncoder encoder_;
};

TEST(ConfigEncoder, BeginAndFinish) {
    Encoder three(3);
    EXPECT_FALSE(three->begin(1));
    Encoder four(4);
    ASSERT_TRUE(four->begin(0x000E0F02));
    EXPECT_FALSE(four->finish());
    EXPECT_EQ(four.written(), (Bytes{0x00, 0x0E, 0x0F, 0x02}));
    Encoder eight(8);
    ASSERT_TRUE(eight->begin(0x000E0F02));
    ASSERT_TRUE(eight->finish());
    EXPECT_EQ(eight.written(), ContainerBuilder(0x000E0F02).end().bytes());
    // begin rewinds.
    ASSERT_TRUE(eight->begin(5));
    EXPECT_EQ(eight.position(), 4u);
}

TEST(ConfigEncoder, HeaderSizesAndPayloadMoves) {
    struct Case {
        std::uint32_t payload;
        std::uint32_t gap;
        std::uint32_t header;
    };
    const std::vector<Case> cases = {
        {0, 4, 4}, {100, 4, 4}, {32767, 4, 4}, {32768, 4, 6},  // moved forward by 2
        {100, 6, 4},                                          // moved back by 2
        {40000, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.payload) + " behind " + std::to_string(c.gap));
        const Bytes payload = countingBytes(c.payload, 3);
        Encoder e(c.payload + 16);
        ASSERT_TRUE(e->begin(1));
        ASSERT_TRUE(e->writeTagWith(0x8101, [&](BitWriter& w) { return c.payload == 0 || w.putBytes(payload.data(), c.payload); }, c.gap));
        ASSERT_TRUE(e->finish());
        ContainerBuilder expected(1);
        if (c.header == 4) {
            expected.tag(0x8101, payload);
        } else {
            expected.longTag(0x8101, payload);
        }
        EXPECT_EQ(e.written(), expected.end().bytes());
    }
}

TEST(ConfigEncoder, PutTagCopyWritesWholeTagsOrNothing) {
    Encoder e(22);
    ASSERT_TRUE(e->begin(1));
    const Bytes payload = countingBytes(10);
    // 4 + 4 + 10 = 18 bytes fit; a second such tag does not.
    ASSERT_TRUE(e->putTagCopy(0x42, payload.data(), 10));
    const Bytes before = e.buffer();
    EXPECT_FALSE(e->putTagCopy(0x43, payload.data(), 10));
    EXPECT_EQ(e.position(), 18u);
    EXPECT_EQ(e.buffer(), before);
    EXPECT_FALSE(e->putTagCopy(0x43, nullptr, 1));
    ASSERT_TRUE(e->putTagCopy(0x43, nullptr, 0));
    EXPECT_EQ(e.position(), 22u);
    EXPECT_FALSE(e->putTagCopy(0x44, nullptr, 0));
}

TEST(ConfigEncoder, AppendRaw) {
    Encoder e(10);
    ASSERT_TRUE(e->begin(1));
    EXPECT_TRUE(e->appendRaw(nullptr, 0));
    EXPECT_FALSE(e->appendRaw(nullptr, 2));
    const Bytes raw = {0, 35, 0, 1, 7, 9, 9};
    EXPECT_FALSE(e->appendRaw(raw.data(), 7));  // 4 + 7 > 10
    EXPECT_EQ(e.position(), 4u);
    ASSERT_TRUE(e->appendRaw(raw.data(), 5));
    EXPECT_EQ(e.written(), (Bytes{0, 0, 0, 1, 0, 35, 0, 1, 7}));
}

TEST(ConfigEncoder, Tag49TakesItsBytesFromTheCaller) {
    Encoder e(300);
    ASSERT_TRUE(e->begin(1));
    const Bytes bytes = countingBytes(255);
    EXPECT_FALSE(e->writeTag49(bytes.data(), 256));
    EXPECT_FALSE(e->writeTag49(nullptr, 1));
    ASSERT_TRUE(e->writeTag49(nullptr, 0));
    ASSERT_TRUE(e->writeTag49(bytes.data(), 3));
    ASSERT_TRUE(e->finish());
    EXPECT_EQ(e.written(), ContainerBuilder(1).tag(49, {0}).tag(49, {3, 0, 1, 2}).end().bytes());
}

TEST(ConfigEncoder, FailedWriterIsOverwrittenByTheNextTag) {
    Encoder e(40);
    ASSERT_TRUE(e->begin(1));
    KIVConfigTag43 bad{};
    bad.n = 33;
    EXPECT_FALSE(e->writeTag43(bad));
    Script tooLong{};
    tooLong.length = 2001;
    EXPECT_FALSE(e->encodeScript(tooLong));
    // No room for a 32-byte tag 43: part of its payload lands behind the
    // position, and the next tag overwrites it.
    KIVConfigTag43 big{};
    big.n = 32;
    for (auto& b : big.bytes) b = 0xAA;
    EXPECT_FALSE(e->writeTag43(big));
    EXPECT_EQ(e.position(), 4u);
    ASSERT_TRUE(e->writeTag35(7));
    ASSERT_TRUE(e->finish());
    const Bytes blob = e.written();
    EXPECT_EQ(blob, ContainerBuilder(1).tag(35, {7}).end().bytes());
}

TEST(ConfigEncoder, SeekToEnd) {
    struct Case {
        const char* name;
        Bytes blob;
        std::uint32_t capacity;
        bool ok;
        std::uint32_t end;
    };
    const Bytes tags = ContainerBuilder(7).tag(35, {1}).longTag(0x42, countingBytes(5)).end().bytes();
    const std::vector<Case> cases = {
        {"end behind a long-form tag", tags, 64, true, static_cast<std::uint32_t>(tags.size() - 4)},
        {"version 0 stops behind it", ContainerBuilder(0).tag(35, {1}).end().bytes(), 64, true, 4},
        {"no end tag", ContainerBuilder(7).tag(35, {1}).raw(Bytes(59 - 5, 0x11)).bytes(), 64, true, 64},
        {"tag overruns the buffer", ContainerBuilder(7).raw({0, 9, 0x7F, 0xFF}).bytes(), 16, true, 16},
        {"header cut at the end", ContainerBuilder(7).tag(35, {1}).raw({0x00, 0x09}).bytes(), 11, true, 11},
        {"long header cut at the end", ContainerBuilder(7).raw({0x00, 0x09, 0x80, 0x00}).bytes(), 8, true, 8},
        {"below a version word", {1, 2}, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Encoder e(c.capacity, 0x11);
        std::copy(c.blob.begin(), c.blob.end(), e.buffer().begin());
        ASSERT_EQ(e->seekToEnd(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(e.position(), c.end);
    }

    // Appending behind a found end tag gives one container again.
    Encoder e(64);
    std::copy(tags.begin(), tags.end(), e.buffer().begin());
    ASSERT_TRUE(e->seekToEnd());
    ASSERT_TRUE(e->writeTag37(9));
    ASSERT_TRUE(e->finish());
    EXPECT_EQ(e.written(), ContainerBuilder(7).tag(35, {1}).longTag(0x42, countingBytes(5)).tag(37, {9}).end().bytes());
}

TEST(ConfigEncoder, EmbeddedConfiguration) {
    const Bytes inner = ContainerBuilder(0x08000110).tag(35, {1}).end().bytes();
    std::vector<std::uint8_t> innerBuffer(inner);
    BitWriter innerWriter(innerBuffer.data(), static_cast<std::uint32_t>(innerBuffer.size()));
    EXPECT_TRUE(innerWriter.skipBytes(static_cast<std::uint32_t>(inner.size())));
    Encoder e(64);
    ASSERT_TRUE(e->begin(0x000E0F02));
    ASSERT_TRUE(e->writeEmbeddedConfiguration(innerWriter, 1));
    ASSERT_TRUE(e->finish());
    EXPECT_EQ(e.written(), ContainerBuilder(0x000E0F02).tag(16, embeddedPayload(1, inner)).end().bytes());

    // A part that already lies in the buffer behind the position is wrapped
    // in place.
    Encoder f(64);
    ASSERT_TRUE(f->begin(0x000E0F02));
    std::copy(inner.begin(), inner.end(), f.buffer().begin() + 4);
    ASSERT_TRUE(f->writeEmbeddedConfigurationBytes(f.buffer().data() + 4, static_cast<std::uint32_t>(inner.size()), 1));
    ASSERT_TRUE(f->finish());
    EXPECT_EQ(f.written(), e.written());
}

// A blob of every kind of tag: the typed writers (raw copies for tags
// without a codec) give back the same bytes.
TEST(ConfigEncoder, ContainerRoundTrip) {
    const Bytes nested = ContainerBuilder(0x08000110).tag(17, {1, 0, 0, 0, 'x', ';'}).end().bytes();
    const Bytes embedded = embeddedPayload(0, nested);
    const Bytes bigEmbedded =
        embeddedPayload(3, ContainerBuilder(0x02000001).longTag(0x0042, countingBytes(40000)).end().bytes());
    const Bytes blob = ContainerBuilder(0x000E0F02)
                           .tag(75, {0x01, 0x60, 0x01, 0x20})
                           .tag(9, {0xC0, 0x00, 0x14, 0x00})
                           .tag(27, {0x02, 0x80, 0x05, 0x00, 0x07})
                           .tag(31, {0x02, 0x04, 0x09})
                           .tag(0x8001, {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3})  // no codec here: copied
                           .tag(24, {0x0C, 0x11})
                           .tag(32, {0x12, 1, 4, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0x02})
                           .tag(87, {0x40, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0})  // reader only: copied
                           .tag(16, embedded)
                           .longTag(16, bigEmbedded)
                           .longTag(0x0062, countingBytes(32768))
                           .tag(7, countingBytes(3))
                           .tag(0x0110, {0x80})
                           .end()
                           .bytes();
    C_KIVConfigDecoder d;
    ASSERT_TRUE(d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size()))));
    Encoder e(static_cast<std::uint32_t>(blob.size()));
    ASSERT_TRUE(e->begin(d.getVersion()));
    int typed = 0;
    while (d.hasTag()) {
        const KIVConfigTranscode t = transcodeKIVConfigTag(d, *e);
        ASSERT_NE(t, KIVConfigTranscode::Refused) << d.getTagId();
        ASSERT_NE(t, KIVConfigTranscode::WriteFailed) << d.getTagId();
        if (t == KIVConfigTranscode::Written) {
            ++typed;
        } else {
            const BitReader r = d.getTagReader();
            ASSERT_TRUE(e->putTagCopy(d.getTagId(), r.data(), r.size()));
        }
        d.nextTag();
    }
    EXPECT_EQ(d.getWalkEnd(), KIVConfigWalkEnd::EndTag);
    ASSERT_TRUE(e->finish());
    EXPECT_EQ(typed, 9);
    EXPECT_EQ(e.written(), blob);
}

TEST(ConfigEncoder, FactoryAndClone) {
    EXPECT_TRUE(oom::sweep([] {
        std::uint8_t buffer[32];
        C_KIVConfigEncoder* e = createKIVConfigEncoder(buffer, sizeof buffer);
        if (e == nullptr) return false;
        bool ok = e->begin(3) && e->writeTag35(1);
        C_KIVConfigEncoder* copy = ok ? e->clone() : nullptr;
        ok = ok && copy != nullptr;
        // The copy writes into the same buffer from the same position.
        ok = ok && copy->writeTag37(2) && copy->finish() && copy->getWriter().byteLength() == 4 + 5 + 5 + 4 &&
             buffer[9] == 0 && buffer[10] == 37;
        destroyKIVConfigEncoder(copy);
        destroyKIVConfigEncoder(e);
        return ok;
    }));
}

TEST(ConfigEncoder, PayloadWriterAndRewind) {
    Encoder e(16, 0x00);
    ASSERT_TRUE(e->begin(1));
    BitWriter payload;
    EXPECT_FALSE(e->getPayloadWriter(payload, 13));
    ASSERT_TRUE(e->getPayloadWriter(payload, 4));
    ASSERT_TRUE(payload.putBits(0x5, 3));  // a partly written byte counts
    ASSERT_TRUE(e->putTag(0x0110, payload));
    EXPECT_EQ(e.written(), (Bytes{0, 0, 0, 1, 0x01, 0x10, 0, 1, 0xA0}));
    e->rewind();
    EXPECT_EQ(e.position(), 0u);
}

}  // namespace
