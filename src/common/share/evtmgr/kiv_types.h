#pragma once
// The twelve presence flags that a compiled script raises for the kinds of
// analytics data its rules need. The world state, the forensic search and
// the unpacker receive a copy.

#include <cstddef>
#include <cstdint>

class I_KivTypes {
public:
    virtual void reset() = 0;
    virtual bool presentHsvHistogramm() const = 0;
    virtual bool presentFlow() const = 0;
    virtual bool presentYra() const = 0;
    virtual bool presentMotion() const = 0;
    virtual bool presentCrowdData() const = 0;
    virtual bool presentHeadData() const = 0;
    virtual bool presentFaceData() const = 0;
    virtual bool presentClassData() const = 0;
    virtual bool presentSubClassData() const = 0;
    virtual bool presentAreaData() const = 0;
    virtual bool presentVelocityData() const = 0;
    virtual bool presentGlobalPosData() const = 0;

protected:
    ~I_KivTypes() = default;
};

class C_KivTypes : public I_KivTypes {
public:
    static constexpr std::uint32_t flagCount = 12;

    C_KivTypes() = default;
    C_KivTypes(const C_KivTypes&) = default;
    C_KivTypes& operator=(const C_KivTypes&) = default;
    virtual ~C_KivTypes() = default;

    void reset() override;
    bool presentHsvHistogramm() const override { return flags.hsvHistogramm != 0; }
    bool presentFlow() const override { return flags.flow != 0; }
    bool presentYra() const override { return flags.yra != 0; }
    bool presentMotion() const override { return flags.motion != 0; }
    bool presentCrowdData() const override { return flags.crowdData != 0; }
    bool presentHeadData() const override { return flags.headData != 0; }
    bool presentFaceData() const override { return flags.faceData != 0; }
    bool presentClassData() const override { return flags.classData != 0; }
    bool presentSubClassData() const override { return flags.subClassData != 0; }
    bool presentAreaData() const override { return flags.areaData != 0; }
    bool presentVelocityData() const override { return flags.velocityData != 0; }
    bool presentGlobalPosData() const override { return flags.globalPosData != 0; }

    // Copies the twelve flags of another set (the interface pointer stays).
    void copyFlags(const C_KivTypes& other) { flags = other.flags; }

    // "\tC_KivTypes\n" and one line per flag, "\t\t<name padded to 21> true"
    // or "false", into text (terminated, cut at capacity - 1). Returns the
    // length of the whole dump, which may exceed what fitted.
    std::size_t dump(char* text, std::size_t capacity) const;

    // In memory order.
    struct Flags {
        std::uint8_t yra = 0;  // object track data
        std::uint8_t flow = 0;
        std::uint8_t motion = 0;
        std::uint8_t hsvHistogramm = 0;
        std::uint8_t crowdData = 0;
        std::uint8_t faceData = 0;
        std::uint8_t headData = 0;
        std::uint8_t classData = 0;
        std::uint8_t subClassData = 0;
        std::uint8_t areaData = 0;
        std::uint8_t velocityData = 0;
        std::uint8_t globalPosData = 0;
    } flags;
};

static_assert(sizeof(C_KivTypes::Flags) == C_KivTypes::flagCount);
