/*
 * Builds tasks from compact tables of element codes, holds the settings of their elements and
 * turns both into script text. createTask finds the class table of a type; TableTask constructs
 * the elements in its own storage and registers each under a group number and a letter.
 * readValuesLine passes saved settings to the elements by that address, and valuesLine writes them
 * out again. renderTask runs the template, which calls back into operations such as concat, choose
 * and elementValue, and puts the values line in front of the result. In these operations an empty
 * string means false, and a suppression_ above zero blanks the output of several of them.
 */
#include "common/rulesxml/task/task.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "common/rulesxml/task/task_classes.h"
#include "common/rulesxml/task/template_texts.h"

namespace kiv {

// 255 marks a group that has no base slot yet; registerElement tests for this value before it
// assigns one.
Task::Task(std::uint8_t type) : type_(type) { std::memset(groupBase_, 255, sizeof groupBase_); }

Task::~Task() = default;

// ---- Template operations ---------------------------------------------------

smart_string Task::fromManager(const char* text, std::uint32_t n) const {
    // With zero length out of the way, an empty s below has one meaning: the text could not be
    // stored.
    if (n == 0) return {};
    smart_string s = smart_string::fromText(text, n, memoryManager_);
    // A full memory manager does not fail the render: the heap takes over.
    if (s.empty() && memoryManager_ != nullptr) s = smart_string::fromText(text, n);
    return s;
}

// renderTask reads result_ once renderTemplate has reported success, so this is how a template run
// hands over its text.
void Task::setResult(const smart_string& value) { result_ = value; }

smart_string Task::concat(const smart_string& a, const smart_string& b) {
    if (suppression_ > 0) return {};
    if (a.empty()) return b;
    if (b.empty()) return a;
    smart_string joined = a + b;
    // Both parts are non-empty here, so an empty sum means that memory ran out. The join is then
    // built again without a memory manager, and if that fails too the result is empty rather than
    // just the first part.
    if (joined.empty()) {
        joined = smart_string::fromText(a.c_str(), a.length());
        if (!joined.append(b.c_str(), b.length())) return {};
    }
    return joined;
}

namespace {
// Only the first character counts, so "w" and "width" share slot 22. Names outside a to z give -1,
// which assignVariable ignores and variable answers with an empty string.
int variableIndex(const smart_string& name) {
    const char c = name.empty() ? '\0' : name.c_str()[0];
    return c >= 'a' && c <= 'z' ? c - 'a' : -1;
}
}  // namespace

smart_string Task::assignVariable(const smart_string& name, const smart_string& value) {
    const int i = variableIndex(name);
    // Variables outlive the render and the memory manager's contents.
    if (i >= 0) variables_[i] = smart_string::fromText(value.c_str(), value.length());
    return {};
}

// Both alternatives arrive already evaluated; this only selects one. The test is for emptiness,
// not for a number, so a cond of "0" still selects a.
smart_string Task::choose(const smart_string& cond, const smart_string& a, const smart_string& b) {
    if (suppression_ > 0) return {};
    return cond.empty() ? b : a;
}

smart_string Task::orElse(const smart_string& a, const smart_string& b) {
    if (suppression_ > 0) return {};
    return a.empty() ? b : a;
}

smart_string Task::copy(const smart_string& a) { return a; }

// Letter "b" with number "1" addresses the element registered as 1b, which is then asked for key.
// An address without an element gives an empty string, so templates can test for it with choose or
// orElse.
smart_string Task::elementValue(const smart_string& letter, const smart_string& number, const smart_string& key) {
    if (suppression_ > 0 || letter.empty() || number.empty()) return {};
    TaskElement* e = findElement(number.toULong(10), letter.c_str()[0]);
    if (e == nullptr) return {};
    return e->value(key.c_str());
}

smart_string Task::variable(const smart_string& name) {
    if (suppression_ > 0) return {};
    const int i = variableIndex(name);
    return i >= 0 ? variables_[i] : smart_string();
}

smart_string Task::literal(const char* text) {
    if (suppression_ > 0 || text == nullptr) return {};
    return fromManager(text, static_cast<std::uint32_t>(std::strlen(text)));
}

// A counter instead of a flag lets suppressed parts nest: after two pushes, one pop still leaves
// the output off. A pop at zero is ignored so that the count cannot wrap.
void Task::suppress(bool push) {
    if (push) {
        if (suppression_ < 255) ++suppression_;
    } else if (suppression_ > 0) {
        --suppression_;
    }
}

// ---- Elements --------------------------------------------------------------

void Task::registerElement(std::uint8_t group, char letter, TaskElement* element) {
    // Address and owner are set before any check, so an element that gets no slot still has both,
    // but the lookups and the values line do not reach it.
    element->setAddress(group, letter);
    element->setOwner(this);
    if (group > 15) return;
    // The first letter from a to e fixes the group's base at elementCount_, and later letters are
    // placed relative to it. The elements of a group must therefore be registered one after
    // another: the order 1a, 2a, 1b would put 1b into slot 1, over 2a. For CrossingLines, 1a to 1d
    // take slots 0 to 3, 1f takes slot 5 with slot 4 left null, and 2a gets base 6.
    if (groupBase_[group] == 255 && letter >= 'a' && letter <= 'e') groupBase_[group] = elementCount_;
    // In int: a group without a letter a to e has base 255.
    const int index = (letter - 'a') + groupBase_[group];
    // At most four slots may be skipped. For 3o in CrossingLines the index is 14 + 255 = 269,
    // which fails this test and sends the element to the end of the table.
    if (index >= 0 && index < topIndex_ && index < elementCount_ + 5) {
        elements_[index] = element;
        if (elementCount_ <= index) elementCount_ = static_cast<std::uint8_t>(index + 1);
        return;
    }
    // The end of the table fills downwards until it meets the indexed part; after that an element
    // is not stored.
    if (elementCount_ < topIndex_) {
        --topIndex_;
        elements_[topIndex_] = element;
    }
}

// The computed slot is only a candidate. Asking for 2b in a group that holds just 2a can land on
// the next group's first element, hence the comparison of letter and group. Elements placed at the
// end of the table are found by the scan from topIndex_.
TaskElement* Task::findElement(std::uint32_t group, char letter) const {
    if (group > 15) return nullptr;
    const int index = (letter - 'a') + groupBase_[group];
    if (index >= 0 && index < elementCount_) {
        TaskElement* e = elements_[index];
        if (e != nullptr && e->letter() == letter && e->group() == group) return e;
    }
    for (int i = topIndex_; i < tableSize; ++i) {
        TaskElement* e = elements_[i];
        if (e != nullptr && e->group() == group && e->letter() == letter) return e;
    }
    return nullptr;
}

// If several elements share a kind, the one in the lowest slot is returned.
TaskElement* Task::findElementByKind(std::uint32_t kind) const {
    if (kind >= 39) return nullptr;
    for (TaskElement* e : elements_) {
        if (e != nullptr && e->kind() == kind) return e;
    }
    return nullptr;
}

// The whole text is checked before anything is copied, so a refusal keeps the old name, even when
// the offending character lies beyond the cut. Null counts as an empty name. A name that is too
// long is cut to nameSize - 1 bytes and still returns true.
bool Task::setName(const char* text) {
    if (text == nullptr) text = "";
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The name is written into "//@Task ... \"name\"" and Text("name:").
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') return false;
    }
    std::size_t n = std::strlen(text);
    if (n > nameSize - 1) n = nameSize - 1;
    std::memcpy(name_, text, n);
    name_[n] = '\0';
    return true;
}

// ---- Values line -----------------------------------------------------------

smart_string Task::valuesLine() {
    // Settings are written in slot order, so elements at the end of the table come last whatever
    // their group.
    smart_string line;
    bool ok = line.append("//[", 3);
    for (TaskElement* e : elements_) {
        if (e != nullptr) ok = e->writeValues(line) && ok;
    }
    ok = line.append("]\n", 2) && ok;
    // A line cut short by a lack of memory would lose settings.
    return ok ? line : smart_string();
}

// From "//[1.a=(5);2.b=7]" element 1a receives "5" and 2b receives "7". Pieces without a readable
// address, or with one that is not registered, are skipped, and elements that are not named keep
// their values. Without a closing bracket nothing is changed.
void Task::readValuesLine(const char* text) {
    if (text == nullptr) return;
    const char* open = std::strchr(text, '[');
    if (open == nullptr) return;
    // Counting the depth lets a value contain a balanced pair of square brackets without ending
    // the line early.
    int depth = 0;
    const char* close = nullptr;
    for (const char* p = open; *p != '\0'; ++p) {
        if (*p == '[') ++depth;
        else if (*p == ']' && --depth == 0) {
            close = p;
            break;
        }
    }
    if (close == nullptr) return;
    const char* piece = open + 1;
    while (piece < close) {
        const char* semi = static_cast<const char*>(std::memchr(piece, ';', static_cast<std::size_t>(close - piece)));
        const char* end = semi != nullptr ? semi : close;
        // "%u.%c" at the start of the piece.
        const char* p = piece;
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
        std::uint32_t group = 0;
        bool digits = false;
        while (p < end && *p >= '0' && *p <= '9') {
            // Once group exceeds 100000 further digits are dropped, so the multiplication cannot
            // overflow; findElement rejects anything above 15 in any case.
            group = group > 100000 ? group : group * 10 + static_cast<std::uint32_t>(*p - '0');
            digits = true;
            ++p;
        }
        const char* equals = static_cast<const char*>(std::memchr(piece, '=', static_cast<std::size_t>(end - piece)));
        if (digits && p + 1 < end && *p == '.' && equals != nullptr) {
            TaskElement* e = findElement(group, p[1]);
            if (e != nullptr) {
                const char* from = equals + 1;
                const char* to = end;
                // An opening bracket makes the last character of the piece count as its partner,
                // and both are left out. For "1.a=(" from ends up behind to and the piece is
                // skipped, while "1.a=" passes on an empty range.
                if (from < end && *from == '(') {
                    ++from;
                    --to;
                }
                if (from <= to) e->parseValues(from, to);
            }
        }
        piece = end + 1;
    }
}

// The cast relies on kind 37 being reported by EIDCreatorElement objects alone.
bool Task::identifiersExhausted() const {
    for (const TaskElement* e : elements_) {
        if (e != nullptr && e->kind() == 37 && static_cast<const EIDCreatorElement*>(e)->exhausted()) return true;
    }
    return false;
}

smart_string Task::renderTask() {
    smart_string body;
    if (templateText_ != nullptr) {
        // A count left over from an earlier render would blank this one.
        suppression_ = 0;
        lastRender_ = renderTemplate(templateText_, *this);
        if (lastRender_.ok()) body = result_;
    }
    // The values line is written even when there is no template or its run fails; the body is then
    // empty, and the settings still reach the text.
    const smart_string line = valuesLine();
    smart_string out;
    if (!out.append(line.c_str(), line.length()) || !out.append(body.c_str(), body.length()) || !out.append("\n", 1))
        return {};
    return out;
}

// ---- Task classes ----------------------------------------------------------

namespace {

// The element tables (codes in task_classes.h). Of the
// per-line counters of the counting tasks only the first takes the task's
// index; the others take free counter ids, so that two lines never share a
// counter.
const ClassTable classTables[] = {
    {1, "ObjectInField", "1a P38;1b I7t;1c I5;1d I5;1e I5;1f I1;2a OC;3a SC;4a P41;5a HD;7a SL;8a P11;11a P15"},
    {2, "CrossingLines", "1a P3;1b I7t;1c I4;1d I4;1f I1;2a P11;3o OC;4a SC;5a P41;6a HD;7a SL;11a P15"},
    {3, "Loitering", "1a P7;1b I7t;1f I1;2a LC;3a OC;4a SC;5a P41;6a HD;7a SL;11a P15"},
    {5, "ConditionChange", "1a OC;1b I7t;1c I1;1f I1;1g I1;2a OC;2b I1;3a P6;4a P7;5a HD;6a P41;7a SL;9a P41;11a P15"},
    {6, "FollowingRoute", "1a P10;1b I7t;1f I1;2a OC;3a SC;4a P41;5a HD;7a SL;11a P15"},
    {7, "Tampering", "1a VE;1b I7t;11a P15"},
    {8, "RemovedObject", "1a P17;1b I7t;1f I1;2a OC;3a SC;4a P41;5a IR33;7a SL;11a P15"},
    {9, "IdleObject", "1a P18;1b I7t;1f I1;2a OC;3a SC;4a P41;5a IR32;7a SL;11a P15"},
    {10, "EnteringField", "1a P38;1b I7t;1c I4;1d I4;1f I1;2a OC;3a SC;4a P41;5a HD;7a SL;8a P11;11a P15"},
    {11, "LeavingField", "1a P38;1b I7t;1c I4;1d I4;1f I1;2a OC;3a SC;4a P41;5a HD;7a SL;8a P11;11a P15"},
    {13, "SimilaritySearch", "1b I7t;1c I1;2a OC;3a SC;11a P15"},
    {14, "CrowdDetection", "1a P8;1b CD;1e I7t;11a P15"},
    {15, "Counting",
     "1a SL;2a P3;2b I4;2c I4;2d I4;2f I8t;2g I8;2h I8;2i I8;2j I8;2k CP;2l CP;2m CP;2n CP;3a P7;3b I1;3c CP;"
     "3f I8t;4a P41;5a P30;5c I7t;6a P31;7a CS;8o OC;9a SC;11a P15"},
    {16, "PeopleCounting",
     "2a P3;2b I4;2c I4;2d I4;2e I4;2f I8t;2g I8;2h I8;2i I8;2j I8;2k CP;2l CP;2m CP;2n CP;3a P7;3b I1;3c CP;"
     "3f I8t;5a P30;5c I7t;6a P31;7a CS"},
    {17, "LineCounting", "1a P3;1b I15t;1c I4;1f I1;1g CP;4a P41;7a CS;8o OC;9a SC;10a SL;11a P15"},
    {18, "OccupancyCounting", "1a P7;1b I7t;1c I1;1d I2;1f I1;1g CP;2a OA;4a P41;8o OC;9a SC;10a SL;11a P15"},
    {40, "FlowInField", "1a P7;1b I7t;2a FD;2b FC;11a P15"},
    {41, "CounterFlowInField", "1a P7;1b I7t;2a CF;2b FC;11a P15"},
    {42, "MotionInField", "1a P7;1b I7t;2b MC;11a P15"},
    {43, "MotionRegionDetector", "1a P7;1b I7t;2a SI"},
};
// Also sizes the array in InfoTable, which keeps the order of classTables.
constexpr int classCount = sizeof classTables / sizeof classTables[0];

// Reading stops at the first character that is not a digit, so "7t" gives 7; a text without
// leading digits gives 0.
int numberOf(std::string_view s) {
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

const ClassTable* classOf(std::uint8_t type) {
    for (const ClassTable& t : classTables) {
        if (t.type == type) return &t;
    }
    return nullptr;
}

// Null means that no committed template has this name, so TaskTemplateInfo entries can carry a
// null text.
const char* committedText(const char* name) {
    for (unsigned i = 0; i < committedTemplateCount; ++i) {
        if (std::strcmp(committedTemplates[i].name, name) == 0) return committedTemplates[i].text;
    }
    return nullptr;
}

struct InfoTable {
    TaskTemplateInfo infos[classCount];
    InfoTable() {
        for (int i = 0; i < classCount; ++i) {
            infos[i] = {classTables[i].type, classTables[i].name, committedText(classTables[i].name)};
        }
    }
};

}  // namespace

TableTask::TableTask(const ClassTable& table, std::uint32_t* usedIds, std::uint8_t index, MemoryManager* manager,
                     const char* text)
    : Task(table.type) {
    if (text == nullptr) text = committedText(table.name);
    setTemplate(text, manager);
    // Each entry is a group number, one letter, one blank and a code, with semicolons between
    // entries. "1b I7t" gives group 1, letter b and code "I7t". The steps over letter and blank
    // are not checked, so the tables must keep exactly this form.
    const char* p = table.elements;
    while (*p != '\0' && count_ < tableSize) {
        unsigned group = 0;
        while (*p >= '0' && *p <= '9') group = group * 10 + static_cast<unsigned>(*p++ - '0');
        const char letter = *p++;
        ++p;  // the blank
        const char* code = p;
        while (*p != '\0' && *p != ';') ++p;
        const std::string_view c(code, static_cast<std::size_t>(p - code));
        if (*p == ';') ++p;
        TaskElement* e = make(c, usedIds, index);
        registerElement(static_cast<std::uint8_t>(group), letter, e);
    }
}

TableTask::~TableTask() {
    // The elements were made by placement new, so their destructors have to be called by hand.
    // Task::~Task runs after this, when elements_ points at destroyed objects, and must not use
    // them.
    for (int i = 0; i < count_; ++i) built_[i]->~TaskElement();
}

template <typename T, typename... Args>
T* TableTask::place(Args&&... args) {
    // The caller must make sure that count_ is below tableSize; the constructor's loop does so.
    // The assertion stops the build if an element type outgrows its slot.
    static_assert(sizeof(T) <= slotSize && alignof(T) <= alignof(std::max_align_t));
    T* e = ::new (storage_[count_]) T(std::forward<Args>(args)...);
    built_[count_++] = e;
    return e;
}

// An unknown code is not reported: whatever matches no test, "MC" included, becomes a
// MotionConstraintsElement.
TaskElement* TableTask::make(std::string_view c, std::uint32_t* usedIds, std::uint8_t index) {
    if (c[0] == 'P') return place<TaskElement>(static_cast<std::uint8_t>(numberOf(c.substr(1))));
    if (c[0] == 'I' && c.size() >= 2 && c[1] != 'R') {
        const bool taskIndex = c.back() == 't';
        EIDCreatorElement* e = place<EIDCreatorElement>();
        e->configure(usedIds, numberOf(c.substr(1)), taskIndex, taskIndex ? index : 0u);
        return e;
    }
    if (c.substr(0, 2) == "IR") return place<IdleRemovedElement>(static_cast<std::uint8_t>(numberOf(c.substr(2))));
    if (c == "OC") return place<ObjectConstraintsElement>();
    if (c == "SC") return place<SelectColorElement>(usedIds);
    if (c == "SL") return place<SelectClassElement>();
    if (c == "FC") return place<FlowConstraintsElement>();
    if (c == "CD") return place<CrowdDensityElement>();
    if (c == "LC") return place<LoiteringConditionElement>(usedIds);
    if (c == "VE") return place<VideoErrorElement>();
    if (c == "SI") {
        SimpleElement* e = place<SimpleElement>();
        e->setScale(50.0f, -0.5f);
        return e;
    }
    if (c == "HD") return place<HeadDetectionElement>();
    if (c == "FD") return place<FlowDirectionElement>();
    if (c == "CF") return place<CounterFlowElement>();
    if (c == "CP") return place<CounterPositionTaskElement>();
    if (c == "CS") return place<CounterSettingsTaskElement>();
    if (c == "OA") return place<OccupancyAlarmElement>();
    return place<MotionConstraintsElement>();
}


const ClassTable* taskClassTable(std::uint8_t type) { return classOf(type); }

namespace {
// The table is built on the first call and lives until the program ends, so the pointers and
// references handed out from it stay valid.
const InfoTable& infoTable() {
    static const InfoTable table;
    return table;
}

Task* build(std::uint32_t* usedIds, std::uint8_t index, std::uint8_t type, const char* name, MemoryManager* manager,
            const char* valuesText, const char* text, bool ownText) {
    const ClassTable* table = classOf(type);
    Task* task = nullptr;
    if (table != nullptr) {
        // A null text makes the TableTask constructor take the committed template of the class.
        if (ownText) text = nullptr;
        switch (type) {
// Each entry of GUNWALE_TASK_CLASSES becomes one case. A type that is in classTables but not in
// that list leaves task null, and build returns null, so the two lists must be kept in step.
#define GUNWALE_CREATE_TASK_CLASS(code, name)                                                                         \
    case code:                                                                                                       \
        task = createTracked<name##Task>("src/common/rulesxml/task/task.cpp", __LINE__, usedIds, index, manager, text); \
        break;
            GUNWALE_TASK_CLASSES(GUNWALE_CREATE_TASK_CLASS)
#undef GUNWALE_CREATE_TASK_CLASS
        default: break;
        }
    } else {
        // An unknown type still yields an object, a plain Task of type 0 without elements, so
        // callers cannot take a non-null result as proof that the type exists.
        task = createTracked<Task>("src/common/rulesxml/task/task.cpp", __LINE__, static_cast<std::uint8_t>(0));
    }
    if (task == nullptr) return nullptr;
    // Ids count from the top bit: index 1 is bit 31, index 3 is 0x20000000 and index 32 is bit 0.
    // The range check keeps the shift between 0 and 31.
    if (usedIds != nullptr && index >= 1 && index <= 32) {
        usedIds[0] |= 1u << (32 - index);
        usedIds[2] |= 1u << (32 - index);
    }
    task->setIndex(index);
    (void)task->setName(name);
    // The variable w is taken from task->name(), not from the argument, so it holds the name as
    // cut or refused by setName. Borrowing is enough because assignVariable makes its own copy.
    const smart_string w = smart_string::borrow(task->name());
    (void)task->assignVariable(smart_string::borrow("w"), w);
    // This comes last because the values are delivered through the registered elements, which must
    // exist by then.
    if (valuesText != nullptr) task->readValuesLine(valuesText);
    return task;
}

}  // namespace

Task* createTask(std::uint32_t* usedIds, std::uint8_t index, std::uint8_t type, const char* name, MemoryManager* manager,
                 const char* valuesText) {
    return build(usedIds, index, type, name, manager, valuesText, nullptr, true);
}

Task* createTaskWithText(std::uint32_t* usedIds, std::uint8_t index, std::uint8_t type, const char* name, const char* text) {
    return build(usedIds, index, type, name, nullptr, nullptr, text, false);
}

// Tasks come from createTracked, so they have to be released here and not with a plain delete.
void destroyTask(Task* task) { destroyTracked("src/common/rulesxml/task/task.cpp", __LINE__, task); }

int taskTemplateCount() { return classCount; }

// The index is not checked; it must lie between 0 and taskTemplateCount() - 1.
const TaskTemplateInfo& taskTemplateAt(int index) { return infoTable().infos[index]; }

const TaskTemplateInfo* findTaskTemplate(const char* name) {
    if (name == nullptr) return nullptr;
    for (const TaskTemplateInfo& i : infoTable().infos) {
        if (std::strcmp(i.name, name) == 0) return &i;
    }
    return nullptr;
}

const TaskTemplateInfo* findTaskTemplate(std::uint8_t type) {
    for (const TaskTemplateInfo& i : infoTable().infos) {
        if (i.type == type) return &i;
    }
    return nullptr;
}

}  // namespace kiv
