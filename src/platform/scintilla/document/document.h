#pragma once
// The editing component's text: UTF-8 bytes with one style byte each, and
// the undo history of the changes made to them. Positions are byte offsets.
// Inserted text gets style 0; deleted text takes its styles along.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat::sci {

class Document {
public:
    struct Change {
        bool insertion;
        std::size_t position;
        std::string text;
        std::string styles;  // of deleted text, for undo
    };
    using Step = std::vector<Change>;

    const std::string& text() const { return text_; }
    const std::string& styles() const { return styles_; }
    std::size_t length() const { return text_.size(); }
    unsigned char styleAt(std::size_t pos) const {
        return pos < styles_.size() ? static_cast<unsigned char>(styles_[pos]) : 0;
    }
    // Style bytes from pos on: (style & ~mask) | (value & mask), as far as
    // the text goes; the number of bytes styled.
    std::size_t setStyles(std::size_t pos, std::size_t length, unsigned char value, unsigned char mask);
    // Writes only the bits of mask of every style byte from the lexer's styles.
    void applyLexerStyles(const std::vector<unsigned char>& styles, unsigned char mask);

    // The change itself (the caller has checked pos and length); recorded in
    // the open undo step unless undo is being replayed.
    void insert(std::size_t pos, std::string_view text, std::string_view styles = {});
    std::string erase(std::size_t pos, std::size_t length, std::string* styles = nullptr);

    // Changes between begin and end (nested: the outermost pair counts) form
    // one undo step; a new step drops what could be redone.
    void beginStep();
    void endStep();
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // The step to undo (its changes are to be reverted last first) or redo;
    // moved to the other stack. Empty when none.
    Step takeUndo();
    Step takeRedo();
    // While replaying, changes are not recorded.
    void setReplaying(bool replaying) { replaying_ = replaying; }

private:
    void record(Change change);

    std::string text_;
    std::string styles_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    Step open_;
    int depth_ = 0;
    bool replaying_ = false;
};

}  // namespace plat::sci
