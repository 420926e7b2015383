#include "input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool readWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            if (std::ferror(file) != 0) {
                error = std::strerror(errno);
                ok = false;
            }
            break;
        }
        if (bytes.size() > UINT32_MAX) {
            error = "larger than 4 GiB";
            ok = false;
            break;
        }
    }
    std::fclose(file);
    return ok;
}
