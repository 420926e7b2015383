#include "common/share/vcd/geometry/geometric_primitive.h"

#include <algorithm>
#include <cstdint>
#include <limits>

void C_VCDGeometricPrimitive::rescale(std::uint16_t, std::uint16_t, const ptzPosition&, PTZ_TransformIfc*, bool) {}
void C_VCDGeometricPrimitive::updateObject(C_VCDObjectState&, std::uint8_t*, C_EventSink*) {}
void C_VCDGeometricPrimitive::updateFace(C_VCDObjectState&, std::uint8_t*, C_EventSink*) {}
void C_VCDGeometricPrimitive::resetObjectState(std::uint8_t*) {}
void C_VCDGeometricPrimitive::faceRemoved(std::uint8_t*) {}

namespace {

std::int32_t saturate32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t saturateU32(std::uint64_t v) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::int32_t rescaleCoordinate(std::int32_t v, std::int32_t size) {
    // C++ division truncates toward zero, as the rule asks.
    return saturate32((std::int64_t{v} * size + 16384) / 32768);
}

void rescaleFaceArea(std::uint32_t width, std::uint32_t height, std::uint32_t minimum, std::uint32_t maximum,
                     std::uint32_t& minimumPixels, std::uint32_t& maximumPixels) {
    // w h fits 64 bits; times a 32-bit share it may not, so divide the frame
    // area first and carry the remainder.
    const std::uint64_t area = std::uint64_t{width} * height;
    auto scaled = [&](std::uint32_t share, bool up) {
        const unsigned __int128 p = static_cast<unsigned __int128>(area) * share;
        unsigned __int128 q = p / 25600;
        if (up && p % 25600 != 0) ++q;
        return saturateU32(q > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                                          : static_cast<std::uint64_t>(q));
    };
    minimumPixels = scaled(minimum, false);
    maximumPixels = scaled(maximum, true);
}

bool C_VCDPolygonGeometry::configure(const std::int32_t* xs, const std::int32_t* ys, std::uint32_t count,
                                     const ptzPosition& drawnAt) {
    if (count > maxConfigured) return false;
    std::copy(xs, xs + count, configuredX);
    std::copy(ys, ys + count, configuredY);
    configuredCount = count;
    configuredPosition = drawnAt;
    currentCount = 0;
    frameWidth = 32768;
    frameHeight = 32768;
    currentPosition = drawnAt;
    converted = false;
    return true;
}

void C_VCDPolygonGeometry::convert(std::uint16_t width, std::uint16_t height, const ptzPosition& camera,
                                   PTZ_TransformIfc* transform, bool closed) {
    for (std::uint32_t i = 0; i < configuredCount; ++i) {
        currentX[i] = rescaleCoordinate(configuredX[i], width);
        currentY[i] = rescaleCoordinate(configuredY[i], height);
    }
    currentCount = configuredCount;
    frameWidth = width;
    frameHeight = height;
    // Mapped whenever the camera is elsewhere than where the geometry was
    // drawn: judged against the drawn position, not the one of the last
    // frame, so a change of frame size at a moved camera is mapped too.
    if (transform != nullptr && camera.zoom != 0 && configuredPosition.zoom != 0 &&
        !camera.samePlace(configuredPosition)) {
        std::uint8_t count = 0;
        // A transform that cannot be had leaves no current point.
        (void)transform->prepare(width, height, configuredPosition, camera);
        (void)transform->apply(configuredX, configuredY, configuredCount, currentX, currentY, count, closed);
        currentCount = std::min<std::uint32_t>(count, maxCurrent);
    }
    currentPosition = camera;
    converted = true;
}
