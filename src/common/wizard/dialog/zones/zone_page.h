#pragma once
// The pattern of the set-up pages that list the graphic editor's zones of
// one kind: the listed ids, the add button and the delete glyph, the
// comparison of the editor's zones with the configuration, storing when
// they differ, and the page as the editor's observer while it is shown.
// The page that derives from it names its kind, list and records.
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/listbox/listbox.h"
#include "common/wizard/dialog/page/config_dialog.h"
#include "common/wizard/dialog/zones/zone_listing.h"
#include "common/wizard/dialog/zones/zone_records.h"

class ZoneListPage : public CConfigDialog {
public:
    struct Settings {
        int kind;
        int quota;           // the add button is enabled below it
        const char16_t* rowText;  // translated, "%d" the id
        bool skipFlagged;    // a list that changes in size leaves flagged zones out
        int helpPage;
        std::uint32_t toolMode;
    };

    ZoneListPage(mui::TabControl* tabs, MainMenu* owner, const Settings& settings, const std::u16string& listCaption,
                 int rows, const std::u16string& addToolTip);
    ~ZoneListPage() override;

    void activate(bool on) override;
    void store() override { storeZones(); }
    void changed(void* sender) override { onEditorChanged(sender); }
    void released(void* sender) override;

    virtual void onAddZone();
    virtual void onRemoveZone();
    virtual void onZoneSelected();
    // Fills the list from the editor; true when the listed ids changed.
    virtual bool refreshZoneList();
    virtual bool zonesDiffer();
    virtual void storeZones();
    virtual void onEditorChanged(void* sender);

    GraphicEditorBase* attachedEditor() const { return editor_; }
    const zones::ZoneListing& listing() const { return listing_; }
    bool compared() const { return compared_; }

    mui::Listbox list;

protected:
    ConfigDataBase* record() const { return owner_ != nullptr ? owner_->configuration : nullptr; }
    // The list's entries: add button, delete glyph, selection.
    std::vector<AFX_MSGMAP_ENTRY> listEntries();
    // The listed id of the list's selection, 0 for none.
    int selectedListedId() const;
    // Enables or disables a control of the page, its frame (caption and
    // line) painted again.
    static void enableWithFrame(CWnd& w, bool on);

    // The configuration's list of this kind against the editor's zones.
    virtual bool recordsDiffer(const zones::ZoneShapes& shapes) = 0;
    // Replaces it; false (nothing changed) when memory ran out.
    [[nodiscard]] virtual bool replaceRecords(const zones::ZoneShapes& shapes) = 0;
    // What a page stores beside its zones (before the editor redraws).
    virtual void storeMore() {}
    // A page's controls that follow whether any zone is listed.
    virtual void enableForList(bool /*any*/) {}
    // A page's controls that follow the selected zone (0 none).
    virtual void zoneSelected(int /*id*/) {}
    // A notification not sent by the attached editor, before the list is
    // refreshed: the page reloads its controls (the busy flag is set).
    virtual void reloadControls() {}
    // Showing, once the editor is attached and before the page observes it.
    virtual void onShown() { onEditorChanged(this); }

    Settings settings_;
    GraphicEditorBase* editor_ = nullptr;
    zones::ZoneListing listing_;
    bool compared_ = false;

private:
    void withdraw();
    void handleAdd() { onAddZone(); }
    void handleRemove() { onRemoveZone(); }
    void handleSelect() { onZoneSelected(); }
};
