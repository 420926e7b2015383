#pragma once
// The input script of the test host's driver: one step per line, read
// from a file a person writes.
//
//   # a comment; blank lines are skipped; words are separated by spaces
//   move X Y            the cursor moves to view point (X, Y)
//   click X Y [right]   press and release there (left button unless "right")
//   double X Y          a left double click there
//   press X Y [right]   the cursor moves there and the button goes down
//   release X Y [right] the cursor moves there and the button comes up
//   wheel DELTA         the wheel turns by DELTA (120 a notch) where the cursor is
//   key KEY             a key pressed and released
//   keydown KEY         a key goes down
//   keyup KEY           a key comes up
//   type TEXT           the rest of the line (UTF-8), one character after another
//   wait MS             the input clock advances by MS milliseconds (0-600000)
//   tick N              the tick command N times (1-100000), each pumped
//   screenshot NAME     the pictures of this moment named NAME (letters, digits, '_', '-', '.')
//   box ANSWER          the next message box is answered: ok, cancel, yes, no, abort, retry, ignore
//   menu PATH           the next menu chooses the item reached by the texts of PATH,
//                       separated by '/'; "#ID" chooses the command id; "-" dismisses
//   file PATH           the next file chooser gives PATH (the rest of the line); "-" cancels
//
// X and Y are view client coordinates (-100000 to 100000). KEY is a letter
// or digit, a name (enter, escape, tab, space, back, delete, insert, home,
// end, pageup, pagedown, left, right, up, down, shift, control, alt, f1 to
// f12) or a virtual-key code 0x01 to 0xFE. Answer lines queue an answer for
// the next box, menu or file chooser of their kind; the answers file holds
// answer lines alone.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pluginhost {

struct ScriptStep {
    enum class Kind {
        move,
        click,
        doubleClick,
        press,
        release,
        wheel,
        key,
        keyDown,
        keyUp,
        type,
        wait,
        tick,
        screenshot,
        box,
        menu,
        file,
    };
    Kind kind = Kind::move;
    int line = 0;
    int x = 0;
    int y = 0;
    bool right = false;
    // wheel delta, key code, wait milliseconds, tick count, box answer
    // (IDOK ...), menu command id (0 with a text path or a dismissal).
    int value = 0;
    // type: the text; screenshot: the name; menu: the path ("" dismisses
    // unless value names an id); file: the path ("" cancels).
    std::string text;
};

struct InputScript {
    std::vector<ScriptStep> steps;
    // "line N: ..." per bad line, in order.
    std::vector<std::string> errors;
};

// Every line read; the steps of the good ones and one error per bad one.
[[nodiscard]] InputScript readInputScript(std::string_view text);
// The same where only answer lines (box, menu, file) are allowed.
[[nodiscard]] InputScript readAnswers(std::string_view text);

// The button of a box answer's word ("yes" -> IDYES); "" for none.
std::string_view boxAnswerName(int answer);

}  // namespace pluginhost
