#pragma once
// What the verbs of gunwale config share: their messages, argument reading
// and version words.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// "gunwale config VERB: message" and the verb's usage on standard error; 2.
int badArguments(const char* verb, void (*usage)(std::FILE*), const char* message);
// "gunwale config VERB: message" on standard error; 1.
int fail(const char* verb, const std::string& message);
// False, with a message, when standard output could not be written.
[[nodiscard]] bool flushOutput(const char* verb);
// Exactly `wanted` paths and no options; --help prints usage. -1 to go on,
// else the exit status.
int positionalArguments(int argc, char** argv, const char* verb, void (*usage)(std::FILE*), std::size_t wanted,
                        std::vector<std::string>& paths, const char* expected);
// A version word in decimal (leading zeros too) or, with 0x, in hexadecimal;
// at most 32 bits.
[[nodiscard]] bool parseVersion(const char* text, std::uint32_t& version);
// Why one container does not walk to its end (a header or tag cut short, no
// version word); empty when it ends at its end tag or with the data.
std::string containerFault(const std::uint8_t* bytes, std::size_t size);
// Whether a part of this version is part 1 of a configuration made of parts:
// top byte 0x00 or 0xB0 and a second byte that is not 0.
bool routesToPart1(std::uint32_t version);
// Why a configuration blob is damaged (cut short, a part that does not walk
// to its end) or foreign (a version no configuration or part has, a part
// that would be dropped); empty when it is neither. Offsets are counted
// from the start of the blob.
std::string configurationFault(const std::uint8_t* blob, std::size_t size);
