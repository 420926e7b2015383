#include "text_place.h"

void place(const std::string& text, std::int32_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    for (std::int32_t i = 0; i < offset && static_cast<std::size_t>(i) < text.size(); ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}
