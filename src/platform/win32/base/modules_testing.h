#pragma once
// Test seam of the module table: a module switched off fails to load as a
// missing file does.

#include <string_view>

namespace plat::win32::testing {

void setModuleAvailable(std::u16string_view fileName, bool available);
// References a module holds now (0 when unknown).
int moduleReferences(std::u16string_view fileName);

}  // namespace plat::win32::testing
