#pragma once
// MD5 message digest (RFC 1321) and HMAC-MD5 (RFC 2104).

#include <cstddef>
#include <cstdint>
#include <span>

struct MD5_CTX {
    std::uint32_t state[4];      // A, B, C, D
    std::uint32_t count[2];      // message length in bits, low word first
    std::uint8_t buffer[64];     // partial block
};
static_assert(sizeof(MD5_CTX) == 88);

inline constexpr std::size_t md5DigestSize = 16;
using Md5Digest = std::span<std::uint8_t, md5DigestSize>;

void MD5Init(MD5_CTX& context);
void MD5Update(MD5_CTX& context, const void* bytes, std::uint32_t length);
// Pads, writes the digest and wipes the whole context.
void MD5Final(Md5Digest digest, MD5_CTX& context);
void MD5Transform(std::span<std::uint32_t, 4> state, std::span<const std::uint8_t, 64> block);

void md5Digest(const void* bytes, std::size_t length, Md5Digest digest);
// Digest of the prefix byte, the text (without its terminator; null counts
// as empty) and the bytes, in that order.
void md5DigestWithPrefix(std::uint8_t prefix, const char* text, const void* bytes, std::size_t length,
                         Md5Digest digest);
// 32 lower-case hexadecimal digits of the text's digest and a terminator.
char* md5HexDigest(const char* text, char (&out)[33]);
void hmacMd5(const void* bytes, std::size_t length, const void* key, std::size_t keyLength, Md5Digest digest);
