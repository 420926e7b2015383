#include "platform/scintilla/editor/key_table.h"

#include "platform/scintilla/editor/messages.h"

namespace plat::sci {

std::map<int, Binding> defaultKeyTable() {
    using ::sci::SCMOD_CTRL;
    using ::sci::SCMOD_SHIFT;
    auto key = [](UINT vk, int modifiers) { return static_cast<int>(vk) + (modifiers << 16); };
    std::map<int, Binding> table;
    struct Move {
        UINT vk;
        int modifiers;
        Command command;
    };
    const Move moves[] = {
        {VK_LEFT, 0, Command::charLeft},       {VK_RIGHT, 0, Command::charRight},
        {VK_UP, 0, Command::lineUp},           {VK_DOWN, 0, Command::lineDown},
        {VK_HOME, 0, Command::lineStart},      {VK_END, 0, Command::lineEnd},
        {VK_PRIOR, 0, Command::pageUp},        {VK_NEXT, 0, Command::pageDown},
        {VK_LEFT, SCMOD_CTRL, Command::wordLeft}, {VK_RIGHT, SCMOD_CTRL, Command::wordRight},
        {VK_HOME, SCMOD_CTRL, Command::documentStart}, {VK_END, SCMOD_CTRL, Command::documentEnd},
    };
    for (const Move& m : moves) {
        table[key(m.vk, m.modifiers)] = {m.command, false};
        table[key(m.vk, m.modifiers | SCMOD_SHIFT)] = {m.command, true};
    }
    const std::pair<int, Command> others[] = {
        {key(VK_DELETE, 0), Command::deleteForward},
        {key(VK_BACK, 0), Command::deleteBack},
        {key(VK_BACK, SCMOD_SHIFT), Command::deleteBack},
        {key(VK_RETURN, 0), Command::newLine},
        {key(VK_TAB, 0), Command::tab},
        {key('Z', SCMOD_CTRL), Command::undo},
        {key('Y', SCMOD_CTRL), Command::redo},
        {key('Z', SCMOD_CTRL | SCMOD_SHIFT), Command::redo},
        {key('X', SCMOD_CTRL), Command::cut},
        {key('C', SCMOD_CTRL), Command::copy},
        {key('V', SCMOD_CTRL), Command::paste},
        {key('A', SCMOD_CTRL), Command::selectAll},
        {key(VK_DELETE, SCMOD_SHIFT), Command::cut},
        {key(VK_INSERT, SCMOD_CTRL), Command::copy},
        {key(VK_INSERT, SCMOD_SHIFT), Command::paste},
    };
    for (const auto& [definition, command] : others) table[definition] = {command, false};
    return table;
}

}  // namespace plat::sci
