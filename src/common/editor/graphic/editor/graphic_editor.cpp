/*
 * Keeps the editor's objects in a singly linked list and builds selection, visibility, painting
 * and quotas on it. head_ and clipboard_ own their objects, while selection_ and hover_ only point
 * at listed ones and must let go before an object is deleted. Four masks of kind bits steer the
 * rest: drawn_ for painting, selectable_ and editable_ for what the pointer can reach, toolMode_
 * for what can be created. setToolMode and setDisplayFlag keep them in step with the canvas's
 * display flags. Owner, listener and selection window are told of changes, and each of these
 * pointers may be null.
 */
#include "common/editor/graphic/editor/graphic_editor.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "common/overlay/canvas/canvas.h"
#include "common/share/vcd/config/zone_attributes.h"
#include "platform/mfc/mfc.h"

namespace {

// Pairs a kind with its mask bit. The table serves both the lookup in kindBit::of and the paint
// order in draw, so moving a row changes which kind covers which.
struct KindBit {
    std::int32_t kind;
    std::uint32_t bit;
};
// In draw order.
constexpr KindBit kDrawOrder[] = {
    {objectKind::kMask, kindBit::kMask},
    {objectKind::kCrowdField, kindBit::kCrowdField},
    {objectKind::kField, kindBit::kField},
    {objectKind::kRoute, kindBit::kRoute},
    {objectKind::kLine, kindBit::kLine},
    {objectKind::kCounterDisplay, kindBit::kCounter},
    {objectKind::kShipArea, kindBit::kShipArea},
    {objectKind::kRofoZone, kindBit::kRofoZone},
    {objectKind::kNoRofoZone, kindBit::kNoRofoZone},
    {objectKind::kReferencePoint, kindBit::kReferencePoint},
    {objectKind::kCalibrationLine, kindBit::kCalibrationLine},
};

// Answers 0 for null and for objects that are no detector, so callers need no check of their own.
std::int32_t kindOf(const GraphicObject* o) {
    const auto* d = dynamic_cast<const GO_DetectorBase*>(o);
    return d != nullptr ? d->kind : 0;
}

}  // namespace

// A kind without a row gives 0, which fails every mask test, so such an object can be neither
// selected nor painted.
std::uint32_t kindBit::of(std::int32_t kind) {
    for (const KindBit& k : kDrawOrder)
        if (k.kind == kind) return k.bit;
    return 0;
}

// Packs three outcomes into one byte: the attribute's last byte if found, 0 if absent, 255 if the
// data is damaged. A stored 0 or 255 cannot be told apart from the last two.
std::uint8_t zoneActivity(std::uint8_t count, const std::uint8_t* items) {
    const ZoneAttributes::Lookup l = ZoneAttributes::find(count, items, zoneAttribute::kOrientation);
    switch (l.found) {
    case ZoneAttributes::Found::yes: return l.lastByte;
    case ZoneAttributes::Found::no: return 0;
    case ZoneAttributes::Found::damaged: break;
    }
    return 255;
}

// A failed allocation is not fatal: the capacity becomes 0 and selectOnly tries again at the first
// selection.
GraphicEditorBase::GraphicEditorBase() : scriptCopy_(176, 144) {
    selection_ = new (std::nothrow) GraphicObject*[selectionCapacity_];
    if (selection_ == nullptr) selectionCapacity_ = 0;
}

// Listener, script editor and owner are told first, while the object lists still exist. Selection
// and hover are dropped next, and only then are the objects freed.
GraphicEditorBase::~GraphicEditorBase() {
    if (listener_ != nullptr) {
        SimpleCallback* l = listener_;
        // Cleared before the call, so a call back into this editor finds no listener and cannot
        // release it a second time.
        listener_ = nullptr;
        l->released(this);
    }
    if (scriptEditor_ != nullptr) {
        ScriptEditorLink* e = scriptEditor_;
        scriptEditor_ = nullptr;
        e->detachAndClose();
    }
    if (owner_ != nullptr) {
        owner_->editorGone();
        owner_ = nullptr;
    }
    selectionCount_ = 0;
    hover_ = nullptr;
    destroyList(head_);
    destroyList(clipboard_);
    delete[] selection_;
}

// The head is taken by reference and moved on before each delete, so it never points at a freed
// object and ends up null.
void GraphicEditorBase::destroyList(GraphicObject*& head) {
    while (head != nullptr) {
        GraphicObject* o = head;
        head = o->next();
        o->setNext(nullptr);
        delete o;
    }
}

// Without an owner or configuration the id is 0, for which taskClass answers false.
std::uint32_t GraphicEditorBase::algorithmId() const {
    if (owner_ == nullptr) return 0;
    const ConfigDataBase* c = owner_->configuration();
    return c != nullptr ? c->version : 0;
}

// Accepts ids whose second-lowest byte is 0x0F or whose top byte is 0x80: 0x000A0F03 passes,
// 0x00070001 does not.
bool GraphicEditorBase::taskClass() const {
    const std::uint32_t id = algorithmId();
    return (id & 0x0000FF00u) == 0x00000F00u || (id & 0xFF000000u) == 0x80000000u;
}

// Calls the owner's editChanged, a different notice from the changed that ownerChanged sends.
void GraphicEditorBase::notifyChanged() {
    if (owner_ != nullptr) owner_->editChanged();
}

void GraphicEditorBase::tellListener() {
    if (listener_ != nullptr) listener_->changed(this);
}

void GraphicEditorBase::ownerChanged() {
    if (owner_ != nullptr) owner_->changed();
}

// ---- Object list --------------------------------------------------------------

void GraphicEditorBase::link(GraphicObject* object) {
    // New objects go to the head. As draw walks from the head, the older objects of a kind are
    // painted over the newer ones.
    object->setNext(head_);
    head_ = object;
}

// Takes the object out without deleting it, so the caller then owns it. hover_ is cleared here but
// selection_ is not; whoever deletes the object has to see to that.
bool GraphicEditorBase::unlink(GraphicObject* object) {
    GraphicObject* prev = nullptr;
    for (GraphicObject* o = head_; o != nullptr; prev = o, o = o->next()) {
        if (o != object) continue;
        if (prev == nullptr)
            head_ = o->next();
        else
            prev->setNext(o->next());
        o->setNext(nullptr);
        if (hover_ == o) hover_ = nullptr;
        return true;
    }
    return false;
}

// Compares addresses without following the pointer, so it may be asked about an object that no
// longer exists.
bool GraphicEditorBase::isListed(const GraphicObject* object) const {
    for (GraphicObject* o = head_; o != nullptr; o = o->next())
        if (o == object) return true;
    return false;
}

// Ids count from 1 and index from 0: id 3 finds the object with index 2.
GO_DetectorBase* GraphicEditorBase::findObject(int id, int kind) const {
    for (GraphicObject* o = head_; o != nullptr; o = o->next()) {
        auto* d = dynamic_cast<GO_DetectorBase*>(o);
        if (d != nullptr && d->index + 1 == id && d->kind == kind) return d;
    }
    return nullptr;
}

int GraphicEditorBase::countOfKind(int kind) const {
    int n = 0;
    for (GraphicObject* o = head_; o != nullptr; o = o->next())
        if (kindOf(o) == kind) ++n;
    return n;
}

// capacity is the size of ids on entry and the number found on return. With room for 5 and ids 4
// and 1 present, ids becomes 1, 4, 0, 0, 0 and capacity 2. If the room runs out, the answer is
// false, capacity is unchanged and ids is partly filled.
bool GraphicEditorBase::listIdsOfKind(int kind, int* ids, int& capacity) const {
    int n = 0;
    for (GraphicObject* o = head_; o != nullptr; o = o->next()) {
        auto* d = dynamic_cast<GO_DetectorBase*>(o);
        if (d == nullptr || d->kind != kind) continue;
        if (n >= capacity) return false;
        ids[n++] = d->index + 1;
    }
    std::sort(ids, ids + n);
    std::fill(ids + n, ids + capacity, 0);
    capacity = n;
    return true;
}

// Kind 0 accepts any selected detector. An answer of 0 means that nothing suitable is selected, as
// ids start at 1.
int GraphicEditorBase::selectedId(int kind) const {
    auto* d = dynamic_cast<GO_DetectorBase*>(selected());
    if (d == nullptr) return 0;
    return kind == 0 || kind == d->kind ? d->index + 1 : 0;
}

// The object is unlinked before it gets kRemoved, so whatever that event sets off no longer meets
// it in the list. The selection is not touched, so callers clear it first where it holds the
// object.
void GraphicEditorBase::removeListed(GraphicObject* object, bool withEvent) {
    object->invalidate();
    unlink(object);
    if (withEvent) object->edit(GO_EditablePolygon::kRemoved, -1, -1);
    delete object;
}

void GraphicEditorBase::deleteObjectsOfKind(int kind) {
    bool cleared = false;
    for (GraphicObject* o = head_; o != nullptr;) {
        // Read before the object is deleted, since its own link is gone afterwards.
        GraphicObject* next = o->next();
        if (kindOf(o) == kind) {
            if (!cleared) {
                // Any selection is cleared here, once, as soon as one object of the kind turns up.
                // removeObjectsOfKind clears it only when the selected object itself goes.
                clearSelection();
                cleared = true;
            }
            removeListed(o, true);
        }
        o = next;
    }
}

void GraphicEditorBase::removeObjectsOfKind(int kind) {
    // Every object of the kind, however many the list holds.
    for (GraphicObject* o = head_; o != nullptr;) {
        GraphicObject* next = o->next();
        if (kindOf(o) == kind) {
            if (selected() == o) clearSelection();
            removeListed(o, true);
        }
        o = next;
    }
}

void GraphicEditorBase::invalidate() {
    if (canvas_ != nullptr) canvas_->invalidateAll();
}

// A null argument releases whichever listener is stored.
void GraphicEditorBase::clearHoverObject(SimpleCallback* listener) {
    // Another listener than the stored one leaves it in place.
    SimpleCallback* stored = listener_;
    if (stored == nullptr || (listener != nullptr && listener != stored)) return;
    listener_ = nullptr;
    stored->released(this);
}

// For these four ids the new position is not taken over: only the zoom is set to 0 and the rest of
// ptz_ stays as it was.
void GraphicEditorBase::setPtzPosition(const ptzPosition& position) {
    const std::uint32_t id = algorithmId();
    if (id == 0x00070001u || id == 0x000A0F03u || id == 0x000A0F05u || id == 0x000A0F06u)
        ptz_.zoom = 0;
    else
        ptz_ = position;
    invalidate();
}

// ---- Masks --------------------------------------------------------------------------

bool GraphicEditorBase::isSelectable(const GraphicObject* object) const {
    return (kindBit::of(kindOf(object)) & selectable_) != 0;
}

// A crowd field has a second way in: bit 0x020 of editable_ makes it editable even without its own
// bit.
bool GraphicEditorBase::isEditable(const GraphicObject* object) const {
    const std::int32_t kind = kindOf(object);
    if ((kindBit::of(kind) & editable_) != 0) return true;
    return kind == objectKind::kCrowdField && (editable_ & 0x020) != 0;
}

// The id is an index into the table: 0x8111 gives entry 3, which is 0x200. Ids outside the range
// give 0, which callers treat as no flag.
unsigned GraphicEditorBase::displayFlagOf(unsigned menuId) {
    static constexpr unsigned flags[] = {0x100, 0x001, 0x002, 0x200, 0x400, 0x010, 0x020, 0x040, 0x080};
    if (menuId < 0x810E || menuId > 0x8116) return 0;
    return flags[menuId - 0x810E];
}

// A listed mode is a single tool, and only its kind can be selected and edited. Any other value is
// taken as a combination of kinds and cut down to what the canvas shows.
void GraphicEditorBase::setToolMode(std::uint32_t mode) {
    invalidate();
    switch (mode) {
    case 0x008:
    case 0x010:
    case 0x040:
    case 0x080:
    case 0x100:
    case 0x200:
    case 0x400:
        editable_ = toolMode_ = selectable_ = drawn_ = mode;
        // In this mode existing objects can be edited, but no tool is left to create one.
        if (mode == 0x400) toolMode_ = 0;
        if (mode == 0x200) drawn_ = 0x600;
        break;
    default: {
        // With mode 0x27 and both displays on, drawn_ is 0x3F, editable_ 0x27 and toolMode_ 0x07,
        // as 0xDF takes out bit 0x20. With items off, drawn_ shrinks to 0x10 and editable_ and
        // toolMode_ to 0.
        const unsigned flags = canvas_ != nullptr ? canvas_->displayFlags() : 0;
        selectable_ = editable_ = mode;
        drawn_ = 0x3F;
        if ((flags & kMaskDisplay) == 0) {
            drawn_ = 0x2F;
            editable_ = mode & ~0x010u;
        }
        if ((flags & kItemsDisplay) == 0) {
            drawn_ &= ~0x2Fu;
            editable_ &= ~0x2Fu;
            if (mode != 0x27) drawn_ |= mode;
        }
        toolMode_ = editable_ & 0xDF;
        break;
    }
    }
    // An object that the new mode cannot select is let go; otherwise keys and commands would still
    // act on it.
    auto* d = dynamic_cast<GO_DetectorBase*>(selected());
    if (d != nullptr && !isSelectable(d)) clearSelection();
    invalidate();
}

// Objects of these kinds can be looked at and selected, but not edited or created, since both of
// those masks become 0.
void GraphicEditorBase::setViewMode(std::uint32_t mask) {
    invalidate();
    drawn_ = selectable_ = mask;
    editable_ = toolMode_ = 0;
    auto* d = dynamic_cast<GO_DetectorBase*>(selected());
    if (d != nullptr && !isSelectable(d)) clearSelection();
    invalidate();
}

// Changes only what is painted; what can be selected or edited stays as it is.
void GraphicEditorBase::setEditMask(std::uint32_t mask) {
    drawn_ = mask;
    invalidate();
}

// Changes the canvas flag and then brings the masks into line with it. An id without a flag, or a
// missing canvas, changes nothing.
void GraphicEditorBase::setDisplayFlag(unsigned menuId, bool on) {
    const unsigned flag = displayFlagOf(menuId);
    if (flag == 0 || canvas_ == nullptr) return;
    const unsigned flags = canvas_->displayFlags();
    canvas_->setDisplayFlags(on ? flags | flag : flags & ~flag);
    if (flag == kMaskDisplay) drawn_ = on ? drawn_ | 0x010 : drawn_ & ~0x010u;
    if (flag == kItemsDisplay) {
        drawn_ = on ? drawn_ | 0x2F : drawn_ & ~0x2Fu;
        // A mode other than 0x27 keeps its own kinds visible with items off. With selectable_ at
        // 0x08, bit 0x08 returns to drawn_ and editable_ stays 0x08; with 0x27, editable_ becomes
        // 0.
        if (selectable_ != 0x27) drawn_ |= selectable_;
        editable_ = selectable_ & drawn_;
        toolMode_ = editable_ & 0xDF;
    }
}

// ---- Selection ----------------------------------------------------------------------

void GraphicEditorBase::finishSelected() {
    for (int i = 0; i < selectionCount_; ++i) {
        GraphicObject* o = selection_[i];
        o->setState(GraphicObject::kNormal);
        // Relies on state_ still showing the drawing or drag, so clearSelection and selectObject
        // set it to idle only after this has run.
        if (state_ != kIdle) {
            if (auto* e = dynamic_cast<GO_EditablePolygon*>(o)) (void)e->finishDrawing();
        }
        o->invalidate();
    }
    selectionCount_ = 0;
}

void GraphicEditorBase::clearSelection() {
    finishSelected();
    state_ = kIdle;
    selectionChanged(0, 0);
}

// Makes object the whole selection. It neither finishes a drawing nor touches state_; callers that
// need this do it first.
void GraphicEditorBase::selectOnly(GraphicObject* object) {
    for (int i = 0; i < selectionCount_; ++i) {
        selection_[i]->setState(GraphicObject::kNormal);
        selection_[i]->invalidate();
    }
    selectionCount_ = 0;
    // With null the selection is left empty and, unlike in clearSelection, the selection window is
    // not told.
    if (object == nullptr || object->state() == GraphicObject::kSelected) return;
    if (selectionCount_ >= selectionCapacity_) {
        // After a failed allocation in the constructor the capacity is 0, and this gives 0 + 0 + 5
        // = 5 slots. If it fails again, nothing is selected.
        const int capacity = selectionCount_ + (selectionCount_ + 1) / 2 + 5;
        auto** grown = new (std::nothrow) GraphicObject*[capacity];
        if (grown == nullptr) return;
        std::copy(selection_, selection_ + selectionCount_, grown);
        delete[] selection_;
        selection_ = grown;
        selectionCapacity_ = capacity;
    }
    object->setState(GraphicObject::kSelected);
    selection_[selectionCount_++] = object;
    const auto* d = dynamic_cast<const GO_DetectorBase*>(object);
    // Sent once the object is in selection_: SendMessage returns only after the window has handled
    // the message, and the handler may ask for the selection.
    selectionChanged(d != nullptr ? d->index : 0, d != nullptr ? d->kind : 0);
    object->invalidate();
}

// Id 0 clears the selection and counts as success. An unknown id answers false and leaves the
// selection as it was.
bool GraphicEditorBase::selectObject(int kind, int id) {
    if (id == 0) {
        clearSelection();
        return true;
    }
    GO_DetectorBase* o = findObject(id, kind);
    if (o == nullptr) return false;
    // Another shape being drawn is finished first, as clearing the
    // selection finishes it: the drawing's presses and moves must not go on
    // with o. (The pages pick the shape being drawn itself as it grows.)
    if ((state_ == kDrawing || state_ == kRouteDrawing) && selected() != o) {
        finishSelected();
        state_ = kIdle;
    }
    selectOnly(o);
    return true;
}

// A point that hits nothing clears the selection, which also finishes a shape in hand and sets
// state_ to idle.
void GraphicEditorBase::selectAt(const Gdiplus::PointF& point) {
    GraphicObject* o = objectAt(point, 0);
    if (o != nullptr)
        selectOnly(o);
    else
        clearSelection();
}

void GraphicEditorBase::selectionChanged(int index, int kind) {
    if (selectionWindow_ == nullptr) return;
    // The kind goes into the high word, cut to 7 bits, and the index into the low word: kind 3
    // with index 2 gives 0x00030002. A value of 0 reports an empty selection.
    const LPARAM lParam = kind == 0 && index == 0
                              ? 0
                              : static_cast<LPARAM>((static_cast<unsigned>(kind & 0x7F) << 16) |
                                                    (static_cast<unsigned>(index) & 0xFFFF));
    selectionWindow_->SendMessage(kSelectionMessage, 1, lParam);
}

// ---- Drawing ------------------------------------------------------------------------------

int GraphicEditorBase::draw(const Gdiplus::Rect& dirty) {
    if (owner_ == nullptr) return 0;
    const unsigned flags = canvas_ != nullptr ? canvas_->displayFlags() : 0;
    const ConfigDataBase* config = owner_->configuration();
    const bool maskOutdated = config != nullptr && config->sensitivityMaskOutdated != 0;
    // The mask plane is painted before the objects so that they lie over it. It is left out while
    // the configuration marks the mask as outdated.
    if ((flags & kMaskDisplay) != 0 && owner_->maskPageFlag() == 0 && !maskOutdated && alternate_[1] != nullptr)
        alternate_[1]->draw(dirty);
    if ((flags & kItemsDisplay) == 0 && !taskClass()) return 0;
    // With a builder the objects are drawn into it and g stays null; with neither a builder nor
    // graphics there is nothing to draw on.
    Gdiplus::Graphics* g = builder_ == nullptr ? graphics_ : nullptr;
    if (builder_ == nullptr && g == nullptr) return 0;
    // SourceOver lets translucent colours blend with the picture; SourceCopy is set again at the
    // end for whoever uses the graphics next.
    if (g != nullptr) g->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    GraphicObject* chosen = selected();
    // The first pass leaves out selected objects and the second paints the chosen one, so it lies
    // on top of every kind. Both passes keep to drawn_, so a hidden kind stays hidden even when
    // selected.
    for (const KindBit& k : kDrawOrder) {
        if ((drawn_ & k.bit) == 0) continue;
        for (GraphicObject* o = head_; o != nullptr; o = o->next())
            if (kindOf(o) == k.kind && o->state() != GraphicObject::kSelected) o->draw(g, builder_, &ptz_);
    }
    for (const KindBit& k : kDrawOrder) {
        if ((drawn_ & k.bit) == 0) continue;
        if (chosen != nullptr && kindOf(chosen) == k.kind) chosen->draw(g, builder_, &ptz_);
    }
    if (g != nullptr) g->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    return 0;
}

// ---- Quotas -------------------------------------------------------------------------------

EditorQuotas GraphicEditorBase::remainingQuota() const {
    // Each figure is a limit less the number listed, so 30 fields leave 2. It falls below zero if
    // the list holds more than the limit, which is why callers compare with > 0.
    EditorQuotas q{1,
                   32 - countOfKind(objectKind::kField),
                   lineQuota_ - countOfKind(objectKind::kLine),
                   8 - countOfKind(objectKind::kRoute),
                   3 - countOfKind(objectKind::kCrowdField),
                   16 - countOfKind(objectKind::kMask),
                   (manOverboardClass() ? 1 : 0) - countOfKind(objectKind::kShipArea),
                   16 - countOfKind(objectKind::kNoRofoZone),
                   7 - countOfKind(objectKind::kRofoZone),
                   calibrationQuota_ - countOfKind(objectKind::kCalibrationLine)};
    // pasteAllowed starts at 1 and drops to 0 when the copied kind is used up. An empty clipboard
    // or a kind without a case keeps it at 1, so a caller has to test clipboard_ itself.
    switch (kindOf(clipboard_)) {
    case objectKind::kField:
        if (q.fields <= 0) q.pasteAllowed = 0;
        break;
    case objectKind::kLine:
        if (q.lines <= 0) q.pasteAllowed = 0;
        break;
    case objectKind::kCalibrationLine:
        if (q.calibrationLines <= 0) q.pasteAllowed = 0;
        break;
    case objectKind::kRoute:
        if (q.routes <= 0) q.pasteAllowed = 0;
        break;
    default:
        break;
    }
    return q;
}
