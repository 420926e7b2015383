/*
 * Creates and destroys the stateless geometry decoder in tracked memory; a decoder made here must
 * be given back through destroyKIVGeoDecoder().
 */
#include "common/share/vcd/task/geo_decoder.h"

#include "common/foundation/tracked_memory.h"

namespace {
constexpr const char* kSource = "src/common/share/vcd/KIVGeoTaskDecoder";
}

C_KIVGeoDecoderIfc* createKIVGeoDecoder() { return createTracked<C_KIVGeoDecoder>(kSource, __LINE__); }

void destroyKIVGeoDecoder(C_KIVGeoDecoderIfc* decoder) { destroyTracked(kSource, __LINE__, decoder); }
