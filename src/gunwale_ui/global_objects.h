#pragma once
// The program-wide objects that every plug-in instance shares. The library's
// load function builds them in one fixed order before the host's first call,
// and its unload function ends them in reverse order.

#include <functional>
#include <string_view>

// Builds every object that does not exist yet, in order. False when one of
// them could not be made in working order (logged); a later call tries that
// one again. A second call after success does nothing.
[[nodiscard]] bool buildGlobalObjects();
// Ends the objects in reverse order; a second call does nothing.
void destroyGlobalObjects();

namespace globalObjectsTest {
// Called right after one of the two functions above constructs (built =
// true) or destroys (false) an object; an empty function stops recording.
using Recorder = std::function<void(std::string_view name, bool built)>;
void setRecorder(Recorder recorder);
}  // namespace globalObjectsTest
