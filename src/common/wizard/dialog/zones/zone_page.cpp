/*
 * Keeps a page's list box, the editor's zones and the configuration's records in step. Each
 * notification refreshes the listed ids and aligns the list's selection with the editor's; one
 * sent by the editor also stores the zones when they differ from the records. User actions go the
 * other way, through the list's handlers to the editor. The busy flag holds back the storing done
 * by these handlers while controls are reloaded. editor_ is set by activate(true) and cleared by
 * activate(false) or when the editor is released.
 */
#include "common/wizard/dialog/zones/zone_page.h"

#include "common/foundation/show_message_box.h"
#include "common/foundation/smart_wstring.h"
#include "common/ui/translation/translation_catalogue.h"

namespace {

std::u16string text(const char16_t* source) { return tr("Task_Wizard", source); }

// The row of a zone: the translated text with "%d" as the id, cut to the
// 49 characters of a 50-character buffer.
std::u16string rowText(const char16_t* source, int id) {
    std::u16string row = text(source);
    const std::size_t at = row.find(u"%d");
    if (at != std::u16string::npos) {
        const std::string digits = std::to_string(id);
        row.replace(at, 2, std::u16string(digits.begin(), digits.end()));
    }
    if (row.size() > 49) row.resize(49);
    return row;
}

smart_wstring wide(const std::u16string& s) {
    return smart_wstring::fromText(s.c_str(), static_cast<std::uint32_t>(s.size()));
}

}  // namespace

ZoneListPage::ZoneListPage(mui::TabControl* tabs, MainMenu* owner, const Settings& settings,
                           const std::u16string& listCaption, int rows, const std::u16string& addToolTip)
    : CConfigDialog(tabs, owner), list(3, listCaption, rows, 200, addToolTip), settings_(settings) {
    // The handlers store nothing until a first onEditorChanged() from outside the editor has
    // loaded the controls and cleared the flag.
    busy = 1;
}

ZoneListPage::~ZoneListPage() { withdraw(); }

std::vector<AFX_MSGMAP_ENTRY> ZoneListPage::listEntries() {
    using ThisClass = ZoneListPage;
    const UINT add = static_cast<UINT>(list.button.tabOrder);
    const UINT rows = static_cast<UINT>(list.tabOrder);
    return {{WM_COMMAND, BN_CLICKED, add, add, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), handleAdd)},
            {WM_COMMAND, mui::kListAction, rows, rows, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), handleRemove)},
            {WM_COMMAND, LBN_SELCHANGE, rows, rows, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), handleSelect)}};
}

void ZoneListPage::withdraw() {
    if (editor_ == nullptr) return;
    GraphicEditorBase* e = editor_;
    // Cleared before the editor is told, so a call back into this page finds it already detached.
    // The listener check leaves the registration alone when another observer has taken this page's
    // place.
    editor_ = nullptr;
    if (e->listener() == this) e->clearHoverObject(this);
}

void ZoneListPage::released(void* /*sender*/) { editor_ = nullptr; }

void ZoneListPage::activate(bool on) {
    if (!on) {
        // Needs editor_, so the deselection comes before withdraw().
        if (editor_ != nullptr) (void)editor_->selectObject(settings_.kind, 0);
        withdraw();
        return;
    }
    if (!create()) return;
    setHelpPage(settings_.helpPage);
    if (owner_ != nullptr) owner_->selectEditorPlane(0);
    GraphicEditorBase* e = editor();
    if (e != nullptr) e->setToolMode(settings_.toolMode);
    // Each showing starts without a comparison. editor_ must be set before onShown(), whose
    // refresh reads it, and the page registers with the editor only after its list is filled.
    compared_ = false;
    editor_ = e;
    onShown();
    if (e != nullptr) e->setHoverObject(this);
}

int ZoneListPage::selectedListedId() const {
    if (list.m_hWnd == nullptr) return 0;
    return listing_.id(list.GetCurSel());
}

void ZoneListPage::enableWithFrame(CWnd& w, bool on) {
    if (w.m_hWnd == nullptr) return;
    w.EnableWindow(on ? TRUE : FALSE);
    // Painted with the next paint, after the page's own: a frame painted at
    // once would be erased by the page's pending paint (the page just shown).
    w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void ZoneListPage::onAddZone() {
    GraphicEditorBase* e = editor_ != nullptr ? editor_ : editor();
    if (e == nullptr) return;
    if (!e->createShipArea(settings_.kind, false)) {
        // Whether closed by the user or by the global reset: nothing changes.
        (void)showMessageBox(m_hWnd, wide(text(u"The maximum number for these items is already reached.")),
                             wide(text(u"Note")), MB_OK);
        return;
    }
    if (busy == 0) storeZones();
}

void ZoneListPage::onRemoveZone() {
    if (list.actionRow == -1) return;
    if (editor_ != nullptr) editor_->deleteSelectedTask();
    // With this page as sender the controls are reloaded too, and busy ends at 0, so the store
    // below goes ahead.
    onEditorChanged(this);
    if (busy == 0) storeZones();
}

void ZoneListPage::onZoneSelected() {
    const int id = selectedListedId();
    if (id != 0 && editor_ != nullptr) (void)editor_->selectObject(settings_.kind, id);
    zoneSelected(id);
    if (list.m_hWnd != nullptr) list.Invalidate(TRUE);
}

bool ZoneListPage::refreshZoneList() {
    if (editor_ == nullptr) return false;
    if (!listing_.refresh(*editor_, settings_.kind, settings_.skipFlagged)) return false;
    if (list.m_hWnd != nullptr) {
        // Rows are added in listing order, so a row number is also the index into listing_, which
        // selectedListedId() relies on.
        list.clear();
        for (int row = 0; row < listing_.count(); ++row) list.addString(rowText(settings_.rowText, listing_.id(row)));
    }
    // With a quota of 3 the button is enabled at 2 listed zones and disabled at 3.
    list.button.enable(listing_.count() < settings_.quota);
    enableForList(listing_.count() > 0);
    return true;
}

bool ZoneListPage::zonesDiffer() {
    const ConfigDataBase* config = record();
    if (editor_ == nullptr || config == nullptr) return false;
    // A side effect storeZones() depends on: it repaints the editor only after a comparison made
    // with at least one zone listed.
    if (listing_.count() > 0) compared_ = true;
    zones::ZoneShapes shapes;
    zones::collectShapes(*editor_, settings_.kind, config->format, shapes);
    return recordsDiffer(shapes);
}

void ZoneListPage::storeZones() {
    const ConfigDataBase* config = record();
    GraphicEditorBase* e = editor_ != nullptr ? editor_ : editor();
    if (e == nullptr || config == nullptr) return;
    zones::ZoneShapes shapes;
    zones::collectShapes(*e, settings_.kind, config->format, shapes);
    // On failure the owner is not told of a change. Otherwise the page's extra values are in place
    // before the editor is repainted and the owner notified.
    if (!replaceRecords(shapes)) return;
    storeMore();
    if (compared_) e->invalidate();
    if (owner_ != nullptr) owner_->changed();
}

void ZoneListPage::onEditorChanged(void* sender) {
    const bool fromEditor = editor_ != nullptr && sender == editor_;
    if (!fromEditor) {
        busy = 1;
        reloadControls();
    }
    const bool redraw = list.m_hWnd != nullptr;
    if (redraw) list.SetRedraw(FALSE);
    refreshZoneList();
    if (editor_ == nullptr) {
        if (!fromEditor) busy = 0;
        return;
    }
    const int row = listing_.rowOf(editor_->selectedId(settings_.kind));
    const bool selected = editor_->selectedId(settings_.kind) != 0 && row >= 0;
    if (selected) {
        // The handler runs only when the row moves, so a notification about the zone already
        // selected does not select it again.
        if (redraw && list.GetCurSel() != row) {
            list.SetCurSel(row);
            onZoneSelected();
        }
        if (fromEditor && zonesDiffer() && busy == 0) storeZones();
        if (redraw) list.SetRedraw(TRUE);
    } else {
        // The editor has no selection, or one that is not listed: the first row is taken and
        // onZoneSelected() passes it to the editor. An empty list gives row -1 and id 0, which
        // selects nothing there.
        if (redraw) list.SetCurSel(listing_.count() > 0 ? 0 : -1);
        onZoneSelected();
        if (redraw) list.SetRedraw(TRUE);
        if (fromEditor && zonesDiffer() && busy == 0) storeZones();
    }
    if (!fromEditor) busy = 0;
}
