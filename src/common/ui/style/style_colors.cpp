/*
 * Supplies the style's default colours by index and translates the names used in style files into
 * the same indices. Both tables share one index space, 0 to 121, so a row of the colour table and
 * every name pointing at it must move together. The 0 and 1 markers are turned into a kind before
 * a result leaves, so a caller never receives them as a colour. The tables are compile-time
 * constants and neither lookup changes any state.
 */
#include "common/ui/style/style_colors.h"

#include <array>

namespace {

// 0 marks "not set", 1 the background colour; every real entry is opaque.
constexpr std::uint32_t N = 0;
// Neither marker can collide with a real colour, because an opaque entry has 0xFF in its top byte
// and so is at least 0xFF000000. A fully transparent entry would break this: 0x00000001 would be
// read as the background colour.
constexpr std::uint32_t B = 1;

// Each half is judged on its own, so a marker may stand in one variant only. Row 9 is a fixed
// colour when dark and the background when light; row 74 is the reverse.
struct Pair {
    std::uint32_t dark;
    std::uint32_t light;
};

// The position of a row is its index, so a row inserted in the middle would shift every later
// colour away from the names and the constants that refer to it by number. Extra rows fail to
// compile, but missing ones are zero-filled and silently become "not set". Row 31, the background
// colour itself, holds the background marker in both halves, so its actual value has to come from
// elsewhere than this table.
constexpr std::array<Pair, kStyleColorCount> kDefaults = {{
    {0xFF000000, 0xFF000000}, {0xFFFFFFFF, 0xFFFFFFFF}, {0xFF293036, 0xFFDFDFE0}, {0xFF343D45, 0xFFEFEFF0},  // 0-3
    {0xFF006A9B, 0xFF005691}, {0xFF008ECF, 0xFF7FC6E7}, {0xFF008ECF, 0xFF008ECF}, {0xFF293036, 0xFFBFC0C2},  // 4-7
    {0xFF008ECF, 0xFF005691}, {0xFF006A9B, B},          {0xFF008ECF, 0xFF7FC6E7}, {0xFF008ECF, 0xFF008ECF},  // 8-11
    {B, B},                   {0xFF006A9B, 0xFF005691}, {0xFFFFFFFF, 0xFF005691}, {0xFFFFFFFF, B},           // 12-15
    {0xFFFFFFFF, B},          {0xFF7D8790, 0xFFBFC0C2}, {0xFFFFFFFF, B},          {N, N},                    // 16-19
    {N, N},                   {N, N},                   {N, N},                   {N, N},                    // 20-23
    {N, N},                   {N, N},                   {N, N},                   {0xFFFFFFFF, 0xFF000000},  // 24-27
    {0xFFE9EBEC, 0xFF525F6B}, {0xFF7D8790, 0xFFBFC0C2}, {0xFFBFD5E3, 0xFF008ECF}, {B, B},                    // 28-31
    {0xFF7D8790, 0xFFEFEFF0}, {0xFFEFEFF0, 0xFFEFEFF0}, {N, N},                   {0xFFBFC0C2, 0xFFBFC0C2},  // 32-35
    {0xFF78BE20, 0xFF78BE20}, {0xFFFCAF17, 0xFFFCAF17}, {0xFFEA0016, 0xFFEA0016}, {0xFFFCAF17, 0xFFFCAF17},  // 36-39
    {0xFFFCAF17, 0xFFFCAF17}, {0xFFEA0016, 0xFFEA0016}, {0xFFEA0016, 0xFFEA0016}, {0xFF005691, 0xFF005691},  // 40-43
    {0xFF005691, 0xFF005691}, {0xFF008ECF, 0xFF008ECF}, {0xFF008ECF, 0xFF008ECF}, {0xFF15181B, 0xFF15181B},  // 44-47
    {0xFF525F6B, 0xFF525F6B}, {0xFFA8AFB5, 0xFFA8AFB5}, {0xFFEFEFF0, 0xFFEFEFF0}, {0xFFEA0016, 0xFFEA0016},  // 48-51
    {0xFF008ECF, 0xFF008ECF}, {B, B},                   {0xFFFFFFFF, 0xFFFFFFFF}, {0xFF293036, 0xFFEFEFF0},  // 52-55
    {0xFFFCAF17, 0xFFFCAF17}, {0xFFFFFFFF, 0xFF000000}, {B, B},                   {0xFFFFFFFF, 0xFFFFFFFF},  // 56-59
    {0xFFFFFFFF, 0xFF000000}, {0xFF525F6B, 0xFF525F6B}, {0xFF005691, 0xFF005691}, {0xFFFCAF17, 0xFFFCAF17},  // 60-63
    {0xFFFDC351, 0xFFFDC351}, {0xFFFFFFFF, 0xFFFFFFFF}, {0xFF000000, 0xFF000000}, {0xFFFCAF17, 0xFFFCAF17},  // 64-67
    {0xFFFCAF17, 0xFFFCAF17}, {0xFF78BE20, 0xFF408977}, {0xFF7FAAC8, 0xFF005691}, {0xFFDC80BA, 0xFF8B0158},  // 68-71
    {0xFF008ECF, 0xFF008ECF}, {0xFF293036, B},          {B, 0xFFEFEFF0},          {0xFF7D8790, 0xFFBFC0C2},  // 72-75
    {0xFFFFFFFF, 0xFF000000}, {0xFFBFC0C2, 0xFFBFC0C2}, {0xFF78BE20, 0xFF78BE20}, {0xFFEA0016, 0xFFEA0016},  // 76-79
    {0xFFBD8311, 0xFFBD8311}, {0xFFF4808B, 0xFFF4808B}, {0xFF005691, 0xFF005691}, {0xFFEFEFF0, 0xFFEFEFF0},  // 80-83
    {0xFF7FC6E7, 0xFF7FC6E7}, {0xFF15181B, 0xFF15181B}, {0xFFEA0016, 0xFFEA0016}, {0xFFFFFFFF, 0xFFFFFFFF},  // 84-87
    {0xFF000000, 0xFF000000}, {0xFFEA0016, 0xFFEA0016}, {0xFF005691, 0xFF005691}, {0xFFEA0016, 0xFFEA0016},  // 88-91
    {0xFF000000, 0xFF000000}, {0xFF78BE20, 0xFF78BE20}, {0xFFDFDFE0, 0xFFDFDFE0}, {0xFF50237F, 0xFF50237F},  // 92-95
    {0xFFFCAF17, 0xFFFCAF17}, {0xFFEA0016, 0xFFEA0016}, {0xFFF4808B, 0xFFF4808B}, {0xFFFFFFFF, 0xFF000000},  // 96-99
    {0xFF000000, 0xFF000000}, {0xFF78BE20, 0xFF78BE20}, {0xFF78BE20, 0xFF78BE20}, {0xFFFCAF17, 0xFFFCAF17},  // 100-103
    {0xFFBD8311, 0xFFBD8311}, {0xFF008ECF, 0xFF008ECF}, {0xFFFCAF17, 0xFFFCAF17}, {0xFFEA0016, 0xFFEA0016},  // 104-107
    {0xFFEA0016, 0xFFEA0016}, {0xFF78BE20, 0xFF78BE20}, {0xFFEA0016, 0xFFEA0016}, {0xFF005691, 0xFF005691},  // 108-111
    {0xFF005691, 0xFF005691}, {0xFFFCAF17, 0xFFFCAF17}, {0xFFFDC351, 0xFFFDC351}, {0xFFFDD78B, 0xFFFDD78B},  // 112-115
    {0xFF008ECF, 0xFF008ECF}, {0xFF005691, 0xFF005691}, {0xFFDFDFE0, 0xFFDFDFE0}, {0xFFFFFFFF, 0xFFFFFFFF},  // 116-119
    {0xFFFFFFFF, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF},                                                      // 120-121
}};

// Ties one (kind, group) pair to a row of the colour table. Several pairs may share an index: the
// pens "ButtonSelected" and "Selected" both set 6. Some rows, such as 0, 1 and 30, have no pair at
// all, so a style file cannot reach them.
struct Name {
    std::string_view kind;
    std::string_view group;
    int index;
};

// The group alone is ambiguous: "Selected" is 6 as a pen, 52 as a background and 59 as a
// foreground. Each index must stay below kStyleColorCount, because readColors writes to the colour
// array with it unchecked. A name may also point at a row without a default, as the background of
// "CodeText" does with row 19.
constexpr Name kNames[] = {
    {"pen", "Box", 2},
    {"pen", "BoxDisabled", 3},
    {"pen", "Button", 4},
    {"pen", "ButtonHover", 5},
    {"pen", "ButtonSelected", 6},
    {"pen", "Selected", 6},
    {"pen", "ButtonDisabled", 7},
    {"pen", "ButtonFocus", 8},
    {"background", "Button", 9},
    {"background", "ButtonNormal", 9},
    {"background", "ButtonHover", 10},
    {"background", "ButtonSelected", 11},
    {"background", "ButtonDisabled", 12},
    {"background", "ButtonFocus", 13},
    {"foreground", "Button", 14},
    {"foreground", "ButtonNormal", 14},
    {"foreground", "ButtonHover", 15},
    {"foreground", "ButtonSelected", 16},
    {"foreground", "ButtonDisabled", 17},
    {"foreground", "ButtonFocus", 18},
    {"background", "CodeText", 19},
    {"foreground", "CodeLineNumber", 20},
    {"background", "CodeLineNumber", 21},
    {"background", "CodeBrace", 22},
    {"background", "CodePage", 23},
    {"pen", "Splitter", 24},
    {"foreground", "Text", 27},
    {"foreground", "Label", 28},
    {"foreground", "TextDisabled", 29},
    {"background", "Body", 31},
    {"background", "AlarmTask", 51},
    {"background", "Selected", 52},
    {"background", "Histogram", 53},
    {"background", "GraphicIcon", 54},
    {"foreground", "CodeText", 57},
    {"foreground", "AlarmTask", 58},
    {"foreground", "Selected", 59},
    {"foreground", "Error", 60},
    {"foreground", "Histogram", 61},
    {"foreground", "GraphicIcon", 62},
    {"foreground", "GraphicMotion", 67},
    {"foreground", "GraphicFlow", 68},
    {"foreground", "CodeComment", 69},
    {"foreground", "CodeKeyword", 70},
    {"foreground", "CodeNumber", 71},
    {"foreground", "CodeString", 72},
    {"pen", "GraphicInactive", 77},
    {"pen", "GraphicActive", 78},
    {"pen", "GraphicAlarm", 79},
    {"pen", "GraphicNode", 82},
    {"pen", "GraphicNodeHover", 84},
    {"pen", "Alarm", 89},
    {"pen", "HistogramDefaultLine", 90},
    {"pen", "HistogramAlarmLine", 91},
    {"pen", "GraphicFillInsensitive", 92},
    {"pen", "ShipArea", 96},
    {"pen", "HorizontalShipArea", 97},
    {"pen", "VerticalShipArea", 98},
    {"pen", "GraphicIcon", 99},
    {"pen", "GraphicFlow", 100},
    {"pen", "GraphicTrajectory", 101},
    {"pen", "GraphicBaseTrajectory", 102},
    {"pen", "GraphicObject", 103},
    {"pen", "GraphicObjectSelected", 105},
    {"pen", "GraphicText", 106},
    {"pen", "GraphicSmoke", 107},
    {"pen", "GraphicFlame", 108},
    {"pen", "OnScreenCounter", 119},
    {"pen", "OnScreenLabel", 120},
    {"pen", "OnScreenText", 121},
};

}  // namespace

// Index 9 gives the value 0xFF006A9B when dark and the background kind when light, while index 20
// gives "not set" in both variants. The argb field carries a colour only when the kind is kValue.
StyleColorDefault styleColorDefault(int index, bool dark) {
    // An index outside the table gives the same answer as an unset row. The test has to come
    // before the casts below, which would turn -1 into a huge subscript.
    if (index < 0 || index >= kStyleColorCount) return {};
    const std::uint32_t v = dark ? kDefaults[static_cast<std::size_t>(index)].dark
                                 : kDefaults[static_cast<std::size_t>(index)].light;
    // Both markers are tested before the value is passed on, and argb is 0 for each, so a caller
    // has to look at the kind first.
    if (v == N) return {StyleColorDefault::kNotSet, 0};
    if (v == B) return {StyleColorDefault::kBackground, 0};
    return {StyleColorDefault::kValue, v};
}

// Compares both strings exactly, including case, and returns the first match: ("pen",
// "GraphicAlarm") gives 79, but "graphicalarm" finds nothing. A pair entered twice would make the
// later row unreachable.
std::optional<int> styleColorIndex(std::string_view kind, std::string_view group) {
    for (const Name& n : kNames)
        if (n.kind == kind && n.group == group) return n.index;
    // Index 0 is a valid row, so a miss is reported as no value instead of 0. The style file
    // reader then skips the entry and leaves the colours alone.
    return std::nullopt;
}
