#pragma once
// The plug-in's install folder, shared by every instance: the shell stores
// the host's folder in it (without a trailing separator) when it creates a
// plug-in. Empty until then.

#include "common/foundation/global_object.h"
#include "common/foundation/smart_string.h"

smart_string& installFolder();
GlobalObject<smart_string>& installFolderObject();
