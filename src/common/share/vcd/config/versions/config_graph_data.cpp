#include "common/share/vcd/config/versions/config_graph_data.h"

#include <array>
#include <string_view>


namespace {

// Reached only when a table below does not parse: the call makes the
// constant evaluation, and so the build, fail.
void tableDoesNotParse() {}

constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    tableDoesNotParse();
    return 0;
}

constexpr void skipSpaces(std::string_view text, std::size_t& at) {
    while (at < text.size() && isSpace(text[at])) ++at;
}

constexpr std::uint32_t readDecimal(std::string_view text, std::size_t& at) {
    if (at >= text.size() || !isDigit(text[at])) tableDoesNotParse();
    std::uint32_t value = 0;
    while (at < text.size() && isDigit(text[at])) value = value * 10 + static_cast<std::uint32_t>(text[at++] - '0');
    return value;
}

// Decimal, or hexadecimal after 0x.
constexpr std::uint32_t readNumber(std::string_view text, std::size_t& at) {
    if (text.substr(at, 2) != "0x") return readDecimal(text, at);
    at += 2;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    while (at < text.size() && !isSpace(text[at]) && text[at] != ';') {
        value = value * 16 + static_cast<std::uint32_t>(hexDigit(text[at++]));
        ++digits;
    }
    if (digits == 0) tableDoesNotParse();
    return value;
}

// A default tag record from its payload written as hexadecimal bytes and
// runs "[n x XY]"; the payload must have Length bytes.
template <std::size_t Length>
constexpr std::array<std::uint8_t, Length + 4> tagRecord(std::uint16_t id, std::string_view payload) {
    static_assert(Length < 0x8000);
    std::array<std::uint8_t, Length + 4> out{};
    out[0] = static_cast<std::uint8_t>(id >> 8);
    out[1] = static_cast<std::uint8_t>(id);
    out[2] = static_cast<std::uint8_t>(Length >> 8);
    out[3] = static_cast<std::uint8_t>(Length);
    std::size_t n = 0;
    auto put = [&](std::uint8_t b) {
        if (n >= Length) tableDoesNotParse();
        out[4 + n++] = b;
    };
    std::size_t at = 0;
    for (skipSpaces(payload, at); at < payload.size(); skipSpaces(payload, at)) {
        if (payload[at] == '[') {
            ++at;
            const std::uint32_t count = readDecimal(payload, at);
            skipSpaces(payload, at);
            if (at >= payload.size() || payload[at] != 'x') tableDoesNotParse();
            ++at;
            skipSpaces(payload, at);
            const auto value = static_cast<std::uint8_t>(hexDigit(payload[at]) * 16 + hexDigit(payload[at + 1]));
            at += 2;
            if (at >= payload.size() || payload[at] != ']') tableDoesNotParse();
            ++at;
            for (std::uint32_t i = 0; i < count; ++i) put(value);
        } else {
            if (at + 1 >= payload.size()) tableDoesNotParse();
            put(static_cast<std::uint8_t>(hexDigit(payload[at]) * 16 + hexDigit(payload[at + 1])));
            at += 2;
        }
    }
    if (n != Length) tableDoesNotParse();
    return out;
}

// Default tag records (payload bytes in hexadecimal, [n x XY] for n bytes XY).
constexpr auto D1 = tagRecord<123>(8, "00 B0 00 90 5A 00 05 00 04 21 1A 05 05 05 06 [107 x FF] C0");
constexpr auto D2 = tagRecord<106>(8, "00 B0 00 78 5A 00 4B 00 04 21 16 [4 x 05] [90 x FF] FC");
constexpr auto D3 = tagRecord<55>(8, "00 B0 00 90 5A 00 05 00 04 14 10 [4 x 08] [40 x FF]");
constexpr auto D4 = tagRecord<48>(8, "00 B0 00 78 5A 00 05 00 04 14 0D [4 x 08] [32 x FF] F0");
constexpr auto D5 = tagRecord<2>(24, "0C 11");
constexpr auto D6 = tagRecord<113>(1, "01 7A 32 02 58 [107 x FF] C0");
constexpr auto D7 = tagRecord<46>(18, "02 7A 00 32 02 58 32 14 0D [32 x FF] F0 [4 x 08]");
constexpr auto D8 = tagRecord<117>(18, "02 7A 00 32 02 58 32 21 1A [107 x FF] C0");
constexpr auto D9 = tagRecord<104>(18, "02 7A 00 32 02 58 32 21 16 [90 x FF] FC [4 x 05]");
constexpr auto D10 = tagRecord<49>(18, "02 7A 00 32 02 58 32 14 10 [40 x FF]");
constexpr auto D11 = tagRecord<113>(18, "02 7A 00 32 02 58 32 26 15 [99 x FF] FC 08 08 08 06");
constexpr auto D12 = tagRecord<47>(26, "00 B0 00 78 [4 x 00] 14 0D [4 x 08] [32 x FF] F0");
constexpr auto D13 = tagRecord<146>(18, "02 4A 00 32 02 58 32 26 1C [133 x FF] 08 08 08 80");
constexpr auto D14 = tagRecord<4>(9, "D0 00 14 00");
constexpr auto D15 = tagRecord<142>(0,
                                    "00 B0 00 90 00 00 C3 50 3F FF FF C0 [5 x 00] 64 00 00 03 E8 00 00 03 E8 00 00 "
                                    "21 1A 05 05 05 06 [107 x FF] C0");
constexpr auto D16 = tagRecord<74>(0,
                                   "00 B0 00 90 00 00 C3 50 40 [8 x 00] 64 00 00 03 E8 00 00 03 E8 00 00 "
                                   "14 10 [4 x 08] [40 x FF]");
constexpr auto D17 = tagRecord<67>(0,
                                   "00 B0 00 78 00 00 C3 50 40 [8 x 00] 64 00 00 03 E8 00 00 03 E8 00 00 "
                                   "14 0D [4 x 08] [32 x FF] F0");
constexpr auto D18 = tagRecord<54>(26, "00 B0 00 90 [4 x 00] 14 10 [4 x 08] [40 x FF]");
constexpr auto D19 = tagRecord<5>(27, "01 80 96 80 20");
constexpr auto D20 = tagRecord<6>(9, "D0 00 14 00 F0 80");
// D8 in the first tag-18 layout (name length 1 in the first byte, no byte
// 0 behind the name): what tag 1 becomes as tag 18, and what the second
// layout turns into D8.
constexpr auto D21 = tagRecord<116>(18, "01 7A 32 02 58 32 21 1A [107 x FF] C0");

template <std::size_t N>
constexpr KIVDefaultTagRecord record(const char* name, const std::array<std::uint8_t, N>& bytes) {
    return KIVDefaultTagRecord{name, bytes.data(), static_cast<std::uint32_t>(N)};
}

constexpr KIVDefaultTagRecord kDefaults[] = {
    record("D1", D1),   record("D2", D2),   record("D3", D3),   record("D4", D4),   record("D5", D5),
    record("D6", D6),   record("D7", D7),   record("D8", D8),   record("D9", D9),   record("D10", D10),
    record("D11", D11), record("D12", D12), record("D13", D13), record("D14", D14), record("D15", D15),
    record("D16", D16), record("D17", D17), record("D18", D18), record("D19", D19), record("D20", D20),
};
static_assert(std::size(kDefaults) == KIVDefaultTagRecordCount);
constexpr KIVDefaultTagRecord kLayout1Tag18 = record("D21", D21);

constexpr const std::uint8_t* defaultRecord(std::uint32_t n) {
    if (n >= 1 && n <= KIVDefaultTagRecordCount) return kDefaults[n - 1].bytes;
    if (n == 21) return kLayout1Tag18.bytes;
    tableDoesNotParse();
    return nullptr;
}

constexpr std::size_t countRules(std::string_view text) {
    std::size_t n = 1;
    for (char c : text) n += c == ';' ? 1 : 0;
    return n;
}

// A rule table written as "tag flags[=size] [Dn]; ...": flags R required,
// A allowed, H shared, L and P allowed in part 2; =size adds the size
// check; Dn names the default record. The terminator rule is added.
template <std::size_t N>
constexpr std::array<CheckRule, N + 1> parseRules(std::string_view text) {
    std::array<CheckRule, N + 1> out{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < N; ++i) {
        CheckRule rule{0, 0, 0, nullptr};
        skipSpaces(text, at);
        rule.tag = readNumber(text, at);
        skipSpaces(text, at);
        for (; at < text.size() && text[at] >= 'A' && text[at] <= 'Z' && text[at] != 'D'; ++at) {
            switch (text[at]) {
            case 'R': rule.flags |= RuleRequired; break;
            case 'A': rule.flags |= RuleAllowed; break;
            case 'H': rule.flags |= RuleShared; break;
            case 'L': rule.flags |= RulePart2; break;
            case 'P': rule.flags |= RulePart2Allowed; break;
            default: tableDoesNotParse();
            }
        }
        if (rule.flags == 0) tableDoesNotParse();
        if (at < text.size() && text[at] == '=') {
            ++at;
            rule.size = readDecimal(text, at);
            rule.flags |= RuleSize;
        }
        skipSpaces(text, at);
        if (at < text.size() && text[at] == 'D') {
            ++at;
            rule.defaultTag = defaultRecord(readDecimal(text, at));
        }
        skipSpaces(text, at);
        if (i + 1 < N) {
            if (at >= text.size() || text[at] != ';') tableDoesNotParse();
            ++at;
        } else if (at != text.size()) {
            tableDoesNotParse();
        }
        out[i] = rule;
    }
    out[N] = CheckRule{0, 0, 0, nullptr};
    return out;
}

#define GUNWALE_RULES(name, text) constexpr auto name = parseRules<countRules(text)>(text)

// Motion.
GUNWALE_RULES(T1, "8 R D1; 1 R=113 D6; 15 A=5; 13 A=3; 17 P");
// T2, T19, T22 and T23 require a 116-byte tag 18, so their default is D8
// in the first layout (D21) rather than D8 itself (117 bytes).
GUNWALE_RULES(T2, "8 R D1; 18 R=116 D21; 15 A=5; 13 A=3; 17 P");
GUNWALE_RULES(T3, "8 R D1; 18 R=117 D8; 15 A=5; 13 A=3; 17 P");
GUNWALE_RULES(T4, "8 R D2; 18 R=104 D9; 15 A=5; 13 A=3; 17 P");
GUNWALE_RULES(T5, "8 R; 18 R; 15 A; 13 A; 17 P");
GUNWALE_RULES(T6, "8 R; 18 R; 15 A; 13 A; 17 P; 31 A");
GUNWALE_RULES(T7, "8 R D3; 18 R D10; 15 A=5; 13 A=3; 17 P; 31 A");
GUNWALE_RULES(T8, "8 R D4; 18 R D7; 15 A=5; 13 A=3; 17 P; 31 A");
GUNWALE_RULES(T9, "8 R; 18 R; 15 A=5; 13 A=3; 17 P");
GUNWALE_RULES(T10, "8 R D1; 18 R=117 D8; 15 A=5; 13 A=3; 17 P; 31 A");
GUNWALE_RULES(T11, "8 R D2; 18 R=104 D9; 15 A=5; 13 A=3; 17 P; 31 A");
GUNWALE_RULES(T12, "8 R D3; 18 R D10; 15 A=5; 13 A=3; 39 A; 17 P; 31 A");
GUNWALE_RULES(T13, "8 R D4; 18 R D7; 15 A=5; 13 A=3; 39 A; 17 P; 31 A");
GUNWALE_RULES(T14, "8 R; 18 R; 15 A; 13 A; 39 A; 17 P; 31 A");
GUNWALE_RULES(T15, "8 R; 18 R; 15 A; 13 A; 39 A; 31 A; 17 P");
GUNWALE_RULES(T16, "75 A; 68 A; 67 A; 72 A; 73 A; 15 A; 13 A; 39 A; 31 A; 17 L");
GUNWALE_RULES(T17, "75 A; 65 A; 66 A; 32 A; 77 A; 67 A; 72 A; 78 A; 15 A; 13 A; 39 A; 31 A; 17 L; 43 P; 84 A; 91 A");
// Kavrel.
GUNWALE_RULES(T18, "0 R=142 D15; 14 A=36; 1 R=113 D6; 15 A=5; 2 A; 3 A=6; 4 A=6; 5 A=6; 6 A=6; 0x1000 A; 0x1001 A");
GUNWALE_RULES(T19, "0 R=142 D15; 14 A=36; 18 R=116 D21; 15 A=5; 2 A; 3 A=6; 4 A=6; 5 A=6; 6 A=6; 0x1000 A; 0x1001 A");
GUNWALE_RULES(T20, "0 R=142 D15; 14 A=36; 18 R=117 D8; 15 A=5; 2 A; 3 A=6; 4 A=6; 5 A=6; 6 A=6; 0x1000 A; 0x1001 A");
GUNWALE_RULES(T21,
              "0 R=142 D15; 14 A=36; 1 R=113 D6; 15 A=5; 2 A; 3 A=6; 4 A=6; 5 A=6; 6 A=6; 0x1000 A; 0x1001 A; "
              "9 R=3; 10 A=6; 11 A=2; 12 A=2; 13 A=3");
GUNWALE_RULES(T22, "0 RH=142 D15; 14 A=36; 18 R=116 D21; 15 A=5; 9 R=4 D14; 13 A=3; 17 L");
GUNWALE_RULES(T23, "0 RH=142 D15; 14 A=36; 18 R=116 D21; 15 A=5; 9 R=4 D14; 13 A=3; 17 L; 23 H=4");
GUNWALE_RULES(T24,
              "0 RH=142 D15; 14 A=36; 18 R=117 D8; 15 A=5; 9 R=4 D14; 13 A=3; 17 L; 23 H=4; 24 R=2 D5; 32 A; 31 A");
GUNWALE_RULES(T25,
              "0 RH=74 D16; 14 A=36; 18 R D10; 15 A=5; 9 R=4 D14; 13 A=3; 17 L; 23 H=4; 24 R=2 D5; 32 A; 31 A");
GUNWALE_RULES(T26,
              "0 RH=67 D17; 14 A=36; 18 R D7; 15 A=5; 9 R=4 D14; 13 A=3; 17 L; 23 H=4; 24 R=2 D5; 32 A; 31 A");
GUNWALE_RULES(T27,
              "0 RH=74 D16; 14 A=36; 18 R D10; 15 A=5; 9 R=4 D14; 13 A=3; 17 L; 23 H=4; 24 R=2 D5; 32 A; 31 A; "
              "34 AP; 35 A");
GUNWALE_RULES(T28,
              "0 RH=67 D17; 14 A=36; 18 R D7; 15 A=5; 9 R=4 D14; 13 A=3; 17 L; 23 H=4; 24 R=2 D5; 32 A; 31 A; "
              "34 AP; 35 A");
GUNWALE_RULES(T29,
              "0 RH=167; 14 A=36; 18 R D13; 15 A=5; 9 R=4; 13 A=3; 17 L; 23 H=4; 24 R=2; 32 A; 31 A; 34 AP; 35 A");
GUNWALE_RULES(T30,
              "0 RH=134; 14 A=36; 18 R D11; 15 A=5; 9 R=4; 13 A=3; 17 L; 23 H=4; 24 R=2; 32 A; 31 A; 34 AP; 35 A");
GUNWALE_RULES(T31,
              "36 RH; 14 A=36; 18 R D10; 15 A=5; 9 R=6 D20; 13 A=3; 17 L; 23 H=4; 24 R=2 D5; 32 A; 31 A; 34 AP; "
              "35 A; 37 A=1");
GUNWALE_RULES(T32,
              "36 RH; 14 A=36; 18 R D7; 15 A=5; 9 R=6 D20; 13 A=3; 17 L; 23 H=4; 24 R=2 D5; 32 A; 31 A; 34 AP; "
              "35 A; 37 A=1");
GUNWALE_RULES(T33,
              "36 RH; 14 A=36; 18 R D13; 15 A=5; 9 R=6; 13 A=3; 17 L; 23 H=4; 24 R=2; 32 A; 31 A; 34 AP; 35 A; "
              "37 A=1");
GUNWALE_RULES(T34,
              "36 RH; 14 A=36; 18 R D11; 15 A=5; 9 R=6; 13 A=3; 17 L; 23 H=4; 24 R=2; 32 A; 31 A; 34 AP; 35 A; "
              "37 A=1");
GUNWALE_RULES(T35,
              "36 RH; 14 A=36; 18 R D10; 15 A=5; 9 R=6 D20; 13 A=3; 17 L; 23 H=4; 24 R=2 D5; 32 A; 31 A; 34 AP; "
              "35 A; 37 A=1; 39 A");
GUNWALE_RULES(T36,
              "36 RH; 14 A=36; 18 R D7; 15 A=5; 9 R=6 D20; 13 A=3; 17 L; 23 H=4; 24 R=2 D5; 32 A; 31 A; 34 AP; "
              "35 A; 37 A=1; 39 A");
GUNWALE_RULES(T37,
              "36 RH; 14 A=36; 18 R D13; 15 A=5; 9 R=6; 13 A=3; 17 L; 23 H=4; 24 R=2; 32 A; 31 A; 34 AP; 35 A; "
              "37 A=1; 39 A");
GUNWALE_RULES(T38,
              "36 RH; 14 A=36; 18 R D11; 15 A=5; 9 R=6; 13 A=3; 17 L; 23 H=4; 24 R=2; 32 A; 31 A; 34 AP; 35 A; "
              "37 A=1; 39 A");
GUNWALE_RULES(T39,
              "75 A; 74 A; 71 A; 70 A; 69 A; 68 A; 67 A; 66 A; 65 A; 64 A; 14 A=36; 15 A=5; 13 A=3; 17 L; 23 H=4; "
              "32 A; 31 A; 34 AP; 35 A; 37 A=1; 39 A; 42 A; 73 A");
GUNWALE_RULES(T40,
              "75 A; 74 A; 71 A; 70 A; 69 A; 77 A; 67 A; 66 A; 65 A; 64 A; 14 A=36; 15 A=5; 13 A=3; 17 L; 23 H=4; "
              "32 A; 31 A; 34 AP; 35 A; 37 A=1; 39 A; 78 A; 43 P; 84 A");
GUNWALE_RULES(T41,
              "75 A; 74 A; 71 A; 70 A; 69 A; 77 A; 67 A; 66 A; 65 A; 64 A; 14 A=36; 15 A=5; 13 A=3; 17 L; 23 H=4; "
              "32 A; 31 A; 34 AP; 35 A; 37 A=1; 39 A; 78 A; 43 P; 84 A; 0x8101 P");
GUNWALE_RULES(T42,
              "75 A; 74 A; 71 A; 70 A; 69 A; 77 A; 67 A; 66 A; 65 A; 64 A; 14 A=36; 15 A=5; 13 A=3; 17 L; 23 H=4; "
              "32 A; 31 A; 34 AP; 35 A; 37 A=1; 39 A; 78 A; 43 P; 84 A; 0x8101 P; 90 A; 91 A; 0x0110 A; 0x0111 A; "
              "224 A");
// Flow.
GUNWALE_RULES(T43, "26 RP D18; 27 R=5 D19; 18 R=117 D8; 15 A=5; 28 A=5; 17 L");
GUNWALE_RULES(T44, "26 RP D18; 27 R=5 D19; 18 R D8; 15 A=5; 28 A=5; 17 L");
GUNWALE_RULES(T45, "26 RP D12; 27 R=5 D19; 18 R D8; 15 A=5; 28 A=5; 17 L");
GUNWALE_RULES(T46, "26 RP D18; 27 R=5 D19; 18 R D8; 15 A=5; 28 A=5; 17 L; 34 AP; 31 A");
GUNWALE_RULES(T47, "26 RP D12; 27 R=5 D19; 18 R D8; 15 A=5; 28 A=5; 17 L; 34 AP; 31 A");
GUNWALE_RULES(T48, "26 RP=147; 27 R=5; 18 R D13; 15 A=5; 28 A=5; 17 L; 34 AP; 31 A");
GUNWALE_RULES(T49, "26 RP=114; 27 R=5; 18 R D11; 15 A=5; 28 A=5; 17 L; 34 AP; 31 A");
GUNWALE_RULES(T50, "26 RP D18; 27 R=5 D19; 18 R D8; 15 A=5; 28 A=5; 17 L; 34 AP; 31 A; 39 A");
GUNWALE_RULES(T51, "26 RP D12; 27 R=5 D19; 18 R D8; 15 A=5; 28 A=5; 17 L; 34 AP; 31 A; 39 A");
GUNWALE_RULES(T52, "26 RP=147; 27 R=5; 18 R D13; 15 A=5; 28 A=5; 17 L; 34 AP; 31 A; 39 A");
GUNWALE_RULES(T53, "26 RP=114; 27 R=5; 18 R D11; 15 A=5; 28 A=5; 17 L; 34 AP; 31 A; 39 A");
GUNWALE_RULES(T54, "75 A; 74 A; 68 A; 67 A; 73 A; 15 A=5; 28 A=5; 17 L; 34 AP; 31 A; 39 A; 65 A; 27 A; 42 A");
GUNWALE_RULES(T55,
              "75 A; 74 A; 77 A; 67 A; 78 A; 15 A=5; 28 A=5; 17 L; 34 AP; 31 A; 39 A; 65 A; 27 A; 42 A; 43 P; 84 A; "
              "91 A");
// Man-overboard.
GUNWALE_RULES(T56, "77 A; 78 A; 84 A; 89 A; 37 A=1; 17 P; 43 P; 91 A");
GUNWALE_RULES(T57, "77 A; 78 A; 84 A; 89 A; 0xFF10 A; 0xFF11 A; 65 A; 66 A; 32 A; 37 A=1; 31 A; 17 P; 43 P; 91 A");

#undef GUNWALE_RULES

constexpr KIVConversionEdgeEntry kEdges[] = {
    {0xB0C20F0A, 0xB0C20F0B, "motion600_to_motion610"},
    {0x000A0F03, 0x000A0F08, "kavrel600_to_kavrel610RGX6"},
    {0x00080F06, 0x00080F07, "flow600_to_flow610"},
    {0xB0C20309, 0xB0C20F0B, "motion590_to_motion610"},
    {0x000A0302, 0x000A0F04, "kavrel590_to_kavrel610"},
    {0x000A0302, 0x000A0F08, "kavrel590_to_kavrel610RGX6"},
    {0x00080305, 0x00080F07, "flow590_to_flow610"},
    {0xB0C20208, 0xB0C20F0B, "motion550QQVGA_to_motion610"},
    {0xB0C20508, 0xB0C20F0B, "motion550QQQHD_to_motion610"},
    {0xB0C20009, 0xB0C20F0B, "motion560PAL_to_motion610"},
    {0xB0C20109, 0xB0C20F0B, "motion560NTSC_to_motion610"},
    {0xB0C20004, 0xB0C20005, "motion4_to_motion5"},
    {0xB0C20005, 0xB0C20006, "motion5_to_motion6"},
    {0xB0C20006, 0xB0C20007, "motion6_to_motion7"},
    {0xB0C20006, 0xB0C20008, "motion6_to_motion8PAL"},
    {0xB0C20106, 0xB0C20108, "motion6_to_motion8NTSC"},
    {0xB0C20206, 0xB0C20208, "motion6_to_motion8VGA"},
    {0xB0C20506, 0xB0C20508, "motion6_to_motion8HD"},
    {0xB0C20007, 0xB0C20009, "motion7_to_motion9PAL"},
    {0xB0C20107, 0xB0C20109, "motion7_to_motion9NTSC"},
    {0xB0C20407, 0xB0C20409, "motion7_to_motion9VGA"},
    {0xB0C20307, 0xB0C20309, "motion7_to_motion9HD"},
    {0x00010001, 0x00020001, "kavrel1_1_to_kavrel2_1"},
    {0x00010001, 0x00010002, "kavrel1_1_to_kavrel1_2"},
    {0x00010002, 0x00010003, "kavrel1_2_to_kavrel1_3"},
    {0x00020001, 0x00030001, "kavrel2_to_kavrel3"},
    {0x00010003, 0x00070001, "kavrel1_3_to_kavrel4"},
    {0x00030001, 0x00060001, "kavrel3_to_kavrel35"},
    {0x00060001, 0x00070001, "kavrel35_to_kavrel4"},
    {0x00070001, 0x00070002, "kavrel4_to_kavrel4_2"},
    {0x00070002, 0x00070003, "kavrel4_2_to_kavrel45_Pal"},
    {0x00070102, 0x00070103, "kavrel4_2_to_kavrel45_Ntsc"},
    {0x00070003, 0x000A0001, "kavrel45_to_kavrel55_Pal"},
    {0x00070103, 0x000A0101, "kavrel45_to_kavrel55_Ntsc"},
    {0x00070303, 0x000A0301, "kavrel45_to_kavrel55_Hd"},
    {0x00070403, 0x000A0401, "kavrel45_to_kavrel55_Tolun"},
    {0x000A0001, 0x000A0002, "kavrel55_to_kavrel56_Pal"},
    {0x000A0101, 0x000A0102, "kavrel55_to_kavrel56_Ntsc"},
    {0x000A0301, 0x000A0302, "kavrel55_to_kavrel56_Hd"},
    {0x000A0401, 0x000A0402, "kavrel55_to_kavrel56_Tolun"},
    {0x000A0F04, 0x000A0F05, "kavrel610_to_kavrel630"},
    {0x000A0F08, 0x000A0F09, "kavrel610A_to_kavrel630A"},
    {0x00080001, 0x00080002, "flow4_to_flow4_2"},
    {0x00080002, 0x00080003, "flow4_2_to_flow45_Pal"},
    {0x00080102, 0x00080103, "flow4_2_to_flow45_Ntsc"},
    {0x00080003, 0x00080004, "flow45_to_flow55_Pal"},
    {0x00080103, 0x00080104, "flow45_to_flow55_Ntsc"},
    {0x00080303, 0x00080304, "flow45_to_flow55_Hd"},
    {0x00080403, 0x00080404, "flow45_to_flow55_Tolun"},
    {0x00080004, 0x00080005, "flow55_to_flow56_Pal"},
    {0x00080104, 0x00080105, "flow55_to_flow56_Ntsc"},
    {0x00080304, 0x00080305, "flow55_to_flow56_Hd"},
    {0x00080404, 0x00080405, "flow55_to_flow56_Tolun"},
    {0x000E0F01, 0x000E0F02, "kavrel_mob1_to_mob2"},
};
static_assert(std::size(kEdges) == KIVConversionEdgeCount);

// The step classes carry their own versions; they must be the edges'.
struct StepVersions {
    std::uint32_t from;
    std::uint32_t to;
    std::string_view name;
};
#define GUNWALE_KIV_STEP_VERSIONS(name) StepVersions{name::defaultSource, name::defaultTarget, #name},
constexpr StepVersions kStepVersions[] = {GUNWALE_KIV_GRAPH_EDGES(GUNWALE_KIV_STEP_VERSIONS)};
#undef GUNWALE_KIV_STEP_VERSIONS
static_assert(std::size(kStepVersions) == KIVConversionEdgeCount);

constexpr bool stepsMatchEdges() {
    for (std::size_t i = 0; i < KIVConversionEdgeCount; ++i) {
        const StepVersions& s = kStepVersions[i];
        if (s.from != kEdges[i].from || s.to != kEdges[i].to || s.name != kEdges[i].converter) return false;
    }
    return true;
}
static_assert(stepsMatchEdges());

constexpr KIVVersionNodeEntry kNodes[] = {
    {0xB0C20004, "motion 4", "T1", T1.data()},
    {0xB0C20005, "motion 5", "T2", T2.data()},
    {0xB0C20006, "motion 6 PAL", "T3", T3.data()},
    {0xB0C20106, "motion 6 NTSC", "T4", T4.data()},
    {0xB0C20206, "motion 6 VGA", "T5", T5.data()},
    {0xB0C20506, "motion 6 HD", "T6", T6.data()},
    {0xB0C20007, "motion 7 PAL", "T7", T7.data()},
    {0xB0C20107, "motion 7 NTSC", "T8", T8.data()},
    {0xB0C20307, "motion 7 HD", "T9", T9.data()},
    {0xB0C20407, "motion 7 VGA", "T9", T9.data()},
    {0xB0C20008, "motion 8 PAL", "T10", T10.data()},
    {0xB0C20108, "motion 8 NTSC", "T11", T11.data()},
    {0xB0C20208, "motion 8 VGA, 5.5.0 QQVGA", "T6", T6.data()},
    {0xB0C20508, "motion 8 HD, 5.5.0 QQQHD", "T6", T6.data()},
    {0xB0C20009, "motion 9 PAL, 5.6.0 PAL", "T12", T12.data()},
    {0xB0C20109, "motion 9 NTSC, 5.6.0 NTSC", "T13", T13.data()},
    {0xB0C20409, "motion 9 VGA", "T14", T14.data()},
    {0xB0C20309, "motion 9 HD, 5.9.0", "T15", T15.data()},
    {0xB0C20F0A, "motion 6.0.0", "T16", T16.data()},
    {0xB0C20F0B, "motion 6.1.0", "T17", T17.data()},
    {0x00010001, "kavrel 1.1", "T18", T18.data()},
    {0x00010002, "kavrel 1.2", "T19", T19.data()},
    {0x00010003, "kavrel 1.3", "T20", T20.data()},
    {0x00020001, "kavrel 2.1", "T21", T21.data()},
    {0x00030001, "kavrel 3", "T22", T22.data()},
    {0x00060001, "kavrel 3.5", "T23", T23.data()},
    {0x00070001, "kavrel 4", "T24", T24.data()},
    {0x00070002, "kavrel 4.2 PAL", "T25", T25.data()},
    {0x00070102, "kavrel 4.2 NTSC", "T26", T26.data()},
    {0x00070003, "kavrel 4.5 PAL", "T27", T27.data()},
    {0x00070103, "kavrel 4.5 NTSC", "T28", T28.data()},
    {0x00070303, "kavrel 4.5 HD", "T30", T30.data()},
    {0x00070403, "kavrel 4.5 Tolun", "T29", T29.data()},
    {0x000A0001, "kavrel 5.5 PAL", "T31", T31.data()},
    {0x000A0101, "kavrel 5.5 NTSC", "T32", T32.data()},
    {0x000A0301, "kavrel 5.5 HD", "T34", T34.data()},
    {0x000A0401, "kavrel 5.5 Tolun", "T33", T33.data()},
    {0x000A0002, "kavrel 5.6 PAL", "T35", T35.data()},
    {0x000A0102, "kavrel 5.6 NTSC", "T36", T36.data()},
    {0x000A0302, "kavrel 5.6 HD, 5.9.0", "T38", T38.data()},
    {0x000A0402, "kavrel 5.6 Tolun", "T37", T37.data()},
    {0x000A0F03, "kavrel 6.0.0", "T39", T39.data()},
    {0x000A0F04, "kavrel 6.1.0", "T40", T40.data()},
    {0x000A0F05, "kavrel 6.3.0", "T41", T41.data()},
    {0x000A0F08, "kavrel 6.1.0 RGX6 (6.1.0A)", "T40", T40.data()},
    {0x000A0F09, "kavrel 6.3.0A", "T41", T41.data()},
    {0x000A0F0A, "kavrel 7.6.0", "T42", T42.data()},
    {0x000A0F06, "(no step names it)", "T42", T42.data()},
    {0x000E0F01, "mob 1", "T56", T56.data()},
    {0x000E0F02, "mob 2", "T57", T57.data()},
    {0x00080001, "flow 4", "T43", T43.data()},
    {0x00080002, "flow 4.2 PAL", "T44", T44.data()},
    {0x00080102, "flow 4.2 NTSC", "T45", T45.data()},
    {0x00080003, "flow 4.5 PAL", "T46", T46.data()},
    {0x00080103, "flow 4.5 NTSC", "T47", T47.data()},
    {0x00080303, "flow 4.5 HD", "T49", T49.data()},
    {0x00080403, "flow 4.5 Tolun", "T48", T48.data()},
    {0x00080004, "flow 5.5 PAL", "T46", T46.data()},
    {0x00080104, "flow 5.5 NTSC", "T47", T47.data()},
    {0x00080304, "flow 5.5 HD", "T49", T49.data()},
    {0x00080404, "flow 5.5 Tolun", "T48", T48.data()},
    {0x00080005, "flow 5.6 PAL", "T50", T50.data()},
    {0x00080105, "flow 5.6 NTSC", "T51", T51.data()},
    {0x00080305, "flow 5.6 HD, 5.9.0", "T53", T53.data()},
    {0x00080405, "flow 5.6 Tolun", "T52", T52.data()},
    {0x00080F06, "flow 6.0.0", "T54", T54.data()},
    {0x00080F07, "flow 6.1.0", "T55", T55.data()},
};
static_assert(std::size(kNodes) == KIVVersionNodeCount);

constexpr bool nodesUnique() {
    for (std::size_t i = 0; i < std::size(kNodes); ++i) {
        for (std::size_t j = i + 1; j < std::size(kNodes); ++j) {
            if (kNodes[i].version == kNodes[j].version) return false;
        }
    }
    return true;
}
static_assert(nodesUnique());

}  // namespace

std::span<const KIVConversionEdgeEntry> kivConversionEdges() { return kEdges; }
std::span<const KIVVersionNodeEntry> kivVersionNodes() { return kNodes; }
std::span<const KIVDefaultTagRecord> kivDefaultTagRecords() { return kDefaults; }
const KIVDefaultTagRecord& kivLayout1Tag18Default() { return kLayout1Tag18; }

const KIVVersionNodeEntry* kivVersionNode(std::uint32_t version) {
    for (const KIVVersionNodeEntry& node : kNodes) {
        if (node.version == version) return &node;
    }
    return nullptr;
}

bool buildKIVConversionGraph(C_KIVConversionGraph& graph, C_KIVConfigVersionManager* const* steps,
                             C_KIVResolutionIndependentManager* resolutionIndependent,
                             C_KIVConfigVersionManager* const* checkers) {
    bool complete = true;
    for (std::uint32_t i = 0; i < KIVConversionEdgeCount; ++i) {
        complete = graph.addConverter(kEdges[i].from, kEdges[i].to, steps[i]) && complete;
    }
    graph.setResolutionIndependentManager(resolutionIndependent);
    for (std::uint32_t i = 0; i < KIVVersionNodeCount; ++i) {
        complete = graph.addConversionNode(kNodes[i].version, checkers[i]) && complete;
    }
    return complete;
}
