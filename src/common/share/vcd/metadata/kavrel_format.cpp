#include "common/share/vcd/metadata/kavrel_format.h"

#include "common/foundation/trace_log.h"

namespace {
std::int32_t fromUnit(std::int32_t v, std::int32_t size) {
    // Wide product: out-of-range inputs must not overflow.
    const std::int64_t scaled = (static_cast<std::int64_t>(v) * size + 16384) >> 15;
    if (scaled > INT32_MAX) return INT32_MAX;
    if (scaled < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(scaled);
}

std::int32_t toUnit(std::int32_t x, std::int32_t size) {
    if (size <= 0) return 0;
    const std::int64_t clamped = x < 0 ? 0 : (x > size ? size : x);
    return static_cast<std::int32_t>((clamped * 32768 + (size >> 1)) / size);
}
}  // namespace

KavrelFormat::KavrelFormat()
    : blockColumns(0),
      blockRows(0),
      blockWidth(0),
      blockHeight(0),
      gridOffsetX(0),
      gridOffsetY(0),
      unitCode(0),
      width(0),
      height(0),
      resolutionIndependent(false) {
    setFormatId(kDefaultFormatId);
}

KavrelFormat::KavrelFormat(std::uint32_t formatId) : KavrelFormat() {
    if (formatId != kDefaultFormatId) setFormatId(formatId);
}

void KavrelFormat::setFormatId(std::uint32_t formatId) {
    unitCode = 4;
    resolutionIndependent = false;
    const std::uint32_t family = formatId & 0xFFFF0000u;
    const std::uint32_t subVersion = formatId & 0xFFu;

    if (family == 0x80000000u) {
        resolutionIndependent = true;
        return;
    }
    if (family == 0x08000000u) {
        blockColumns = 33;
        blockRows = 21;
        blockWidth = blockHeight = gridOffsetX = gridOffsetY = 8;
        width = height = 32768;
        return;
    }

    const bool grid8 = ((family == 0x70000u || family == 0x80000u) && subVersion > 1) || family == 0xA0000u ||
                       (family == 0xB0C20000u && (subVersion == 7 || subVersion > 8));
    std::uint8_t block = 5;
    if (grid8) {
        gridOffsetX = gridOffsetY = 8;
        block = 8;
    }
    blockWidth = blockHeight = block;

    auto grid = [this](std::uint8_t columns, std::uint8_t rows, std::uint8_t offsetX, std::uint8_t offsetY) {
        blockColumns = columns;
        blockRows = rows;
        gridOffsetX = offsetX;
        gridOffsetY = offsetY;
    };
    auto size = [this](std::int32_t w, std::int32_t h) {
        width = w;
        height = h;
    };

    switch ((formatId >> 8) & 0xFFu) {
    case 0x00:
        size(176, 144);
        grid8 ? grid(20, 16, 8, 8) : grid(33, 26, 5, 6);
        break;
    case 0x01:
        size(176, 120);
        grid8 ? grid(20, 14, 8, 8) : grid(33, 21, 5, 7);
        break;
    case 0x02:
        size(160, 120);
        grid(29, 21, 7, 7);
        break;
    case 0x03:
        size(320, 180);
        grid(38, 21, 7, 7);
        break;
    case 0x04:
        size(320, 240);
        blockColumns = 38;
        blockRows = 28;
        if (grid8) gridOffsetX = gridOffsetY = 8;
        break;
    case 0x05:
        size(160, 90);
        grid(29, 15, 7, 7);
        break;
    case 0x06:
        size(176, 144);
        blockWidth = 4;
        gridOffsetX = 4;
        gridOffsetY = block;
        break;
    case 0x0F:
        // Positions are in 1/32768 of the frame whatever size came before.
        size(32768, 32768);
        resolutionIndependent = true;
        break;
    default:
        size(176, 144);
        blockColumns = 33;
        blockRows = 26;
        blockWidth = blockHeight = gridOffsetX = 5;
        gridOffsetY = 6;
        if (traceLogEnabled()) traceLogPrintf("Format of kavrel id 0x%x not supported\n", formatId);
        break;
    }
}

void KavrelFormat::setFrameSize(std::int32_t frameWidth, std::int32_t frameHeight) {
    if (frameWidth > 0 && frameHeight > 0) {
        width = frameWidth;
        height = frameHeight;
    }
}

std::int32_t KavrelFormat::fromUnitX(std::int32_t v) const { return fromUnit(v, width); }
std::int32_t KavrelFormat::fromUnitY(std::int32_t v) const { return fromUnit(v, height); }
std::int32_t KavrelFormat::toUnitX(std::int32_t x) const { return toUnit(x, width); }
std::int32_t KavrelFormat::toUnitY(std::int32_t y) const { return toUnit(y, height); }
