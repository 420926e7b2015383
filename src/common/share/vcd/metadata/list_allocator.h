#pragma once
// Singly linked lists of small fixed-size records and the item allocators
// they take their items from. Items are reused, so steady streaming causes no
// heap traffic once warm.

#include <cstdint>
#include <new>

#include "common/foundation/tracked_memory.h"

// Writes a list error to the trace log (list_allocator.cpp).
void logListError(const char* message);

// A list item: the payload followed by the link.
template <typename T>
struct C_VCDSingleLinkedItem {
    T value;
    C_VCDSingleLinkedItem* next;
};

// Item allocator interface over the items of payload T.
template <typename T>
class C_VCDAllocator {
public:
    using Item = C_VCDSingleLinkedItem<T>;

    virtual ~C_VCDAllocator() = default;
    // An item with a cleared link, or null.
    virtual Item* allocateItem() = 0;
    // Null is ignored.
    virtual void freeItem(Item* item) = 0;
    virtual bool ownsItem(const Item* item) const = 0;
};

// Grows on demand and keeps every freed item on its free list until it is
// destroyed. Lists must be cleared before their allocator goes.
template <typename T>
class C_VCDDynamicListAllocator : public C_VCDAllocator<T> {
public:
    using Item = typename C_VCDAllocator<T>::Item;

    C_VCDDynamicListAllocator() = default;
    C_VCDDynamicListAllocator(const C_VCDDynamicListAllocator&) = delete;
    C_VCDDynamicListAllocator& operator=(const C_VCDDynamicListAllocator&) = delete;

    ~C_VCDDynamicListAllocator() override {
        while (freeList_ != nullptr) {
            Item* item = freeList_;
            freeList_ = item->next;
            item->~Item();
            trackedFree("src/common/share/vcd/list_allocator", __LINE__, item);
            --freeCount_;
            --createdCount_;
        }
    }

    Item* allocateItem() override {
        if (freeList_ != nullptr) {
            Item* item = freeList_;
            freeList_ = item->next;
            item->next = nullptr;
            --freeCount_;
            return item;
        }
        void* block = trackedAlloc("src/common/share/vcd/list_allocator", __LINE__, sizeof(Item), alignof(Item));
        if (block == nullptr) return nullptr;
        Item* item = new (block) Item{};
        item->next = nullptr;
        ++createdCount_;
        return item;
    }

    void freeItem(Item* item) override {
        if (item == nullptr) return;
        item->next = freeList_;
        freeList_ = item;
        ++freeCount_;
    }

    bool ownsItem(const Item*) const override { return true; }

    std::uint32_t freeCount() const { return freeCount_; }
    std::uint32_t createdCount() const { return createdCount_; }
    const Item* freeList() const { return freeList_; }

private:
    Item* freeList_ = nullptr;
    std::uint32_t freeCount_ = 0;
    std::uint32_t createdCount_ = 0;
};

// A singly linked list whose items come from (and go back to) an allocator
// it does not own. count is the number of items from head to tail.
template <typename T>
struct List {
    using Item = C_VCDSingleLinkedItem<T>;

    C_VCDAllocator<T>* allocator = nullptr;
    Item* head = nullptr;
    Item* tail = nullptr;
    std::uint32_t count = 0;

    List() = default;
    explicit List(C_VCDAllocator<T>* itemAllocator) : allocator(itemAllocator) {}
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { clear(); }

    // Appends a copy of value; false when no item can be had.
    [[nodiscard]] bool push_back(const T& value) {
        if (allocator == nullptr) return false;
        Item* item = allocator->allocateItem();
        if (item == nullptr) return false;
        item->value = value;
        append(item);
        return true;
    }

    // Links an item (from this list's allocator) behind the tail.
    void append(Item* item) {
        item->next = nullptr;
        if (tail != nullptr)
            tail->next = item;
        else
            head = item;
        tail = item;
        ++count;
    }

    // Moves the items of other (same allocator) behind the tail.
    void splice(List& other) {
        if (other.head == nullptr) return;
        if (tail != nullptr)
            tail->next = other.head;
        else
            head = other.head;
        tail = other.tail;
        count += other.count;
        other.head = other.tail = nullptr;
        other.count = 0;
    }

    // Removes the first item and gives it back to the allocator. A count
    // that disagrees with the chain is repaired.
    void pop_front() {
        if (count == 0) {
            logListError("ERROR List::pop_front call of empty list!\n");
            return;
        }
        popOne();
    }

    void clear() {
        while (count > 0) popOne();
    }

    // Exchanges the items (not the allocators) of two lists.
    void swapItems(List& other) {
        Item* h = head;
        Item* t = tail;
        std::uint32_t n = count;
        head = other.head;
        tail = other.tail;
        count = other.count;
        other.head = h;
        other.tail = t;
        other.count = n;
    }

private:
    void popOne() {
        if (head == nullptr) {
            logListError("ERROR List::pop_front\n");
            count = 0;
            tail = nullptr;
            return;
        }
        --count;
        Item* item = head;
        if (item == tail) tail = nullptr;
        head = item->next;
        item->next = nullptr;
        if (allocator != nullptr) allocator->freeItem(item);
    }
};
