#pragma once
// The ids a task script defines, with their kinds, in definition order. The
// table holds 128 entries; names are the compiler's interned texts (null for
// ids without a name).

#include <cstdint>

class C_SymTable {
public:
    static constexpr std::uint32_t capacity = 128;

    struct Entry {
        const char* name;
        std::int32_t id;
        std::int32_t kind;
    };

    C_SymTable() { clear(); }

    void clear();
    // False when the table is full ("Error C_SymTab: ..." in the trace log).
    [[nodiscard]] bool define(const char* name, std::int32_t id, std::int32_t kind);
    bool contains(std::int32_t id, std::int32_t kind) const;
    // Null for an index outside the count (with its message).
    const Entry* entry(std::uint32_t index) const;
    std::uint32_t count() const { return count_; }
    bool full() const { return count_ >= capacity; }

private:
    Entry entries_[capacity];
    std::uint32_t count_ = 0;
};
