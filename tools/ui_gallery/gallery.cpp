/*
 * Builds a dialog that shows the toolkit's controls in fixed states. Each section function creates
 * its controls through the dialog's keep(), adds them to the shared vertical flow and registers
 * steps with afterLayout() for states that need existing windows. OnInitDialog() first runs all
 * the section builders in the order of gallerySections() and then all the registered steps in the
 * order they were added. A control's state therefore belongs in a step, while its caption and its
 * place in the flow belong in the builder.
 */
#include "gallery.h"

#include "common/ui/buttons/buttons.h"
#include "common/ui/combobox/combobox.h"
#include "common/ui/labels/labels.h"
#include "common/ui/listbox/listbox.h"
#include "common/ui/slider/slider.h"
#include "common/ui/tab_control/tab_control.h"
#include "common/ui/valuebox/valuebox.h"
#include "common/ui/style/style.h"
#include "common/ui/title_dialog/title_dialog.h"
#include "common/ui/translation/translation_catalogue.h"

namespace {

void buttonRow(GalleryDialog& d, mui::VFlow& flow) {
    auto& ok = d.keep<mui::Button>(tr("RuleEditor", u"OK"));
    auto& apply = d.keep<mui::Button>(tr("RuleEditor", u"Apply"));
    auto& off = d.keep<mui::Button>(tr("RuleEditor", u"Cancel"));
    // The grid holds pointers to the three buttons, so only the grid itself is added to the flow.
    auto& row = d.keep<mui::Grid>(&d, 0u, std::vector<mui::LayoutInfo*>{&ok, &apply, &off});
    flow.add({&row});
    // Capturing these local references by reference binds to the kept objects, not to the
    // function's variables. The dialog owns each object through its own pointer, so it stays put
    // when more nodes are kept, and the step may run after this function has returned.
    d.afterLayout([&ok, &off] {
        ok.SetButtonStyle(BS_DEFPUSHBUTTON);
        off.enable(false);
    });
}

void checkBoxes(GalleryDialog& d, mui::VFlow& flow) {
    struct Box {
        int kind;
        const char16_t* label;
        bool checked;
        bool enabled;
    };
    const Box boxes[] = {{1, u"Show ship area", false, true},  {1, u"Show ROFO zones", true, true},
                         {1, u"Show no-ROFO zones", false, false}, {1, u"Show calibration", true, false},
                         {2, u"Show all", true, true},            {2, u"Show none", false, true}};
    for (const Box& b : boxes) {
        auto& box = d.keep<mui::CheckBox>(b.kind, tr("VerifyEditor", b.label));
        flow.add({&box});
        // b is captured by value because the boxes array is gone when the step runs; box refers to
        // a node the dialog keeps.
        d.afterLayout([&box, b] {
            box.setChecked(b.checked);
            box.enable(b.enabled);
        });
    }
}

void iconButtons(GalleryDialog& d, mui::VFlow& flow) {
    auto& icon = d.keep<mui::IconButton>(u'\uE8A1');
    auto& checked = d.keep<mui::CheckedIconButton>(u'\uE89B');
    auto& framed = d.keep<mui::FramedIconButton>(u'\uE8A1', tr("Task_Wizard", u"Open manual"));
    auto& colour = d.keep<mui::ColorButton>();
    auto& none = d.keep<mui::ColorButton>();
    auto& disabled = d.keep<mui::ColorButton>();
    auto& row =
        d.keep<mui::Grid>(&d, 0u, std::vector<mui::LayoutInfo*>{&icon, &checked, &framed, &colour, &none, &disabled});
    flow.add({&row});
    // none is left out on purpose: it gets no setColor() call and shows the button as constructed,
    // beside one with a colour and one with a colour but disabled.
    d.afterLayout([&colour, &disabled] {
        colour.setColor(RGB(0x20, 0x90, 0xE0));
        disabled.setColor(RGB(0xE0, 0x40, 0x20));
        disabled.enable(false);
    });
}

void labels(GalleryDialog& d, mui::VFlow& flow) {
    auto& heading = d.keep<mui::Title>(tr("ConfigTabs", u"Ship Area"));
    auto& text = d.keep<mui::Text>();
    // The text is joined from two translated sentences before the node enters the flow, so that
    // layout already sees its full length.
    text.text = tr("Task_Wizard", u"Script is invalid or too complex.");
    text.text += u" ";
    text.text += tr("RuleEditor", u"Error loading Kiv task editor.");
    flow.add({&heading, &text});
}

// Normal, highlighted thumb and disabled.
void sliders(GalleryDialog& d, mui::VFlow& flow) {
    auto& normal = d.keep<mui::Slider>(tr("ConfigTabs", u"Sensitivity"));
    auto& hot = d.keep<mui::Slider>(tr("ConfigTabs", u"Tracking"));
    auto& off = d.keep<mui::Slider>(tr("ConfigTabs", u"Disabled"));
    auto& row = d.keep<mui::Grid>(&d, 0u, std::vector<mui::LayoutInfo*>{&normal, &hot, &off});
    flow.add({&row});
    d.afterLayout([&normal, &hot, &off] {
        normal.setStep(10);
        normal.setValue(40);
        // The end of the scale is set before the value, so that 3 is applied to a slider ending at
        // 4. The thumb state below is written directly, as no pointer hovers over the control
        // here.
        hot.max = 4;
        hot.setValue(3);
        hot.thumbActive = 1;
        off.setValue(70);
        off.EnableWindow(FALSE);
    });
}

// Valid, invalid (red line), read-only, disabled and focused boxes.
void valueBoxes(GalleryDialog& d, mui::VFlow& flow) {
    auto& height = d.keep<mui::Valuebox>(tr("ConfigTabs", u"Height"), 0u, 0, 0);
    auto& focal = d.keep<mui::Valuebox>(tr("ConfigTabs", u"Focus"), 0u, 0, 2);
    auto& invalid = d.keep<mui::Valuebox>(tr("ConfigTabs", u"Range"), 0u, 0, 0);
    auto& fixed = d.keep<mui::Valuebox>(tr("ConfigTabs", u"Fixed"), 0x1000u, 0, 0);
    auto& off = d.keep<mui::Valuebox>(tr("ConfigTabs", u"Off"), 0u, 0, 0);
    auto& row = d.keep<mui::Grid>(&d, 0u, std::vector<mui::LayoutInfo*>{&height, &focal, &invalid, &fixed, &off});
    flow.add({&row});
    d.afterLayout([&height, &focal, &invalid, &fixed, &off] {
        height.setInt(12);
        // The one value with a fraction is given as text instead of through setInt().
        focal.setValueText(u"4.5", false);
        invalid.setInt(250);
        fixed.setInt(7);
        off.setInt(3);
        off.EnableWindow(FALSE);
    });
}

// A list with a caption, the selected row under the cursor with its action
// glyph hot; a read-only list.
void listBoxes(GalleryDialog& d, mui::VFlow& flow) {
    auto& masks = d.keep<mui::Listbox>(3u, tr("ConfigTabs", u"Masks"), 3, 170, tr("ConfigTabs", u"Add"));
    auto& fixed = d.keep<mui::Listbox>(0x1003u, tr("ConfigTabs", u"Zones"), 3, 170, std::u16string());
    auto& row = d.keep<mui::Grid>(&d, 0u, std::vector<mui::LayoutInfo*>{&masks, &fixed});
    flow.add({&row});
    d.afterLayout([&masks, &fixed] {
        // Rows are added before one is selected, as a selection needs an existing row. Rows count
        // from 0, so 1 is "Quay 3". hoverRow and actionRow are plain fields set without mouse
        // input, hence the explicit Invalidate() to have them drawn.
        for (const char16_t* t : {u"Harbour entrance", u"Quay 3", u"Anchorage"}) masks.addString(t);
        masks.SetCurSel(1);
        masks.hoverRow = 1;
        masks.actionRow = 1;
        masks.Invalidate(TRUE);
        for (const char16_t* t : {u"Pier", u"Lock"}) fixed.addString(t);
        fixed.SetCurSel(0);
    });
}

// Closed, hot, disabled, and one with its list open.
void comboBoxes(GalleryDialog& d, mui::VFlow& flow) {
    auto& closed = d.keep<mui::Combobox>(tr("ConfigTabs", u"Lens"), 0u, 0);
    auto& hot = d.keep<mui::Combobox>(tr("ConfigTabs", u"Camera"), 0u, 0);
    auto& off = d.keep<mui::Combobox>(tr("ConfigTabs", u"Disabled"), 0u, 0);
    auto& open = d.keep<mui::Combobox>(tr("ConfigTabs", u"Model"), 0u, 0);
    auto& row = d.keep<mui::Grid>(&d, 0u, std::vector<mui::LayoutInfo*>{&closed, &hot});
    auto& row2 = d.keep<mui::Grid>(&d, 0u, std::vector<mui::LayoutInfo*>{&off, &open});
    flow.add({&row, &row2});
    d.afterLayout([&closed, &hot, &off, &open] {
        // All four get the same three entries first; the selections below then pick 0, 1, 2 and 0
        // of them.
        for (mui::Combobox* c : {&closed, &hot, &off, &open})
            for (const char16_t* t : {u"Wide angle", u"Standard", u"Tele"}) c->addString(t);
        closed.SetCurSel(0);
        hot.SetCurSel(1);
        hot.setHot(true);
        off.SetCurSel(2);
        off.EnableWindow(FALSE);
        open.SetCurSel(0);
    });
    // Opened last, after the layout of every section.
    d.afterLayout([&open] {
        // The list is opened with entry 0 selected, then the selection moves to entry 1,
        // "Standard", while it is open.
        open.ShowDropDown(TRUE);
        open.SetCurSel(1);
    });
}

// Two tab strips on pages of their own: three tabs, and more tabs than fit.
void tabControls(GalleryDialog& d, mui::VFlow& flow) {
    // An empty node that only reserves height for two strips. The tab windows are no layout nodes,
    // so the step below places them by hand in the rectangle that layout gave this node.
    auto& room = d.keep<mui::LayoutInfo>();
    room.rect = {0, 0, 0, 2 * mui::units(3.25) + 8};
    room.flags = mui::kAlignFill;
    flow.add({&room});
    d.afterLayout([&d, &room] {
        // Each strip gets half of the reserved height: strip 0 starts at the top of the room and
        // strip 1 half a room lower.
        const int half = (room.rect.bottom - room.rect.top) / 2;
        for (int strip = 0; strip < 2; ++strip) {
            auto& page = d.keepWindow<mui::Dialog>(&d, mui::kPageTemplate);
            // A page that cannot be created ends the whole step, so a failure at the first strip
            // leaves out the second too.
            if (!page.create()) return;
            page.SetWindowPos(nullptr, room.rect.left, room.rect.top + strip * half, room.rect.right - room.rect.left,
                              half, SWP_NOZORDER | SWP_NOACTIVATE);
            page.ShowWindow(SW_SHOW);
            auto& tabs = d.keepWindow<mui::TabControl>();
            tabs.place(&page);
            // The nine tabs of the second strip reuse three titles in turn: tabs 0, 3 and 6 are
            // all "Ship Area".
            const int count = strip == 0 ? 3 : 9;
            for (int i = 0; i < count; ++i)
                tabs.addTab(tr("ConfigTabs", i % 3 == 0 ? u"Ship Area" : i % 3 == 1 ? u"Zones" : u"Calibration"), nullptr);
            tabs.selectTab(1);
            tabs.show(true);
        }
    });
}

}  // namespace

// The list is built once, on the first call. Its order is also the order of the deferred steps:
// the combo boxes stay last so that their list opens after every other step has run.
const std::vector<GallerySection>& gallerySections() {
    static const std::vector<GallerySection> sections{
        {"buttons", buttonRow},
        {"check boxes", checkBoxes},
        {"icon buttons", iconButtons},
        {"labels", labels},
        {"sliders", sliders},
        {"value boxes", valueBoxes},
        {"list boxes", listBoxes},
        {"tab controls", tabControls},
        {"combo boxes", comboBoxes},
    };
    return sections;
}

// Must run before the dialog is created, since the constructor only names the template by its id.
// cx and cy are dialog units, which scale with the font: at a base unit of 6 by 13 pixels, 246 by
// 640 units are 369 by 1040 pixels.
void registerGalleryTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 246;
    t.cy = 640;
    t.fontFace = u"Tahoma";
    t.pointSize = 8;
    plat::win32::registerDialogTemplate(plat::win32::pluginInstance(), static_cast<WORD>(kGalleryTemplate), t);
}

// The cast gives the null parent a type, which selects the constructor for a parent dialog; the
// gallery itself has none.
GalleryDialog::GalleryDialog() : mui::Dialog(static_cast<mui::Dialog*>(nullptr), kGalleryTemplate) {}

BOOL GalleryDialog::OnInitDialog() {
    const BOOL result = mui::Dialog::OnInitDialog();
    // Message lookup walks the table until an AfxSig_end entry, so that terminator has to be the
    // last one. Further entries belong before it.
    setMessageEntries([] {
        auto table = standardEntries();
        table.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
        return table;
    }());
    auto* header = new CTitleDialog(this, tr("Task_Wizard", u"Open manual"),
                                    tr("Task_Wizard", u"Script is invalid or too complex."));
    RECT headerRect{};
    // Only the height of the title strip is used, so screen coordinates need no conversion.
    // Without a strip window the rectangle stays zero and the content starts at the dialog's top.
    if (header->m_hWnd != nullptr) header->GetWindowRect(&headerRect);
    RECT area = rect;
    area.top += headerRect.bottom - headerRect.top;
    // The flow starts with no height just below the strip: a strip 40 high on a dialog whose top
    // is 0 gives top and bottom 40.
    area.bottom = area.top;
    flow_ = std::make_unique<mui::VFlow>(this, 0, std::vector<mui::LayoutInfo*>{}, &area);
    flow_->rect.bottom = flow_->rect.top;
    for (const GallerySection& section : gallerySections()) section.build(*this, *flow_);
    // A step may keep further nodes or windows, but must not call afterLayout(): that would grow
    // after_ while this loop walks it and invalidate its iterators.
    for (auto& step : after_) step();
    return result;
}
