/*
 * Stores the settings of task elements and turns them into pieces of task-script text. Settings
 * arrive from a values line through parseValues and parseValue, land in a fixed table under
 * two-byte key codes, and go back out through writeValues. value() without a key calls the
 * element's render, which appends to text_, and caches the result until a setting changes.
 * Elements that need an identifier pick it from the shared usedIds_ masks on a render and keep it,
 * so rendering can change both the element and the masks. setAddress comes before parsing, because
 * some elements store default settings there.
 */
#include "common/rulesxml/task/task_element.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace kiv {

namespace {

bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A value the values line can carry: no control characters or quotes, and
// for a setting none of ";,:[]()", for a text none of ";:[]" and no "(" in
// front (a text is read back whole).
bool carriable(const char* text, std::uint32_t length, bool setting) {
    for (std::uint32_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A NUL is refused here too, which matters for the next test: strchr would find the
        // terminator of its list for a c of 0.
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\'') return false;
        if (std::strchr(setting ? ";,:[]()" : ";:[]", c) != nullptr) return false;
    }
    return setting || length == 0 || text[0] != '(';
}

}  // namespace

// Ids 1 to 32 map to bits from the top down: id 1 is bit 31, id 32 is bit 0. With mask 0x80000000
// (id 1 taken) the lowest free id is 2 and the highest is 32. Gives 0 when all 32 are taken, so
// callers must treat 0 as no id.
int freeIdOf(std::uint32_t mask, bool lowFirst) {
    for (int k = 0; k < 32; ++k) {
        const int id = lowFirst ? 1 + k : 32 - k;
        if ((mask & (1u << (32 - id))) == 0) return id;
    }
    return 0;
}

TaskElement::TaskElement(std::uint8_t kind) : kind_(kind) {}

// Packs the first character into the low byte and the last one, if it is a letter or digit, into
// the high byte: "b1" gives 98 + 256 * 49 = 12642, "v" gives 118. Characters between are ignored,
// so keys of three or more characters can collide. Code 0 is the empty key and also marks a free
// table entry.
std::uint16_t TaskElement::keyCode(const char* key) {
    if (key == nullptr || key[0] == '\0') return 0;
    const std::size_t n = std::strlen(key);
    const char last = n > 1 ? key[n - 1] : '\0';
    const unsigned second = isAlnum(last) ? static_cast<unsigned char>(last) : 0u;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(key[0]) + 256u * second);
}

void TaskElement::setAddress(std::uint8_t group, char letter) {
    group_ = group;
    letter_ = letter;
}

// Overwrites the key's value or takes a new entry; false when the table is full or the copy fails.
// The copy is made before the entry is touched, so a failure leaves the old value in place.
bool TaskElement::setSetting(const char* key, const char* text, std::uint32_t length) {
    const std::uint16_t code = keyCode(key);
    // Entries fill in order and are never removed: the key's entry, else
    // the first free one.
    Setting* slot = nullptr;
    for (Setting& s : settings_) {
        if (s.key == code || s.key == 0) {
            slot = &s;
            break;
        }
    }
    if (slot == nullptr) return false;
    smart_string copy = smart_string::fromText(text, length);
    if (length > 0 && copy.empty()) return false;
    slot->key = code;
    slot->value = copy;
    // The cached text was rendered from the old settings; the next value() without a key renders
    // again.
    textValid_ = false;
    return true;
}

// With a key this stores a setting, without one it replaces the element's whole text. A negative
// length means that text ends at its NUL.
bool TaskElement::parseValue(const char* key, const char* text, std::int32_t length) {
    if (text == nullptr) text = "";
    const std::uint32_t n = length < 0 ? static_cast<std::uint32_t>(std::strlen(text)) : static_cast<std::uint32_t>(length);
    const bool keyed = key != nullptr && key[0] != '\0';
    if (!carriable(text, n, keyed)) return false;
    if (keyed) return setSetting(key, text, n);
    smart_string copy = smart_string::fromText(text, n);
    if (n > 0 && copy.empty()) return false;
    text_ = copy;
    // Marks the given text as current, so value() returns it as it stands instead of rendering
    // over it. A later setSetting ends that.
    textValid_ = true;
    return true;
}

void TaskElement::render() {
    if (isSet("s1")) put(get("s1"));
}

smart_string TaskElement::get(const char* key) const {
    const std::uint16_t code = keyCode(key);
    // Free entries have key 0, so an empty key must not reach the search.
    if (code == 0) return {};
    for (const Setting& s : settings_) {
        if (s.key == code) return s.value;
    }
    return {};
}

// A setting stored with an empty value gets the fallback as well, since get gives the same empty
// string for it as for an absent one.
smart_string TaskElement::getOr(const char* key, const char* fallback) const {
    smart_string v = get(key);
    return v.empty() ? smart_string::fromText(fallback, static_cast<std::uint32_t>(std::strlen(fallback))) : v;
}

void TaskElement::putInt(std::int64_t value) {
    // The longest 64-bit value, -9223372036854775808, needs 20 characters and the NUL.
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    kept(text_.append(digits, static_cast<std::uint32_t>(n)));
}

smart_string TaskElement::value(const char* key) {
    if (key != nullptr && key[0] != '\0') return get(key);
    if (!textValid_) {
        // Renders append and test text_ for emptiness to decide on joining words, so they must
        // start from an empty text.
        text_ = smart_string();
        lost_ = false;
        render();
        // A text that lost a part is dropped whole rather than handed out cut short, and stays
        // invalid so that the next call tries again.
        if (lost_) text_ = smart_string();
        // Must follow render, because a render may store an identifier with setSetting, which
        // clears the flag.
        textValid_ = !lost_;
    }
    return text_;
}

// Reads the half-open range from begin to end. Without a colon it is one plain text; otherwise it
// is a list such as "b1:1,b2:20", which makes two settings. A pair that has no colon, has an empty
// key or is refused by parseValue is passed over and the rest is still read.
void TaskElement::parseValues(const char* begin, const char* end) {
    if (begin == nullptr || end < begin) return;
    const char* colon = static_cast<const char*>(std::memchr(begin, ':', static_cast<std::size_t>(end - begin)));
    if (colon == nullptr) {
        (void)parseValue(nullptr, begin, static_cast<std::int32_t>(end - begin));
        return;
    }
    const char* p = begin;
    while (p < end) {
        const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
        const char* pairEnd = comma != nullptr ? comma : end;
        const char* c = static_cast<const char*>(std::memchr(p, ':', static_cast<std::size_t>(pairEnd - p)));
        if (c != nullptr && c > p) {
            char key[8] = {};
            // Cuts the key to 7 characters to keep the final NUL; the key code then uses the last
            // character that was kept.
            const std::size_t keyLength = static_cast<std::size_t>(c - p) < sizeof key - 1 ? static_cast<std::size_t>(c - p) : sizeof key - 1;
            std::memcpy(key, p, keyLength);
            (void)parseValue(key, c + 1, static_cast<std::int32_t>(pairEnd - c - 1));
        }
        p = pairEnd + 1;
    }
}

bool TaskElement::writeValues(smart_string& line) const {
    // Only the settings written count: one without a value reads as unset,
    // and "N.x=" alone would read back as an element set to no text.
    int count = 0;
    for (const Setting& s : settings_) {
        if (s.key != 0 && !s.value.empty()) ++count;
    }
    // The plain text is written only when no setting has a value. One setting gives "1.a=b1:1;",
    // two give "1.a=(b1:1,b2:20);" and a text alone gives "1.a=text;".
    if (count == 0 && text_.empty()) return true;
    // Each append stands before "&& ok", so it still runs after an earlier failure while the
    // result stays false.
    bool ok = line.appendFormat("%u.%c=", static_cast<unsigned>(group_), letter_);
    if (count == 0) {
        ok = line.append(text_.c_str(), text_.length()) && ok;
    } else {
        if (count >= 2) ok = line.append("(", 1) && ok;
        bool first = true;
        for (const Setting& s : settings_) {
            if (s.key == 0 || s.value.empty()) continue;
            if (!first) ok = line.append(",", 1) && ok;
            first = false;
            // Undoes keyCode: low byte first, then the high byte, which is 0 for a key of one
            // character.
            const char k[3] = {static_cast<char>(s.key & 0xff), static_cast<char>(s.key >> 8), 0};
            ok = line.append(k, k[1] != 0 ? 2 : 1) && ok;
            ok = line.append(":", 1) && ok;
            ok = line.append(s.value.c_str(), s.value.length()) && ok;
        }
        if (count >= 2) ok = line.append(")", 1) && ok;
    }
    return line.append(";", 1) && ok;
}

// ---- Renders -------------------------------------------------------------

void ObjectConstraintsElement::render() {
    // Writes one range, joined by "and" to what is already there. With b1 set, b2 at 5 and b3
    // absent the result is "ObjectSize within(5,*) ".
    auto term = [this](const char* flag, const char* name, const char* low, const char* high) {
        if (!isSet(flag)) return;
        if (!text_.empty()) put(" and ");
        put(name);
        put(" within(");
        put(getOr(low, "0"));
        put(",");
        put(getOr(high, "*"));
        put(") ");
    };
    term("b1", "ObjectSize", "b2", "b3");
    term("c1", "AspectRatio", "c2", "c3");
    term("d1", "Velocity", "d2", "d3");
    if (isSet("e1")) {
        if (!text_.empty()) put(" and ");
        // With f1 set, both ranges stand in one pair of brackets, so that an "and" in front
        // applies to the two together.
        const bool second = isSet("f1");
        // An absent lower bound is written 0 so that the range compiles.
        auto direction = [this](const char* lowKey, const char* highKey) {
            // Leaves the bracket of within( open; the caller closes it, and for the second range
            // closes the outer one with it.
            put("Direction within(");
            put(getOr(lowKey, "0"));
            put(",");
            const std::int32_t low = intOf(lowKey);
            const std::int32_t high = intOf(highKey);
            if (low < high) {
                put(getOr(highKey, "0"));
            } else {
                // A range whose high bound is not above its low one runs through 0 degrees, so a
                // full turn is added: 315 to 45 becomes 315,405. Equal bounds give the whole
                // circle. The sum is made in 64 bits so that a large bound cannot overflow.
                putInt(static_cast<std::int64_t>(high) + 360);
            }
        };
        if (second) put("(");
        direction("e2", "e3");
        put(") ");
        if (second) {
            put("or ");
            direction("f2", "f3");
            put(")) ");
        }
    }
}

namespace {

// Reads two hex digits and stops at the first other character, keeping what it has: "32" gives 50,
// "4g" gives 4.
unsigned hexByte(const char* p) {
    unsigned v = 0;
    for (int i = 0; i < 2; ++i) {
        const char c = p[i];
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return v;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

void SelectColorElement::render() {
    if (!isSet("c") || !isSet("pr")) return;
    // The id is chosen on the first render and stored as setting i, so later renders repeat it and
    // writeValues carries it.
    if (usedIds_ != nullptr && !isSet("i")) {
        char id[4];
        std::snprintf(id, sizeof id, "%d", freeIdOf(usedIds_[5], true));
        (void)setSetting("i", id, static_cast<std::uint32_t>(std::strlen(id)));
    }
    put("ColorHistogram #");
    put(get("i"));
    put(":= { ");
    const smart_string c = get("c");
    int sum = 0;
    // Four hex digits make one colour: a packed byte and its weight. In "4A14", 4A holds hue step
    // 4, saturation 2 and value 2, and 14 is weight 20, giving "HSV(120,38,62,20) ". An incomplete
    // group at the end is ignored.
    for (std::uint32_t at = 0; at + 4 <= c.length(); at += 4) {
        const unsigned b = hexByte(c.c_str() + at);
        const unsigned weight = hexByte(c.c_str() + at + 2);
        const unsigned hue = 30 * (b >> 4);
        const unsigned s = (b >> 2) & 3;
        const unsigned saturation = s == 3 ? 100 : 19 * s;
        const unsigned v = b & 3;
        // Value step 0 means 12 for a colour with saturation, but 0 when the saturation is 0 too,
        // which is pure black.
        const unsigned value = v == 3 ? 100 : (saturation != 0 || v != 0 ? 25 * v + 12 : 0);
        kept(text_.appendFormat("HSV(%u,%u,%u,%u) ", hue, saturation, value, weight));
        sum += static_cast<int>(weight);
    }
    static const int similarity[] = {0, 55, 75, 85, 90};
    std::int32_t pr = intOf("pr");
    // Keeps the index inside the similarity table.
    pr = pr < 0 ? 0 : pr > 4 ? 4 : pr;
    kept(text_.appendFormat(" Similarity(%d)", similarity[pr]));
    // The weights count towards 100 and the rest goes to the outlier part: a single colour of
    // weight 20 gives Outlier(80). It is left out when nothing remains.
    if (100 - sum > 0) kept(text_.appendFormat(" Outlier(%d)", 100 - sum));
    put(" };");
}

namespace {

// Calls f(entry) for each non-empty entry of a "|" list (its first 1023
// characters).
template <typename F>
void forEachEntry(const smart_string& list, F f) {
    const std::uint32_t n = list.length() < 1023 ? list.length() : 1023;
    const char* s = list.c_str();
    std::uint32_t from = 0;
    while (from < n) {
        std::uint32_t to = from;
        while (to < n && s[to] != '|') ++to;
        // Neighbouring bars make no entry: "1||3" gives "1" and "3".
        if (to > from) f(smart_string::fromText(s + from, to - from));
        from = to + 1;
    }
}

// The high byte is the family: 8448 is 0x2100, TwoWheeler, with 8449 and 8450 as its members. Null
// for an unknown code, for which the caller writes the entry itself.
const char* subclassName(std::uint32_t v) {
    switch (v) {
    case 4096: return "Person";
    case 8192: return "Vehicle";
    case 8448: return "TwoWheeler";
    case 8449: return "Bicycle";
    case 8450: return "Motorcycle";
    case 8704: return "Car";
    case 8705: return "Coupe";
    case 8706: return "Sedan";
    case 8707: return "Hatchback";
    case 8960: return "Truck";
    case 8961: return "SUV";
    case 8962: return "Pickup";
    case 8963: return "Van";
    case 8964: return "BoxTruck";
    case 8965: return "Bus";
    case 8966: return "SemiTrailer";
    default: return nullptr;
    }
}

}  // namespace

// Joins the class list c and the subclass lists p and s with "or". With c "1|3" and p "8705" the
// result is "( HasClass( Person Car) or HasSubclass(TD,Coupe))".
void SelectClassElement::render() {
    static const char* const names[] = {"NoClass", "Person", "Bike", "Car", "Truck", "CT", "TD"};
    const bool c = isSet("c");
    const bool s = isSet("s");
    const bool p = isSet("p");
    const bool open = c && (s || p);
    if (open) put("( ");
    if (c) {
        put("HasClass(");
        forEachEntry(get("c"), [&](const smart_string& e) {
            const std::int32_t n = e.toInt();
            // Numbers outside the name table are skipped. CT is also skipped when s is set,
            // because the subclass terms below then narrow it.
            if (n < 0 || n > 6 || (n == 5 && s)) return;
            put(" ");
            put(names[n]);
        });
        put(")");
    }
    forEachEntry(get("p"), [&](const smart_string& e) {
        // The opening "( " is 2 characters long, so a longer text means that a term already stands
        // in front.
        if (text_.length() > 2) put(" or ");
        put("HasSubclass(TD,");
        const char* name = subclassName(static_cast<std::uint32_t>(e.toInt()) % 65536u);
        if (name != nullptr) put(name);
        else put(e);
        put(")");
    });
    forEachEntry(get("s"), [&](const smart_string& e) {
        if (text_.length() > 2) put(" or ");
        put("HasSubclass(CT,");
        put(e);
        put(")");
    });
    if (open) put(")");
}

void FlowConstraintsElement::render() {
    if (isSet("h1")) {
        smart_string low = getOr("h2", "0");
        smart_string high = getOr("h3", "*");
        const char* l = low.c_str();
        const char* h = high.c_str();
        put(" Velocity(");
        // One-digit bounds are levels, longer ones are taken literally. Low 1 and 2 become 19 and
        // 31, high 0 and 1 become 19 and 31, and another single character as high means no upper
        // limit. Level 1 for both gives "Velocity(19,31)".
        if (low.length() == 1 && l[0] == '1') put("19");
        else if (low.length() == 1 && l[0] == '2') put("31");
        else put(low);
        put(",");
        if (high.length() == 1) put(h[0] == '0' ? "19" : h[0] == '1' ? "31" : "*");
        else put(high);
        put(")");
    }
    if (isSet("g1")) {
        put(" Activity(");
        put(getOr("g2", "0"));
        put(",");
        put(getOr("g3", "100"));
        put(")");
    }
}

void MotionConstraintsElement::render() {
    if (isSet("g1")) {
        put(" Activity(");
        put(getOr("g2", "0"));
        put(",");
        put(getOr("g3", "100"));
        put(")");
    }
    if (isSet("h1")) {
        put(" Size(");
        put(getOr("h2", "0"));
        put(",");
        put(getOr("h3", "100"));
        put(")");
    }
}

// Stores defaults as ordinary settings. Values read afterwards replace them, while addressing the
// element again would put the defaults back over values already read.
void CrowdDensityElement::setAddress(std::uint8_t group, char letter) {
    TaskElement::setAddress(group, letter);
    (void)setSetting("g2", "13", 2);
    (void)setSetting("g3", "100", 3);
    (void)setSetting("f2", "0", 1);
    (void)setSetting("f3", "0", 1);
}

void OccupancyAlarmElement::setAddress(std::uint8_t group, char letter) {
    TaskElement::setAddress(group, letter);
    (void)setSetting("b3", "1", 1);
}

void CounterSettingsTaskElement::setAddress(std::uint8_t group, char letter) {
    TaskElement::setAddress(group, letter);
    (void)setSetting("m", "1000000000", 10);
}

void FlowDirectionElement::render() {
    if (!isSet("e1")) return;
    auto direction = [this](const char* lowKey, const char* highKey) {
        put("Direction(");
        put(getOr(lowKey, "0"));
        put(",");
        const std::int32_t low = intOf(lowKey);
        const std::int32_t high = intOf(highKey);
        // As with object directions, a range through 0 degrees gets a full turn: 350 to 10 becomes
        // "Direction(350,370) ".
        putInt(low < high ? high : static_cast<std::int64_t>(high) + 360);
        put(") ");
    };
    direction("e2", "e3");
    if (isSet("f1")) direction("f2", "f3");
}

void CounterFlowElement::render() {
    if (!isSet("a") || !isSet("t")) return;
    put("CounterFlow(");
    put(get("t"));
    put(",");
    put(get("a"));
    put(") ");
}

void CounterPositionTaskElement::render() {
    put("TopLeft(");
    put(getOr("x", "0"));
    put(",");
    put(getOr("y", "0"));
    put(")");
}

void HeadDetectionElement::render() {
    if (!isSet("u") || !isSet("r")) return;
    auto range = [this](const char* name, const char* low, const char* high) {
        // One bound is enough, the other gets its open default: r at 2 with only d1 at 20 gives
        // "HadFace and MaxFaceWidth within(20,*)".
        if (!isSet(low) && !isSet(high)) return;
        put(" and ");
        put(name);
        put(" within(");
        put(getOr(low, "0"));
        put(",");
        put(getOr(high, "*"));
        put(")");
    };
    switch (intOf("r")) {
    case 1: put("!HadFace"); break;
    case 2:
        put("HadFace");
        range("MaxFaceWidth", "d1", "d2");
        break;
    case 3:
        put("HasFace");
        range("FaceWidth", "s1", "s2");
        break;
    default: break;
    }
}

void IdleRemovedElement::render() {
    static const char* const idle[] = {"Idled", "Stopped", "Placed"};
    static const char* const removed[] = {"Removed", "Started", "Taken"};
    // An unset r counts as 0, the first wording; numbers outside 0 to 2 render nothing.
    const std::int32_t n = isSet("r") ? intOf("r") : 0;
    if (n < 0 || n > 2) return;
    put(kind() == 32 ? idle[n] : removed[n]);
}

void LoiteringConditionElement::render() {
    // Comes before the check of r and s, so the element gets its id even while it renders no text.
    if (usedIds_ != nullptr && !isSet("i")) {
        char id[4];
        std::snprintf(id, sizeof id, "%d", freeIdOf(usedIds_[3], true));
        (void)setSetting("i", id, static_cast<std::uint32_t>(std::strlen(id)));
    }
    if (!isSet("r") || !isSet("s")) return;
    put("Loitering #");
    put(get("i"));
    put(":= { Radius (");
    put(get("r"));
    put(") Time (");
    put(get("s"));
    put(") };");
}

void VideoErrorElement::render() {
    static const char* const names[] = {"GlobalChange",  "ImageTooBlurry", "SignalTooBright",     "SignalTooDark",
                                        "SignalTooNoisy", "SignalLoss",     "RefImageCheckFailed", "CameraMoved"};
    const std::uint32_t bits = static_cast<std::uint32_t>(getOr("v", "0").toInt());
    for (int b = 0; b < 8; ++b) {
        // Bit b of v selects names[b]: v of 5 gives "GlobalChange or SignalTooBright". Higher bits
        // are ignored.
        if ((bits & (1u << b)) == 0) continue;
        if (!text_.empty()) put(" or ");
        put(names[b]);
    }
}

void SimpleElement::render() {
    if (!isSet("v")) return;
    const smart_string v = get("v");
    // Offset and scale both 0 mean no conversion, so the setting is written unchanged.
    if (offset_ == 0 && scale_ == 0) {
        put(v);
        return;
    }
    // Read and written with '.' whatever the locale.
    double x = 0;
    const char* s = v.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first.
    // If no number follows, x stays 0 and the offset alone is written.
    if (*s == '+') ++s;
    std::from_chars(s, v.c_str() + v.length(), x);
    // With offset 50 and scale -0.5, a setting of 20 becomes 40.000000.
    const double y = static_cast<double>(scale_) * x + static_cast<double>(offset_);
    char out[64];
    const auto r = std::to_chars(out, out + sizeof out, y, std::chars_format::fixed, 6);
    if (r.ec == std::errc()) kept(text_.append(out, static_cast<std::uint32_t>(r.ptr - out)));
}

// The key is ignored: the whole text is the identifier. An id of 0 leaves the choice to render.
bool EIDCreatorElement::parseValue(const char*, const char* text, std::int32_t length) {
    if (text == nullptr) text = "";
    const std::uint32_t n = length < 0 ? static_cast<std::uint32_t>(std::strlen(text)) : static_cast<std::uint32_t>(length);
    id_ = smart_string::fromText(text, n).toULong(10);
    return true;
}

void EIDCreatorElement::render() {
    exhausted_ = false;
    // An id that is already there, read or chosen earlier, is kept, so repeated renders give the
    // same number.
    if (usedIds_ != nullptr && id_ == 0 && maskSelect_ > 0) {
        std::uint32_t mask = 0;
        // The chosen masks are merged, so the id found is free in all of them. The select bits do
        // not follow the mask order: 8 reads mask 4 and 16 reads mask 3.
        if (maskSelect_ & 1) mask |= usedIds_[0];
        if (maskSelect_ & 2) mask |= usedIds_[1];
        if (maskSelect_ & 4) mask |= usedIds_[2];
        if (maskSelect_ & 8) mask |= usedIds_[4];
        if (maskSelect_ & 16) mask |= usedIds_[3];
        if (maskSelect_ & 32) mask |= usedIds_[5];
        id_ = static_cast<std::uint32_t>(freeIdOf(mask, lowFirst_));
        if (id_ >= 1 && id_ <= 32) {
            const std::uint32_t bit = 1u << (32 - id_);
            // Masks 2 and 0 are marked whatever the selection, so a number given out here is not
            // reused for either of them.
            usedIds_[2] |= bit;
            usedIds_[0] |= bit;
            // Also in the masks searched, so that the next identifier of the
            // same kind (two counters) does not take it again.
            if (maskSelect_ & 2) usedIds_[1] |= bit;
            if (maskSelect_ & 8) usedIds_[4] |= bit;
        } else {
            // The id stays 0 and is written as 0; the next render searches again.
            exhausted_ = true;
        }
    }
    putInt(id_);
}

}  // namespace kiv
