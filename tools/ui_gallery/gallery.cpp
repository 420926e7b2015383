#include "gallery.h"

#include "common/ui/buttons/buttons.h"
#include "common/ui/labels/labels.h"
#include "common/ui/style/style.h"
#include "common/ui/title_dialog/title_dialog.h"
#include "common/ui/translation/translation_catalogue.h"

namespace {

void buttonRow(GalleryDialog& d, mui::VFlow& flow) {
    auto& ok = d.keep<mui::Button>(tr("RuleEditor", u"OK"));
    auto& apply = d.keep<mui::Button>(tr("RuleEditor", u"Apply"));
    auto& off = d.keep<mui::Button>(tr("RuleEditor", u"Cancel"));
    auto& row = d.keep<mui::Grid>(&d, 0u, std::vector<mui::LayoutInfo*>{&ok, &apply, &off});
    flow.add({&row});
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
    d.afterLayout([&colour, &disabled] {
        colour.setColor(RGB(0x20, 0x90, 0xE0));
        disabled.setColor(RGB(0xE0, 0x40, 0x20));
        disabled.enable(false);
    });
}

void labels(GalleryDialog& d, mui::VFlow& flow) {
    auto& heading = d.keep<mui::Title>(tr("ConfigTabs", u"Ship Area"));
    auto& text = d.keep<mui::Text>();
    text.text = tr("Task_Wizard", u"Script is invalid or too complex.");
    text.text += u" ";
    text.text += tr("RuleEditor", u"Error loading Kiv task editor.");
    flow.add({&heading, &text});
}

}  // namespace

const std::vector<GallerySection>& gallerySections() {
    static const std::vector<GallerySection> sections{
        {"buttons", buttonRow},
        {"check boxes", checkBoxes},
        {"icon buttons", iconButtons},
        {"labels", labels},
    };
    return sections;
}

void registerGalleryTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 246;
    t.cy = 300;
    t.fontFace = u"Tahoma";
    t.pointSize = 8;
    plat::win32::registerDialogTemplate(plat::win32::pluginInstance(), static_cast<WORD>(kGalleryTemplate), t);
}

GalleryDialog::GalleryDialog() : mui::Dialog(static_cast<mui::Dialog*>(nullptr), kGalleryTemplate) {}

BOOL GalleryDialog::OnInitDialog() {
    const BOOL result = mui::Dialog::OnInitDialog();
    setMessageEntries([] {
        auto table = standardEntries();
        table.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
        return table;
    }());
    auto* header = new CTitleDialog(this, tr("Task_Wizard", u"Open manual"),
                                    tr("Task_Wizard", u"Script is invalid or too complex."));
    RECT headerRect{};
    if (header->m_hWnd != nullptr) header->GetWindowRect(&headerRect);
    RECT area = rect;
    area.top += headerRect.bottom - headerRect.top;
    area.bottom = area.top;
    flow_ = std::make_unique<mui::VFlow>(this, 0, std::vector<mui::LayoutInfo*>{}, &area);
    flow_->rect.bottom = flow_->rect.top;
    for (const GallerySection& section : gallerySections()) section.build(*this, *flow_);
    for (auto& step : after_) step();
    return result;
}
