#pragma once
// Test seam of the registry: the in-memory store.

#include "platform/win32/base/registry.h"

namespace plat::win32::testing {

// The registry store, for a test to fill. From this call on the file back
// end is not read behind the test's back; RegistryStore::reload reads it.
RegistryStore& registry();
// Empties the store and lets the next open read the files again, as at the
// start of the process.
void resetRegistry();

}  // namespace plat::win32::testing
