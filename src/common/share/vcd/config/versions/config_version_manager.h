#pragma once
// The common interface of everything that converts or checks analytics
// configurations (the version graph, its checkers and its single steps),
// the generic step, the step between two resolution-independent versions of
// one family, and the step classes of the version graph.
//
// Version word: bits 31..16 family, 15..8 variant (0x0F: resolution
// independent, positions in 1/32768 of the frame), 7..0 step.
//
// A step's convert edits the parts of the view's split configuration; it
// answers false when the view has no split configuration or an edit fails.
// The bodies of the step classes' convert live in config_converters*.cpp.

#include <cstdint>

#include "common/share/vcd/config/config_split.h"

inline constexpr std::uint32_t KIVConfigVariantIndependent = 0x0F;

constexpr std::uint32_t kivConfigFamily(std::uint32_t version) { return version >> 16; }
constexpr std::uint32_t kivConfigVariant(std::uint32_t version) { return (version >> 8) & 0xFFu; }
constexpr bool kivConfigIsResolutionIndependent(std::uint32_t version) {
    return kivConfigVariant(version) == KIVConfigVariantIndependent;
}

// Every operation of the base answers false or 0.
class C_KIVConfigVersionManager {
public:
    virtual ~C_KIVConfigVersionManager() = default;
    [[nodiscard]] virtual bool setDeviceCapabilities(std::uint32_t capabilities);
    [[nodiscard]] virtual bool check(C_KIVConfigChameleon& configuration);
    [[nodiscard]] virtual bool findConversionPath(std::uint32_t from, std::uint32_t to);
    [[nodiscard]] virtual bool findConversionPathTo(std::uint32_t to);
    [[nodiscard]] virtual bool convert(C_KIVConfigChameleon& configuration);
    virtual std::uint32_t getVersionCount() const;
    // Writes at most capacity versions; returns the number written.
    virtual std::uint32_t getVersions(std::uint32_t* out, std::uint32_t capacity) const;
    virtual std::uint32_t getSourceVersion() const;
    virtual std::uint32_t getTargetVersion() const;
    // Why the latest check or convert answered false, one line without its
    // line end; empty when there is nothing to say.
    virtual const char* failureReason() const { return ""; }

protected:
    C_KIVConfigVersionManager() = default;
    C_KIVConfigVersionManager(const C_KIVConfigVersionManager&) = default;
    C_KIVConfigVersionManager& operator=(const C_KIVConfigVersionManager&) = default;
};

// The generic step from sourceVersion to targetVersion: it writes
// targetVersion into part 1's version word and nothing else.
class C_KIVDefaultConfigVersionManager : public C_KIVConfigVersionManager {
public:
    C_KIVDefaultConfigVersionManager(std::uint32_t source, std::uint32_t target)
        : sourceVersion(source), targetVersion(target) {}

    // True for exactly (sourceVersion, targetVersion).
    [[nodiscard]] bool findConversionPath(std::uint32_t from, std::uint32_t to) override;
    // True for targetVersion; nothing is stored.
    [[nodiscard]] bool findConversionPathTo(std::uint32_t to) override;
    [[nodiscard]] bool convert(C_KIVConfigChameleon& configuration) override;
    std::uint32_t getVersionCount() const override;
    std::uint32_t getVersions(std::uint32_t* out, std::uint32_t capacity) const override;
    std::uint32_t getSourceVersion() const override { return sourceVersion; }
    std::uint32_t getTargetVersion() const override { return targetVersion; }
    // Which operation of the latest convert failed ("" when none is known).
    const char* failureReason() const override { return failedOperation_; }

    std::uint32_t sourceVersion;
    std::uint32_t targetVersion;

protected:
    // Set by a step's convert.
    const char* failedOperation_ = "";
};

// The step between two resolution-independent versions of one family: the
// versions come from the latest search, and the conversion only rewrites the
// version word (the target's checker does the rest).
class C_KIVResolutionIndependentManager : public C_KIVConfigVersionManager {
public:
    C_KIVResolutionIndependentManager() = default;

    // False unless both have variant 0x0F and one family; then stores both.
    [[nodiscard]] bool findConversionPath(std::uint32_t from, std::uint32_t to) override;
    // False unless the version has variant 0x0F; then stores it as target.
    [[nodiscard]] bool findConversionPathTo(std::uint32_t to) override;
    // Writes targetVersion into part 1's version word.
    [[nodiscard]] bool convert(C_KIVConfigChameleon& configuration) override;
    std::uint32_t getVersionCount() const override;
    std::uint32_t getVersions(std::uint32_t* out, std::uint32_t capacity) const override;
    std::uint32_t getSourceVersion() const override { return sourceVersion; }
    std::uint32_t getTargetVersion() const override { return targetVersion; }

    // Both versions back to 0 (every search of the graph starts so).
    void resetVersions() {
        sourceVersion = 0;
        targetVersion = 0;
    }

    std::uint32_t sourceVersion = 0;
    std::uint32_t targetVersion = 0;
};

// A step class that keeps the generic conversion.
#define GUNWALE_KIV_GENERIC_STEP(name, source, target)                                                                 \
    class name final : public C_KIVDefaultConfigVersionManager {                                                       \
    public:                                                                                                            \
        static constexpr std::uint32_t defaultSource = source;                                                         \
        static constexpr std::uint32_t defaultTarget = target;                                                         \
        name() : C_KIVDefaultConfigVersionManager(source, target) {}                                                   \
        name(std::uint32_t from, std::uint32_t to) : C_KIVDefaultConfigVersionManager(from, to) {}                     \
    }

// A step class with a conversion of its own.
#define GUNWALE_KIV_STEP(name, source, target)                                                                         \
    class name final : public C_KIVDefaultConfigVersionManager {                                                       \
    public:                                                                                                            \
        static constexpr std::uint32_t defaultSource = source;                                                         \
        static constexpr std::uint32_t defaultTarget = target;                                                         \
        name() : C_KIVDefaultConfigVersionManager(source, target) {}                                                   \
        name(std::uint32_t from, std::uint32_t to) : C_KIVDefaultConfigVersionManager(from, to) {}                     \
        [[nodiscard]] bool convert(C_KIVConfigChameleon& configuration) override;                                      \
    }

// Kavrel analytics.
GUNWALE_KIV_STEP(kavrel1_1_to_kavrel1_2, 0x00010001u, 0x00010002u);
GUNWALE_KIV_STEP(kavrel1_1_to_kavrel2_1, 0x00010001u, 0x00020001u);
GUNWALE_KIV_STEP(kavrel1_2_to_kavrel1_3, 0x00010002u, 0x00010003u);
GUNWALE_KIV_STEP(kavrel1_3_to_kavrel4, 0x00010003u, 0x00070001u);
GUNWALE_KIV_STEP(kavrel2_to_kavrel3, 0x00020001u, 0x00030001u);
GUNWALE_KIV_STEP(kavrel3_to_kavrel35, 0x00030001u, 0x00060001u);
GUNWALE_KIV_STEP(kavrel35_to_kavrel4, 0x00060001u, 0x00070001u);
GUNWALE_KIV_STEP(kavrel4_to_kavrel4_2, 0x00070001u, 0x00070002u);
GUNWALE_KIV_GENERIC_STEP(kavrel4_2_to_kavrel45_Pal, 0x00070002u, 0x00070003u);
GUNWALE_KIV_GENERIC_STEP(kavrel4_2_to_kavrel45_Ntsc, 0x00070102u, 0x00070103u);
GUNWALE_KIV_STEP(kavrel45_to_kavrel55_Pal, 0x00070003u, 0x000A0001u);
GUNWALE_KIV_STEP(kavrel45_to_kavrel55_Ntsc, 0x00070103u, 0x000A0101u);
GUNWALE_KIV_STEP(kavrel45_to_kavrel55_Hd, 0x00070303u, 0x000A0301u);
GUNWALE_KIV_STEP(kavrel45_to_kavrel55_Tolun, 0x00070403u, 0x000A0401u);
GUNWALE_KIV_GENERIC_STEP(kavrel55_to_kavrel56_Pal, 0x000A0001u, 0x000A0002u);
GUNWALE_KIV_GENERIC_STEP(kavrel55_to_kavrel56_Ntsc, 0x000A0101u, 0x000A0102u);
GUNWALE_KIV_GENERIC_STEP(kavrel55_to_kavrel56_Hd, 0x000A0301u, 0x000A0302u);
GUNWALE_KIV_GENERIC_STEP(kavrel55_to_kavrel56_Tolun, 0x000A0401u, 0x000A0402u);
GUNWALE_KIV_STEP(kavrel590_to_kavrel610, 0x000A0302u, 0x000A0F04u);
GUNWALE_KIV_STEP(kavrel590_to_kavrel610RGX6, 0x000A0302u, 0x000A0F08u);
GUNWALE_KIV_STEP(kavrel600_to_kavrel610RGX6, 0x000A0F03u, 0x000A0F08u);
GUNWALE_KIV_GENERIC_STEP(kavrel610_to_kavrel630, 0x000A0F04u, 0x000A0F05u);
GUNWALE_KIV_GENERIC_STEP(kavrel610A_to_kavrel630A, 0x000A0F08u, 0x000A0F09u);
// Built with the graph but not one of its edges.
GUNWALE_KIV_STEP(kavrel630_to_kavrel760, 0x000A0F09u, 0x000A0F0Au);

// Man-overboard analytic.
GUNWALE_KIV_GENERIC_STEP(kavrel_mob1_to_mob2, 0x000E0F01u, 0x000E0F02u);

// Flow.
GUNWALE_KIV_STEP(flow4_to_flow4_2, 0x00080001u, 0x00080002u);
GUNWALE_KIV_STEP(flow4_2_to_flow45_Pal, 0x00080002u, 0x00080003u);
GUNWALE_KIV_GENERIC_STEP(flow4_2_to_flow45_Ntsc, 0x00080102u, 0x00080103u);
GUNWALE_KIV_GENERIC_STEP(flow45_to_flow55_Pal, 0x00080003u, 0x00080004u);
GUNWALE_KIV_GENERIC_STEP(flow45_to_flow55_Ntsc, 0x00080103u, 0x00080104u);
GUNWALE_KIV_GENERIC_STEP(flow45_to_flow55_Hd, 0x00080303u, 0x00080304u);
GUNWALE_KIV_GENERIC_STEP(flow45_to_flow55_Tolun, 0x00080403u, 0x00080404u);
GUNWALE_KIV_GENERIC_STEP(flow55_to_flow56_Pal, 0x00080004u, 0x00080005u);
GUNWALE_KIV_GENERIC_STEP(flow55_to_flow56_Ntsc, 0x00080104u, 0x00080105u);
GUNWALE_KIV_GENERIC_STEP(flow55_to_flow56_Hd, 0x00080304u, 0x00080305u);
GUNWALE_KIV_GENERIC_STEP(flow55_to_flow56_Tolun, 0x00080404u, 0x00080405u);
GUNWALE_KIV_STEP(flow590_to_flow610, 0x00080305u, 0x00080F07u);
GUNWALE_KIV_STEP(flow600_to_flow610, 0x00080F06u, 0x00080F07u);

// Motion.
GUNWALE_KIV_STEP(motion4_to_motion5, 0xB0C20004u, 0xB0C20005u);
GUNWALE_KIV_STEP(motion5_to_motion6, 0xB0C20005u, 0xB0C20006u);
GUNWALE_KIV_STEP(motion6_to_motion7, 0xB0C20006u, 0xB0C20007u);
GUNWALE_KIV_GENERIC_STEP(motion6_to_motion8PAL, 0xB0C20006u, 0xB0C20008u);
GUNWALE_KIV_STEP(motion6_to_motion8NTSC, 0xB0C20106u, 0xB0C20108u);
GUNWALE_KIV_STEP(motion6_to_motion8VGA, 0xB0C20206u, 0xB0C20208u);
GUNWALE_KIV_STEP(motion6_to_motion8HD, 0xB0C20506u, 0xB0C20508u);
GUNWALE_KIV_GENERIC_STEP(motion7_to_motion9PAL, 0xB0C20007u, 0xB0C20009u);
GUNWALE_KIV_GENERIC_STEP(motion7_to_motion9NTSC, 0xB0C20107u, 0xB0C20109u);
GUNWALE_KIV_GENERIC_STEP(motion7_to_motion9VGA, 0xB0C20407u, 0xB0C20409u);
GUNWALE_KIV_GENERIC_STEP(motion7_to_motion9HD, 0xB0C20307u, 0xB0C20309u);
GUNWALE_KIV_STEP(motion590_to_motion610, 0xB0C20309u, 0xB0C20F0Bu);
GUNWALE_KIV_STEP(motion550QQVGA_to_motion610, 0xB0C20208u, 0xB0C20F0Bu);
GUNWALE_KIV_STEP(motion550QQQHD_to_motion610, 0xB0C20508u, 0xB0C20F0Bu);
GUNWALE_KIV_STEP(motion560PAL_to_motion610, 0xB0C20009u, 0xB0C20F0Bu);
GUNWALE_KIV_STEP(motion560NTSC_to_motion610, 0xB0C20109u, 0xB0C20F0Bu);
GUNWALE_KIV_STEP(motion600_to_motion610, 0xB0C20F0Au, 0xB0C20F0Bu);

#undef GUNWALE_KIV_GENERIC_STEP
#undef GUNWALE_KIV_STEP
