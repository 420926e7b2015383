// What the loader runs when a host loads and unloads the plug-in library:
// the program's global objects first, then the application object; at
// unload the other way round.

#include "common/foundation/trace_log.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "platform/gdi/gdi.h"

namespace {

__attribute__((constructor)) void loadLibrary() {
    if (!buildGlobalObjects()) traceLogLine("ERROR: the plug-in's global objects are incomplete\n");
    applicationObject().build();
    if (!plat::mfc::initApplication()) traceLogLine("ERROR: the application object did not start\n");
}

__attribute__((destructor)) void unloadLibrary() {
    if (applicationObject().built()) {
        (void)plat::mfc::exitApplication();  // its exit code has no reader
        applicationObject().destroy();
    }
    destroyGlobalObjects();
    // The drawing objects and fonts the instances left to the program go
    // with the library: nothing refers to them once it is unmapped.
    plat::gdi::releaseAllObjects();
    plat::gdi::releaseTextEngine();
}

}  // namespace
