/*
 * Keeps the ids a zone page lists in step with the graphic editor and reports whether they
 * changed, so the page rebuilds its rows just then.
 */
#include "common/wizard/dialog/zones/zone_listing.h"

#include <algorithm>

namespace zones {

bool ZoneListing::refresh(const GraphicEditorBase& editor, int kind, bool skipFlagged) {
    // Object indices run 0..31, so 32 ids always fit.
    int found[32] = {};
    int n = 32;
    if (!editor.listIdsOfKind(kind, found, n)) n = 0;
    n = std::min(n, kCapacity);
    if (n == count_) {
        if (n == 0 || std::equal(found, found + n, ids_)) return false;
        std::copy(found, found + n, ids_);
        return true;
    }
    // Filtering fills a separate array, so ids_ still holds the old list for the comparison: 5 ids
    // found with 2 flagged give 3, and the same 3 as before return false.
    int kept[kCapacity] = {};
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const auto* zone = dynamic_cast<const GO_SensitivePolygon*>(editor.findObject(found[i], kind));
        if (zone == nullptr) continue;
        if (skipFlagged && zone->sensitive != 0) continue;
        kept[k++] = found[i];
    }
    if (k == count_ && std::equal(kept, kept + k, ids_)) return false;
    std::copy(kept, kept + k, ids_);
    count_ = k;
    return true;
}

int ZoneListing::rowOf(int id) const {
    for (int i = 0; i < count_; ++i) {
        if (ids_[i] == id) return i;
    }
    return -1;
}

}  // namespace zones
