#pragma once
// The elements of a task template: each holds the settings of one part of a
// task (an area, object constraints, a colour, an identifier) and renders
// them as task-script text. A template refers to an element by group number
// and letter ("2.a"), to its text or to one of its settings ("2.a['e1']").

#include <cstdint>
#include <cstring>

#include "common/foundation/smart_string.h"

namespace kiv {

class Task;

class TaskElement {
public:
    static constexpr int maxSettings = 20;

    struct Setting {
        std::uint16_t key = 0;
        smart_string value;
    };

    explicit TaskElement(std::uint8_t kind);
    TaskElement(const TaskElement&) = delete;
    TaskElement& operator=(const TaskElement&) = delete;
    virtual ~TaskElement() = default;

    virtual void setAddress(std::uint8_t group, char letter);
    // A setting (non-empty key) or the element's text (empty or null key);
    // length -1 reads up to the zero. False when a twenty-first key is set
    // or the value would corrupt the values line.
    virtual bool parseValue(const char* key, const char* text, std::int32_t length);
    // Appends the rendering to the text (which the caller has cleared).
    virtual void render();

    // The text (rendered when stale) for an empty key, else a copy of the
    // setting (empty when there is none).
    smart_string value(const char* key);
    // One entry of the values line: "k:v,k:v" pairs, or a whole text.
    void parseValues(const char* begin, const char* end);
    // Appends "G.L=...;" unless the element has no text and no setting.
    // False when memory ran out on the way (the line is then incomplete).
    [[nodiscard]] bool writeValues(smart_string& line) const;

    std::uint8_t group() const { return group_; }
    char letter() const { return letter_; }
    std::uint8_t kind() const { return kind_; }
    void setKind(std::uint8_t kind) { kind_ = kind; }
    Task* owner() const { return owner_; }
    void setOwner(Task* owner) { owner_ = owner; }
    const Setting& settingAt(int index) const { return settings_[index]; }

    // The stored form of a key: its first character, then its last one when
    // that is a letter or digit ("t2x" is "tx", distinct from "t2").
    static std::uint16_t keyCode(const char* key);

protected:
    // The setting's value, or an empty value.
    smart_string get(const char* key) const;
    bool isSet(const char* key) const { return !get(key).empty(); }
    // The setting when set, else the fallback text.
    smart_string getOr(const char* key, const char* fallback) const;
    std::int32_t intOf(const char* key) const { return get(key).toInt(); }
    void put(const char* text) { kept(text_.append(text, static_cast<std::uint32_t>(std::strlen(text)))); }
    void put(const smart_string& text) { kept(text_.append(text.c_str(), text.length())); }
    // Notes an append to the text that failed (memory ran out): the render
    // then gives an empty text rather than a part of one.
    void kept(bool appended) {
        if (!appended) lost_ = true;
    }
    void putInt(std::int64_t value);
    bool setSetting(const char* key, const char* text, std::uint32_t length);

    smart_string text_;
    bool lost_ = false;
    bool textValid_ = false;

private:
    std::uint8_t group_ = 0;
    char letter_ = 0;
    std::uint8_t kind_;
    Setting settings_[maxSettings];
    Task* owner_ = nullptr;
};

// Identifier allocation over the script model's six used-id masks (id n is
// bit 32 - n): the first free id, from 1 up or from 32 down; 0 when none.
int freeIdOf(std::uint32_t mask, bool lowFirst);

class ObjectConstraintsElement final : public TaskElement {
public:
    ObjectConstraintsElement() : TaskElement(0) {}
    void render() override;
};

class SelectColorElement final : public TaskElement {
public:
    explicit SelectColorElement(std::uint32_t* usedIds = nullptr) : TaskElement(1), usedIds_(usedIds) {}
    void setUsedIds(std::uint32_t* usedIds) { usedIds_ = usedIds; }
    void render() override;

private:
    std::uint32_t* usedIds_;
};

class ClassificationElement : public TaskElement {
protected:
    explicit ClassificationElement(std::uint8_t kind) : TaskElement(kind) {}
};

class SelectClassElement final : public ClassificationElement {
public:
    SelectClassElement() : ClassificationElement(2) {}
    void render() override;
};

class FlowConstraintsElement final : public TaskElement {
public:
    FlowConstraintsElement() : TaskElement(4) {}
    void render() override;
};

class CrowdDensityElement final : public TaskElement {
public:
    CrowdDensityElement() : TaskElement(9) {}
    void setAddress(std::uint8_t group, char letter) override;
};

class LoiteringConditionElement final : public TaskElement {
public:
    explicit LoiteringConditionElement(std::uint32_t* usedIds = nullptr) : TaskElement(12), usedIds_(usedIds) {}
    void setUsedIds(std::uint32_t* usedIds) { usedIds_ = usedIds; }
    void render() override;

private:
    std::uint32_t* usedIds_;
};

class VideoErrorElement final : public TaskElement {
public:
    VideoErrorElement() : TaskElement(14) {}
    void render() override;
};

class SimpleElement final : public TaskElement {
public:
    SimpleElement() : TaskElement(16) {}
    void setScale(float offset, float scale) {
        offset_ = offset;
        scale_ = scale;
    }
    void render() override;

private:
    float offset_ = 0;
    float scale_ = 0;
};

class HeadDetectionElement final : public TaskElement {
public:
    HeadDetectionElement() : TaskElement(20) {}
    void render() override;
};

class FlowDirectionElement final : public TaskElement {
public:
    FlowDirectionElement() : TaskElement(23) {}
    void render() override;
};

class CounterFlowElement final : public TaskElement {
public:
    CounterFlowElement() : TaskElement(24) {}
    void render() override;
};

class CounterPositionTaskElement final : public TaskElement {
public:
    CounterPositionTaskElement() : TaskElement(28) {}
    void render() override;
};

class CounterSettingsTaskElement final : public TaskElement {
public:
    CounterSettingsTaskElement() : TaskElement(29) {}
    void setAddress(std::uint8_t group, char letter) override;
};

class IdleRemovedElement final : public TaskElement {
public:
    // Kind 32 for idle objects, 33 for removed objects.
    explicit IdleRemovedElement(std::uint8_t kind) : TaskElement(kind) {}
    void render() override;
};

class OccupancyAlarmElement final : public TaskElement {
public:
    OccupancyAlarmElement() : TaskElement(34) {}
    void setAddress(std::uint8_t group, char letter) override;
};

class MotionConstraintsElement final : public TaskElement {
public:
    MotionConstraintsElement() : TaskElement(35) {}
    void render() override;
};

class EIDCreatorElement final : public TaskElement {
public:
    explicit EIDCreatorElement(std::uint32_t* usedIds = nullptr) : TaskElement(37), usedIds_(usedIds) {}
    void configure(std::uint32_t* usedIds, std::int32_t maskSelect, bool lowFirst, std::uint32_t id) {
        usedIds_ = usedIds;
        maskSelect_ = maskSelect;
        lowFirst_ = lowFirst;
        id_ = id;
    }
    std::uint32_t id() const { return id_; }
    // Whether the last render wanted an identifier and none was free (it
    // wrote 0, which no script accepts).
    bool exhausted() const { return exhausted_; }
    // The identifier is the decimal value of the text, whatever the key.
    bool parseValue(const char* key, const char* text, std::int32_t length) override;
    void render() override;

private:
    bool lowFirst_ = false;
    bool exhausted_ = false;
    std::int32_t maskSelect_ = 7;
    std::uint32_t* usedIds_;
    std::uint32_t id_ = 0;
};

}  // namespace kiv
