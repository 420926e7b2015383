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
// A version word in decimal or, with 0x, in hexadecimal; at most 32 bits.
[[nodiscard]] bool parseVersion(const char* text, std::uint32_t& version);
