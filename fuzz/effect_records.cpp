// Effect records as another plug-in hands them over: the input is read
// record by record as the exchange object's reader does, and then as a
// whole stream by the effect manager. Each decoded effect must encode and
// decode back to the same fields, consumed lengths must stay inside the
// input, and the manager's time line must stay sorted, hold only effects it
// owns, and serialise into a stream that reads back.

#include "common/overlay/effect_manager/effect_manager.h"
#include "common/overlay/effects/effect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void sameFields(const Effect& a, const Effect& b) {
    check(a.classCode() == b.classCode() && a.type == b.type && a.ID == b.ID && a.level == b.level);
    check((a.beginTime & 0x7FFFFFFFFFFFFULL) == b.beginTime && (a.endTime & 0x7FFFFFFFFFFFFULL) == b.endTime);
    if (auto* ca = dynamic_cast<const EffectObjColor*>(&a)) {
        auto* cb = dynamic_cast<const EffectObjColor*>(&b);
        check(cb != nullptr && ca->objID == cb->objID && ca->eventID == cb->eventID && ca->color == cb->color);
    }
    if (auto* ka = dynamic_cast<const EffectCounter*>(&a)) {
        auto* kb = dynamic_cast<const EffectCounter*>(&b);
        check(kb != nullptr && ka->counterID == kb->counterID && ka->counterValue == kb->counterValue);
    }
}

void checkLine(const EffectManager& m) {
    const auto& segments = m.segments();
    for (std::size_t i = 1; i < segments.size(); ++i)
        check((segments[i - 1].start & 0x7FFFFFFFFFFFFULL) < (segments[i].start & 0x7FFFFFFFFFFFFULL));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    // An exactly sized copy, so that a read past the end is caught.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size == 0 ? 1 : size]);
    if (size != 0) std::memcpy(copy.get(), data, size);

    std::size_t at = 0;
    while (at < size) {
        int length = static_cast<int>(size - at);
        std::unique_ptr<Effect> e = decodeEffect(copy.get() + at, &length);
        check(length >= 0 && static_cast<std::size_t>(length) <= size - at);
        if (e != nullptr) {
            check(length >= 4);
            std::vector<std::uint8_t> again(4u + e->bodySize());
            check(e->encode(again.data(), static_cast<unsigned>(again.size())) == again.size());
            int back = static_cast<int>(again.size());
            std::unique_ptr<Effect> decoded = decodeEffect(again.data(), &back);
            check(decoded != nullptr && back == static_cast<int>(again.size()));
            if (e->classCode() != Effect::kPlainCode) sameFields(*e, *decoded);
        }
        if (length == 0) break;  // a header cut short: nothing more to read
        if (e == nullptr && length == 4 && size - at >= 4 && copy[at] == 0 && copy[at + 1] == 0 &&
            copy[at + 2] == 0 && copy[at + 3] == 0)
            break;  // the zero header ends a stream
        at += static_cast<std::size_t>(length);
        if (e != nullptr && e->classCode() == Effect::kPlainCode) break;  // a clear ends the reading
    }

    EffectManager manager;
    manager.addRecords(copy.get(), static_cast<unsigned>(size));
    checkLine(manager);
    std::vector<std::uint8_t> stream(manager.serializedSize());
    check(manager.serialize(stream.data(), static_cast<unsigned>(stream.size())));
    EffectManager second;
    check(second.addRecords(stream.data(), static_cast<unsigned>(stream.size())));
    checkLine(second);
    check(second.ownedCount() <= manager.ownedCount());
    return 0;
}
