#pragma once
// Builds a file path in a 1024-byte stack buffer; a longer path moves to
// the heap (smart_string growth), so nothing is ever cut.

#include <cstdint>
#include <cstring>

#include "common/foundation/smart_string.h"

class PathBuilder {
public:
    // With `slashes`, every '\' of what is added becomes '/'.
    explicit PathBuilder(bool slashes = false)
        : path_(smart_string::borrow(buffer_, sizeof buffer_)), slashes_(slashes) {}
    PathBuilder(const PathBuilder&) = delete;
    PathBuilder& operator=(const PathBuilder&) = delete;

    // A null text is a part that cannot be added: the path fails.
    PathBuilder& add(const smart_string& part) { return add(part.c_str(), part.length()); }
    PathBuilder& add(const char* text) {
        return add(text, text != nullptr ? static_cast<std::uint32_t>(std::strlen(text)) : 0);
    }
    PathBuilder& add(const char* text, std::uint32_t n) {
        if (text == nullptr) ok_ = false;
        while (ok_ && n > 0) {
            std::uint32_t run = 0;
            while (run < n && !(slashes_ && text[run] == '\\')) ++run;
            if (run > 0 && !path_.append(text, run)) ok_ = false;
            if (ok_ && run < n && !path_.append("/", 1)) ok_ = false;
            if (run < n) ++run;
            text += run;
            n -= run;
        }
        return *this;
    }

    // False when a part could not be added: the path must not be used.
    bool ok() const { return ok_; }
    const char* c_str() const { return path_.c_str(); }
    std::uint32_t length() const { return path_.length(); }

private:
    char buffer_[1024];
    smart_string path_;
    bool slashes_;
    bool ok_ = true;
};
