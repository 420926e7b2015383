// What the loader runs when a host loads and unloads the plug-in library:
// the built-in modules go into the module table, then the program's global
// objects and the application object are made; at unload those two go the
// other way round.

#include "common/foundation/trace_log.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "platform/gdi/gdi.h"
#include "platform/htmlhelp/htmlhelp.h"
#include "platform/scintilla/scintilla.h"

namespace {

__attribute__((constructor)) void loadLibrary() {
    // "SciLexer.dll" and "hhctrl.ocx" are linked in.
    plat::sci::registerModule();
    plat::help::registerModule();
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
