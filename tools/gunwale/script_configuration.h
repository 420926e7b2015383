#pragma once
// A task script wrapped into the rule-engine part of a configuration of the
// current version, as the configuration record stores it: the part the
// rule-engine chain is configured with.

#include <cstdint>
#include <string>
#include <vector>

// The 2028 bytes of the part; false with a one-line reason when the text
// holds a zero byte, is too long for the record or its part, or memory runs
// out.
[[nodiscard]] bool scriptConfiguration(const std::string& text, std::vector<std::uint8_t>& part, std::string& error);
