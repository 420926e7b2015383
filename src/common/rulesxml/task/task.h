#pragma once
// Task templates: the wizard-side form of one task of a task script. A task
// owns a fixed set of elements, addressed by group number and letter, and a
// template text; rendering gives the body of the task's block: the element
// values line (which restores the settings later) and the task-script text
// the template makes of the elements.

#include <cstdint>

#include "common/foundation/smart_string.h"
#include "common/foundation/tracked_memory.h"
#include "common/rulesxml/task/task_element.h"
#include "common/rulesxml/template/template_language.h"

namespace kiv {

class Task : public TaskTemplateI {
public:
    static constexpr int tableSize = 32;
    static constexpr int nameSize = 33;

    explicit Task(std::uint8_t type);
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    virtual ~Task();

    // Template operations. While the suppression depth is above 0, concat,
    // choose, orElse, elementValue, variable and literal give an empty value.
    void setResult(const smart_string& value) override;
    smart_string concat(const smart_string& a, const smart_string& b) override;
    smart_string assignVariable(const smart_string& name, const smart_string& value) override;
    smart_string choose(const smart_string& cond, const smart_string& a, const smart_string& b) override;
    smart_string orElse(const smart_string& a, const smart_string& b) override;
    smart_string copy(const smart_string& a) override;
    smart_string elementValue(const smart_string& letter, const smart_string& number, const smart_string& key) override;
    smart_string variable(const smart_string& name) override;
    smart_string literal(const char* text) override;
    void suppress(bool push) override;

    // Addresses the element, makes this task its owner and places it in the
    // element table (the lower part by group and letter, else the upper part
    // from the end).
    void registerElement(std::uint8_t group, char letter, TaskElement* element);
    TaskElement* findElement(std::uint32_t group, char letter) const;
    // The first element of the table with that kind; null for kinds from 39.
    TaskElement* findElementByKind(std::uint32_t kind) const;
    // Copies at most 32 characters; false (name unchanged) for a name that
    // holds quotes or control characters.
    bool setName(const char* text);
    // The values line, the template's text and a line feed, in storage of
    // its own (never in the memory manager).
    smart_string renderTask();
    smart_string valuesLine();
    void readValuesLine(const char* text);
    // Whether the last render needed a state or event identifier that the
    // script had no more of.
    bool identifiersExhausted() const;

    std::uint8_t type() const { return type_; }
    std::uint8_t index() const { return index_; }
    void setIndex(std::uint8_t index) { index_ = index; }
    const char* name() const { return name_; }
    const char* templateText() const { return templateText_; }
    TaskElement* elementAt(int index) const { return elements_[index]; }
    std::uint8_t elementCount() const { return elementCount_; }
    std::uint8_t topIndex() const { return topIndex_; }
    std::uint8_t suppression() const { return suppression_; }
    // How the last render of the template ended.
    const TemplateResult& lastRender() const { return lastRender_; }
    const smart_string& result() const { return result_; }

protected:
    void setTemplate(const char* text, MemoryManager* manager) {
        templateText_ = text;
        memoryManager_ = manager;
    }

private:
    smart_string fromManager(const char* text, std::uint32_t n) const;

    std::uint8_t suppression_ = 0;
    std::uint8_t groupBase_[16];
    std::uint8_t elementCount_ = 0;
    std::uint8_t topIndex_ = tableSize;
    std::uint8_t index_ = 0;
    std::uint8_t type_;
    const char* templateText_ = nullptr;
    char name_[nameSize] = {};
    TaskElement* elements_[tableSize] = {};
    MemoryManager* memoryManager_ = nullptr;
    smart_string result_;
    smart_string variables_[26];
    TemplateResult lastRender_;
};

// The task template of a type: one of the twenty task classes, or a plain
// task of type 0 with no elements for any other type. index 1..32 is marked
// in masks 0 and 2 of usedIds (which the caller owns and which the task's
// identifiers draw from). Null when memory runs out.
[[nodiscard]] Task* createTask(std::uint32_t* usedIds, std::uint8_t index, std::uint8_t type, const char* name,
                               MemoryManager* manager, const char* valuesText);
void destroyTask(Task* task);

// The committed templates: type, name and text of each task class.
struct TaskTemplateInfo {
    std::uint8_t type;
    const char* name;
    const char* text;
};
int taskTemplateCount();
const TaskTemplateInfo& taskTemplateAt(int index);
// By name or by type; null when there is none.
const TaskTemplateInfo* findTaskTemplate(const char* name);
const TaskTemplateInfo* findTaskTemplate(std::uint8_t type);

// A task of the template's type whose template text is text (which must
// outlive it), for trying a changed copy of a committed template.
[[nodiscard]] Task* createTaskWithText(std::uint32_t* usedIds, std::uint8_t index, std::uint8_t type, const char* name,
                                       const char* text);

}  // namespace kiv
