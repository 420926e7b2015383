/*
 * Answers the three version calls from a one-line text file. The size call and the copy call each
 * read the file anew through readBlock, which builds a VersionBlock; the copy call then hands that
 * block to the caller's buffer. VerQueryValueA works on this buffer alone and returns a pointer
 * into it, so the buffer must outlive the result. The expected order is size, copy, query.
 */
#include "platform/win32/base/version_info.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win32/base/last_error.h"

namespace {

constexpr DWORD kBlockMagic = 0x47575649;  // "GWVI"
// The same for each resource and larger than the 60 bytes of VersionBlock, so a buffer of the
// reported size passes the check in GetFileVersionInfoA.
constexpr DWORD kReportedSize = 128;

// The private layout of a copied resource.
struct VersionBlock {
    DWORD magic;
    DWORD hasRoot;
    VS_FIXEDFILEINFO fixed;
};
static_assert(sizeof(VersionBlock) <= kReportedSize);

std::string sidecarPath(LPCSTR path) {
    std::string p(path);
    // "bin\a.dll" becomes "bin/a.dll.version".
    for (char& c : p)
        if (c == '\\') c = '/';
    return p + ".version";
}

// "a.b.c.d", each part decimal 0..65535.
bool parseVersion(std::string_view text, DWORD (&parts)[4]) {
    for (int i = 0; i < 4; ++i) {
        std::size_t digits = 0;
        DWORD value = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            value = value * 10 + static_cast<DWORD>(text[digits] - '0');
            // Tested after each digit, so value is at most 65535 before the next multiplication
            // and can't overflow.
            if (value > 0xFFFF) return false;
            ++digits;
        }
        // An empty part fails, as in "1..2.3".
        if (digits == 0) return false;
        parts[i] = value;
        text.remove_prefix(digits);
        if (i < 3) {
            if (text.empty() || text.front() != '.') return false;
            text.remove_prefix(1);
        }
    }
    // Anything left over fails, as in "1.2.3.4.5". On failure parts may be partly filled.
    return text.empty();
}

bool readBlock(LPCSTR path, VersionBlock& block) {
    if (path == nullptr) return false;
    std::FILE* file = std::fopen(sidecarPath(path).c_str(), "r");
    if (file == nullptr) return false;
    char line[256] = {};
    // An empty file counts as an empty line and ends as a root block without the signature.
    if (std::fgets(line, sizeof line, file) == nullptr) line[0] = '\0';
    std::fclose(file);
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);

    // Zeroes the fields that aren't set below, so the caller never receives indeterminate bytes.
    block = VersionBlock{};
    block.magic = kBlockMagic;
    // hasRoot stays 0 here, which makes VerQueryValueA return FALSE.
    if (text == "devel") return true;
    block.hasRoot = 1;
    DWORD parts[4];
    if (!parseVersion(text, parts)) return true;  // a root block without the signature
    block.fixed.dwSignature = VS_FFI_SIGNATURE;
    block.fixed.dwStrucVersion = 0x00010000;
    block.fixed.dwFileVersionMS = parts[0] << 16 | parts[1];
    block.fixed.dwFileVersionLS = parts[2] << 16 | parts[3];
    block.fixed.dwProductVersionMS = block.fixed.dwFileVersionMS;
    block.fixed.dwProductVersionLS = block.fixed.dwFileVersionLS;
    return true;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR path, DWORD* handle) {
    if (handle != nullptr) *handle = 0;
    VersionBlock block;
    if (!readBlock(path, block)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return kReportedSize;
}

BOOL GetFileVersionInfoA(LPCSTR path, DWORD, DWORD size, void* data) {
    VersionBlock block;
    // Reads the file again, so its content may differ from what the size call saw.
    if (!readBlock(path, block)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (data == nullptr || size < sizeof block) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, &block, sizeof block);
    return TRUE;
}

BOOL VerQueryValueA(const void* block, LPCSTR subBlock, void** buffer, UINT* length) {
    if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) return FALSE;
    VersionBlock header;
    // Copies just the two leading words, which are all the check below needs; memcpy puts no
    // alignment demand on the caller's buffer.
    std::memcpy(&header, block, offsetof(VersionBlock, fixed));
    if (header.magic != kBlockMagic || std::strcmp(subBlock, "\\") != 0 || header.hasRoot == 0) return FALSE;
    // The caller's copy of the resource holds the record.
    *buffer = static_cast<char*>(const_cast<void*>(block)) + offsetof(VersionBlock, fixed);
    *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
