// The annotated Rules document of the parser's script model: detectors with
// their points and settings, tasks with their references, object
// properties, colours and kind settings from their templates, and the
// empty elements from which an editor adds a detector or a task.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/rulesxml/parser/rules_values.h"
#include "common/rulesxml/parser/xml_rules_parser.h"

namespace kiv {

namespace {

// Labels are UTF-8 (the degree and superscript-two signs).
constexpr const char* directionLabel = "Direction [\xC2\xB0]";
constexpr const char* areaLabelCalibrated = "Area [m\xC2\xB2]";

// pugixml copies the text it is given, here and in the helpers below, so callers may pass the
// c_str() of a temporary.
void attr(pugi::xml_node node, const char* name, const char* value) { node.append_attribute(name) = value; }

// The element's text comes first, then type, then label. A null or empty label leaves the
// attribute out instead of writing an empty one.
pugi::xml_node typed(pugi::xml_node parent, const char* name, const char* type, const char* label, const char* text) {
    pugi::xml_node n = parent.append_child(name);
    n.text().set(text);
    attr(n, "type", type);
    if (label != nullptr && label[0] != '\0') attr(n, "label", label);
    return n;
}

// A null range leaves the attribute out, which lets a caller such as points() put precision in
// front of a range of its own.
pugi::xml_node number(pugi::xml_node parent, const char* name, const char* label, const char* text, const char* range) {
    pugi::xml_node n = typed(parent, name, "number", label, text);
    if (range != nullptr) attr(n, "range", range);
    return n;
}

void boolean(pugi::xml_node parent, const char* name, const char* label, bool value) {
    typed(parent, name, "boolean", label, formatBool(value));
}

// A container without a type attribute. Calls that add nothing to it leave an empty element for an
// editor to fill in.
pugi::xml_node labelled(pugi::xml_node parent, const char* name, const char* label) {
    pugi::xml_node n = parent.append_child(name);
    if (label != nullptr && label[0] != '\0') attr(n, "label", label);
    return n;
}

// A choice over a vocabulary; the item at selected (or in the multiple
// selection "i|j|") gets selected="true".
pugi::xml_node choice(pugi::xml_node parent, const char* name, const char* label, VocabularyId id, int selected,
                      bool labels, const char* multiple = nullptr) {
    pugi::xml_node n = parent.append_child(name);
    attr(n, "type", "choice");
    // Unlike in typed(), an empty label is still written here; null alone leaves it out.
    if (label != nullptr) attr(n, "label", label);
    if (multiple != nullptr) attr(n, "selection", "multiple");
    const Vocabulary& v = vocabulary(id);
    for (int i = 0; i < v.count; ++i) {
        const char* value = vocabularyValue(id, i);
        // A gap in the vocabulary yields no item, but i still counts it, so selected is a
        // vocabulary index and not the position among the items written.
        if (value == nullptr) continue;
        pugi::xml_node item = n.append_child("item");
        item.text().set(value);
        if (labels) attr(item, "label", vocabularyLabel(id, i));
        // With selected at -1 no item matches, which is how a caller shows a choice that is not
        // set.
        bool on = i == selected;
        // A multiple selection overrides selected completely, so the caller's index has no effect
        // in this mode.
        if (multiple != nullptr) {
            // "1|3|": each index ends with a bar.
            on = false;
            const char* p = multiple;
            while (*p != '\0') {
                char* end = nullptr;
                const long k = std::strtol(p, &end, 10);
                // A number counts only with its closing bar. From "0|2|" the loop takes 0, steps
                // over the bar and takes 2; from "0|2" it takes 0 and stops at the 2. Text that is
                // no number ends the scan too, so the loop cannot stand still.
                if (end == p || *end != '|') break;
                if (k == i) on = true;
                p = end + 1;
            }
        }
        if (on) attr(item, "selected", "true");
    }
    return n;
}

// A normalised coordinate with enough digits to come back to the same
// stored unit, trailing zeros dropped.
smart_string coordinate(float v) {
    char text[32];
    // Five decimals are printed first, and reading them back and formatting the number again drops
    // the zeros: 0.25 becomes "0.25000" and then the short form. If the text cannot be read back,
    // it is returned as printed.
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(v));
    double d = 0;
    if (!readReal(smart_string::borrow(text), d)) return smart_string::fromText(text, static_cast<std::uint32_t>(std::strlen(text)));
    // A tiny negative value such as -0.000001 prints as "-0.00000" and reads back as minus zero.
    // It compares equal to 0, so it is replaced by plain 0 and no sign reaches the document.
    return numberText(d == 0 ? 0.0 : d);
}

// Folds bits 5 and 6 of the type onto bits 0 and 1, giving a number from 0 to 3. For example 0x40
// | 0x02 masks to 2. The result indexes ranges and kindName(), and fills the two top bits of a
// reference byte.
std::uint8_t kindIndex(std::uint32_t type) { return static_cast<std::uint8_t>((type | (type >> 5)) & 3u); }

// Collects detector ids into a compact list for a range attribute. The first run starts at 0, so 0
// is a permitted value even without a detector. Adding 1, 2, 3 and 5 gives "0-3,5"; adding 2 and 3
// gives "0,2-3".
struct RangeText {
    smart_string text;
    int start = 0;
    int last = 0;
    int count = 0;
    // Writes out the current run, as one number when it holds a single id. It has to be called
    // once more after the last add(), because the final run is still open then.
    void close() {
        if (!text.empty()) (void)text.append(",", 1);
        if (start == last) (void)text.appendFormat("%d", start);
        else (void)text.appendFormat("%d-%d", start, last);
    }
    void add(int id) {
        // Only the direct successor of the last id extends the run, so ids have to arrive in
        // ascending order to be joined.
        if (id != last + 1) {
            close();
            start = id;
        }
        last = id;
        ++count;
    }
};

// The order has to match the numbers from kindIndex(), since the same index picks the range text
// and the name of the reference element.
const char* kindName(int kind) {
    static const char* const names[4] = {"Line", "Route", "Field", "CrowdField"};
    return names[kind & 3];
}

// A null element counts as a key that is not set, so the result of a find call can be passed in
// unchecked. A true result also proves that the element is not null.
bool keySet(TaskElement* e, const char* key) { return e != nullptr && !e->value(key).empty(); }
// The fallback covers both a missing element and a key without a value.
smart_string keyOr(TaskElement* e, const char* key, const char* fallback) {
    const smart_string v = e == nullptr ? smart_string() : e->value(key);
    return v.empty() ? smart_string::borrow(fallback) : v;
}

// Writes Min and then Max under the parent. Both elements appear even when a bound has no text, so
// callers that need a number there pass a default through keyOr().
void minMax(pugi::xml_node parent, const char* minLabel, const smart_string& min, const char* maxLabel,
            const smart_string& max, const char* range, const char* precision = nullptr, const char* step = nullptr) {
    for (int i = 0; i < 2; ++i) {
        pugi::xml_node n = number(parent, i == 0 ? "Min" : "Max", i == 0 ? minLabel : maxLabel,
                                  (i == 0 ? min : max).c_str(), range);
        if (precision != nullptr) attr(n, "precision", precision);
        if (step != nullptr) attr(n, "step", step);
    }
}

}  // namespace

// Fills the given Rules element in two passes over the detectors: the first collects which tasks
// use which detector and which ids exist, the second writes the Detectors part. The tasks follow,
// since their references need the finished tables, and an empty task comes last.
bool XmlRulesParser::writeRules(pugi::xml_node rules) {
    const std::uint32_t algorithm = device_.algorithmId;
    // Without 0x0F in the second lowest byte or 0x80 in the top byte, nothing is written and Rules
    // stays empty. An id of 0x000A0F09 passes the first test and gives family 10 with a low byte
    // of 9.
    if (((algorithm >> 8) & 0xFFu) != 0x0Fu && (algorithm >> 24) != 0x80u) return false;
    const std::uint32_t family = algorithm >> 16;
    pugi::xml_node detectors = rules.append_child("Detectors");

    *copy_ = *model_;
    (void)copy_->enableAllTasks();
    // One row for each task id from 1 to 32: column 0 holds the count and up to 32 reference bytes
    // follow. The masks behind it come from copy_, on which enableAllTasks() ran; model_ is left
    // alone and still supplies the enabled state that writeTask() shows.
    std::uint8_t references[32][33] = {};
    RangeText ranges[4];
    ranges[3].text = smart_string::borrow("0-3");
    // Null until the first element of the kind is placed; place() uses these two handles to keep
    // the kinds grouped.
    pugi::xml_node lastField;
    pugi::xml_node lastLine;
    int fields = 0;
    int lines = 0;
    int routes = 0;
    const ScriptResolution& r = copy_->resolution;
    // Stored units pass through the pixel position before they are normalised, so the text
    // describes the pixel the point falls on.
    auto nx = [&](std::int32_t a) { return coordinate(r.xToNormalized(static_cast<float>(r.xToPixel(r.xFromStored(a))))); };
    auto ny = [&](std::int32_t a) { return coordinate(r.yToNormalized(static_cast<float>(r.yToPixel(r.yFromStored(a))))); };
    // A width is a length and not a position. Taking the difference to the pixel of stored unit 0
    // cancels an offset in the x mapping.
    auto nw = [&](std::int32_t a) {
        const std::int32_t pixels = r.xToPixel(r.xFromStored(a)) - r.xToPixel(r.xFromStored(0));
        return coordinate(r.lengthToNormalized(static_cast<float>(pixels)));
    };

    // This pass must finish before a task is written, because each reference carries the id range
    // of its whole kind.
    for (int i = 0; i < copy_->geometryCount; ++i) {
        const ScriptGeometry& g = copy_->geometries[i];
        const int kind = kindIndex(g.type);
        const std::uint32_t mask = copy_->geometryTaskMask(g.id, g.type);
        // Crowd field ids above 16 are brought down by 16 for the reference, so 17 is referred to
        // as 1.
        const int id = g.type == geometryCrowdField && g.id > 16 ? g.id - 16 : g.id;
        // The kind sits in the two top bits and the id in the six low ones. Kind 2 with id 5 gives
        // 133, and writeTask() gets them back as 133 >> 6 = 2 and 133 & 63 = 5.
        const std::uint8_t byte = static_cast<std::uint8_t>((kind << 6) | (id & 63));
        for (int t = 0; t < 32; ++t) {
            // A full row takes no more entries, which keeps the write below inside the 33 columns.
            if ((mask & (1u << t)) == 0 || references[t][0] >= 32) continue;
            // The count is raised while it is used as the index: the first entry goes to column 1
            // and leaves a count of 1.
            references[t][1 + references[t][0]++] = byte;
        }
        if (g.type == geometryField || g.type == geometryLine || g.type == geometryRoute || g.type == geometryCrowdField) {
            ranges[kind].add(g.id);
        }
    }
    // Closes the run still open in each list. A kind without detectors ends up as "0". The crowd
    // field list starts from a fixed text and is extended only if such a field was found.
    for (int k = 0; k < 3; ++k) ranges[k].close();
    if (ranges[3].count > 0) ranges[3].close();

    auto place = [&](std::uint16_t type) {
        pugi::xml_node n;
        if (type == geometryField) {
            n = lastField ? detectors.insert_child_after("Field", lastField) : detectors.prepend_child("Field");
            lastField = n;
        } else if (type == geometryLine) {
            pugi::xml_node after = lastLine ? lastLine : lastField;
            n = after ? detectors.insert_child_after("Line", after) : detectors.prepend_child("Line");
            lastLine = n;
        } else {
            n = detectors.append_child("Route");
        }
        return n;
    };
    // Lists the ids of the tasks that use the detector; bit t stands for task t + 1, so a mask of
    // 5 gives "1,3". A detector without tasks gets neither attribute.
    auto useAttributes = [&](pugi::xml_node n, std::uint32_t mask) {
        smart_string list;
        for (int t = 0; t < 32; ++t) {
            if ((mask & (1u << t)) == 0) continue;
            if (!list.empty()) (void)list.append(",", 1);
            (void)list.appendFormat("%d", t + 1);
        }
        if (!list.empty()) {
            attr(n, "range", list.c_str());
            attr(n, "class", "active");
        }
    };
    // Point ids count from 1. Only routes pass widths; fields and lines pass null and get no Width
    // element.
    auto points = [&](pugi::xml_node n, const std::int32_t* xs, const std::int32_t* ys, const std::uint16_t* widths,
                      int count) {
        for (int k = 0; k < count; ++k) {
            pugi::xml_node p = n.append_child("Position");
            attr(p, "id", smart_string::fromInt(k + 1).c_str());
            attr(p, "removable", "true");
            for (int axis = 0; axis < 2; ++axis) {
                pugi::xml_node v = number(p, axis == 0 ? "X" : "Y", nullptr,
                                          (axis == 0 ? nx(xs[k]) : ny(ys[k])).c_str(), nullptr);
                attr(v, "precision", "3");
                attr(v, "range", "-1-1");
            }
            if (widths != nullptr) {
                pugi::xml_node w = number(p, "Width", nullptr, nw(widths[k]).c_str(), nullptr);
                attr(w, "precision", "3");
                attr(w, "range", "0-1");
            }
        }
    };
    // The model holds milliseconds and the document seconds: 1500 is written as 1.5. Dividing by
    // 1000.0 rather than 1000 keeps the fraction.
    auto debounce = [&](pugi::xml_node n, std::uint32_t ms) {
        pugi::xml_node d = number(n, "DebounceTime", "Debounce time [s]", formatReal(ms / 1000.0).c_str(), "0-100000");
        attr(d, "precision", "1");
        attr(d, "step", "0.1");
    };
    // Offers the vocabulary entries 0, 1, 2 and 4 for a field, and just 0 and 4, with labels, for
    // lines and routes. A value outside the offered ones leaves no item selected.
    auto trigger = [&](pugi::xml_node n, int value, bool field) {
        pugi::xml_node t = n.append_child("Trigger");
        attr(t, "type", "choice");
        attr(t, "label", "Object Trigger");
        const int indexes[4] = {0, 1, 2, 4};
        for (int k : indexes) {
            if (!field && k != 0 && k != 4) continue;
            pugi::xml_node item = t.append_child("item");
            item.text().set(vocabularyValue(VocabularyId::triggerPoint, k));
            if (!field) attr(item, "label", vocabularyValue(VocabularyId::triggerPoint, k));
            if (k == value) attr(item, "selected", "true");
        }
    };

    // The second pass writes the elements. Crowd fields get no element here; they appear only in
    // the references and ranges gathered above.
    for (int i = 0; i < copy_->geometryCount; ++i) {
        const ScriptGeometry& g = copy_->geometries[i];
        if (g.type != geometryField && g.type != geometryLine && g.type != geometryRoute) continue;
        pugi::xml_node n = place(g.type);
        const std::uint32_t mask = copy_->geometryTaskMask(g.id, g.type) & 0xFFFFu;
        if (g.type == geometryField) {
            ++fields;
            attr(n, "label", formatText("Field %u", static_cast<unsigned>(g.id)).c_str());
            useAttributes(n, mask);
            // The count is held to 16 before it is used to index the coordinates. The same is done
            // for lines, and routes stop at 8.
            const int count = g.field.pointCount > 16 ? 16 : g.field.pointCount;
            points(n, g.field.x, g.field.y, nullptr, count);
            // An empty Position without an id marks the place for one more point. It is left out
            // once the field is full.
            if (count < 16) n.append_child("Position");
            debounce(n, g.debounceMs);
            if (family == 7 || family == 10) trigger(n, g.field.objectSetFlags, true);
        } else if (g.type == geometryLine) {
            ++lines;
            attr(n, "label", formatText("Line %u", static_cast<unsigned>(g.id)).c_str());
            useAttributes(n, mask);
            const int count = g.line.pointCount > 16 ? 16 : g.line.pointCount;
            points(n, g.line.x, g.line.y, nullptr, count);
            // An extra point for a line is offered in family 10 alone, and there only if the
            // default algorithm's low byte is at least 6 or the current one's is at least 9.
            if (count < 16 && family == 10 && ((device_.defaultAlgorithmId & 0xFFu) >= 6 || (algorithm & 0xFFu) >= 9)) {
                n.append_child("Position");
            }
            debounce(n, g.debounceMs);
            choice(n, "Direction", "Direction", VocabularyId::direction, g.line.direction, false);
            trigger(n, g.line.flags, false);
        } else {
            ++routes;
            attr(n, "label", formatText("Route %u", static_cast<unsigned>(g.id)).c_str());
            useAttributes(n, mask);
            const int count = g.route.pointCount > 8 ? 8 : g.route.pointCount;
            points(n, g.route.x, g.route.y, g.route.distance, count);
            if (count < 8) n.append_child("Position");
            choice(n, "Direction", "Direction", VocabularyId::direction, g.route.direction, false);
            number(n, "MaxGap", "Max gap [%]", smart_string::fromInt(g.route.maxGap).c_str(), "0-100");
            number(n, "MinPatch", "Min patch [%]", smart_string::fromInt(g.route.minPercentage).c_str(), "0-100");
            trigger(n, g.route.flags, false);
        }
        // Existing detectors carry an id and the removable mark. The empty ones placed after the
        // loop have neither, which is how the two can be told apart.
        attr(n, "id", smart_string::fromInt(g.id).c_str());
        attr(n, "removable", "true");
    }
    const std::uint8_t typeCount = capabilities_.typeCount();
    const std::uint8_t* types = capabilities_.bytes + 2;
    // The return value is not needed: place() puts the empty element behind those of its kind. It
    // is offered while there are fewer than 32 fields, 16 lines or 8 routes.
    if (fields < 32) (void)place(geometryField);
    // Lines and routes also depend on the device's type list, which is checked at fixed positions.
    // The length test stands first so that an entry past the end of a short list is not read.
    if (typeCount > 2 && types[1] == 2 && lines < 16) (void)place(geometryLine);
    if (typeCount > 5 && types[4] == 6 && routes < 8) (void)place(geometryRoute);

    // RangeText is local to this source, so writeTask() is handed the finished texts instead.
    const smart_string rangeTexts[4] = {ranges[0].text, ranges[1].text, ranges[2].text, ranges[3].text};
    for (int i = 0; i < model_->taskCount && i < ScriptContent::maxTasks; ++i) {
        writeTask(rules, model_->taskAt(i), references, rangeTexts);
    }

    // The empty task has no id, and its Name and Type are marked as template. It is left out when
    // the model already holds the maximum number of tasks.
    if (model_->taskCount < ScriptContent::maxTasks) {
        pugi::xml_node task = labelled(rules, "Task", "New task");
        pugi::xml_node name = typed(task, "Name", "text", "Task name", "");
        attr(name, "maxLength", "30");
        attr(name, "mode", "template");
        pugi::xml_node type = task.append_child("Type");
        attr(type, "type", "choice");
        attr(type, "label", "Task Type");
        attr(type, "mode", "template");
        for (int k = 0; k < typeCount; ++k) {
            // Types 7 and 14 are not offered for a new task, though an existing task of either
            // type is still written by writeTask().
            if (types[k] == 7 || types[k] == 14) continue;
            const TaskTypeName names = taskTypeInfo(types[k]);
            pugi::xml_node item = type.append_child("item");
            item.text().set(names.key);
            attr(item, "label", names.label);
        }
    }
    return true;
}

// Writes one task by building a Task object from its body and reading settings back through
// element numbers and keys. Everything specific to the type goes under one element named after the
// type's key. References come first, then object properties, then the remaining settings.
void XmlRulesParser::writeTask(pugi::xml_node rules, const TaskContent& t, const std::uint8_t (*references)[33],
                               const smart_string* ranges) {
    // template_ was created from allocator_, so it has to be destroyed before the allocator is
    // emptied. It stays null afterwards, and recreateTask() has to run before it can be used
    // again.
    if (template_ != nullptr) destroyTask(template_);
    template_ = nullptr;
    allocator_.empty();
    std::uint32_t used[6];
    // createTask() gets a scratch copy of the ids, so each task is built from the same starting
    // state and copy_ does not change.
    std::memcpy(used, copy_->usedIds, sizeof used);
    Task* tpl = createTask(used, t.id, t.type, t.name().c_str(), &allocator_, t.body().c_str());
    // Nothing has been appended yet at this point, so a task that cannot be built leaves no
    // half-written element behind.
    if (tpl == nullptr) return;
    const bool calibrated = device_.calibrated != 0;
    TaskTypeName names = taskTypeInfo(t.type);
    // The key becomes an element name below and must not be empty, so a type without one is
    // written as type 0.
    if (names.key[0] == '\0') names = taskTypeInfo(0);
    pugi::xml_node task = rules.append_child("Task");
    attr(task, "id", smart_string::fromInt(t.id).c_str());
    // Active needs both the enabled state and the external flag; the Enabled element further down
    // shows the first alone.
    if (t.isEnabled() && t.external) attr(task, "class", "active");
    attr(task, "removable", "true");
    attr(task, "label", formatText("Task %u", static_cast<unsigned>(t.id)).c_str());
    pugi::xml_node name = typed(task, "Name", "text", "Task name", t.name().c_str());
    attr(name, "maxLength", "30");
    boolean(task, "Enabled", "Enabled", t.isEnabled());
    // The alarm state is a fixed "false" that cannot be edited, and it appears once a model has
    // been loaded.
    if (modelLoaded_) {
        pugi::xml_node alarm = typed(task, "Alarm", "boolean", "Alarm", "false");
        attr(alarm, "mode", "readonly");
    }
    pugi::xml_node type = task.append_child("Type");
    attr(type, "type", "choice");
    attr(type, "label", "Task Type");
    // The type of an existing task is shown as a single selected item, in contrast to the full
    // list in the empty task.
    attr(type, "mode", "readonly");
    pugi::xml_node item = type.append_child("item");
    item.text().set(names.key);
    attr(item, "label", names.label);
    attr(item, "selected", "true");
    // The code is derived from the key rather than from t.type, so a type that fell back to type 0
    // is treated as type 0 in the branches below.
    const std::uint8_t code = taskTypeCode(names.key);
    pugi::xml_node kindNode = task.append_child(names.key);

    // Detector references.
    const std::uint8_t* list = t.id >= 1 && t.id <= 32 ? references[t.id - 1] : nullptr;
    // Kind 2 produces a FieldID element labelled Field, with the field ids as its range. The id
    // attribute numbers the references and is left out when there is just one.
    auto reference = [&](int kind, const char* value, int id) {
        pugi::xml_node n = number(kindNode, formatText("%sID", kindName(kind)).c_str(), kindName(kind), value,
                                  ranges[kind].c_str());
        if (id > 0) attr(n, "id", smart_string::fromInt(id).c_str());
    };
    // A task with code 2 takes its lines from its own element below and not from the table,
    // because their order is part of the rule.
    const bool crossing = code == 2;
    if (!crossing && list != nullptr && list[0] > 0) {
        // The list is in detector order. A field task names its fields in
        // an order of its own (s1, s2, s3), the order in which they may have
        // to be met: the same fields are written in that order.
        std::uint8_t order[32];
        const int n = list[0];
        for (int k = 0; k < n; ++k) order[k] = list[1 + k];
        if (code == 1 || code == 10 || code == 11) {
            TaskElement* fields = tpl->findElementByKind(38);
            std::uint8_t keyed[3];
            int keys = 0;
            for (int k = 1; k <= 3; ++k) {
                char key[3] = {'s', static_cast<char>('0' + k), '\0'};
                // The first key without a value ends the list, so a gap hides the keys after it.
                if (!keySet(fields, key)) break;
                std::int64_t id = 0;
                // An id has to fit the six bits of a reference byte; anything else ends the list,
                // and the comparison below then usually fails on the count.
                if (!readInteger(fields->value(key), id) || id < 1 || id > 63) break;
                keyed[keys++] = static_cast<std::uint8_t>((2 << 6) | id);
            }
            // The task's own order is used only if it has as many entries as the table and each of
            // them is found there. With fields 1, 2, 3 in the table and s1 = 3, s2 = 1, s3 = 2,
            // the output is 3, 1, 2. Otherwise detector order stands, as it does with more than
            // three references.
            bool same = keys == n;
            for (int k = 0; same && k < keys; ++k) same = std::find(list + 1, list + 1 + n, keyed[k]) != list + 1 + n;
            if (same) std::copy(keyed, keyed + keys, order);
        }
        for (int k = 0; k < n; ++k) {
            const int kind = order[k] >> 6;
            reference(kind, smart_string::fromInt(order[k] & 63).c_str(), n > 1 ? k + 1 : 0);
        }
    } else if (code == 0 || code == 15) {
    } else if (code == 2 || code == 17) {
        TaskElement* lines = tpl->findElementByKind(3);
        // A second line means that the references need numbers; with one line the id is left out.
        const bool several = keySet(lines, "s2");
        int written = 0;
        for (int k = 1; k <= 3; ++k) {
            char key[3] = {'s', static_cast<char>('0' + k), '\0'};
            if (!keySet(lines, key)) break;
            reference(0, lines->value(key).c_str(), several ? k : 0);
            ++written;
        }
        // Without a line the reference is written as 0, a value the range text permits. The
        // branches below do the same for routes, crowd fields and fields.
        if (written == 0) reference(0, "0", 0);
    } else if (code == 6) {
        reference(1, "0", 0);
    } else if (code == 14) {
        reference(3, "0", 0);
    } else {
        reference(2, "0", 0);
    }

    // Object properties.
    TaskElement* colour = tpl->findElementByKind(1);
    const bool conditionChange = code == 5;
    // Code 5 has two blocks, for the state before and after the change. Other tasks get one if
    // they have a property element or a colour value, and none otherwise.
    const int blocks = conditionChange ? 2 : (tpl->findElementByKind(0) != nullptr || (colour != nullptr && !colour->value(nullptr).empty())) ? 1 : 0;
    pugi::xml_node lastBlock;
    for (int b = 0; b < blocks; ++b) {
        TaskElement* e = conditionChange ? tpl->findElement(static_cast<std::uint32_t>(b + 1), 'a') : tpl->findElementByKind(0);
        // A block is active if one of its filters is switched on, and for code 5 in any case. An
        // inactive block is written as an empty ObjectProperty.
        bool active = conditionChange;
        for (const char* k : {"a1", "b1", "c1", "d1", "e1"}) active = active || keySet(e, k);
        pugi::xml_node block = labelled(kindNode, "ObjectProperty", vocabularyValue(VocabularyId::propertyBlock, b));
        attr(block, "removable", "true");
        TaskElement* classes = tpl->findElementByKind(2);
        // Object classes are written in the first block of a calibrated device only. Writing them
        // makes the block active, so the size, shape and direction elements follow as well.
        if (b == 0 && classes != nullptr && calibrated && (active || keySet(classes, "c"))) {
            const smart_string c = classes->value("c");
            // The stored text is already in the "1|3|" form that choice() expects, so no single
            // index is passed.
            choice(block, "Class", "Object class", VocabularyId::objectClass, -1, true, c.c_str());
            active = true;
        }
        if (active) {
            pugi::xml_node area = labelled(block, "Area", calibrated ? areaLabelCalibrated : "Area [% of image]");
            attr(area, "removable", "true");
            // Each filter's element appears in an active block, but its bounds only while its
            // switch key is set. An empty Area therefore means that the filter is off. The set key
            // also guarantees that e is not null inside the branch.
            if (keySet(e, "b1")) {
                // Sizes are in square metres with one decimal on a calibrated device, and in
                // percent of the image otherwise.
                if (calibrated) minMax(area, "Min.", e->value("b2"), "Max.", e->value("b3"), "0.1-500.0", "1", "0.1");
                else minMax(area, "Min.", e->value("b2"), "Max.", e->value("b3"), "0-100");
            }
            pugi::xml_node aspect = labelled(block, "AspectRatio", "Aspect ratio v/h");
            attr(aspect, "removable", "true");
            if (keySet(e, "c1")) {
                minMax(aspect, "Min. aspect ratio v/h", e->value("c2"), "Max. aspect ratio v/h", e->value("c3"), "0.02-34",
                       "2", "0.01");
            }
            // Speed is in metres per second and is therefore left out when the device is not
            // calibrated.
            if (calibrated) {
                pugi::xml_node speed = labelled(block, "Speed", "Speed m/s");
                attr(speed, "removable", "true");
                if (keySet(e, "d1")) minMax(speed, "Min. speed m/s", e->value("d2"), "Max. speed m/s", e->value("d3"), "0-500");
            }
            pugi::xml_node direction = labelled(block, "Direction", directionLabel);
            attr(direction, "removable", "true");
            if (keySet(e, "e1")) minMax(direction, "Min.", e->value("e2"), "Max.", e->value("e3"), "0-359");
            // With a second range there are two Direction elements, and only then do they need
            // ids. The first one gets its id here because it was written before the second was
            // known.
            if (keySet(e, "f1")) {
                attr(direction, "id", "1");
                pugi::xml_node second = labelled(block, "Direction", directionLabel);
                attr(second, "removable", "true");
                attr(second, "id", "2");
                minMax(second, "Min.", e->value("f2"), "Max.", e->value("f3"), "0-359");
            }
        }
        if (conditionChange) attr(block, "id", smart_string::fromInt(b + 1).c_str());
        lastBlock = block;
        // The colour belongs to the task and not to a block, so it is written once, into the last
        // block, and only if that block is active.
        if (b == blocks - 1 && colour != nullptr && active) {
            pugi::xml_node histogram = labelled(lastBlock, "ColorHistogram", "Color Histogram");
            ColorConvert convert;
            const smart_string c = colour->value("c");
            (void)convert.colors.fromText(c.c_str(), c.length() > 80 ? 80 : c.length());
            // The entries' RGB values have to be brought up to date before they are turned into
            // hexadecimal text below.
            convert.colors.updateRgb(false, convert);
            for (int l = 0; l < convert.colors.count; ++l) {
                pugi::xml_node n = labelled(histogram, "Color", "Color");
                attr(n, "id", smart_string::fromInt(l + 1).c_str());
                // Six hexadecimal digits and the terminating zero; the leading # is added by
                // formatText().
                char rgb[7];
                rgbToHexText(convert.colors.entries[l], rgb);
                pugi::xml_node v = typed(n, "RGB", "text", "RGB value", formatText("#%s", rgb).c_str());
                attr(v, "class", "rgb");
                number(n, "Weight", "Weight", smart_string::fromInt(convert.colors.entries[l].weight).c_str(), "0-100");
            }
            // An empty Color is offered until five colours are present.
            if (convert.colors.count < 5) labelled(histogram, "Color", "Add Color");
            pugi::xml_node precision = number(histogram, "Precision", "Precision", keyOr(colour, "pr", "0").c_str(), "0-4");
            attr(precision, "class", "slider");
        }
    }

    // Kind settings.
    if (bodyIsScript(t.type, tpl)) {
        // The block's closing line brings its own line feed back.
        std::uint32_t n = t.body().length();
        while (n > 0 && t.body().c_str()[n - 1] == '\n') --n;
        const smart_string body = smart_string::fromText(t.body().c_str(), n);
        pugi::xml_node script = typed(kindNode, "Script", "text", "Script", body.c_str());
        attr(script, "multiline", "true");
    } else if (code == 2 || code == 1 || code == 10 || code == 11) {
        // The field tasks keep the order of their fields and its time span in
        // the same element as a crossing-line task keeps that of its lines.
        if (TaskElement* e = tpl->findElementByKind(11)) {
            const char* ordered = code == 2 ? "Lines must be crossed in stated order"
                                  : code == 11 ? "Fields must be left in stated order"
                                               : "Fields must be entered in stated order";
            // An order makes sense from two references on, so a task with one gets no Ordered
            // element.
            if (list != nullptr && list[0] > 1) boolean(kindNode, "Ordered", ordered, textBool(e->value("l4")));
            pugi::xml_node span = kindNode.append_child("TimeSpan");
            // TimeSpan itself is written in either case and stays empty while the time limit is
            // off.
            if (textBool(e->value("l1"))) minMax(span, "Min. [s]", e->value("l2"), "Max. [s]", e->value("l3"), "0-999999");
        }
    } else if (code == 3) {
        if (TaskElement* e = tpl->findElementByKind(12)) {
            number(kindNode, "Radius", "Radius [m]", e->value("r").c_str(), "1-1000");
            number(kindNode, "Time", "Time [s]", e->value("s").c_str(), "1-3600");
        }
    } else if (code == 5) {
        if (TaskElement* e = tpl->findElementByKind(6)) {
            pugi::xml_node time = labelled(kindNode, "Time", "Transition time [s]");
            if (keySet(e, "t1")) {
                // Missing bounds are filled with 0 and 3600, the ends of the range, so they do not
                // narrow the transition time.
                minMax(time, "Min. time [s]", keyOr(e, "t2", "0"), "Max. time [s]", keyOr(e, "t3", "3600"), "0-3600");
            }
        }
    } else if (code == 8 || code == 9) {
        if (TaskElement* e = tpl->findElementByKind(code == 8 ? 33 : 32)) {
            choice(kindNode, "Filter", code == 8 ? "Removed object filter" : "Idle object filter",
                   code == 8 ? VocabularyId::removedObjectFilter : VocabularyId::idleObjectFilter,
                   // An unset filter selects no item, so that it stays unset when read back.
                   keySet(e, "r") ? e->value("r").toInt() : -1, true);
        }
    } else if (code == 14) {
        if (TaskElement* e = tpl->findElementByKind(9)) {
            pugi::xml_node density = kindNode.append_child("CrowdDensity");
            minMax(density, "Min. [%]", e->value("g2"), "Max. [%]", e->value("g3"), "0-100");
            // Key r decides two things: which delay mode is selected, and whether the time below
            // is read from f3 or from f2.
            choice(kindNode, "DelayMode", "Delay mode", VocabularyId::delayMode, keySet(e, "r") ? 1 : 0, true);
            number(kindNode, "Time", "Time [s]", (keySet(e, "r") ? e->value("f3") : e->value("f2")).c_str(), "0-120");
        }
    } else if (code == 17) {
        if (TaskElement* e = tpl->findElementByKind(29)) {
            boolean(kindNode, "MaxValueAlarm", "Alarm on maximum value", textBool(e->value("a")));
            number(kindNode, "MaxValue", "Max. value", e->value("m").c_str(), "1-1000000000");
            choice(kindNode, "Counting", "Counting", VocabularyId::countingMode, keySet(e, "t") ? 1 : 0, true);
        }
    } else if (code == 18) {
        if (TaskElement* e = tpl->findElementByKind(34)) {
            boolean(kindNode, "EnableAlarm", "Alarm on maximum value", textBool(e->value("b1")));
            // The default is 1 because the range starts there; 0 would lie outside it.
            number(kindNode, "AlarmThreshold", "Alarm on overcrowding", keyOr(e, "b3", "1").c_str(), "1-64");
        }
    } else if (code == 40) {
        // A filter's values are written only while it is on: values read
        // back switch a filter on.
        if (TaskElement* e = tpl->findElement(2, 'a')) {
            pugi::xml_node first = kindNode.append_child("Direction");
            attr(first, "id", "1");
            if (keySet(e, "e1")) {
                minMax(first, "Min. direction [\xC2\xB0]", e->value("e2"), "Max. direction [\xC2\xB0]", e->value("e3"), "0-359");
            }
            // The second Direction is written even when its filter is off, then without an id and
            // empty, so that an editor can add it.
            pugi::xml_node second = kindNode.append_child("Direction");
            if (keySet(e, "f1")) {
                attr(second, "id", "2");
                minMax(second, "Min. direction [\xC2\xB0]", e->value("f2"), "Max. direction [\xC2\xB0]", e->value("f3"), "0-359");
            }
        }
        if (TaskElement* e = tpl->findElement(2, 'b')) {
            pugi::xml_node activity = kindNode.append_child("Activity");
            if (keySet(e, "g1")) {
                minMax(activity, "Min. activity [% of area]", keyOr(e, "g2", "0"), "Max. activity [% of area]",
                       keyOr(e, "g3", "100"), "0-100");
            }
            if (keySet(e, "h1")) {
                // An unset bound renders as the slowest or the fastest class.
                pugi::xml_node speed = kindNode.append_child("Speed");
                // The bounds are indexes into the speed vocabulary. With h2 unset and h3 at 1,
                // entries 0 and 1 are selected.
                choice(speed, "Min", "Min. speed", VocabularyId::speedClass, keyOr(e, "h2", "0").toInt(), false);
                choice(speed, "Max", "Max. speed", VocabularyId::speedClass, keyOr(e, "h3", "2").toInt(), false);
            }
        }
    } else if (code == 42) {
        if (TaskElement* e = tpl->findElement(2, 'b')) {
            // A stored size counts only while its switch h1 is set; otherwise 0 is written.
            number(kindNode, "MinObjectSize", "Min. object size [% of area]",
                   (keySet(e, "h1") ? keyOr(e, "h2", "0") : smart_string::borrow("0")).c_str(), "0-100");
        }
    }
    // tpl lives in allocator_, which the next call empties, so it has to be destroyed before this
    // method returns.
    destroyTask(tpl);
}

}  // namespace kiv
