/*
 * Clears the presence flags and renders them as text. The dump copies and measures in one pass, so
 * a call with capacity 0 writes nothing and still returns the length; a buffer of that length plus
 * 1 then holds it all.
 */
#include "common/share/evtmgr/kiv_types.h"

#include <cstdio>
#include <cstring>

void C_KivTypes::reset() { flags = Flags{}; }

std::size_t C_KivTypes::dump(char* text, std::size_t capacity) const {
    struct Line {
        const char* name;
        std::uint8_t value;
    };
    const Line lines[] = {
        {"presentYra", flags.yra},
        {"presentFlow", flags.flow},
        {"presentMotion", flags.motion},
        {"presentHsvHistogramm", flags.hsvHistogramm},
        {"presentCrowdData", flags.crowdData},
        {"presentFaceData", flags.faceData},
        {"presentHeadData", flags.headData},
        {"presentClassData", flags.classData},
        {"presentSubClassData", flags.subClassData},
        {"presentAreaData", flags.areaData},
        {"presentVelocityData", flags.velocityData},
        {"presentGlobalPosData", flags.globalPosData},
    };
    std::size_t total = 0;
    // Adds the full length to total even when the piece is cut, so later pieces are only counted.
    // With capacity 10, the 12-character heading leaves 9 bytes copied and total at 12.
    auto put = [&](const char* piece) {
        const std::size_t n = std::strlen(piece);
        if (capacity > 0 && total < capacity - 1) {
            const std::size_t room = capacity - 1 - total;
            std::memcpy(text + total, piece, n < room ? n : room);
        }
        total += n;
    };
    put("\tC_KivTypes\n");
    for (const Line& line : lines) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "\t\t%-21s%s\n", line.name, line.value != 0 ? "true" : "false");
        put(buffer);
    }
    // Ends the text after the last byte copied, which is the buffer's last byte when the dump was
    // cut.
    if (capacity > 0) text[total < capacity - 1 ? total : capacity - 1] = '\0';
    return total;
}
