/*
 * Keeps a text and its style bytes in two strings of equal length and turns changes to them into
 * undo steps. insert and erase alter both strings alike, then hand a Change to record, which
 * collects it in the open step. The outermost endStep moves that step to the undo stack and clears
 * the redo stack. takeUndo and takeRedo only pass steps between the stacks; the caller applies the
 * changes, with replaying switched on so that they are not recorded again.
 */
#include "platform/scintilla/document/document.h"

#include <algorithm>
#include <utility>

namespace plat::sci {

// With old style 0xE3, value 0x05 and mask 0x1F the result is 0xE5.
std::size_t Document::setStyles(std::size_t pos, std::size_t length, unsigned char value, unsigned char mask) {
    if (pos >= styles_.size()) return 0;
    const std::size_t n = std::min(length, styles_.size() - pos);
    for (std::size_t i = pos; i < pos + n; ++i) {
        const auto old = static_cast<unsigned char>(styles_[i]);
        styles_[i] = static_cast<char>((old & ~mask) | (value & mask));
    }
    return n;
}

void Document::applyLexerStyles(const std::vector<unsigned char>& styles, unsigned char mask) {
    const std::size_t n = std::min(styles.size(), styles_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto old = static_cast<unsigned char>(styles_[i]);
        styles_[i] = static_cast<char>((old & ~mask) | (styles[i] & mask));
    }
}

void Document::insert(std::size_t pos, std::string_view text, std::string_view styles) {
    text_.insert(pos, text);
    // Styles of another length than the text are ignored, since one style byte per text byte must
    // hold.
    if (styles.size() == text.size()) {
        styles_.insert(pos, styles);
    } else {
        styles_.insert(pos, text.size(), '\0');
    }
    record({true, pos, std::string(text), {}});
}

std::string Document::erase(std::size_t pos, std::size_t length, std::string* styles) {
    std::string gone = text_.substr(pos, length);
    std::string goneStyles = styles_.substr(pos, length);
    text_.erase(pos, length);
    styles_.erase(pos, length);
    if (styles != nullptr) *styles = goneStyles;
    record({false, pos, gone, std::move(goneStyles)});
    return gone;
}

void Document::record(Change change) {
    if (replaying_) return;
    // A change outside any step becomes a step of its own.
    if (depth_ == 0) {
        beginStep();
        open_.push_back(std::move(change));
        endStep();
        return;
    }
    open_.push_back(std::move(change));
}

void Document::beginStep() { ++depth_; }

void Document::endStep() {
    // A surplus call is ignored, so depth_ never goes below zero.
    if (depth_ == 0 || --depth_ > 0) return;
    // An empty step leaves the redo stack as it was.
    if (open_.empty()) return;
    undo_.push_back(std::move(open_));
    open_.clear();
    redo_.clear();
}

Document::Step Document::takeUndo() {
    if (undo_.empty()) return {};
    Step step = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(step);
    return step;
}

Document::Step Document::takeRedo() {
    if (redo_.empty()) return {};
    Step step = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(step);
    return step;
}

}  // namespace plat::sci
