#pragma once
// The objects an event or state expression binds: the one-object tuple
// ("oid"), the two-object tuple ("oid", "oid2") and the state tuple (none),
// and the tuple context of the expression being compiled.

#include <cstdint>

struct C_EventTuple {
    static constexpr std::uint32_t maxAttributes = 2;
    static constexpr std::uint32_t maxName = 31;

    struct Attribute {
        char name[maxName + 1];
        std::uint32_t type;
    };

    // A second definition of a name keeps the first; a name of 32 or more
    // characters, or a third attribute, is refused.
    [[nodiscard]] bool define(const char* name, std::uint32_t type);
    // The index of the attribute, -1 when there is none.
    int find(const char* name) const;
    // Null for an index outside 0..count-1 (with its message).
    const Attribute* attribute(int index) const;

    std::uint32_t count = 0;
    Attribute attributes[maxAttributes] = {};
};

class C_EventTupleInfo {
public:
    C_EventTupleInfo();

    // The tuple an event code binds; null with its message for a code that
    // binds none.
    const C_EventTuple* eventTuple(int code) const;
    // 128 object states, 129 simple states.
    const C_EventTuple* stateTuple(int kind) const;

    int tupleCount = 1;
    const C_EventTuple* first = nullptr;
    const C_EventTuple* second = nullptr;

private:
    C_EventTuple oneObject_;
    C_EventTuple twoObjects_;
    C_EventTuple state_;
};
