// The trajectory readers on arbitrary payloads. Input: one byte choosing the
// tag (0: tag 6, 1: tag 6 with the legacy flag, 2: tag 66, 3: tag 65), then
// the payload, read where it lies: the input block ends with it, so any read
// past it is caught. Whatever reads back is written again and must read back
// the same; then the post-read steps run over it.
//
// Runs share their point allocators and the write buffer, as a decoder that
// reads one tag after another does; the buffer beyond the room a run gives
// the writer is poisoned, so a write past that room is caught as well. The
// comparison of the two reads runs without coverage tracing: it agrees
// whenever the round trip holds, and its per-field tests would only slow
// every run.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <sanitizer/asan_interface.h>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/list_allocator.h"
#include "common/share/vcd/metadata/trajectory_coding.h"
#include "common/share/vcd/metadata/trajectory_writer.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

template <typename Record>
[[gnu::flatten]] __attribute__((no_sanitize("coverage"))) bool samePoints(const Record& a, const Record& b) {
    const auto* p = a.points.head;
    const auto* q = b.points.head;
    for (; p != nullptr && q != nullptr; p = p->next, q = q->next)
        if (!(p->value == q->value)) return false;
    return p == nullptr && q == nullptr && a.points.count == b.points.count;
}

template <typename Record>
__attribute__((no_sanitize("coverage"))) bool sameHeader(const Record& a, const Record& b) {
    return a.objectId == b.objectId && a.startTime == b.startTime && a.timeScale == b.timeScale &&
           a.coordScale == b.coordScale && a.tolerance == b.tolerance && a.flag6 == b.flag6 && a.flag7 == b.flag7;
}

// The writer's buffer, grown when a run needs more; only the room of the
// current run is addressable.
class WriteBuffer {
public:
    std::uint8_t* room(std::uint32_t capacity) {
        if (capacity > size_) {
            ASAN_UNPOISON_MEMORY_REGION(bytes_.get(), size_);
            bytes_.reset(new std::uint8_t[capacity]);
            size_ = capacity;
        }
        ASAN_UNPOISON_MEMORY_REGION(bytes_.get(), capacity);
        ASAN_POISON_MEMORY_REGION(bytes_.get() + capacity, size_ - capacity);
        return bytes_.get();
    }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::uint32_t size_ = 0;
};

template <typename Record, typename Read, typename Write>
void roundTrip(const std::uint8_t* data, std::uint32_t size, Record& first, Record& second, Read read, Write write) {
    static WriteBuffer* buffer = new WriteBuffer;
    BitReader reader(data, size);
    check(read(reader, first));
    if (first.points.count == 0) return;
    const std::uint32_t capacity = 64 + 8 * size + 64 * first.points.count;
    std::uint8_t* out = buffer->room(capacity);
    BitWriter writer(out, capacity);
    check(write(writer, first));
    BitReader again(out, writer.byteLength());
    check(read(again, second));
    check(sameHeader(first, second) && samePoints(first, second));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    if (length < 1 || length > 4096) return 0;
    const std::uint8_t selector = input[0] & 3;
    const auto size = static_cast<std::uint32_t>(length - 1);
    const std::uint8_t* payload = input + 1;
    static auto* faceAllocator = new C_VCDDynamicListAllocator<C_VCDFaceTrajectoryControlPoint>;
    static auto* allocator = new C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint>;

    if (selector == 3) {
        C_VCDFaceTrajectory first(faceAllocator), second(faceAllocator);
        roundTrip(payload, size, first, second, readFaceTrajectory, writeFaceTrajectory);
        first.rescaleFaceTime();
        (void)first.interpolateFace();
        first.reset();
        second.reset();
        return 0;
    }
    const bool legacy = selector == 1;
    C_VCDTrajectory first(allocator), second(allocator);
    if (selector == 2) {
        roundTrip(payload, size, first, second, readTrajectory2, writeTrajectory2);
        first.rescaleTime();
        (void)first.interpolate();
    } else {
        auto read = [legacy](BitReader& r, C_VCDTrajectory& t) { return readTrajectory(r, t, legacy); };
        roundTrip(payload, size, first, second, read, writeTrajectory);
        first.rescaleTime();
        (void)first.interpolateDeltas();
    }
    first.setPrecision(4);
    first.reset();
    second.reset();
    return 0;
}
