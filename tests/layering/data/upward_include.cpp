// Compiled against the foundation's include tree: the foundation header is
// found there, the metadata stream's (a higher layer) is not.
#include "common/foundation/bit_reader.h"
#include "common/share/vcd/metadata/vcd_tags.h"
