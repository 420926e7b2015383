#pragma once
// The stage of the toolkit's and the set-up pages' window tests: the style
// of data/ loaded afresh, and a visible top-level toolkit dialog to host
// what a test shows.

#include <memory>

#include "common/ui/dialog/dialog.h"

namespace testsupport {

// Resets the style, loads the one of data/ and makes its resources; false
// when it cannot be read.
[[nodiscard]] bool loadDataStyle();
// Registers under id a visible pop-up template of cx x cy dialog units in
// Tahoma 8.
void registerHostTemplate(UINT id, short cx, short cy);
// A toolkit dialog of such a template, registered and created; null when
// it cannot be created.
std::unique_ptr<mui::Dialog> makeHostDialog(UINT id, short cx, short cy);

}  // namespace testsupport
