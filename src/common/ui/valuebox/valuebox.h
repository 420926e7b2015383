#pragma once
// The toolkit's numeric entry field: a labelled edit holding an integer or a
// decimal with a fixed number of decimals. It filters the keys typed into
// it so that only a well-formed number can be entered, reads and writes
// decimals with the decimal point of the user interface's locale, and
// underlines itself in red while its value lies outside its range.

#include <functional>
#include <string>

#include "common/ui/labelled/labelled.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/win32.h"

namespace mui {

// Where the value boxes take the decimal point and the numeric locale from:
// the application object sets it for its life. Unset, the point is '.' and
// numbers are read with the C rules.
struct NumberLocale {
    std::function<char()> decimalPoint;
    std::function<_locale_t()> numericLocale;
};
void setNumberLocale(NumberLocale source);
char numberDecimalPoint();
_locale_t numberNumericLocale();

class Valuebox : public ControlBase<CEdit> {
public:
    Valuebox(const std::u16string& caption, unsigned layoutFlags, int width, int precision);

    void create(const RECT& rect, LayoutHost* parent) override;

    std::int32_t getInt() const;
    float getFloat() const;
    void setInt(std::int32_t v);
    void setFloat(float x);
    // localeFormatted: the text is in the locale's notation, else in '.'
    // notation (and shown in the locale's when its point is not '.').
    void setValueText(const std::u16string& text, bool localeFormatted);
    void clear();
    void setPrecision(int p);
    void setMinInt(std::int32_t v);
    void setMaxInt(std::int32_t v);
    void setMaxFloat(float x);
    void setMinFloat(float x);
    // After every edit of the text.
    virtual void onUpdate();

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    union Number {
        std::int32_t i;
        float f;
    };
    Number min{};
    Number max{};
    Number value{};
    int mode = 0;  // 0 integer, 1 decimal
    int precision = 0;
    char decimalPoint = '.';
    bool empty = true;

private:
    bool readOnly() const { return (flags & kReadOnly) != 0; }
    void validate();
    void showText(const std::u16string& text);
    // The value of a text: its leading number.
    void readText(const std::u16string& text, bool localeFormatted);
    std::u16string formatted(float x) const;
    // Whether a printable character may be typed (the selection deleted).
    bool acceptCharacter(char16_t c);
};

}  // namespace mui
