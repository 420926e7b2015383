#pragma once
// The compact task record the world model keeps for every "//@Task" block of
// a task script: the header parser that fills it from the script text, its
// encoding, and the search for the next block.
//
// A block looks like
//   //@Task T:1 V:0 I:3 "Name" {
//   //[1.a=2;1.b=3;2.b=(g1:1,g2:0,g3:100,h1:1,h2:1.50,h3:100);]
//   ...statements...
//   //@}
// with the statements optionally enclosed in "/*" and "*/".

#include <cstdint>

#include "common/foundation/bit_writer.h"

struct KIVTaskRecord {
    static constexpr std::uint16_t noReference = 0xFFFF;
    static constexpr std::uint32_t bodyNotCommented = 2;  // flags
    static constexpr std::uint32_t maxName = 181;         // characters + terminator
    static constexpr std::uint32_t maxOptions = 200;

    std::uint16_t id;
    std::uint16_t type;       // 1 field, 2 line, 6 route, 40 flow, 42 motion
    std::uint16_t reference;  // geometry number, noReference for none
    std::uint32_t flags;
    std::uint32_t size;  // optionsLength + nameLength + 8
    char name[maxName];
    std::uint16_t nameLength;  // characters + 1; 0 without a name
    // Options, each u16 id, u16 length and the payload: 1 activity (byte g2,
    // byte g3), 2 direction (u16 e2, u16 e3), 3 size (u16 h2 x 256, u16 h3 x 256).
    std::uint8_t options[maxOptions];
    std::uint16_t optionsLength;
};

namespace taskOption {
inline constexpr std::uint16_t activity = 1;
inline constexpr std::uint16_t direction = 2;
inline constexpr std::uint16_t size = 3;
}  // namespace taskOption

inline constexpr std::uint32_t kTaskHeaderFailed = static_cast<std::uint32_t>(-1);

// The first "//@Task" in the text; null for a null text or none.
const char* findTaskBlock(const char* text);

// Fills the record from the block at text (which begins with "//@Task ").
// 0 on success; kTaskHeaderFailed on a malformed block, with the record all
// zero.
[[nodiscard]] std::uint32_t parseTaskHeader(KIVTaskRecord& record, const char* text);

// u16 id; 4 bits flags; 12 bits size; u16 type; u16 reference; u16 0;
// u16 nameLength; the name with its terminator; the options. False, with the
// writer's position unchanged, when it does not fit or the record is not
// consistent (lengths beyond the arrays, size not what they add up to).
[[nodiscard]] bool encodeTaskRecord(BitWriter& writer, const KIVTaskRecord& record);
