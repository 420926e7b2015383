#pragma once
// The default task script and configuration shipped per algorithm in the
// install folder's "defaultconfig" folder, named by the algorithm id as
// eight lower-case hexadecimal digits.

#include <cstdint>

#include "common/foundation/smart_string.h"

// Reads <install>/defaultconfig/<id>.evl: at most size - 1 bytes, followed
// by a terminating zero, so the buffer always holds a text. Gives the bytes
// read; 0 when the file cannot be opened (or size is 0), and then the buffer
// is left as it was.
std::uint32_t loadDefaultTaskScript(const smart_string& installFolder, std::uint32_t algorithmId, char* buffer,
                                    std::uint32_t size);

// Reads <install>/defaultconfig/<id>.yra, a binary configuration: at most
// size bytes, nothing added. Gives the bytes read; 0 when the file cannot be
// opened, and then the buffer is left as it was.
std::uint32_t loadDefaultConfig(const smart_string& installFolder, std::uint32_t algorithmId, void* buffer,
                                std::uint32_t size);
