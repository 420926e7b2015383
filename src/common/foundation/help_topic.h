#pragma once
// Where the help of the set-up pages is found and how it is opened: an HTML
// page in the install folder's "doc" folder, which the desktop opens, or a
// compiled help file beside the library, opened at a topic.

#include "common/foundation/smart_string.h"
#include "common/foundation/smart_wstring.h"
#include "platform/win32/win32.h"

struct HelpTopic {
    smart_wstring file;   // the help file found (full path)
    smart_wstring topic;  // page inside a compiled help file; empty for none
    bool external = false;  // an HTML page that the desktop opens

    // Takes the first file that exists of
    //   <install>/doc/<subFolder>/help_<language>.htm   (external)
    //   <install>/doc/<subFolder>/help_en.htm           (external)
    //   <install>/<baseName>_<language>.chm
    //   <install>/<baseName>_en.chm
    // A language code is used only when it is 1 to 16 letters, digits, '-'
    // or '_'; otherwise its two places are skipped. In the HTML paths every
    // '\' becomes '/'. When nothing is found, file keeps its value and
    // external is false.
    void resolve(const smart_string& installFolder, const smart_string& language, const smart_string& baseName,
                 const smart_string& subFolder);

    // An external page goes to the shell ("open"); a compiled help file is
    // shown at file::/topic when there is a topic, and as the file alone when
    // that fails or there is none. True when something was opened.
    [[nodiscard]] bool open(HWND owner) const;
};

// The rule for language codes in paths.
bool isUsableLanguageCode(const smart_string& language);
