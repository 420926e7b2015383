#pragma once
// The driver options of `gunwale host`: --input SCRIPT, --screenshot DIR and
// --answers FILE, and the run of a plug-in instance in the host view under
// them. Commands that drive a window of their own parse the same options
// and hand their window to pluginhost::driveFromFiles.

#include <cstdio>
#include <string>

#include "support/host/driver.h"

struct HostDriverArguments {
    pluginhost::DriverFiles files;
    bool screenshotGiven = false;
    bool answersGiven = false;
    bool given() const { return !files.input.empty() || screenshotGiven || answersGiven; }
    // --screenshot and --answers need --input.
    bool complete() const { return !given() || !files.input.empty(); }
};

// Takes argv[i] and its value when it is a driver option, leaving i at the
// value: 1 taken, 0 not a driver option, -1 a driver option without value
// or given twice.
int takeHostDriverOption(int argc, char** argv, int& i, HostDriverArguments& a);
// The usage lines of the options.
void hostDriverUsage(std::FILE* out);
// A plug-in instance made through the entry points linked into this
// program (so that its boxes, menus and file choosers reach the driver's
// responders), shown in a host view and driven; the exit code, with one
// line on stderr on failure.
int runPluginDriven(const HostDriverArguments& a, const std::string& installFolder);
// The task-script editor opened as the set-up opens it, over a configuration
// whose task script is read from taskFile (empty: none), and driven; the
// exit code, with one line on stderr on failure.
int runScriptEditorDriven(const HostDriverArguments& a, const std::string& taskFile);
