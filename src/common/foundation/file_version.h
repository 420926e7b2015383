#pragma once
// The version text of a file of the installation.

#include "common/foundation/smart_string.h"

// "major.minor.build.revision" from the version resource of
// <folder>/<fileName>; "devel" when the resource has no root block; empty
// when there is no resource, it cannot be read, or its root block does not
// carry the version signature. The string has room for 128 characters and a
// grow step of 1024.
smart_string getFileVersionString(const smart_string& folder, const smart_string& fileName);
