// Decodes arbitrary object records with every sub-tag reader. Input: one
// byte choosing the record kind (object, extension, face), then the record.
// The record lives in an exactly sized read-only-by-contract heap block that
// is compared afterwards: decoding must never write to it. Shapes that read
// back valid are written again and read back once more; where the
// processor has the vector paths, the current shape is read through the
// portable path too and must come out the same.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/share/vcd/metadata/object_decoder.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/foundation/vector_paths/vector_paths_testing.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkShape(const VCDObjectProperties& shape) {
    check(shape.pointCount <= C_VCDPolygonShape::maxPoints);
    check(shape.codeCount < VCD_SHAPE_MAX_CODES);
    if (!shape.isValid()) return;
    std::uint8_t buffer[1024];
    BitWriter w(buffer, sizeof buffer);
    if (!encodeVCDShapePolygon(w, shape)) return;
    BitReader r(buffer, w.byteLength());
    VCDObjectProperties again;
    initVCDObjectProperties(again);
    check(decodePolygonShape(r, again, false));
    check(again.box.x0 == shape.box.x0 && again.box.y1 == shape.box.y1 && again.area == shape.area &&
          again.center.x == shape.center.x && again.start.y == shape.start.y && again.base.x == shape.base.x);
}

// Reads every byte of the sub-tag's payload, so that the address checks see
// it; without coverage tracing, which a loop over 4096 bytes would drown in.
__attribute__((no_sanitize("coverage"))) std::uint8_t touch(const BitReader& sub) {
    std::uint8_t sum = 0;
    for (std::uint32_t i = 0; i < sub.size(); ++i) sum = static_cast<std::uint8_t>(sum + sub.data()[i]);
    return sum;
}

// The records the sub-tag readers fill, made once: every shape read starts
// from a copy of the empty shape.
struct Records {
    Records() { initVCDObjectProperties(empty); }
    VCDObjectProperties empty;
    VCDObjectProperties shape;
    VCDObjectProperties again;
};

void readEverything(C_VCDObjectDecoder& d) {
    static Records* records = new Records;
    VCDObjectProperties* shape = &records->shape;
    std::int16_t dx, dy;
    std::uint16_t a16, b16;
    std::uint32_t a32, b32;
    std::uint8_t a8, b8;
    bool f1, f2;
    std::uint8_t colour[128], grey[16], hsv[192];
    VCDGlobalPosition position;
    VCDObjectSubTag20 tag20;
    VCDViewedArea area;
    VCDObjectPath path;
    int guard = 0;
    while (d.hasSubTag() && ++guard < 100000) {
        (void)d.decodeObjectMotion(dx, dy, a32);
        (void)d.decodeObjectMotionShort(dx, dy);
        (void)d.decodeObjectStatistics(a16, b16);
        (void)d.decodeObjectSplitInfo(a32);
        (void)d.decodeObjectSplitInfo(nullptr);
        for (int form = 0; form < 4; ++form) {
            *shape = records->empty;
            const bool ok = form == 0   ? d.decodeObjectCurrentShape(*shape)
                            : form == 1 ? d.decodeObjectCurrentShapeHeader(*shape)
                            : form == 2 ? d.decodeObjectFirstShape(*shape, a32)
                                        : d.decodeObjectFirstShapeHeader(*shape, a32);
            if (ok && (form == 0 || form == 2)) checkShape(*shape);
            check(shape->pointCount <= C_VCDPolygonShape::maxPoints);
            if (form == 0 && vcdVectorPaths::available()) {
                // The portable path reads the same shape.
                VCDObjectProperties* again = &records->again;
                *again = records->empty;
                vcdVectorPaths::enable(false);
                const bool portable = d.decodeObjectCurrentShape(*again);
                vcdVectorPaths::enable(true);
                check(portable == ok && again->pointCount == shape->pointCount &&
                      std::memcmp(again->points, shape->points, sizeof shape->points) == 0);
            }
        }
        (void)d.decodeObjectColorHistogram(colour, grey);
        (void)d.decodeObjectHSVHistogram(hsv);
        (void)d.decodeObjectClass(a8, b8);
        (void)d.decodeObjectDetectorInfo(a32, a8, b32);
        (void)d.decodeObjectGlobalPosition(position);
        (void)d.decodeObjectSubTag20(tag20);
        (void)d.decodeObjectGreyHistogram(grey);
        (void)d.decodeObjectVelocity(a16);
        (void)d.decodeObjectViewedArea(area);
        (void)d.decodeObjectVideoSource(a8, f1, f2);
        (void)d.decodeObjectVideoSourceId(a8);
        if (d.decodeObjectPath(path)) check(path.count >= 1 && path.count <= VCDObjectPath::maxPoints);
        BitReader sub;
        if (d.getSubTagReader(sub)) a8 = touch(sub);
        d.nextSubTag();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 65536) return 0;
    const std::uint32_t length = static_cast<std::uint32_t>(size - 1);
    std::unique_ptr<std::uint8_t[]> record(new std::uint8_t[length == 0 ? 1 : length]);
    std::memcpy(record.get(), data + 1, length);

    std::unique_ptr<C_VCDObjectDecoder> decoder;
    switch (data[0] % 3) {
        case 0: decoder = std::make_unique<C_VCDObjectDecoder>(); break;
        case 1: decoder = std::make_unique<C_VCDObjectExtensionDecoder>(); break;
        default: decoder = std::make_unique<C_VCDFaceObjectDecoder>(); break;
    }
    for (int pass = 0; pass < 2; ++pass) {
        (void)decoder->decode(record.get(), length);
        readEverything(*decoder);
    }
    check(std::memcmp(record.get(), data + 1, length) == 0);
    return 0;
}
