/*
 * Checks effect records as bytes and as objects: what encode writes, what decodeEffect accepts and
 * how many bytes it uses up, which key and time span a record answers to, and how it prints. A
 * record is a four-byte header of class code and body length followed by the body, all big-endian.
 * Most tests fill a record through its setters, encode it into a vector with the helper, then
 * compare the bytes or decode them again. The print test also changes the time zone of the whole
 * process and puts it back.
 */
#include "common/overlay/effects/effect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns just the bytes that encode reports as written. The buffer starts as 0xAA, so a byte that
// is counted but left untouched shows up against an expected zero, and a refused record comes back
// as an empty vector.
Bytes encoded(const Effect& e, unsigned capacity = 64) {
    Bytes b(capacity, 0xAA);
    const unsigned n = e.encode(b.data(), capacity);
    b.resize(n);
    return b;
}

TEST(EffectRecord, SizesOfTheFourClasses) {
    Effect plain;
    EffectObj object;
    EffectObjColor colour;
    EffectCounter counter;
    // The 23 bytes are type 2, begin and end time 8 each, ID 4 and level 1. Object and event ID
    // add 8, the colour another 4, the two counter fields 8. The header puts 4 more on an encoded
    // record.
    EXPECT_EQ(plain.bodySize(), 23);
    EXPECT_EQ(object.bodySize(), 31);
    EXPECT_EQ(colour.bodySize(), 35);
    EXPECT_EQ(counter.bodySize(), 31);
    EXPECT_EQ(encoded(plain).size(), 27u);
    EXPECT_EQ(encoded(colour).size(), 39u);
    EXPECT_EQ(encoded(counter).size(), 35u);
    // An object effect without colour has no code and does not travel.
    EXPECT_EQ(encoded(object).size(), 0u);
}

TEST(EffectRecord, DefaultRecordsAsBytes) {
    Bytes plain = encoded(Effect());
    // 0x17 is the body length 23. After the body's type the remaining 21 bytes are zero.
    Bytes expected = {0xFF, 0xFF, 0x00, 0x17, 0xFF, 0xFF};
    expected.resize(27, 0);
    EXPECT_EQ(plain, expected);

    // The header and the body's type carry the class code, not the default
    // 0xFFFF that would read as "clear all".
    Bytes colour = encoded(EffectObjColor());
    ASSERT_EQ(colour.size(), 39u);
    EXPECT_EQ(Bytes(colour.begin(), colour.begin() + 6), (Bytes{0x00, 0x20, 0x00, 0x23, 0x00, 0x20}));
    EXPECT_EQ(Bytes(colour.end() - 4, colour.end()), (Bytes{0xFF, 0xFF, 0x00, 0x00}));
    Bytes counter = encoded(EffectCounter());
    EXPECT_EQ(Bytes(counter.begin(), counter.begin() + 6), (Bytes{0x00, 0x80, 0x00, 0x1F, 0x00, 0x80}));
}

TEST(EffectRecord, FieldsInTheirPlaces) {
    EffectObjColor e;
    // The begin time is the largest that fits in 51 bits. The ID, end time, object ID and colour
    // consist of distinct bytes, so a swapped byte or field would show.
    e.set(0x01020304, (Time64{1} << 51) - 1, 0x123456789AULL, 2, 32);
    e.setObject(0x0A0B0C0D, 15);
    e.setColor(0x80112233);
    Bytes b = encoded(e);
    ASSERT_EQ(b.size(), 39u);
    const Bytes expected = {0x00, 0x20, 0x00, 0x23, 0x00, 0x20,
                            0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // 2^51 - 1
                            0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A,  // end
                            0x01, 0x02, 0x03, 0x04, 0x02,                    // ID, level
                            0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x00, 0x00, 0x0F,  // objID, eventID
                            0x80, 0x11, 0x22, 0x33};
    EXPECT_EQ(b, expected);
    // Bits above 50 are not written.
    EffectCounter c;
    c.beginTime = ~Time64{0};
    Bytes cb = encoded(c);
    EXPECT_EQ(Bytes(cb.begin() + 6, cb.begin() + 14), (Bytes{0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(EffectRecord, EncodeIntoAShortBufferGivesZero) {
    Bytes b(39, 0xAA);
    // One byte short of 39 gives zero, not a cut-off record. A null buffer gives zero even with
    // 100 bytes claimed.
    EXPECT_EQ(EffectObjColor().encode(b.data(), 38), 0u);
    EXPECT_EQ(EffectObjColor().encode(b.data(), 39), 39u);
    EXPECT_EQ(Effect().encode(b.data(), 26), 0u);
    EXPECT_EQ(Effect().encode(nullptr, 100), 0u);
}

TEST(EffectRecord, DecodeTable) {
    Bytes plain = encoded(Effect());
    Bytes colour = encoded(EffectObjColor());
    Bytes counter = encoded(EffectCounter());
    // The length is written as given and not taken from the body, so a case can announce 35 bytes
    // and supply 34.
    auto withHeader = [](std::uint16_t code, std::uint16_t length, Bytes body) {
        Bytes b = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code),
                   static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    Bytes body23(23, 0);
    Bytes colourBody(colour.begin() + 4, colour.end());
    Bytes wrongType = colour;
    wrongType[4] = 0xFF;
    wrongType[5] = 0xFF;  // body type 0xFFFF under code 32
    struct Case {
        const char* name;
        Bytes data;
        bool decoded;
        // A failed decode still reports how far it got: 2 bytes once the code is there, 4 when the
        // header is complete but the body is cut short, and header plus announced length for a
        // complete body, such as 4 + 9 = 13 for the unknown code. The caller can step over such a
        // record by this count.
        int consumed;
    };
    const std::vector<Case> cases = {
        {"zero header", Bytes(4, 0), false, 4},
        {"one byte", Bytes{0x00}, false, 0},
        {"three bytes", Bytes{0x00, 0x20, 0x00}, false, 2},
        {"body longer than the rest", withHeader(32, 35, Bytes(34, 0)), false, 4},
        {"plain with a 23-byte body", withHeader(0xFFFF, 23, Bytes(23, 0x55)), true, 27},
        {"colour code with a 23-byte body", withHeader(32, 23, body23), false, 27},
        {"unknown code", withHeader(77, 9, Bytes(9, 1)), false, 13},
        {"colour", colour, true, 39},
        {"counter", counter, true, 35},
        {"colour body type differs", wrongType, false, 39},
        {"colour code with a longer body", withHeader(32, 40, [&] {
             // Five zeros follow the 35 bytes the class knows. They do not stop the decoding and
             // count as consumed, 4 + 40 = 44.
             Bytes b = colourBody;
             b.resize(40, 0);
             return b;
         }()), true, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes in as the number of bytes available and comes back as the number consumed.
        int length = static_cast<int>(c.data.size());
        std::unique_ptr<Effect> e = decodeEffect(c.data.data(), &length);
        EXPECT_EQ(e != nullptr, c.decoded);
        EXPECT_EQ(length, c.consumed);
    }
    // A plain record gives a default effect, its body unread.
    Bytes odd = withHeader(0xFFFF, 23, Bytes(23, 0x55));
    int length = static_cast<int>(odd.size());
    std::unique_ptr<Effect> e = decodeEffect(odd.data(), &length);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->classCode(), Effect::kPlainCode);
    // Had the 0x55 filling been read, neither the time nor the ID would be zero.
    EXPECT_EQ(e->beginTime, 0u);
    EXPECT_EQ(e->ID, 0u);
}

TEST(EffectRecord, RoundTripKeepsEveryField) {
    EffectObjColor c;
    c.set(7, 900000, 1800000, 2, 32);
    c.setObject(42, 3);
    c.setColor(0xFF00FF00);
    Bytes b = encoded(c);
    int length = static_cast<int>(b.size());
    auto back = decodeEffect(b.data(), &length);
    // decodeEffect returns the base type, so the cast proves that the class was chosen by the code
    // in the header.
    auto* colour = dynamic_cast<EffectObjColor*>(back.get());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->type, 32);
    EXPECT_EQ(colour->beginTime, 900000u);
    EXPECT_EQ(colour->endTime, 1800000u);
    EXPECT_EQ(colour->ID, 7u);
    EXPECT_EQ(colour->level, 2);
    EXPECT_EQ(colour->objID, 42u);
    EXPECT_EQ(colour->eventID, 3u);
    EXPECT_EQ(colour->color, 0xFF00FF00u);

    EffectCounter k;
    k.set(1, 10, 20, 0, 128);
    k.counterID = 9;
    k.counterValue = 1234;
    b = encoded(k);
    length = static_cast<int>(b.size());
    back = decodeEffect(b.data(), &length);
    auto* counter = dynamic_cast<EffectCounter*>(back.get());
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->counterID, 9u);
    EXPECT_EQ(counter->counterValue, 1234u);
    EXPECT_EQ(counter->key(), 9u);
}

TEST(EffectRecord, KeysAndActiveSpans) {
    EffectObjColor c;
    c.setObject(0x1234, 0xABCDE);
    // The low half of the object ID goes into the upper 16 bits and the low 16 bits of the event
    // ID below it: 0xABCDE loses its A and leaves 0xBCDE.
    EXPECT_EQ(c.key(), 0x1234BCDEu);
    c.set(0, 100, 200, 0, 32);
    EXPECT_TRUE(c.isActiveFor(100, 0x1234));
    EXPECT_TRUE(c.isActiveFor(200, 0x1234));  // both ends included
    EXPECT_FALSE(c.isActiveFor(201, 0x1234));
    EXPECT_FALSE(c.isActiveFor(150, 0x1235));
    // Compared on 51 bits.
    EXPECT_TRUE(c.isActiveFor((Time64{1} << 51) + 150, 0x1234));
    EffectCounter k;
    k.counterID = 5;
    k.set(0, 10, 20, 0, 128);
    // A counter is matched by its counterID, where an object effect is matched by its object ID.
    EXPECT_TRUE(k.isActiveFor(15, 5));
    EXPECT_FALSE(k.isActiveFor(15, 6));
}

TEST(EffectRecord, PrintForm) {
    const char* old = std::getenv("TZ");
    // Copied before the setenv below, which may invalidate the pointer that getenv returned.
    std::string saved = old != nullptr ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // Times count 90000 ticks a second from the start of 2000, so 135000 is 1.5 s and 86400 *
    // 90000 is one day.
    EffectObjColor c;
    // 2000-01-01 00:00:01.500 and one day later.
    c.set(0x1F, 135000, 135000 + 86400ULL * 90000, 2, 32);
    c.setObject(42, 3);
    std::ostringstream out;
    c.print(out);
    EXPECT_EQ(out.str(),
              "type: 0x20 beginTime: 01.01.2000 00:00:01.500 endTime: 02.01.2000 00:00:01.500 ID: 0x1f level: 2 "
              "objID: 42 eventID: 3 color: 0xffff0000");
    // Without a call to set the type keeps its default, and print shows that field as it is,
    // whereas encode writes the class code 0x80.
    EffectCounter k;
    k.counterID = 4;
    k.counterValue = 11;
    std::ostringstream kout;
    k.print(kout);
    EXPECT_EQ(kout.str(),
              "type: 0xffff beginTime: 01.01.2000 00:00:00.000 endTime: 01.01.2000 00:00:00.000 ID: 0x0 level: 0 "
              "counterID: 4 counterValue: 11");
    // A variable that was not set before is removed again, not left empty. The checks above are
    // EXPECTs, so a mismatch does not skip this restoring.
    if (old != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
