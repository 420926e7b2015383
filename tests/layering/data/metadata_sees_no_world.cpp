// Compiled against the metadata stream's include tree: its own headers and
// the foundation's are found there, the world state's (a higher layer) is not.
#include "common/foundation/bit_reader.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "common/share/vcd/world/world_state.h"
