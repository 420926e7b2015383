#include "common/foundation/install_folder.h"

GlobalObject<smart_string>& installFolderObject() {
    static GlobalObject<smart_string> object;
    return object;
}

smart_string& installFolder() { return installFolderObject().get(); }
