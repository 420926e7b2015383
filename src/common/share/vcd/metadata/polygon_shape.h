#pragma once
// Accumulates a polygon of up to 100 points into its area, centroid and
// bounding box. The object encoder builds the shapes it writes with it; the
// overlay places labels and border arrows with it.

#include <cstdint>

class C_VCDPolygonShape {
public:
    static constexpr std::uint32_t maxPoints = 100;

    struct Point {
        std::int32_t x;
        std::int32_t y;
    };
    struct Box {
        std::int32_t x0;  // x1 and y1 are inclusive
        std::int32_t y0;
        std::int32_t x1;
        std::int32_t y1;
    };
    struct FloatPoint {
        float x;
        float y;
    };

    // Starts a shape at its first point.
    [[nodiscard]] bool begin(std::int32_t x, std::int32_t y);
    // False, and nothing changes, when 100 points are already stored.
    [[nodiscard]] bool addPoint(std::int32_t x, std::int32_t y);
    [[nodiscard]] bool addRelativePoint(std::int32_t dx, std::int32_t dy);
    // Adds the first point again and finishes. With the store already full it
    // still finishes but returns false.
    [[nodiscard]] bool close();
    // Finishes a point list that already ends where it began.
    [[nodiscard]] bool finish();
    bool isValid() const;

    // True unless the box left..right x top..bottom lies apart from the
    // shape's box.
    bool boxOverlaps(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom) const;
    // True when the centroid sums of a 32-bit accumulator could not wrap for
    // a shape of this box.
    bool sumsFit() const;
    // An 8-point arrow inside the label box left..right x top..bottom, at the
    // edge where the line from the box centre to the centroid leaves it and
    // pointing at the shape. False when the boxes overlap or the line does
    // not leave the label box.
    [[nodiscard]] bool connectorToBox(float left, float right, float top, float bottom, FloatPoint (&arrow)[8]) const;

    // Results, valid after finishing: area (positive), centroid, foot point
    // ((x0 + x1) / 2, y1).
    std::int32_t area = 0;
    Point center{0, 0};
    Box box{0, 0, 0, 0};
    Point start{0, 0};
    Point last{0, 0};
    Point base{0, 0};
    // The points after the first one, the closing copy included.
    Point points[maxPoints] = {};
    std::uint32_t pointCount = 0;
    std::uint8_t valid = 0;

    // Shoelace sums, doubled area and the two centroid numerators. 64 bits:
    // coordinates in 1/32768 units overflow 32-bit sums.
    std::int64_t areaSum = 0;
    std::int64_t sumX = 0;
    std::int64_t sumY = 0;
};
