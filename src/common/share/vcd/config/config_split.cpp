#include "common/share/vcd/config/config_split.h"

#include <cstring>
#include <new>

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_reader.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/used_tag_length.h"

namespace {

constexpr const char* kSource = "src/common/share/vcd/KIVConfigManager";

constexpr std::uint32_t kFamilyRuleEngine = 0x0800;
constexpr std::uint32_t kFamilyOptions = 0x0400;
constexpr std::uint32_t kFamilyVariable = 0x0200;
// Tag 16's header and part index in front of a part.
constexpr std::uint32_t kPartPrefix = 5;
constexpr std::uint32_t kLongPartPrefix = 7;
constexpr std::uint32_t kEndTag = 4;

bool routesToPart1(std::uint32_t version) {
    const std::uint32_t top = version >> 24;
    return (top == 0x00 || top == 0xB0) && ((version >> 16) & 0xFF) != 0;
}

}  // namespace

void destroyKIVConfiguration(C_KIVConfiguration* configuration) { destroyTracked(kSource, __LINE__, configuration); }

bool kivConfigPart2Present(const std::uint8_t* part2) {
    if (bigEndian::load32(part2) == 0) return false;
    return part2[4] != 0 || part2[5] != 0 || part2[6] != 0 || part2[7] != 0;
}

void C_KIVContainer::clear() { std::memset(buffer, 0, sizeof buffer); }

std::uint32_t C_KIVContainer::getVersion() const { return bigEndian::load32(buffer); }

C_KIVContainer* C_KIVContainer::clone() const { return createTracked<C_KIVContainer>(kSource, __LINE__, *this); }

bool C_KIVContainer::isAbsent(const C_KIVContainer* part) {
    if (part == nullptr) return true;
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (part->buffer[i] != 0) return false;
    }
    return true;
}

C_KIVVContainer* C_KIVVContainer::create(const void* bytes, std::uint64_t n) {
    if (n > UINT32_MAX || (bytes == nullptr && n != 0)) return nullptr;
    C_KIVVContainer* part = createTracked<C_KIVVContainer>(kSource, __LINE__);
    if (part == nullptr) return nullptr;
    if (n != 0) {
        part->buffer = static_cast<std::uint8_t*>(trackedAlloc(kSource, __LINE__, static_cast<std::size_t>(n), 0));
        if (part->buffer == nullptr) {
            destroyTracked(kSource, __LINE__, part);
            return nullptr;
        }
        std::memcpy(part->buffer, bytes, static_cast<std::size_t>(n));
    }
    part->size = n;
    return part;
}

C_KIVVContainer::~C_KIVVContainer() {
    if (buffer != nullptr) trackedFree(kSource, __LINE__, buffer);
}

void C_KIVVContainer::clear() {
    if (buffer != nullptr) std::memset(buffer, 0, static_cast<std::size_t>(size));
}

std::uint32_t C_KIVVContainer::getVersion() const {
    return buffer != nullptr && size >= 4 ? bigEndian::load32(buffer) : 0;
}

C_KIVVContainer* C_KIVVContainer::clone() const { return create(buffer, buffer != nullptr ? size : 0); }

void C_KIVSplitConfig::clear() {
    setVariablePart(nullptr);
    part1.clear();
    part2.clear();
    part3.clear();
}

std::uint32_t C_KIVSplitConfig::getVersion() const {
    const std::uint32_t version = part1.getVersion();
    return version != 0 ? version : part2.getVersion();
}

C_KIVSplitConfig* C_KIVSplitConfig::clone() const {
    C_KIVVContainer* variable = nullptr;
    if (variablePart != nullptr) {
        variable = variablePart->clone();
        if (variable == nullptr) return nullptr;
    }
    C_KIVSplitConfig* copy = createTracked<C_KIVSplitConfig>(kSource, __LINE__);
    if (copy == nullptr) {
        destroyKIVConfiguration(variable);
        return nullptr;
    }
    copy->part1 = part1;
    copy->part2 = part2;
    copy->part3 = part3;
    copy->variablePart = variable;
    copy->loaded_ = loaded_;
    copy->embedded_ = embedded_;
    return copy;
}

void C_KIVSplitConfig::setVariablePart(C_KIVVContainer* part) {
    if (variablePart != part) destroyKIVConfiguration(variablePart);
    variablePart = part;
}

bool C_KIVSplitConfig::load(const std::uint8_t* blob, std::uint32_t size) {
    clear();
    embedded_ = false;
    if (blob == nullptr) return false;
    C_KIVConfigDecoder outer;
    outer.open(BitReader(blob, size));
    if (outer.getWalkEnd() == KIVConfigWalkEnd::NoVersion) return false;
    for (; outer.hasTag(); outer.nextTag()) {
        if (outer.getTagId() != KIVConfigTagId::EmbeddedConfiguration) continue;
        embedded_ = true;
        BitReader inner;
        std::uint8_t partIndex;
        if (!outer.decodeEmbeddedConfiguration(inner, partIndex)) return false;
        const std::uint32_t n = inner.bytesLeft();
        // Fewer than 4 bytes hold no version word to route by.
        if (n < 4) continue;
        const std::uint8_t* bytes = inner.current();
        const std::uint32_t version = bigEndian::load32(bytes);
        const std::uint32_t family = version >> 16;
        C_KIVContainer* target = nullptr;
        if (family == kFamilyVariable) {
            C_KIVVContainer* part = C_KIVVContainer::create(bytes, n);
            if (part == nullptr) return false;
            setVariablePart(part);
            continue;
        }
        if (family == kFamilyRuleEngine) {
            target = &part2;
        } else if (family == kFamilyOptions) {
            target = &part3;
        } else if (routesToPart1(version)) {
            target = &part1;
        }
        if (target == nullptr || n > KIVConfigPartSize) continue;
        target->clear();
        std::memcpy(target->buffer, bytes, n);
    }
    if (embedded_) return true;
    if (size > KIVConfigPartSize) return false;
    C_KIVContainer& target = (bigEndian::load32(blob) >> 16) == kFamilyRuleEngine ? part2 : part1;
    std::memcpy(target.buffer, blob, size);
    return true;
}

namespace {

// A fixed part as it is joined: its used bytes and end tag.
struct StoredPart {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t copied = 0;  // bytes taken from the part
    std::uint32_t length = 0;  // bytes joined (zeros behind the copied ones)
};

StoredPart storedPart(const C_KIVContainer& part) {
    const std::int32_t used = usedTagLength(part.buffer, KIVConfigPartSize);
    StoredPart stored;
    stored.bytes = part.buffer;
    if (used < 0) {
        // The version word alone, closed by an end tag.
        stored.copied = 4;
        stored.length = 4 + kEndTag;
    } else {
        // The used bytes and the end tag behind them; a walk that ended
        // where too few bytes were left for a header keeps those few bytes
        // up to the end of the buffer.
        const std::uint32_t whole = static_cast<std::uint32_t>(used) + kEndTag;
        stored.length = whole < KIVConfigPartSize ? whole : KIVConfigPartSize;
        stored.copied = stored.length;
    }
    return stored;
}

// A part that holds a tag 16 of its own: alone it would split as parts.
bool holdsEmbeddedPart(const C_KIVContainer& part) {
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part.buffer, KIVConfigPartSize));
    for (; decoder.hasTag(); decoder.nextTag()) {
        if (decoder.getTagId() == KIVConfigTagId::EmbeddedConfiguration) return true;
    }
    return false;
}

}  // namespace

std::uint64_t C_KIVCompoundConfig::variablePartLength(const C_KIVVContainer& part) {
    if (part.buffer == nullptr) return 0;
    const std::uint64_t size = part.size;
    std::uint64_t position = 4;
    while (position < size) {
        const std::uint64_t left = size - position;
        std::uint64_t length = 0;
        const std::uint32_t header = kivConfigTagHeaderAt(part.buffer + position, left, length);
        // A header cut short runs to the end of the buffer.
        if (left < header) return size;
        position += header + length;
        if (length == 0) break;
    }
    return position < size ? position : size;
}

C_KIVCompoundConfig::C_KIVCompoundConfig(const C_KIVContainer* part1, const C_KIVContainer* part2,
                                         const C_KIVContainer* part3, const C_KIVVContainer* variablePart) {
    const C_KIVContainer* fixed[3] = {part1, part2, part3};
    StoredPart stored[3];
    bool present[3];
    std::uint32_t presentCount = 0;
    for (int i = 0; i < 3; ++i) {
        present[i] = !C_KIVContainer::isAbsent(fixed[i]);
        if (present[i]) {
            stored[i] = storedPart(*fixed[i]);
            ++presentCount;
        }
    }
    const std::uint64_t v = variablePart != nullptr ? variablePartLength(*variablePart) : 0;
    const bool haveVariable = v != 0;

    auto allocate = [&](std::uint64_t bytes) {
        if (bytes > UINT32_MAX) return false;
        data = static_cast<std::uint8_t*>(trackedAlloc(kSource, __LINE__, static_cast<std::size_t>(bytes), 0));
        if (data == nullptr) return false;
        std::memset(data, 0, static_cast<std::size_t>(bytes));
        capacity = static_cast<std::uint32_t>(bytes);
        return true;
    };

    if (presentCount == 0 && !haveVariable) {
        if (allocate(8)) length = 0;
        return;
    }
    if (presentCount == 1 && present[0] && !haveVariable && !holdsEmbeddedPart(*part1)) {
        if (!allocate(KIVConfigPartSize)) return;
        std::memcpy(data, stored[0].bytes, stored[0].copied);
        length = stored[0].length;
        return;
    }
    if (presentCount == 0) {
        if (!allocate(v)) return;
        std::memcpy(data, variablePart->buffer, static_cast<std::size_t>(v));
        length = capacity;
        return;
    }

    // The variable part's length field takes 2 bytes while it stays below
    // 0x8000 (the part index included), else 4.
    const bool longVariable = v + 1 >= KIVConfigLongLengthFrom;
    std::uint64_t total = 4 + kEndTag;
    for (int i = 0; i < 3; ++i) {
        if (present[i]) total += kPartPrefix + stored[i].length;
    }
    if (haveVariable) total += (longVariable ? kLongPartPrefix : kPartPrefix) + v;
    if (!allocate(total)) return;

    std::uint8_t* out = data;
    std::uint32_t outerVersion = 0;
    for (int i = 2; i >= 0; --i) {
        if (present[i]) outerVersion = fixed[i]->getVersion();
    }
    bigEndian::store32(out, outerVersion);
    out += 4;
    for (int i = 0; i < 3; ++i) {
        if (!present[i]) continue;
        bigEndian::store16(out, KIVConfigTagId::EmbeddedConfiguration);
        bigEndian::store16(out + 2, static_cast<std::uint16_t>(stored[i].length + 1));
        out[4] = 0;
        std::memcpy(out + kPartPrefix, stored[i].bytes, stored[i].copied);
        out += kPartPrefix + stored[i].length;
    }
    if (haveVariable) {
        bigEndian::store16(out, KIVConfigTagId::EmbeddedConfiguration);
        std::uint32_t prefix = kPartPrefix;
        if (longVariable) {
            bigEndian::store32(out + 2, static_cast<std::uint32_t>(v + 1) | 0x80000000u);
            prefix = kLongPartPrefix;
        } else {
            bigEndian::store16(out + 2, static_cast<std::uint16_t>(v + 1));
        }
        out[prefix - 1] = 0;
        std::memcpy(out + prefix, variablePart->buffer, static_cast<std::size_t>(v));
        out += prefix + v;
    }
    out += kEndTag;
    length = static_cast<std::uint32_t>(out - data);
}

C_KIVCompoundConfig* C_KIVCompoundConfig::create(const C_KIVContainer* part1, const C_KIVContainer* part2,
                                                 const C_KIVContainer* part3, const C_KIVVContainer* variablePart) {
    C_KIVCompoundConfig* compound =
        createTracked<C_KIVCompoundConfig>(kSource, __LINE__, part1, part2, part3, variablePart);
    if (compound != nullptr && compound->data == nullptr) {
        destroyKIVConfiguration(compound);
        return nullptr;
    }
    return compound;
}

C_KIVCompoundConfig* C_KIVCompoundConfig::create(const C_KIVSplitConfig& split) {
    return create(&split.part1, &split.part2, &split.part3, split.variablePart);
}

C_KIVCompoundConfig::~C_KIVCompoundConfig() {
    if (data != nullptr) trackedFree(kSource, __LINE__, data);
}

void C_KIVCompoundConfig::clear() {
    length = 0;
    if (data != nullptr) std::memset(data, 0, capacity);
}

C_KIVCompoundConfig* C_KIVCompoundConfig::clone() const {
    void* block = trackedAlloc(kSource, __LINE__, sizeof(C_KIVCompoundConfig), alignof(C_KIVCompoundConfig));
    if (block == nullptr) return nullptr;
    C_KIVCompoundConfig* copy = ::new (block) C_KIVCompoundConfig();
    if (data != nullptr) {
        copy->data = static_cast<std::uint8_t*>(trackedAlloc(kSource, __LINE__, capacity == 0 ? 1 : capacity, 0));
        if (copy->data == nullptr) {
            destroyKIVConfiguration(copy);
            return nullptr;
        }
        std::memcpy(copy->data, data, capacity);
    }
    copy->length = length;
    copy->capacity = capacity;
    return copy;
}

C_KIVConfigChameleon::~C_KIVConfigChameleon() {
    destroyKIVConfiguration(compound_);
    if (ownsSplit_) destroyKIVConfiguration(split_);
}

void C_KIVConfigChameleon::clear() {
    if (current_ != nullptr) current_->clear();
}

std::uint32_t C_KIVConfigChameleon::getVersion() const { return current_ != nullptr ? current_->getVersion() : 0; }

C_KIVConfigChameleon* C_KIVConfigChameleon::clone() const {
    C_KIVConfigChameleon* copy = createTracked<C_KIVConfigChameleon>(kSource, __LINE__);
    if (copy == nullptr) return nullptr;
    if (split_ != nullptr) {
        copy->split_ = split_->clone();
        if (copy->split_ == nullptr) {
            destroyKIVConfiguration(copy);
            return nullptr;
        }
        copy->ownsSplit_ = true;
        copy->current_ = copy->split_;
    }
    if (compound_ != nullptr) {
        copy->compound_ = compound_->clone();
        if (copy->compound_ == nullptr) {
            destroyKIVConfiguration(copy);
            return nullptr;
        }
        copy->current_ = copy->compound_;
    }
    return copy;
}

void C_KIVConfigChameleon::adoptCompound(C_KIVCompoundConfig* compound) {
    if (compound_ != compound) destroyKIVConfiguration(compound_);
    compound_ = compound;
    current_ = compound != nullptr ? static_cast<C_KIVConfiguration*>(compound) : split_;
}
