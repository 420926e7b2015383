#pragma once
// The header strip of a set-up page: a title, a description below it and,
// at the top right, a round button that asks the parent for help (WM_HELP).
// The dialog deletes itself when its window is destroyed.

#include <string>

#include "common/ui/buttons/buttons.h"
#include "common/ui/dialog/dialog.h"
#include "common/ui/labels/labels.h"

inline constexpr char16_t kManualGlyph = 0xE89B;

class CTitleDialog : public mui::Dialog {
public:
    // Builds the members and creates the window at once.
    CTitleDialog(mui::Dialog* parent, const std::u16string& title, const std::u16string& description);

    void setDescription(const std::u16string& text);

    BOOL OnInitDialog() override;
    // The header goes only with its page: Enter and Escape never end it.
    void OnOK() override {}
    void OnCancel() override {}
    void PostNcDestroy() override { delete this; }

    mui::Title title;
    mui::Text description;
    mui::FramedIconButton manual;

private:
    ~CTitleDialog() override = default;
    void onManual();
};
