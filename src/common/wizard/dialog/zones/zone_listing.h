#pragma once
// The ids a zone page lists: up to 16 editor ids of one kind, in list order.

#include <cstdint>

#include "common/editor/graphic/editor/graphic_editor.h"

namespace zones {

class ZoneListing {
public:
    static constexpr int kCapacity = 16;

    // Takes the editor's ids of the kind. With the same number as listed,
    // equal ids (or none) change nothing and others are copied; with another
    // number the list becomes the ids the editor finds, and with
    // `skipFlagged` only those whose object's style flag is clear. True when
    // the list changed.
    bool refresh(const GraphicEditorBase& editor, int kind, bool skipFlagged);
    void clear() { count_ = 0; }

    int count() const { return count_; }
    // 0 outside the list.
    int id(int row) const { return row >= 0 && row < count_ ? ids_[row] : 0; }
    // -1 when the id is not listed.
    int rowOf(int id) const;

private:
    int ids_[kCapacity] = {};
    int count_ = 0;
};

}  // namespace zones
