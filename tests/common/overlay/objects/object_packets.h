/*
 * Builds the byte buffers that the object tests feed to the record parsers. A shape is put
 * together through the polygon calls and written by the real encoder; sub-tags are then appended
 * as whole bytes, so a test can put them in whatever order it needs. Failed encoder calls are
 * reported through EXPECT and do not stop the building.
 */
#pragma once
// Object and object-extension records for the overlay's object tests.

#include <cstdint>
#include <vector>

#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/object_records.h"
#include "gtest/gtest.h"

namespace overlaytest {

using Bytes = std::vector<std::uint8_t>;
using Point = C_VCDPolygonShape::Point;

// The list must not be empty, since points[0] is read unconditionally to begin the outline.
// close() ends it, so callers do not repeat the first point.
inline VCDObjectProperties polygon(const std::vector<Point>& points) {
    VCDObjectProperties p;
    initVCDObjectProperties(p);
    EXPECT_TRUE(p.begin(points[0].x, points[0].y));
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_TRUE(p.addPoint(points[i].x, points[i].y));
    }
    EXPECT_TRUE(p.close());
    return p;
}

inline VCDObjectProperties box(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A sub-tag as the stream carries it: id, length byte, payload (< 64 bytes).
struct SubTag {
    std::uint8_t id;
    Bytes payload;
};

inline Bytes withSubTags(Bytes record, const std::vector<SubTag>& subTags) {
    for (const SubTag& s : subTags) {
        record.push_back(s.id);
        record.push_back(static_cast<std::uint8_t>(s.payload.size()));
        record.insert(record.end(), s.payload.begin(), s.payload.end());
    }
    return record;
}

inline Bytes shapePayload(const VCDObjectProperties& shape) {
    Bytes buffer(512, 0);
    BitWriter w(buffer.data(), 512);
    EXPECT_TRUE(encodeVCDShapePolygon(w, shape));
    buffer.resize(w.byteLength());
    return buffer;
}

// An object record (tag 4): header, optional polygon shape, then the
// further sub-tags.
inline Bytes objectPacket(std::uint32_t id, std::uint8_t flags, const VCDObjectProperties* shape,
                          const std::vector<SubTag>& subTags = {}, std::uint32_t extra = 0) {
    Bytes buffer(4000, 0);
    C_VCDObjectEncoder enc(BitWriter(buffer.data(), 4000));
    EXPECT_TRUE(enc.beginObject(id, flags, extra));
    if (shape != nullptr) {
        EXPECT_TRUE(enc.putCurrentShape(*shape));
    }
    // The encoder was handed a temporary BitWriter, so the written length has to be asked of the
    // encoder. The unused rest of the 4000 zero bytes is cut off before the sub-tags go on.
    buffer.resize(enc.getWriter().byteLength());
    return withSubTags(buffer, subTags);
}

// An object-extension record (tag 15).
inline Bytes extensionPacket(std::uint32_t id, const std::vector<SubTag>& subTags) {
    // The id is written big-endian: 5 becomes 0, 0, 0, 5, followed by the fixed bytes 1 and 0.
    Bytes header{static_cast<std::uint8_t>(id >> 24), static_cast<std::uint8_t>(id >> 16),
                 static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), 1, 0};
    return withSubTags(header, subTags);
}

inline SubTag classTag(std::uint8_t objectClass, std::uint8_t value = 90) {
    // The value byte comes before the class: classTag(3, 77) gives the payload {77, 3}.
    return {VCD_ObjectClassTag, {value, objectClass}};
}

}  // namespace overlaytest
