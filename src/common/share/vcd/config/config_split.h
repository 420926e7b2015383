#pragma once
// The parts of one analytics configuration and their joined form.
//
// A configuration is up to four containers: part 1, the main configuration
// (families 0x0001..0x00FF and 0xB0xx); part 2, the rule-engine part with
// the task script (family 0x0800); part 3, plug-in options (family 0x0400);
// and a variable-size part (family 0x0200). They travel as one container
// whose tags 16 carry one part each; an old configuration is one container.
//
// Objects made by clone and the factories live in tracked memory; give them
// back with destroyKIVConfiguration.

#include <cstdint>

#include "common/share/vcd/config/config_tag_ids.h"

inline constexpr std::uint32_t KIVConfigPartSize = 2028;

class C_KIVConfiguration {
public:
    virtual void clear() = 0;
    virtual std::uint32_t getVersion() const = 0;
    // A copy in tracked memory, or null when memory runs out.
    virtual C_KIVConfiguration* clone() const = 0;
    virtual ~C_KIVConfiguration() = default;

protected:
    C_KIVConfiguration() = default;
    C_KIVConfiguration(const C_KIVConfiguration&) = default;
    C_KIVConfiguration& operator=(const C_KIVConfiguration&) = default;
};

// Releases an object that clone or a factory of this file made.
void destroyKIVConfiguration(C_KIVConfiguration* configuration);

// Part 2 takes part in checks and conversions only when its version word is
// not 0 and at least one tag follows it (the bytes of the first tag header
// are not all 0). A checker writes part 2's version word even when it has
// none, so the version word alone does not make it present.
bool kivConfigPart2Present(const std::uint8_t* part2);

// One fixed part: 2028 bytes holding a container.
class C_KIVContainer : public C_KIVConfiguration {
public:
    C_KIVContainer() = default;
    C_KIVContainer(const C_KIVContainer& other) = default;
    C_KIVContainer& operator=(const C_KIVContainer& other) = default;

    void clear() override;
    // The first 4 bytes, big-endian.
    std::uint32_t getVersion() const override;
    C_KIVContainer* clone() const override;

    std::uint8_t* data() { return buffer; }
    const std::uint8_t* data() const { return buffer; }
    // Null or its first 8 bytes all 0.
    static bool isAbsent(const C_KIVContainer* part);

    std::uint8_t buffer[KIVConfigPartSize] = {};
};

// The variable-size part: the whole family-0x0200 container.
class C_KIVVContainer : public C_KIVConfiguration {
public:
    // A part holding a copy of n bytes, or null when memory runs out.
    static C_KIVVContainer* create(const void* bytes, std::uint64_t n);
    ~C_KIVVContainer() override;
    C_KIVVContainer(const C_KIVVContainer&) = delete;
    C_KIVVContainer& operator=(const C_KIVVContainer&) = delete;

    void clear() override;
    // The first 4 bytes, big-endian; 0 when there are fewer.
    std::uint32_t getVersion() const override;
    // An owned copy of the buffer.
    C_KIVVContainer* clone() const override;

    std::uint64_t size = 0;
    std::uint8_t* buffer = nullptr;

    C_KIVVContainer() = default;
};

// Up to four parts; owns its variable part.
class C_KIVSplitConfig : public C_KIVConfiguration {
public:
    C_KIVSplitConfig() = default;
    // Empty parts, then load(blob, size); loaded() tells the result.
    C_KIVSplitConfig(const std::uint8_t* blob, std::uint32_t size) { loaded_ = load(blob, size); }
    ~C_KIVSplitConfig() override { clear(); }
    C_KIVSplitConfig(const C_KIVSplitConfig&) = delete;
    C_KIVSplitConfig& operator=(const C_KIVSplitConfig&) = delete;

    // Releases the variable part and zeroes the three parts.
    void clear() override;
    // Part 1's version when it is not 0, else part 2's.
    std::uint32_t getVersion() const override;
    // A copy with its own variable part, or null.
    C_KIVSplitConfig* clone() const override;

    // Splits a blob. Each tag 16 holds one part, routed by the family of its
    // version word (0x0800 part 2, 0x0400 part 3, 0x0200 the variable part,
    // top byte 0x00 or 0xB0 with a second byte not 0 part 1); a part of more
    // than 2028 bytes (not the variable part), of fewer than 4 bytes or of
    // another family is skipped, and a later part of a kind replaces an
    // earlier one. A blob without tag 16 is one container: into part 2 when
    // its family is 0x0800, else part 1. False when the blob has no version
    // word, a tag 16 has no part index, a single container exceeds 2028
    // bytes, or a variable part cannot be allocated; the parts filled before
    // stay filled.
    [[nodiscard]] bool load(const std::uint8_t* blob, std::uint32_t size);
    bool loaded() const { return loaded_; }
    // Whether the blob of the latest load held tags 16.
    bool hadEmbeddedParts() const { return embedded_; }

    // The variable part, which this object then owns (an earlier one is
    // released).
    void setVariablePart(C_KIVVContainer* part);

    C_KIVContainer part1;
    C_KIVContainer part2;
    C_KIVContainer part3;
    C_KIVVContainer* variablePart = nullptr;

private:
    bool loaded_ = false;
    bool embedded_ = false;
};

// The parts joined into one blob. Every part present is kept: with part 1
// alone (the first 8 bytes of a part not all 0) the blob is part 1's used
// bytes and end tag, unless part 1 holds a tag 16 of its own, which would
// then split as a part; with the variable part alone its used bytes; otherwise
// an outer container (part 1's version word, or that of the first part
// present) with one tag 16 per part (part index 0) and the end tag. A part
// whose length cannot be measured is joined as its version word and an end
// tag. With nothing to join the blob is empty (8 zero bytes of capacity).
class C_KIVCompoundConfig : public C_KIVConfiguration {
public:
    // Each part may be null. On failure to allocate, data is null and both
    // numbers are 0.
    C_KIVCompoundConfig(const C_KIVContainer* part1, const C_KIVContainer* part2, const C_KIVContainer* part3,
                        const C_KIVVContainer* variablePart);
    // A joined configuration in tracked memory, or null when memory runs out.
    static C_KIVCompoundConfig* create(const C_KIVContainer* part1, const C_KIVContainer* part2,
                                       const C_KIVContainer* part3, const C_KIVVContainer* variablePart);
    static C_KIVCompoundConfig* create(const C_KIVSplitConfig& split);
    ~C_KIVCompoundConfig() override;
    C_KIVCompoundConfig(const C_KIVCompoundConfig&) = delete;
    C_KIVCompoundConfig& operator=(const C_KIVCompoundConfig&) = delete;

    // Length 0, the buffer zeroed.
    void clear() override;
    std::uint32_t getVersion() const override { return 0; }
    C_KIVCompoundConfig* clone() const override;

    // The used length of a variable part: its tags from offset 4 up to and
    // with the first tag of length 0, at most its size; 0 without a buffer.
    static std::uint64_t variablePartLength(const C_KIVVContainer& part);

    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    std::uint32_t capacity = 0;

private:
    C_KIVCompoundConfig() = default;
};

// The view through which converters and checkers edit a configuration: over
// a split configuration (not owned) the converters edit its parts; a view
// may own a joined form, and a clone owns everything it holds.
class C_KIVConfigChameleon : public C_KIVConfiguration {
public:
    C_KIVConfigChameleon() = default;
    explicit C_KIVConfigChameleon(C_KIVSplitConfig* split) : current_(split), split_(split) {}
    ~C_KIVConfigChameleon() override;
    C_KIVConfigChameleon(const C_KIVConfigChameleon&) = delete;
    C_KIVConfigChameleon& operator=(const C_KIVConfigChameleon&) = delete;

    void clear() override;
    std::uint32_t getVersion() const override;
    // A view with its own copies of the split configuration and the joined
    // form; it reads through the joined form when it has both.
    C_KIVConfigChameleon* clone() const override;

    // Takes ownership of a joined form, which becomes current.
    void adoptCompound(C_KIVCompoundConfig* compound);

    C_KIVConfiguration* current() const { return current_; }
    C_KIVSplitConfig* split() const { return split_; }
    C_KIVCompoundConfig* compound() const { return compound_; }

private:
    C_KIVConfiguration* current_ = nullptr;
    C_KIVCompoundConfig* compound_ = nullptr;
    C_KIVSplitConfig* split_ = nullptr;
    bool ownsSplit_ = false;
};
