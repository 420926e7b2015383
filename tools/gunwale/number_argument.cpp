/*
 * Reads a number digit by digit in base 10 or 16 and stores it only once the whole text is
 * accepted, so a refusal leaves the caller's variable untouched.
 */
#include "number_argument.h"

bool parseNumberArgument(const char* text, std::uint64_t maximum, std::uint64_t& out) {
    if (text == nullptr) return false;
    unsigned base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    // Refuses the empty text and also a bare "0x", whose prefix was skipped just above.
    if (*text == '\0') return false;
    std::uint64_t value = 0;
    for (; *text != '\0'; ++text) {
        const char c = *text;
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        if (value > (maximum - digit) / base) return false;
        value = value * base + digit;
    }
    out = value;
    return true;
}
