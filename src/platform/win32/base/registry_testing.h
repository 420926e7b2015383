#pragma once
// Test seam of the registry: the in-memory store.

#include "platform/win32/base/registry.h"

namespace plat::win32::testing {

// The registry store, for a test to fill. From this call on the file back
// end is not read behind the test's back; RegistryStore::reload reads it.
RegistryStore& registry();
// Empties the store and lets the next open read the files again, as at the
// start of the process; handle insertions no longer fail.
void resetRegistry();
// While set, RegOpenKeyExA finds its handle table unable to take a new
// handle, as when memory runs out.
void failHandleInsertions(bool fail);

}  // namespace plat::win32::testing
