// The handlers of value ranges, object properties and colours: they store
// Min and Max pairs, classes and colour lists into the settings of the
// current task template's elements.
#include <cstring>

#include "common/rulesxml/parser/rules_values.h"
#include "common/rulesxml/parser/xml_rules_parser.h"

namespace kiv {

namespace {

constexpr std::uint32_t postFlag = 1;
constexpr std::uint32_t deleteFlag = 2;

bool isEnter(const WalkContext& c) { return (c.phase & walkEnter) != 0; }

void keyText(char key, char n, char (&out)[3]) {
    out[0] = key;
    out[1] = n;
    out[2] = '\0';
}

const char* const classNames[5] = {"Any", "Person", "Bike", "Car", "Truck"};

}  // namespace

void XmlRulesParser::resetRange(TaskElement* e, const RangeDescriptor& d) {
    char k[3];
    keyText(d.key, '1', k);
    (void)e->parseValue(k, "", 0);
    keyText(d.key, '2', k);
    (void)e->parseValue(k, d.defaultMin, -1);
    keyText(d.key, '3', k);
    (void)e->parseValue(k, d.defaultMax, -1);
}

std::int32_t XmlRulesParser::applyRange(WalkContext& c, TaskElement* e, const RangeDescriptor& d) {
    char k1[3];
    char k2[3];
    char k3[3];
    keyText(d.key, '1', k1);
    keyText(d.key, '2', k2);
    keyText(d.key, '3', k3);
    if ((c.phase & deleteFlag) != 0) {
        resetRange(e, d);
        return walkContinue;
    }
    if ((c.phase & postFlag) != 0 && !e->value(k1).empty()) {
        (void)e->parseValue(k1, "1", -1);
        (void)e->parseValue(k2, d.defaultMin, -1);
        (void)e->parseValue(k3, d.defaultMax, -1);
    }
    const bool hasMin = hasGathered(gMin);
    const bool hasMax = hasGathered(gMax);
    if (!hasMin && !hasMax) return walkContinue;
    double min = 0;
    double max = 0;
    if (hasMin && !readReal(gathered_[gMin], min)) return fail(c, 3, "Min. value out of range.");
    if (hasMax && !readReal(gathered_[gMax], max)) return fail(c, 3, "Max. value out of range.");
    if (hasMin) {
        if (d.ordered && hasMax && max < min) return fail(c, 3, "Cannot set properties: min. must not be greater than max.");
        if (!within(min, d.lower, d.upper)) return fail(c, 3, "Min. value out of range.");
        if (!hasMax && d.ordered) {
            // An empty maximum stands for the default one.
            double current = 0;
            const smart_string k3Value = e->value(k3);
            if (!readReal(k3Value.empty() ? smart_string::borrow(d.defaultMax) : k3Value, current)) current = d.upper;
            if (min > current) return fail(c, 3, "Cannot set property min.: Value must be smaller or equal than max.");
        }
        (void)e->parseValue(k1, "1", -1);
        if (e->value(k3).empty()) (void)e->parseValue(k3, d.defaultMax, -1);
        (void)e->parseValue(k2, numberText(min).c_str(), -1);
    }
    if (hasMax) {
        if (d.ordered && !hasMin) {
            double current = 0;
            const smart_string k2Value = e->value(k2);
            if (!k2Value.empty() && readReal(k2Value, current) && max < current) {
                return fail(c, 3, "Cannot set property max.: Value must be greater or equal than min.");
            }
        }
        if (!within(max, d.lower, d.upper)) return fail(c, 3, "Max. value out of range.");
        (void)e->parseValue(k1, "1", -1);
        if (e->value(k2).empty()) (void)e->parseValue(k2, d.defaultMin, -1);
        (void)e->parseValue(k3, numberText(max).c_str(), -1);
    }
    return walkContinue;
}

std::int32_t XmlRulesParser::range(WalkContext& c, std::uint32_t kind, const RangeDescriptor& d) {
    if (isEnter(c)) {
        gathered_[gMin] = smart_string();
        gathered_[gMax] = smart_string();
        return walkContinue;
    }
    TaskElement* e = element(kind);
    if (e == nullptr) return fail(c, 6, "Cannot set MinMaxProperty.");
    return applyRange(c, e, d);
}

TaskElement* XmlRulesParser::propertyElement(std::uint32_t kind, bool& skip) const {
    skip = false;
    std::int64_t n = 0;
    if (!gathered_[gPropertyId].empty() && readInteger(gathered_[gPropertyId], n)) {
        TaskElement* e = element(static_cast<std::uint32_t>(n), 'a');
        if (e == nullptr || e->kind() != kind) skip = true;
        return skip ? nullptr : e;
    }
    return element(kind);
}

std::int32_t XmlRulesParser::propertyRange(WalkContext& c, const RangeDescriptor& d) {
    if (isEnter(c)) {
        gathered_[gMin] = smart_string();
        gathered_[gMax] = smart_string();
        return walkContinue;
    }
    bool skip = false;
    TaskElement* e = propertyElement(0, skip);
    if (skip) return walkContinue;
    if (e == nullptr) return fail(c, 6, "Cannot set MinMaxProperty.");
    return applyRange(c, e, d);
}

std::int32_t XmlRulesParser::onConditionChangeTime(WalkContext& c) {
    static const RangeDescriptor d{'t', "0", "3600", 0, 3600, true};
    if (isEnter(c)) {
        gathered_[gMin] = smart_string();
        gathered_[gMax] = smart_string();
        return walkContinue;
    }
    TaskElement* e = element(3, 'a');
    if (e == nullptr || e->kind() != 6) return walkContinue;
    double min = -1;
    double max = -1;
    if (readReal(gathered_[gMin], min) && readReal(gathered_[gMax], max) && min >= 0 && max >= 0.5) {
        (void)e->parseValue("t2x", min > 0.5 ? "1" : "", -1);
    }
    return applyRange(c, e, d);
}

std::int32_t XmlRulesParser::onFlowActivity(WalkContext& c) {
    static const RangeDescriptor d{'g', "0", "100", 0, 100, true};
    return range(c, 4, d);
}

std::int32_t XmlRulesParser::onFlowSpeed(WalkContext& c) {
    static const RangeDescriptor d{'h', "0", "2", 0, 2, true};
    return range(c, 4, d);
}

std::int32_t XmlRulesParser::directionFilter(WalkContext& c, TaskElement* e, const RangeDescriptor& one,
                                             const RangeDescriptor& two, bool flow) {
    if ((c.phase & postFlag) != 0) {
        if (!c.id.empty()) return fail(c, 2, flow ? "Cannot add direction filter with id." : "Direction filter id set on add.");
        if (e == nullptr) {
            return fail(c, 6, flow ? "Idle objet filter cannot be set." : "Speed cannot be set if Kiv is not calibrated.");
        }
        const bool firstSet = !e->value("e1").empty();
        const bool secondSet = !e->value("f1").empty();
        if (!firstSet) {
            c.target.remove_attribute("id");
            c.target.append_attribute("id") = "1";
            return applyRange(c, e, one);
        }
        if (!secondSet) {
            c.target.remove_attribute("id");
            c.target.append_attribute("id") = "2";
            return applyRange(c, e, two);
        }
        return fail(c, 2, "Maximum number of direction filter exceeded.");
    }
    std::int64_t id = 0;
    if (!c.id.empty() && (!readInteger(c.id, id) || id < 0)) id = -1;
    if (id < 0 || id > 2) return fail(c, 2, flow ? "Invalid direction filter id." : "Direction id out of range.");
    if (e == nullptr) return fail(c, 6, "Cannot set MinMaxProperty.");
    return applyRange(c, e, id == 2 ? two : one);
}

std::int32_t XmlRulesParser::onFlowDirection(WalkContext& c) {
    static const RangeDescriptor one{'e', "315", "45", 0, 360, false};
    static const RangeDescriptor two{'f', "135", "225", 0, 360, false};
    if (isEnter(c)) {
        gathered_[gMin] = smart_string();
        gathered_[gMax] = smart_string();
        return walkContinue;
    }
    return directionFilter(c, element(23), one, two, true);
}

std::int32_t XmlRulesParser::onObjectPropertyArea(WalkContext& c) {
    static const RangeDescriptor calibrated{'b', "0.1", "500.0", 0.1, 500, true};
    static const RangeDescriptor plain{'b', "0", "100", 0, 100, true};
    return propertyRange(c, device_.calibrated != 0 ? calibrated : plain);
}

std::int32_t XmlRulesParser::onObjectPropertyAspectRatio(WalkContext& c) {
    static const RangeDescriptor d{'c', "0.02", "34.0", 0.02, 34, true};
    return propertyRange(c, d);
}

std::int32_t XmlRulesParser::onObjectPropertySpeed(WalkContext& c) {
    static const RangeDescriptor d{'d', "0", "100", 0, 100, true};
    if (!isEnter(c) && device_.calibrated == 0) return fail(c, 3, "Speed cannot be set if Kiv is not calibrated.");
    return propertyRange(c, d);
}

std::int32_t XmlRulesParser::onObjectPropertyDirection(WalkContext& c) {
    static const RangeDescriptor one{'e', "0", "0", 0, 360, false};
    static const RangeDescriptor two{'f', "135", "225", 0, 360, false};
    if (isEnter(c)) {
        gathered_[gMin] = smart_string();
        gathered_[gMax] = smart_string();
        return walkContinue;
    }
    bool skip = false;
    TaskElement* e = propertyElement(0, skip);
    if (skip) return walkContinue;
    return directionFilter(c, e, one, two, false);
}

std::int32_t XmlRulesParser::onObjectProperty(WalkContext& c) {
    const bool remove = (c.phase & deleteFlag) != 0;
    if (isEnter(c)) {
        std::memset(classSet_, 0, sizeof classSet_);
        clearGathered();
        std::int64_t id = 0;
        if (!c.id.empty() && (!readInteger(c.id, id) || id < 0)) id = 3;
        if (id > 2) return fail(c, 2, "ObjectProperty id is out of range.");
        if (id > 0) gathered_[gPropertyId] = smart_string::fromInt(static_cast<std::int32_t>(id));
    }
    bool skip = false;
    if (remove) {
        TaskElement* e = propertyElement(0, skip);
        if (e == nullptr) return fail(c, 6, "ObjectProperty cannot be removed.");
        (void)e->parseValue("a1", "", 0);
        if (TaskElement* colour = element(1)) {
            (void)colour->parseValue("pr", "", 0);
            (void)colour->parseValue("c", "", 0);
            (void)colour->parseValue("i", "", 0);
        }
        const RangeDescriptor resets[5] = {{'b', "0.1", "500.0", 0.1, 500, true},
                                           {'c', "0.02", "34.0", 0.02, 34, true},
                                           {'d', "0", "100", 0, 100, true},
                                           {'e', "0", "0", 0, 360, false},
                                           {'f', "0", "0", 0, 360, false}};
        for (const RangeDescriptor& d : resets) resetRange(e, d);
        return walkContinue;
    }
    if (isEnter(c)) return walkContinue;
    if ((c.phase & postFlag) != 0) {
        TaskElement* e = propertyElement(0, skip);
        if (e == nullptr) return fail(c, 6, "ObjectProperty cannot be set.");
        (void)e->parseValue("a1", "1", -1);
    }
    bool any = false;
    for (std::uint8_t b : classSet_) any = any || b != 0;
    if (any) {
        TaskElement* e = element(2);
        if (e == nullptr) return fail(c, 6, "Classes cannot be set.");
        smart_string list;
        for (int i = 0; i < 5; ++i) {
            if ((classSet_[i / 8] & (0x80u >> (i % 8))) != 0 && !list.appendFormat("%d|", i)) {
                return fail(c, 6, "Classes cannot be set.");
            }
        }
        (void)e->parseValue("c", list.c_str(), -1);
    }
    return walkContinue;
}

std::int32_t XmlRulesParser::onObjectPropertyClass(WalkContext& c) {
    if (c.value.empty()) {
        TaskElement* e = element(2);
        if (e != nullptr) (void)e->parseValue("c", "", 0);
        return walkContinue;
    }
    for (int i = 0; i < 5; ++i) {
        if (std::strcmp(c.value.c_str(), classNames[i]) == 0) {
            classSet_[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
            return walkContinue;
        }
    }
    return fail(c, 3, "Color selection not available.");
}

std::int32_t XmlRulesParser::onObjectPropertyColorHistogram(WalkContext& c) {
    // The colour selection is the template's element of kind 1.
    TaskElement* e = element(1);
    if (e == nullptr) return fail(c, 6, "Color selection not available.");
    if (isEnter(c)) {
        colours_.colors.clear();
        const smart_string text = e->value("c");
        if (!text.empty()) {
            (void)colours_.colors.fromText(text.c_str());
            colours_.colors.updateRgb(false, colours_);
        }
        return walkContinue;
    }
    if ((c.phase & deleteFlag) != 0) {
        (void)e->parseValue("pr", "", 0);
        (void)e->parseValue("c", "", 0);
        (void)e->parseValue("i", "", 0);
        return walkContinue;
    }
    if (colours_.colors.count == 0) {
        // No colour: no colour selection, whatever its precision.
        for (const char* key : {"pr", "c"}) {
            if (!e->value(key).empty()) (void)e->parseValue(key, "", 0);
        }
        return walkContinue;
    }
    if (hasGathered(gPrecision)) (void)e->parseValue("pr", gathered_[gPrecision].c_str(), -1);
    smart_string text;
    if (!colours_.colors.toText(text)) return fail(c, 6, "Color selection not available.");
    (void)e->parseValue("c", text.c_str(), -1);
    return walkContinue;
}

std::int32_t XmlRulesParser::onColorHistogramPrecision(WalkContext& c) {
    if (!safeSettingText(c.value.c_str())) return fail(c, 3, "Invalid color precision.");
    gathered_[gPrecision] = c.value;
    return walkContinue;
}

std::int32_t XmlRulesParser::onColorHistogramColor(WalkContext& c) {
    std::int64_t id = 0;
    if (!c.id.empty() && !readInteger(c.id, id)) id = -1000;
    const std::int64_t index = c.id.empty() ? -1 : id - 1;
    C_VCDHSVColorList& list = colours_.colors;
    if (isEnter(c)) {
        // A stored colour is the start of its update, so that a request
        // giving only its weight or only its RGB keeps the other.
        colour_ = index >= 0 && index < list.count ? list.entries[index] : C_VCDHSVColorEntry{};
        colourGiven_ = false;
        return walkContinue;
    }
    if ((c.phase & deleteFlag) != 0) {
        if (index < 0 || index >= list.count) return fail(c, 3, "Cannot remove color. Invalid color id.");
        for (int i = static_cast<int>(index); i + 1 < list.count; ++i) list.entries[i] = list.entries[i + 1];
        --list.count;
        list.entries[list.count] = C_VCDHSVColorEntry{};
        return walkContinue;
    }
    // An empty Color (the one an editor offers for adding) adds nothing.
    if (!colourGiven_) return walkContinue;
    colour_.bin = colours_.rgbToBin(colour_.r, colour_.g, colour_.b);
    if (index >= 0 && index < list.count) {
        // An update replaces the entry and adds nothing.
        list.entries[index] = colour_;
        return weightsFit(c);
    }
    if ((index < 0 || index == list.count) && list.count < 5) {
        if (colour_.weight == 0) colour_.weight = static_cast<std::uint8_t>(25 - 5 * list.count);
        list.entries[list.count++] = colour_;
        if ((c.phase & postFlag) != 0) createdId_ = smart_string::fromInt(list.count);
        return weightsFit(c);
    }
    if (colour_.weight != 0) return fail(c, 3, "Invalid color id.");
    return walkContinue;
}

std::int32_t XmlRulesParser::weightsFit(WalkContext& c) {
    // A colour histogram of the script holds weights of at most 255 in all.
    int sum = 0;
    for (int i = 0; i < colours_.colors.count; ++i) sum += colours_.colors.entries[i].weight;
    return sum > 255 ? fail(c, 3, "Color weight is out of range.") : walkContinue;
}

std::int32_t XmlRulesParser::onColorRGB(WalkContext& c) {
    const char* t = c.value.c_str();
    if (t[0] == '#') ++t;
    if (std::strlen(t) != 6 || !hexTextToRgb(colour_, t)) return fail(c, 3, "Invalid RGB color.");
    colourGiven_ = true;
    return walkContinue;
}

std::int32_t XmlRulesParser::onColorWeight(WalkContext& c) {
    std::int64_t v = 0;
    if (!readInteger(c.value, v) || v < 0 || v > 100) return fail(c, 3, "Color weight is out of range.");
    colour_.weight = static_cast<std::uint8_t>(v);
    colourGiven_ = true;
    return walkContinue;
}

}  // namespace kiv
