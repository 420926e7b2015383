#pragma once
// Field, line and route geometries rendered as task-script text.
// Coordinates are in 1/32768 of the frame and are scaled to the script's
// range (xMin..xMax, yMin..yMax); times are in 1/256 second.

#include <cstddef>
#include <cstdint>

struct KIVGeoField {
    static constexpr std::uint32_t maxPoints = 32;
    std::uint16_t id;
    std::uint32_t debounce;
    std::uint8_t flags;  // bit 0 covering, bit 1 bounding box, bit 2 foot point
    std::uint8_t areaMode;
    std::uint8_t count;
    std::int32_t x[maxPoints], y[maxPoints];
};

struct KIVGeoLine {
    static constexpr std::uint32_t maxPoints = 32;
    std::uint16_t id;
    std::uint32_t debounce;
    std::int32_t x[maxPoints], y[maxPoints];
    std::uint8_t flags;  // bit 2 foot point
    std::uint8_t direction;
    std::uint8_t count;
};

struct KIVGeoRoute {
    static constexpr std::uint32_t maxPoints = 16;
    std::uint16_t id;
    std::uint32_t debounce;
    std::int32_t x[maxPoints], y[maxPoints];
    std::uint16_t distance[maxPoints];
    std::uint8_t flags;  // bit 2 foot point
    std::uint8_t direction;
    std::uint8_t minPercentage;
    std::uint8_t maxGap;
    std::uint8_t count;
};

// The statement's length, or -1 when it does not fit the buffer or the
// record holds more points than its arrays (what was placed stays).
int renderField(const KIVGeoField& record, char* buffer, std::size_t capacity, float xMin, float yMin, float xMax,
                float yMax);
int renderLine(const KIVGeoLine& record, char* buffer, std::size_t capacity, float xMin, float yMin, float xMax,
               float yMax);
int renderRoute(const KIVGeoRoute& record, char* buffer, std::size_t capacity, float xMin, float yMin, float xMax,
                float yMax);
